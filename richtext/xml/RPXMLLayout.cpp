/*
 * Carries the display settings of a rich-text control, and the page settings of a print component,
 * between the live objects and the attributes of one XML element. Writer and reader share the
 * tables of flag names and value words, so the two directions cannot drift apart there. Numbers
 * are written as they stand and brought into range only on reading. A reader changes a setting
 * only when its attribute is present and understood, so what the target held before serves as the
 * default. Editor flags and the pair of tab navigation and selection exclude each other, depending
 * on whether editor options are passed.
 */
#include "richtext/xml/RPXMLLayout.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/interchange/print/RPPrint.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/view/RichPane.h"
#include "richtext/xml/RPXMLEditorOptions.h"
#include "richtext/xml/RPXMLValues.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace richtext {

namespace {

// These limits apply on reading only: a control with a left margin of 1500 writes 1500, and
// reading that gives 1000.
constexpr int32_t kMaxMarginPixels = 1000;
constexpr int32_t kMaxTextWidth = 32000;
constexpr int32_t kMaxScrollStep = 1000;
constexpr int32_t kMaxMarginMM = 500;

const char* Flag(bool Value) {
    return Value ? "1" : "0";
}

void WriteInts(TXMLTag& Tag, std::initializer_list<std::pair<const char*, int32_t>> Values) {
    for (const auto& [name, value] : Values)
        Tag.AddAttr(name, rtl::IntToStr(value));
}

// The control's options written as flags, in their order.
constexpr std::array<std::pair<const char*, TRPOption>, 5> kViewFlags{{
    {"scrolltoend", rpoScrollToEnd},
    {"singleclick", rpoSingleClick},
    {"clienttextwidth", rpoClientTextWidth},
    {"showcheckpoints", rpoShowCheckpoints},
    {"showpagebreaks", rpoShowPageBreaks},
}};
// Kept in the same option set as the view flags, so both tables are applied to Control.Options one
// after the other. The names are part of the file format: after a rename, the attribute in
// documents already saved is no longer found and the option keeps its old state.
constexpr std::array<std::pair<const char*, TRPOption>, 8> kCopyFlags{{
    {"autocopytext", rpoAutoCopyText},
    {"autocopyunitext", rpoAutoCopyUnicodeText},
    {"autocopyrtf", rpoAutoCopyRTF},
    {"autocopyrpf", rpoAutoCopyRPF},
    {"autocopyimage", rpoAutoCopyImage},
    {"formatinvalidate", rpoFormatInvalidate},
    {"dblclickselectword", rpoDblClickSelectsWord},
    {"rightclickdeselect", rpoRClickDeselects},
}};
// Holds only the options whose attribute has the same sense as the member. The JPEG option is
// stored inverted and the default picture format combines two members, so both are handled by hand
// in the writer and the reader.
constexpr std::array<std::pair<const char*, TRPRTFOption>, 3> kRTFFlags{{
    {"rtfsavestylesheet", rprtfSaveStyleSheet},
    {"rtfunicodetoansi", rprtfDuplicateUnicode},
    {"rtfemftowmf", rprtfSaveEMFAsWMF},
}};
// An editor's options; "ignoretab" is set when tabs are not wanted.
struct TEditorFlag {
    const char* Name;
    TRPXMLEditorOption Option;
    // True when the attribute says the opposite of the option; both directions then compare with
    // != to flip the value.
    bool Inverted;
};
constexpr std::array<TEditorFlag, 5> kEditorFlags{{
    {"cleartagbystylechange", rpxeClearTagOnStyleApp, false},
    {"ctrljump", rpxeCtrlJumps, false},
    {"ignoreenter", rpxeDoNotWantReturns, false},
    {"ignoretab", rpxeWantTabs, true},
    {"langautoswitch", rpxeAutoSwitchLang, false},
}};

constexpr std::array<std::pair<const char*, TRPFOption>, 8> kRPFFlags{{
    {"rpfautosaveimages", rpfoSavePicturesBody},
    {"rpfautosavecontrols", rpfoSaveControlsBody},
    {"rpfusestylenames", rpfoUseStyleNames},
    {"rpfsavetextstyles", rpfoSaveTextStyles},
    {"rpfsaveparastyles", rpfoSaveParaStyles},
    {"rpfsavebinary", rpfoSaveBinary},
    {"rpfsavebackground", rpfoSaveBack},
    {"rpfsavelayout", rpfoSaveLayout},
}};
// Searched by value when writing and by name when reading, so the order of the rows is free,
// unlike in the word tables below.
constexpr std::array<std::pair<const char*, TBackgroundStyle>, 5> kBackStyles{{
    {"color", bsNoBitmap},
    {"stretch", bsStretched},
    {"tile", bsTiledAndScrolled},
    {"fixedtile", bsTiled},
    {"center", bsCentered},
}};
// In these three tables the position of a word is the numeric value of its enumeration: the writer
// indexes with the value and the reader casts the position back. Reordering words changes the
// meaning of saved documents, and an enumeration value of 3 or more would index past the end.
constexpr std::array<const char*, 3> kCheckEvents{"none", "sectionstart", "visible"};
constexpr std::array<const char*, 3> kBiDiModes{"none", "ltr", "rtl"};
constexpr std::array<const char*, 3> kTabNavigation{"none", "tab", "ctrltab"};

template <class Set, size_t N, class Member>
void WriteFlags(TXMLTag& Tag, const Set& Options,
                const std::array<std::pair<const char*, Member>, N>& Flags) {
    for (const auto& [name, member] : Flags)
        Tag.AddAttr(name, Flag(Options.Contains(member)));
}

// Only the members listed in the table can change; the rest of the set is left alone. A missing
// attribute or one RPXMLFlag cannot read also leaves its member as it was, which is different from
// "0", which removes it.
template <class Set, size_t N, class Member>
void ReadFlags(const TXMLTag& Tag, Set& Options,
               const std::array<std::pair<const char*, Member>, N>& Flags) {
    for (const auto& [name, member] : Flags)
        if (const TXMLAttr* attr = Tag.Attributes.FindAttr(name))
            if (const std::optional<bool> on = RPXMLFlag(attr->Value))
                *on ? Options.Include(member) : Options.Exclude(member);
}

// The position of a value name in a table, ignoring case.
template <size_t N>
std::optional<size_t> FindName(const std::array<const char*, N>& Names, const std::string& Value) {
    // Only the value is lowered, so the words in the tables must be in lower case to be found.
    const std::string lower = rtl::LowerCase(Value);
    for (size_t i = 0; i < N; ++i)
        if (lower == Names[i]) return i;
    return std::nullopt;
}

// An integer attribute clamped to Low..High; the old value when absent or
// unreadable.
void ReadClamped(const TXMLTag& Tag, const char* Name, int32_t Low, int32_t High, int32_t& Value) {
    // For a left margin 5000 is stored as 1000, and for the scroll step 0 is stored as 1.
    if (const TXMLAttr* attr = Tag.Attributes.FindAttr(Name))
        if (const std::optional<int32_t> v = RPXMLTextToInt(attr->Value))
            Value = std::clamp(*v, Low, High);
}

} // namespace

