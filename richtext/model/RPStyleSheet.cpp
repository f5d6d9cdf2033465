// The style sheet component: its collections and default styles, the
// drawing hooks that offer each step to an event first, the next tab stop,
// the CSS of the whole sheet and its stored form.
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPStyleProps.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/RPViewServices.h"

#include "platform/gui/Bitmap.h"

namespace richtext {

// Builds a style sheet's collections on demand, lets events replace its drawing steps, finds tab
// stops, and writes the sheet as CSS or as a stored property list. The collections are reached
// through getters that call EnsureCollections, so the default styles are there before an index is
// looked up. A drawing step with a default hands its event a flag that starts as true, and the
// style's own drawing follows only if the flag is still true. WriteState and ReadState walk the
// same property table, and ReadState ends with Loaded, once the loading flag is down again.
RTL_DEFINE_CLASS(TRPStyle, rtl::TComponent);

// Only the cursors are set up here. Making the collections would call the virtual class hooks, and
// a virtual call from this constructor cannot reach the override of a descendant.
TRPStyle::TRPStyle() {
    RPRegisterStyleCursors();
}

TRPStyle::~TRPStyle() = default;

// The collections are made on first use, when the virtual class hooks of a
// descendant sheet already answer.
void TRPStyle::EnsureCollections() const {
    // textStyles_ stands for all four collections. It is also what stops the recursion: the two
    // Reset calls below come back here through the getters and must find it set.
    if (textStyles_) return;
    // The collections take a non-const owner and the Reset methods change the sheet, while the
    // getters that lead here are const.
    auto* self = const_cast<TRPStyle*>(this);
    textStyles_ = std::make_unique<TFontInfos>(GetTextStyleClass(), self);
    paraStyles_ = std::make_unique<TParaInfos>(GetParaStyleClass(), self);
    listStyles_ = std::make_unique<TRPListInfos>(GetListStyleClass(), self);
    styleTemplates_ = std::make_unique<TRPStyleTemplateCollection>(self);
    // The defaults go in last, after all four pointers are set. A Reset call placed higher up
    // would return early from this method and dereference a collection that does not exist yet.
    self->ResetParaStyles();
    self->ResetTextStyles();
}

TFontInfos& TRPStyle::GetTextStyles() const {
    EnsureCollections();
    return *textStyles_;
}

TParaInfos& TRPStyle::GetParaStyles() const {
    EnsureCollections();
    return *paraStyles_;
}

TRPListInfos& TRPStyle::GetListStyles() const {
    EnsureCollections();
    return *listStyles_;
}

TRPStyleTemplateCollection& TRPStyle::GetStyleTemplates() const {
    EnsureCollections();
    return *styleTemplates_;
}

// Replaces all text styles with the six built-in ones, so style numbers kept elsewhere may then
// mean another style or none. The order matters: "Normal text" must come first, because SaveCSS
// treats style 0 as the default text.
void TRPStyle::ResetTextStyles() {
    TFontInfos& styles = GetTextStyles();
    styles.Clear();
    auto add = [&](const char* name, gui::TFontStyles style, TColor color) {
        TFontInfo* s = styles.Add();
        s->StyleName = name;
        s->Style = style;
        s->Color = color;
        return s;
    };
    add("Normal text", {}, gui::clWindowText);
    add("Heading", {gui::fsBold}, gui::clBlue);
    add("Subheading", {gui::fsBold}, gui::clNavy);
    add("Keywords", {gui::fsItalic}, gui::clMaroon);
    for (const char* name : {"Jump 1", "Jump 2"}) {
        TFontInfo* jump = add(name, {gui::fsUnderline}, gui::clGreen);
        jump->Jump = true;
        // The cursor is copied, so a later change of the sheet's JumpCursor does not reach these
        // two styles until the next reset.
        jump->JumpCursor = JumpCursor;
    }
}

void TRPStyle::ResetParaStyles() {
    TParaInfos& styles = GetParaStyles();
    styles.Clear();
    // Style 0 keeps the initial values of its class. SaveCSS writes it as the rule for plain
    // paragraphs and uses it as the base of the others.
    styles.Add();
    TParaInfo* centered = styles.Add();
    centered->StyleName = "Centered";
    centered->Alignment = rpaCenter;
}

// ---- the picture for pictures that cannot be shown ----

namespace {
// A white square with a grey frame and a red cross.
std::unique_ptr<gui::TGraphic> MakeBadPicture() {
    constexpr int kSize = 16;
    auto bitmap = std::make_unique<gui::TBitmap>(kSize, kSize); // white
    gui::TCanvas& canvas = bitmap->Canvas();
    for (int i = 0; i < kSize; ++i) {
        for (gui::TPoint p : {gui::TPoint{i, 0}, gui::TPoint{i, kSize - 1}, gui::TPoint{0, i},
                              gui::TPoint{kSize - 1, i}})
            canvas.SetPixel(p.X, p.Y, gui::clGray);
        // The cross keeps three pixels clear of the edge: i runs from 3 to 12, so the first row
        // sets (3, 3) and (12, 3) and the last sets (12, 12) and (3, 12).
        if (i >= 3 && i < kSize - 3) {
            canvas.SetPixel(i, i, gui::clRed);
            canvas.SetPixel(kSize - 1 - i, i, gui::clRed);
        }
    }
    canvas.ReleasePainter();
    return bitmap;
}
} // namespace

const gui::TGraphic& TRPStyle::GetInvalidPicture() const {
    // Making the built-in picture leaves invalidPictureSet_ false, so it is not stored with the
    // sheet.
    if (!invalidPicture_) invalidPicture_ = MakeBadPicture();
    return *invalidPicture_;
}

void TRPStyle::SetInvalidPicture(const gui::TGraphic* Value) {
    if (!Value) {
        // The next GetInvalidPicture makes the built-in picture again. References it returned
        // earlier end here.
        invalidPicture_.reset();
        invalidPictureSet_ = false;
        return;
    }
    // Handing the sheet its current picture changes nothing. Without this test the built-in
    // picture, passed back in, would be marked as the sheet's own and stored from then on.
    if (Value == invalidPicture_.get()) return;
    // The sheet keeps its own copy, so the caller may free Value afterwards.
    invalidPicture_ = RPCloneGraphic(*Value);
    invalidPictureSet_ = true;
}

// ---- drawing hooks ----

void TRPStyle::SetDrawingContext(IRPFormattedData* data, int32_t itemNo, int32_t offset) {
    DrawingData = data;
    DrawingItemNo = itemNo;
    DrawingOffset = offset;
}

// The handler may set up the canvas itself and clear doDefault. If it leaves the flag alone, the
// style is applied on top of whatever the handler did. No drawing context is set for this event,
// nor for the colour event or the paragraph background event.
void TRPStyle::ApplyTextStyle(gui::TCanvas& Canvas, int32_t StyleNo, bool IgnoreScript,
                              int32_t ScriptHeight, bool UsePPIOverride, TRPBiDiMode DefBiDiMode) {
    bool doDefault = true;
    if (OnApplyStyle) OnApplyStyle(*this, Canvas, StyleNo, doDefault);
    if (doDefault)
        GetTextStyles().GetItem(StyleNo)->ApplyToCanvas(Canvas, DefBiDiMode, IgnoreScript,
                                                        ScriptHeight, UsePPIOverride);
}

void TRPStyle::ApplyTextStyleColor(gui::TCanvas& Canvas, int32_t StyleNo,
                                   TRPTextDrawStates DrawState, TRPColorMode ColorMode,
                                   bool Printing) {
    bool doDefault = true;
    if (OnApplyStyleColor) OnApplyStyleColor(*this, Canvas, StyleNo, DrawState, doDefault);
    if (doDefault)
        GetTextStyles().GetItem(StyleNo)->ApplyColor(Canvas, *this, ColorMode, Printing, DrawState);
}

void TRPStyle::DrawTextStyleText(std::string_view s, gui::TCanvas& Canvas, int32_t StyleNo,
                                 int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width,
                                 int32_t Height, TRPTextDrawStates DrawState,
                                 TRPBiDiMode DefBiDiMode, TRPColorMode ColorMode, bool Justify,
                                 bool Printing, IRPFormattedData* Data, int32_t ItemNo,
                                 int32_t Offset) {
    bool doDefault = true;
    if (OnDrawStyleText) {
        // The context is set only when there is a handler to read it. The default drawing below
        // gets its data through arguments.
        SetDrawingContext(Data, ItemNo, Offset);
        OnDrawStyleText(*this, s, Canvas, StyleNo, SpaceBefore, Left, Top, Width, Height, DrawState,
                        doDefault);
    }
    if (doDefault)
        GetTextStyles().GetItem(StyleNo)->DrawText(s, Canvas, DefBiDiMode, ColorMode, Justify,
                                                   Printing, DrawState, *this, Left, Top, Width,
                                                   Height, SpaceBefore, StyleNo);
}

void TRPStyle::DrawTextBackground(gui::TCanvas& Canvas, int32_t StyleNo, int32_t Left, int32_t Top,
                                  int32_t Width, int32_t Height, TRPTextDrawStates DrawState,
                                  IRPFormattedData* Data, int32_t ItemNo) {
    if (!OnDrawTextBack) return;
    SetDrawingContext(Data, ItemNo, 0);
    bool doDefault = true; // there is no default drawing to skip
    OnDrawTextBack(*this, Canvas, StyleNo, Left, Top, Width, Height, DrawState, doDefault);
}

TColor TRPStyle::GetHoverColor(int32_t StyleNo) const {
    return GetHoverColorOf(GetTextStyles().GetItem(StyleNo)->HoverColor);
}

// A style is sensitive when hovering would change something: a hover colour of its own or from the
// sheet, another background, an underline colour or an effect. With a yellow BackColor and a
// HoverBackColor of clNone it counts as sensitive, because the two differ.
bool TRPStyle::IsHoverSensitive(int32_t StyleNo) {
    const TFontInfo& style = *GetTextStyles().GetItem(StyleNo);
    bool sensitive = GetHoverColor(StyleNo) != gui::clNone ||
                     style.HoverBackColor != style.BackColor ||
                     style.HoverUnderlineColor != gui::clNone || !style.HoverEffects.Empty();
    // The event runs last and receives the computed answer, so it can turn it either way.
    if (OnStyleHoverSensitive) OnStyleHoverSensitive(*this, StyleNo, sensitive);
    return sensitive;
}

// Draws a dotted line at Y across the given width, with a small circle at X if the checkpoint
// belongs to an item. XShift is taken off the line's ends only; X is used as it comes.
void TRPStyle::DrawCheckpoint(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo,
                              int32_t XShift, bool RaiseEvent, rtl::TComponent* Control,
                              IRPFormattedData* Data, int32_t Left, int32_t Width) {
    bool doDefault = true;
    if (OnDrawCheckpoint) {
        SetDrawingContext(Data, ItemNo, 0);
        OnDrawCheckpoint(*this, Canvas, X, Y, ItemNo, XShift, RaiseEvent, Control, doDefault);
    }
    if (!doDefault) return;
    const TColor color = RaiseEvent ? CheckpointEvColor : CheckpointColor;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Color = color;
    // An ItemNo of -1 means there is no item to mark, so only the line is drawn.
    if (ItemNo != -1) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = color;
        Canvas.Ellipse(X - 2, Y - 2, X + 2, Y + 2);
    }
    Canvas.Brush.Style = gui::bsClear;
    Canvas.Pen.Style = gui::psDot;
    Canvas.MoveTo(Left - XShift, Y);
    Canvas.LineTo(Left + Width - XShift, Y);
    // Leaves a solid pen and a clear brush, so that later drawing on this canvas does not inherit
    // the dots. The pen colour stays changed.
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Brush.Style = gui::bsClear;
}

void TRPStyle::DrawPageBreak(gui::TCanvas& Canvas, int32_t Y, int32_t XShift,
                             TRPPageBreakType PageBreakType, rtl::TComponent* Control,
                             IRPFormattedData& Data, int32_t ItemNo) {
    bool doDefault = true;
    if (OnDrawPageBreak) {
        SetDrawingContext(&Data, ItemNo, 0);
        OnDrawPageBreak(*this, Canvas, Y, XShift, PageBreakType, Control, doDefault);
    }
    if (!doDefault) return;
    // Leaves 8 pixels at the right for the folded corner. With a width of 600 and an XShift of 100
    // the line runs from -100 to 492, and the triangle below it reaches x = 500, the right edge of
    // the scrolled document.
    const int32_t corner = Data.GetWidth() - XShift - 8;
    const TColor color = PageBreakType == rppbPageBreak ? PageBreakColor : SoftPageBreakColor;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Pen.Color = color;
    Canvas.MoveTo(-XShift, Y);
    Canvas.LineTo(corner, Y);
    Canvas.Brush.Style = gui::bsSolid;
    Canvas.Brush.Color = gui::clWindow;
    Canvas.Polygon({{corner, Y}, {corner + 8, Y + 8}, {corner, Y + 8}});
    Canvas.Pen.Style = gui::psSolid;
    Canvas.Brush.Style = gui::bsClear;
}