void RPXMLWriteLayout(TXMLTag& Document, TCustomRichPane& Control,
                      const IRPXMLEditorOptions* Editor, bool SaveImgToFiles,
                      const std::string& BaseFilePath) {
    const TBackgroundStyle style = Control.GetBackgroundStyle();
    for (const auto& [name, value] : kBackStyles)
        if (value == style) Document.AddAttr("backstyle", name);
    const gui::TGraphic* image = Control.Background().GetImage();
    const bool noImage = !image || image->Empty();
    // The colour is left out when a picture is stretched or tiled; reading such a document leaves
    // the control's colour as it is.
    if (style == bsNoBitmap || style == bsCentered || noImage)
        Document.AddAttr("backcolor", RPXMLColorToText(Control.Color));
    // A picture the control still holds under the plain colour style is not written. When saving
    // to files, the attribute gets the bare file name without the base path: "backimg1.bmp", or
    // "backimg2.bmp" if the first already exists.
    if (style != bsNoBitmap && !noImage) {
        if (SaveImgToFiles)
            Document.AddAttr("backimgsource", RPXMLSavePictureFile(*image, BaseFilePath, "backimg",
                                                                   RPXMLGraphicExtension(*image)));
        else
            Document.AddAttr("backimg", RPFGraphicToHex(*image));
    }
    Document.AddAttr("hscrollbarvisible", Flag(Control.GetHScrollVisible()));
    Document.AddAttr("vscrollbarvisible", Flag(Control.GetVScrollVisible()));
    WriteInts(Document, {{"vsmallstep", Control.VScrollStep},
                         {"maxtextwidth", Control.MaxTextWidth},
                         {"mintextwidth", Control.MinTextWidth},
                         {"leftmargin", Control.LeftMargin},
                         {"rightmargin", Control.RightMargin},
                         {"topmargin", Control.TopMargin},
                         {"bottommargin", Control.BottomMargin}});
    WriteFlags(Document, Control.Options, kViewFlags);
    WriteFlags(Document, Control.Options, kCopyFlags);
    Document.AddAttr("checkevent", kCheckEvents[Control.CPEventKind]);
    Document.AddAttr("bidimode", kBiDiModes[Control.GetBiDiMode()]);
    WriteFlags(Document, Control.RTFOptions, kRTFFlags);
    Document.AddAttr("rtftransformjpeg", Flag(!Control.RTFOptions.Contains(rprtfSaveJpegAsJpeg)));
    // The bitmap option is tested first, so it decides when both members are set; "wmf" stands for
    // neither.
    Document.AddAttr("rtfdefaultimgformat",
                     Control.RTFOptions.Contains(rprtfSaveBitmapDefault) ? "bmp"
                     : Control.RTFOptions.Contains(rprtfSaveEMFDefault)  ? "emf"
                                                                         : "wmf");
    WriteFlags(Document, Control.RPFOptions, kRPFFlags);
    if (!Editor) {
        Document.AddAttr("tabnavigation", kTabNavigation[Control.GetTabNavigation()]);
        Document.AddAttr("allowselection", Flag(Control.GetAllowSelection()));
        return;
    }
    // With rpxeWantTabs on, "ignoretab" is true != true, so "0" is written.
    for (const auto& [name, option, inverted] : kEditorFlags)
        Document.AddAttr(name, Flag(Editor->GetEditorOption(option) != inverted));
}