void TRPStyle::DrawParaBackground(gui::TCanvas& Canvas, int32_t ParaNo, const gui::TRect& Rect,
                                  TRPColorMode ColorMode) {
    bool doDefault = true;
    if (OnDrawParaBack) OnDrawParaBack(*this, Canvas, ParaNo, Rect, doDefault);
    // Fills the background only. The paragraph's border is not drawn here.
    if (doDefault) GetParaStyles().GetItem(ParaNo)->Background.Draw(Rect, Canvas, ColorMode);
}

// ---- tab stops ----

int32_t TRPStyle::GetNextTabStop(int32_t ParaNo, int32_t X, int32_t RightSideIndent,
                                 int32_t LeftSideIndent, TRPBiDiMode BiDiMode,
                                 const TRPScreenDeviceInfo& ScreenDevice, TRPTabAlign& Align,
                                 std::string& Leader) const {
    // Positions are compared from the left margin, with the stops scaled to the device. Leader and
    // Align are filled only when one of the paragraph's own stops is the answer; an indent or a
    // default stop is left-aligned without a leader.
    const TParaInfo& para = *GetParaStyles().GetItem(ParaNo);
    if (BiDiMode == rpbdUnspecified) BiDiMode = para.BiDiMode;
    const bool rtl = BiDiMode == rpbdRightToLeft;
    // In right-to-left text the right indent takes the place of the left one, so X is moved by
    // their difference. With a right indent of 30 and a left of 10, X moves by 20, and answer
    // takes the same 20 off again.
    const int32_t mirror = rtl ? RightSideIndent - LeftSideIndent : 0;
    X = X - ScreenDevice.LeftMargin + mirror;
    const int32_t indent = rtl ? RightSideIndent : LeftSideIndent;
    Align = rptaLeft;
    Leader.clear();
    // Undoes the shift made to X above. Every return must go through it, or the result would be in
    // other coordinates than the caller's X.
    auto answer = [&](int32_t position) { return position + ScreenDevice.LeftMargin - mirror; };
    int32_t lastStop = 0;
    for (int32_t i = 0; i < para.Tabs.Count(); ++i) {
        const TRPTabInfo& tab = *para.Tabs.GetItem(i);
        lastStop = RPScreenToDeviceX(tab.GetPosition(), ScreenDevice);
        // The indent acts as a stop when it lies between X and the next tab. With X = 10, an
        // indent of 40 and a tab at 100 the answer is 40; with a tab at 30 the next test answers
        // 30 first. Both tests rely on the tabs being sorted by position.
        if (X < indent && indent < lastStop) return answer(indent);
        if (X < lastStop) {
            Align = tab.Align;
            Leader = tab.Leader;
            return answer(lastStop);
        }
    }
    // Here X is at or past every stop of the paragraph, so the evenly spaced default stops take
    // over, unless the indent is still ahead.
    if (X >= indent || (para.Tabs.Count() > 0 && lastStop >= indent)) {
        // On a device of less than half the screen's resolution the
        // default interval scales to 0 pixels: at least 1.
        int32_t d = std::max(RPScreenToDeviceX(DefTabWidth > 0 ? DefTabWidth : 1, ScreenDevice), 1);
        // Gives the first multiple of d greater than X, so a tab always moves on. With d = 48, X =
        // 100 gives 48 * (148 / 48) = 144, and X = 96, itself a multiple, also gives 144.
        return answer(d * ((X + d) / d));
    }
    // X is still short of the indent and no stop lies beyond X, so the indent is the next stop.
    return answer(indent);
}

// ---- CSS ----

void TRPStyle::SaveCSS(rtl::TStream& Stream, TRPSaveCSSOptions Options) const {
    const bool useBase = Options.Contains(rpcssUseBaseStyles);
    const bool noDefault = Options.Contains(rpcssNoDefaultStyle);
    const bool utf8 = Options.Contains(rpcssUTF8);
    // Only standard styles get their name as a comment. StyleName is held in DefCodePage and must
    // be converted when the output is UTF-8.
    auto comment = [&](const TCustomRPInfo& style) -> std::string {
        if (!style.Standard) return {};
        std::string name = utf8 ? RPAnsiToUTF8(DefCodePage, style.StyleName) : style.StyleName;
        return " /* " + RPCSSCommentText(name) + " */";
    };
    const TFontInfos& texts = GetTextStyles();
    const TFontInfo& text0 = *texts.GetItem(0);
    // Style 0 can speak for the whole body only if it is an ordinary style: a link or a text
    // background would otherwise spread to the whole page. When this is false it gets a numbered
    // rule like the others and no longer serves as the implied base. The sheet must hold at least
    // one text style.
    const bool text0IsBody = !text0.Jump && text0.BackColor == gui::clNone && !noDefault;
    RPStreamWriteLn(Stream, "/* ========== Text Styles ========== */");
    RPStreamWriteLn(Stream, "hr { color: " + RPColorToHTML(text0.Color, false) + "}");
    for (int32_t i = 0; i < texts.Count(); ++i) {
        // Only the rule of style 0 is left out. It is still passed as the base of later styles
        // while text0IsBody holds.
        if (i == 0 && Options.Contains(rpcssSkipTextStyle0)) continue;
        const TFontInfo& style = *texts.GetItem(i);
        const std::string n = rtl::IntToStr(i);
        if (i == 0 && text0IsBody)
            RPStreamWriteLn(Stream, "body, table" + comment(style));
        else if (style.Jump)
            RPStreamWriteLn(Stream, "a.rpts" + n + ", span.rpts" + n + comment(style));
        else
            RPStreamWriteLn(Stream, "span.rpts" + n + comment(style));
        // A valid BaseStyleNo wins if base styles are asked for. Otherwise the body rule is the
        // base, and without one base stays null.
        const TFontInfo* base = nullptr;
        if (useBase && style.BaseStyleNo >= 0 && style.BaseStyleNo < texts.Count())
            base = texts.GetItem(style.BaseStyleNo);
        else if (i > 0 && text0IsBody)
            base = &text0;
        RPStreamWriteLn(Stream, "{");
        style.SaveCSS(Stream, base, utf8, true);
        RPStreamWriteLn(Stream, "}");
        const TColor hover = GetHoverColorOf(style.HoverColor);
        const bool hoverUnderline = style.HoverEffects.Contains(rpheUnderline);
        // Only links get a :hover rule, and only with a hover colour, a hover background or a
        // hover underline. The colour may come from the sheet's HoverColor.
        if (!style.Jump ||
            (hover == gui::clNone && style.HoverBackColor == gui::clNone && !hoverUnderline))
            continue;
        // A base that is not a link has no :hover rule to inherit from, so a set value is written
        // even if it equals the base's. If both styles take their hover colour from the sheet, a
        // mere comparison would find no difference and drop it.
        const bool plainBase = !base || !base->Jump;
        RPStreamWrite(Stream, "a.rpts" + n + ":hover {");
        if ((plainBase && hover != gui::clNone) ||
            (base && GetHoverColorOf(base->HoverColor) != hover))
            RPStreamWrite(Stream, " color: " + RPColorToHTML(hover, false) + ";");
        if ((plainBase && style.HoverBackColor != gui::clNone) ||
            (base && base->HoverBackColor != style.HoverBackColor))
            RPStreamWrite(Stream,
                          " background-color: " + RPColorToHTML(style.HoverBackColor, false) + ";");
        std::string decoration = style.CSSTextDecoration(true);
        if (((plainBase && hoverUnderline) ||
             (base && base->HoverEffects.Contains(rpheUnderline) != hoverUnderline)) &&
            !decoration.empty())
            RPStreamWrite(Stream, " text-decoration: " + decoration + ";");
        // A separately coloured underline is written as a border, also when the text is underlined
        // without hovering.
        if ((hoverUnderline || style.Style.Contains(gui::fsUnderline)) &&
            style.HoverUnderlineColor != gui::clNone) {
            std::string border = style.CSSUnderlineBorder(true);
            if (!border.empty()) RPStreamWrite(Stream, " " + border + ";");
        }
        RPStreamWriteLn(Stream, " }");
    }
    RPStreamWriteLn(Stream, "/* ========== Para Styles ========== */");
    const TParaInfos& paras = GetParaStyles();
    for (int32_t i = 0; i < paras.Count(); ++i) {
        const TParaInfo& style = *paras.GetItem(i);
        if (i == 0 && !noDefault)
            RPStreamWriteLn(Stream, "p,ul,ol" + comment(style));
        else
            RPStreamWriteLn(Stream, ".rpps" + rtl::IntToStr(i) + comment(style));
        // Works as for text styles, but paragraph style 0 is the implied base whenever the default
        // style is written, whatever its attributes are.
        const TParaInfo* base = nullptr;
        if (useBase && style.BaseStyleNo >= 0 && style.BaseStyleNo < paras.Count())
            base = paras.GetItem(style.BaseStyleNo);
        else if (i > 0 && !noDefault)
            base = paras.GetItem(0);
        RPStreamWriteLn(Stream, "{");
        style.SaveCSS(Stream, base, false, Options.Contains(rpcssOmitParaLeftAlignment), true);
        RPStreamWriteLn(Stream, "}");
    }
}