void RPXMLReadLayout(const TXMLTag& Document, TCustomRichPane& Control, IRPXMLEditorOptions* Editor,
                     const TRPXMLFiles& Files) {
    // Returns a pointer into the element's own attribute, or null when it is absent; nothing is
    // copied, so it is valid only while Document is unchanged.
    auto value = [&](const char* name) -> const std::string* {
        const TXMLAttr* attr = Document.Attributes.FindAttr(name);
        return attr ? &attr->Value : nullptr;
    };
    if (const std::string* v = value("backstyle"))
        for (const auto& [name, style] : kBackStyles)
            if (rtl::LowerCase(*v) == name) Control.SetBackgroundStyle(style);
    if (const std::string* v = value("backcolor"))
        if (const std::optional<gui::TColor> color = RPXMLTextToColor(*v)) Control.Color = *color;
    // The local pointer owns the bitmap and frees it when this statement ends, so
    // SetBackgroundBitmap must take what it needs during the call. A picture that cannot be loaded
    // leaves the present background in place.
    if (const std::string* v = value("backimg"))
        if (auto bitmap = RPXMLBitmapFromHex(Files, *v)) Control.SetBackgroundBitmap(bitmap.get());
    // Read after "backimg", so the file's picture is the one that stays if both load. Both draw on
    // the same pixel allowance in Files, if one is set: a picture of 1000 by 500 takes 2,000,000
    // bytes.
    if (const std::string* v = value("backimgsource"))
        if (auto bitmap = RPXMLReadBitmapFile(Files, *v)) Control.SetBackgroundBitmap(bitmap.get());
    if (const std::string* v = value("hscrollbarvisible"))
        if (const std::optional<bool> on = RPXMLFlag(*v)) Control.SetHScrollVisible(*on);
    if (const std::string* v = value("vscrollbarvisible"))
        if (const std::optional<bool> on = RPXMLFlag(*v)) Control.SetVScrollVisible(*on);
    // The step is read into a copy because it has to be changed through its setter, which is
    // called only for a real change. The widths and margins below are plain fields and are clamped
    // in place.
    int32_t step = Control.VScrollStep;
    ReadClamped(Document, "vsmallstep", 1, kMaxScrollStep, step);
    if (step != Control.VScrollStep) Control.SetVScrollStep(step);
    ReadClamped(Document, "maxtextwidth", 0, kMaxTextWidth, Control.MaxTextWidth);
    ReadClamped(Document, "mintextwidth", 0, kMaxTextWidth, Control.MinTextWidth);
    ReadClamped(Document, "leftmargin", 0, kMaxMarginPixels, Control.LeftMargin);
    ReadClamped(Document, "rightmargin", 0, kMaxMarginPixels, Control.RightMargin);
    ReadClamped(Document, "topmargin", 0, kMaxMarginPixels, Control.TopMargin);
    ReadClamped(Document, "bottommargin", 0, kMaxMarginPixels, Control.BottomMargin);
    ReadFlags(Document, Control.Options, kViewFlags);
    ReadFlags(Document, Control.Options, kCopyFlags);
    if (const std::string* v = value("checkevent"))
        if (const auto kind = FindName(kCheckEvents, *v))
            Control.CPEventKind = static_cast<TCPEventKind>(*kind);
    if (const std::string* v = value("bidimode"))
        if (const auto mode = FindName(kBiDiModes, *v))
            Control.SetBiDiMode(static_cast<TRPBiDiMode>(*mode));
    ReadFlags(Document, Control.RTFOptions, kRTFFlags);
    if (const std::string* v = value("rtftransformjpeg"))
        if (const std::optional<bool> on = RPXMLFlag(*v))
            *on ? Control.RTFOptions.Exclude(rprtfSaveJpegAsJpeg)
                : Control.RTFOptions.Include(rprtfSaveJpegAsJpeg);
    // "bmp" leaves the EMF member alone, since the writer looks at the bitmap member first. "wmf"
    // and "emf" must remove the bitmap member, or it would go on deciding the format. Other words
    // change nothing.
    if (const std::string* v = value("rtfdefaultimgformat")) {
        const std::string format = rtl::LowerCase(*v);
        if (format == "bmp") Control.RTFOptions.Include(rprtfSaveBitmapDefault);
        if (format == "wmf" || format == "emf") {
            Control.RTFOptions.Exclude(rprtfSaveBitmapDefault);
            format == "emf" ? Control.RTFOptions.Include(rprtfSaveEMFDefault)
                            : Control.RTFOptions.Exclude(rprtfSaveEMFDefault);
        }
    }
    ReadFlags(Document, Control.RPFOptions, kRPFFlags);
    // For "ignoretab" a value of "1" gives true != true, so rpxeWantTabs is switched off. The
    // return means that "tabnavigation" and "allowselection" are ignored for an editor, even if
    // the document has them.
    if (Editor) {
        for (const auto& [name, option, inverted] : kEditorFlags)
            if (const std::string* v = value(name))
                if (const std::optional<bool> on = RPXMLFlag(*v))
                    Editor->SetEditorOption(option, *on != inverted);
        return;
    }
    if (const std::string* v = value("tabnavigation"))
        if (const auto tab = FindName(kTabNavigation, *v))
            Control.SetTabNavigation(static_cast<TRPTabNavigationType>(*tab));
    if (const std::string* v = value("allowselection"))
        if (const std::optional<bool> on = RPXMLFlag(*v))
            *on ? Control.Options.Include(rpoAllowSelection)
                : Control.Options.Exclude(rpoAllowSelection);
}

void RPXMLWritePrint(TXMLTag& PrintElement, const TRPPrint& Print) {
    WriteInts(PrintElement, {{"bottommargin", Print.BottomMarginMM},
                             {"leftmargin", Print.LeftMarginMM},
                             {"rightmargin", Print.RightMarginMM},
                             {"topmargin", Print.TopMarginMM},
                             {"headermarginy", Print.HeaderYMM},
                             {"footermarginy", Print.FooterYMM}});
    PrintElement.AddAttr("mirrormargins", Flag(Print.MirrorMargins));
    PrintElement.AddAttr("previewcorrect", Flag(Print.PreviewCorrection));
    // Stored in the opposite sense to the field: a transparent background is written as "0".
    PrintElement.AddAttr("printback", Flag(!Print.TransparentBackground));
}

void RPXMLReadPrint(const TXMLTag& PrintElement, TRPPrint& Print) {
    ReadClamped(PrintElement, "bottommargin", 0, kMaxMarginMM, Print.BottomMarginMM);
    ReadClamped(PrintElement, "leftmargin", 0, kMaxMarginMM, Print.LeftMarginMM);
    ReadClamped(PrintElement, "rightmargin", 0, kMaxMarginMM, Print.RightMarginMM);
    ReadClamped(PrintElement, "topmargin", 0, kMaxMarginMM, Print.TopMarginMM);
    ReadClamped(PrintElement, "headermarginy", 0, kMaxMarginMM, Print.HeaderYMM);
    ReadClamped(PrintElement, "footermarginy", 0, kMaxMarginMM, Print.FooterYMM);
    // The target is passed by reference and assigned only when the attribute can be read, so a
    // partial element keeps the other print settings.
    auto flag = [&](const char* name, bool& target, bool inverted) {
        if (const TXMLAttr* attr = PrintElement.Attributes.FindAttr(name))
            if (const std::optional<bool> on = RPXMLFlag(attr->Value)) target = *on != inverted;
    };
    flag("mirrormargins", Print.MirrorMargins, false);
    flag("previewcorrect", Print.PreviewCorrection, false);
    // Undoes the inversion of the writer: "1" gives true != true, so TransparentBackground becomes
    // false.
    flag("printback", Print.TransparentBackground, true);
}

} // namespace richtext