// ---- component life ----

namespace {

const props::TNames kSelectionModeNames = {"rpsmChar", "rpsmWord", "rpsmParagraph"};
const props::TNames kSelectionStyleNames = {"rpssItems", "rpssLines"};
const props::TNames kFieldHighlightNames = {"rpfhNever", "rpfhCurrent", "rpfhAlways"};
const props::TNames kSeqTypeNames = {"rpseqDecimal", "rpseqLowerAlpha", "rpseqUpperAlpha",
                                     "rpseqLowerRoman", "rpseqUpperRoman"};

// A collection the sheet makes on first use: always stored, assigned on
// copy.
template <class Coll>
TRPProperty SheetCollection(std::string name, Coll& (TRPStyle::*get)() const) {
    TRPProperty p;
    p.Name = std::move(name);
    // Even an empty collection is written. If it were left out, the reading sheet would keep the
    // default styles that EnsureCollections gave it.
    p.IsStored = [](const rtl::TPersistent&) { return true; };
    p.Write = [get](rtl::TWriter& w, const rtl::TPersistent& o) {
        RPWriteCollectionValue(w, (props::As<TRPStyle>(o).*get)());
    };
    p.Read = [get](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext& c) {
        RPReadCollectionValue(r, (props::As<TRPStyle>(o).*get)(), c);
    };
    return p;
}

// The last argument of the Int, Bool and Enum entries is the property's default and repeats the
// member's initializer in the class. Change both together, or a new sheet and the table will
// disagree about what the default is.
TRPPropertyTable SheetProperties() {
    using namespace props;
    using S = TRPStyle;
    TRPPropertyTable t;
    t.Add(SheetCollection("TextStyles", &S::GetTextStyles));
    t.Add(SheetCollection("ParaStyles", &S::GetParaStyles));
    t.Add(SheetCollection("ListStyles", &S::GetListStyles));
    t.Add(Int("SpacesInTab", &S::SpacesInTab, 0));
    t.Add(Int("DefTabWidth", &S::DefTabWidth, 48));
    t.Add(Int("JumpCursor", &S::JumpCursor, crJump));
    t.Add(Int("LineSelectCursor", &S::LineSelectCursor, crRPFlipArrow));
    t.Add(Bool("FullRedraw", &S::FullRedraw, false));
    t.Add(Bool("UseSound", &S::UseSound, true));
    t.Add(Int("Color", &S::Color, gui::clWindow));
    t.Add(Int("HoverColor", &S::HoverColor, gui::clNone));
    t.Add(Int("CurrentItemColor", &S::CurrentItemColor, gui::clNone));
    t.Add(Int("SelColor", &S::SelColor, gui::clHighlight));
    t.Add(Int("SelTextColor", &S::SelTextColor, gui::clHighlightText));
    t.Add(Int("InactiveSelColor", &S::InactiveSelColor, gui::clHighlight));
    t.Add(Int("InactiveSelTextColor", &S::InactiveSelTextColor, gui::clHighlightText));
    t.Add(Int("CheckpointColor", &S::CheckpointColor, gui::clGreen));
    t.Add(Int("CheckpointEvColor", &S::CheckpointEvColor, gui::clLime));
    t.Add(Int("PageBreakColor", &S::PageBreakColor, gui::clBtnShadow));
    t.Add(Int("SoftPageBreakColor", &S::SoftPageBreakColor, gui::clBtnFace));
    t.Add(Int("LiveSpellingColor", &S::LiveSpellingColor, gui::clRed));
    t.Add(Enum("SelectionMode", &S::SelectionMode, kSelectionModeNames, rpsmWord));
    t.Add(Enum("SelectionStyle", &S::SelectionStyle, kSelectionStyleNames, rpssItems));
    t.Add(Int("FieldHighlightColor", &S::FieldHighlightColor, gui::clBtnFace));
    t.Add(Enum("FieldHighlightType", &S::FieldHighlightType, kFieldHighlightNames, rpfhCurrent));
    t.Add(Enum("FootnoteNumbering", &S::FootnoteNumbering, kSeqTypeNames, rpseqDecimal));
    t.Add(Enum("EndnoteNumbering", &S::EndnoteNumbering, kSeqTypeNames, rpseqLowerRoman));
    t.Add(Bool("FootnotePageReset", &S::FootnotePageReset, true));
    t.Add(Int("DefUnicodeStyle", &S::DefUnicodeStyle, -1));
    t.Add(Int("DefCodePage", &S::DefCodePage, 0));
    TRPProperty picture;
    picture.Name = "InvalidPicture";
    picture.IsStored = [](const rtl::TPersistent& o) { return As<S>(o).HasOwnInvalidPicture(); };
    picture.Write = [](rtl::TWriter& w, const rtl::TPersistent& o) {
        w.WriteBinary(RPGraphicToPropertyData(As<S>(o).GetInvalidPicture()));
    };
    picture.Read = [](rtl::TReader& r, rtl::TPersistent& o, TRPPropReadContext&) {
        // The decoded graphic is a temporary that lives to the end of this statement, which is
        // enough because the sheet clones it. A null result brings back the built-in picture.
        As<S>(o).SetInvalidPicture(RPGraphicFromPropertyData(r.ReadBinary()).get());
    };
    t.Add(std::move(picture));
    t.Add(SheetCollection("StyleTemplates", &S::GetStyleTemplates));
    return t;
}

} // namespace

const TRPPropertyTable& TRPStyle::GetPropertyTable() const {
    // Built on the first call and then shared by the sheets, so it must hold nothing that belongs
    // to a single sheet.
    static const TRPPropertyTable table = SheetProperties();
    return table;
}

void TRPStyle::WriteState(rtl::TStream& Stream) const {
    rtl::TWriter writer(Stream);
    GetPropertyTable().Write(writer, *this);
    // Closes the property list. ReadState expects this mark at the same place.
    writer.WriteListEnd();
}

void TRPStyle::ReadState(rtl::TStream& Stream) {
    // The default styles are made before the loading flag goes up, so filling them in does not
    // count as loading.
    EnsureCollections();
    // Lowers the flag in its destructor, so a read that throws does not leave the sheet in the
    // loading state.
    struct LoadingScope {
        bool& flag;
        explicit LoadingScope(bool& f) : flag(f) { flag = true; }
        ~LoadingScope() { flag = false; }
    };
    {
        LoadingScope scope(loading_);
        rtl::TReader reader(Stream);
        TRPPropReadContext context;
        GetPropertyTable().Read(reader, *this, context);
        reader.ReadListEnd();
    }
    // Stands outside the scope, so IsLoading is already false here. It is not reached when reading
    // throws.
    Loaded();
}

// The parents are updated only after the whole sheet has been read, when all its templates are
// present. An override should call this version too, or that step is lost after ReadState.
void TRPStyle::Loaded() {
    GetStyleTemplates().UpdateParents();
}

// Every removed component is passed on, not just image lists. Other operations are ignored.
void TRPStyle::Notification(rtl::TComponent& AComponent, TOperation Operation) {
    // Only the address is compared: the component is already partly gone.
    if (Operation == opRemove) GetListStyles().RemoveImageList(&AComponent);
}

} // namespace richtext
