// Bullet and hotspot items: one image of an application's image list,
// plain or blended with the selection colour, the hotspot's other image
// under the mouse; their RPF records (the list by its Tag, image indexes
// checked against the list), RTF pictures, and HTML images written once
// per export.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/SysUtils.h"

namespace richtext {

// Draws pictures from an application's image list and carries them through RPF, RTF and HTML. The
// hotspot reuses the bullet's code and adds a second index, jump behaviour and its own answers to
// the view, handing what it does not handle to the bullet. An item refers to its list but does not
// store it, so loading first resolves the list from its tag and then checks the indexes against
// it. HTML export passes one table of written pictures from item to item, and a match there
// replaces a second file.
RTL_DEFINE_CLASS(TRPBulletItemInfo, TRPRectItemInfo);

RTL_DEFINE_CLASS(TRPHotspotItemInfo, TRPBulletItemInfo);

// ---- size and answers ----

int32_t TRPBulletItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas*,
                                       TCustomRPData*) {
    // The width is in screen pixels; it is converted only when a target device is given.
    const int32_t width = GetWidth();
    return Sad ? RPScreenToDeviceX(width, *Sad) : width;
}

// An item can exist without a list, for instance when RPF is read with no document to resolve the
// tag. It then reports itself as not valid, and the painting code below has to cope with it.
bool TRPBulletItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    if (Query == iqValid) return ImageList != nullptr;
    return TRPRectItemInfo::GetBoolProperty(Query);
}

// Claims the highlight that Paint draws as a frame when the state contains rpidsCurrent.
bool TRPBulletItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    if (Query == isqCurrentHighlight) return true;
    return TRPRectItemInfo::GetStyleBoolProperty(Query, RPStyle);
}

bool TRPHotspotItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqJump:
    case isqTabStop:
    case isqFocusRect:
        return true;
    // Entering or leaving with the mouse changes the picture only if the two indexes differ. A
    // hotspot read without a hot index has both equal and so asks for no redraw.
    case isqHoverRedraw:
        return ImageIndex != HotImageIndex;
    default:
        // The current-item highlight is still answered by the bullet.
        return TRPBulletItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

void TRPHotspotItemInfo::ActivateJump(TCustomRPData& RPData) {
    JumpFrom(RPData);
}

// ---- painting and printing ----

void TRPBulletItemInfo::Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
                              TRPStyle& RPStyle, TRPDrawLineInfo*) {
    // Without a list nothing is painted, not even the frame of the current item.
    if (!ImageList) return;
    // clNone stands for no blending. A selected item takes the active or the inactive selection
    // colour depending on the control's focus; a style whose colour is itself clNone therefore
    // gets the plain image even when selected.
    const gui::TColor blend = !State.Contains(rpidsSelected)        ? gui::clNone
                              : State.Contains(rpidsControlFocused) ? RPStyle.SelColor
                                                                    : RPStyle.InactiveSelColor;
    // Hovering is passed on because the image index may depend on it.
    const int32_t index = GetImageIndex(State.Contains(rpidsHover));
    // The image is inset by Spacing while the frame below starts at the item's corner: with X = 10
    // and Spacing = 2 the image begins at 12 and the frame at 10.
    if (blend == gui::clNone)
        ImageList->Draw(Canvas, X + Spacing, Y + Spacing, index);
    else
        ImageList->DrawBlended(Canvas, X + Spacing, Y + Spacing, index, blend);
    if (State.Contains(rpidsCurrent))
        RPFrameRect(Canvas, RPStyle.CurrentItemColor, gui::Bounds(X, Y, GetWidth(), GetHeight()));
}

// Prints the normal image at the bitmap's corner, with no spacing, blending or hover image. An
// item without a list leaves the bitmap as it came and still reports success.
bool TRPBulletItemInfo::PrintToBitmap(gui::TBitmap& Bitmap, bool, TCustomRPData*, TRPDrawLineInfo*,
                                      int32_t, TRPColorMode) {
    if (ImageList) {
        ImageList->Draw(Bitmap.Canvas(), 0, 0, ImageIndex);
        Bitmap.Canvas().ReleasePainter();
    }
    return true;
}

// ---- copying and extra properties ----

void TRPBulletItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    // The source may be an item of another kind; then only what the base class can take over is
    // copied. The copy refers to the same image list as the source, it gets no list of its own.
    if (auto* s = dynamic_cast<const TRPBulletItemInfo*>(&Source)) {
        ImageList = s->ImageList;
        ImageIndex = s->ImageIndex;
        NoHTMLImageSize = s->NoHTMLImageSize;
    }
    TRPRectItemInfo::AssignProperties(Source);
}

// The hot index can come only from another hotspot; the bullet's version copies the list and the
// normal index.
void TRPHotspotItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPHotspotItemInfo*>(&Source))
        HotImageIndex = s->HotImageIndex;
    TRPBulletItemInfo::AssignProperties(Source);
}

// The result tells whether the code was handled, so unknown codes go to the base class for its
// answer. The value is reduced to a flag: setting 5 reads back as 1.
bool TRPBulletItemInfo::SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) {
    if (Code != rpeipNoHTMLImageSize) return TRPRectItemInfo::SetExtraIntProperty(Code, Value);
    NoHTMLImageSize = Value != 0;
    return true;
}

bool TRPBulletItemInfo::GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const {
    if (Code != rpeipNoHTMLImageSize) return TRPRectItemInfo::GetExtraIntProperty(Code, Value);
    Value = NoHTMLImageSize ? 1 : 0;
    return true;
}

// The alternative text is kept as given; SaveToHTML converts and escapes it on writing.
bool TRPBulletItemInfo::SetExtraStrProperty(TRPExtraItemStrProperty Code,
                                            const std::string& Value) {
    if (Code != rpespAlt) return TRPRectItemInfo::SetExtraStrProperty(Code, Value);
    Alt = Value;
    return true;
}

bool TRPBulletItemInfo::GetExtraStrProperty(TRPExtraItemStrProperty Code,
                                            std::string& Value) const {
    if (Code != rpespAlt) return TRPRectItemInfo::GetExtraStrProperty(Code, Value);
    Value = Alt;
    return true;
}

// ---- RPF ----

std::string TRPBulletItemInfo::SaveRPFHeaderFields(TCustomRPData*) const {
    // A pointer means nothing in a file, so the list is identified by its Tag as a 32-bit number,
    // or by 0 without a list. A list tagged 3 with image 5 gives "3 5".
    const int32_t listTag = ImageList ? static_cast<int32_t>(ImageList->Tag) : 0;
    return rtl::IntToStr(listTag) + " " + rtl::IntToStr(ImageIndex);
}

// Appends the hot index as the third number, as in "3 5 6"; the reader relies on this order.
std::string TRPHotspotItemInfo::SaveRPFHeaderFields(TCustomRPData* RPData) const {
    return TRPBulletItemInfo::SaveRPFHeaderFields(RPData) + " " + rtl::IntToStr(HotImageIndex);
}

// Decides whether an index from a file can be used, and may change it. With a list of 4 images, 3
// passes; 7 becomes 0 if the document has rpfoConvLargeImageIdxToZero and fails otherwise. Without
// a list there is no count to compare with, so non-negative indexes pass.
bool TRPBulletItemInfo::CheckReadImageIndex(int32_t& Index, const gui::TCustomImageList* List,
                                            TCustomRPData* RPData) {
    // A negative index is as wrong as one beyond the list, list or no list.
    if (Index >= 0 && (!List || Index < List->Count())) return true;
    if (!RPData) return false;
    // The warning is added to those already collected, so earlier ones survive. It is set before
    // the option is looked at, so a load that fails here also leaves its reason behind.
    TRPFWarnings warnings = RPData->GetRPFWarnings();
    warnings.Include(rpfwConvLargeImageIdx);
    RPData->SetRPFWarnings(warnings);
    if (!RPData->GetRPFOptions().Contains(rpfoConvLargeImageIdxToZero)) return false;
    Index = 0;
    return true;
}

// Takes the two numbers off the front of Rest, which is passed by reference so that the hotspot
// can read on behind them. ImageIndex changes only after the check has passed, but ImageList has
// been replaced by then even if the check fails.
bool TRPBulletItemInfo::ReadListAndIndex(std::string_view& Rest, TCustomRPData* RPData) {
    int32_t listTag, index;
    if (!RPFReadInteger(Rest, listTag) || !RPFReadInteger(Rest, index)) return false;
    // The list must be known before the index is checked, since its count is the limit.
    ImageList = RPData ? RPData->DoRPFImageListNeeded(listTag) : nullptr;
    if (!CheckReadImageIndex(index, ImageList, RPData)) return false;
    ImageIndex = index;
    return true;
}

bool TRPBulletItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) {
    return ReadListAndIndex(Rest, RPData);
}

bool TRPHotspotItemInfo::ReadRPFHeaderFields(std::string_view Rest, TCustomRPData* RPData) {
    if (!ReadListAndIndex(Rest, RPData)) return false;
    // A header that ends after two numbers is accepted, and the hotspot then looks the same under
    // the mouse. The copy is made from ImageIndex, which has been checked and possibly set to 0.
    if (Rest.empty() || Rest[0] == '\0' || Rest[0] == '\r' || Rest[0] == '\n') {
        HotImageIndex = ImageIndex;
        return true;
    }
    int32_t hot;
    if (!RPFReadInteger(Rest, hot) || !CheckReadImageIndex(hot, ImageList, RPData)) return false;
    HotImageIndex = hot;
    return true;
}

bool TRPBulletItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData*, int32_t LineNo, int32_t,
                                    int32_t, std::string& Name, bool&) {
    if (LineNo == 0)
        Name = RPFDecodeLineBreaks(Line);
    else
        ReadRPFExtraProperty(Line);
    return true;
}

// Must agree with SaveRPFExtraProperties, because the header announces this number of lines before
// they are written. Each true condition adds 1: the flag together with an alternative text adds 2
// to the base count.
int32_t TRPBulletItemInfo::GetRPFExtraPropertyCount() const {
    return TRPRectItemInfo::GetRPFExtraPropertyCount() + NoHTMLImageSize + !Alt.empty();
}

void TRPBulletItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TRPRectItemInfo::SaveRPFExtraProperties(Stream);
    // A cleared flag and an empty text produce no line, matching the count above.
    if (NoHTMLImageSize) RPFWriteExtraIntProperty(Stream, rpeipNoHTMLImageSize, 1);
    if (!Alt.empty()) RPFWriteExtraStrProperty(Stream, rpespAlt, Alt);
}

void TRPBulletItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev) {
    // The extra 1 is for the name line. With 2 base properties and an alternative text the header
    // announces 4 lines.
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount() + 1, ParaNo, ForceSameAsPrev, 0);
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    SaveRPFExtraProperties(Stream);
}

// ---- RTF and HTML ----

void TRPBulletItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t,
                                const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                                TRPIntegerList&, double TwipsPerPixel) {
    // RTF gets the picture itself, in its normal image, instead of a reference to the list.
    RPWriteRTFImageListImage(Stream, ImageList, ImageIndex, RPData.GetRTFOptions(), TwipsPerPixel);
}

// Returns the HTML name of the picture's file, writing the file only if Bullets holds no entry
// with the same list, index, graphic and background. The folder and prefix are not compared, so
// one table must serve a single export. A reused picture leaves ImageCounter alone.
std::string RPSaveBulletImageForHTML(const gui::TCustomImageList* ImageList, int32_t ImageIndex,
                                     const gui::TGraphic* Graphic, TRPHTMLBulletInfos& Bullets,
                                     TRPSaveOptions SaveOptions, gui::TColor BackColor,
                                     const std::string& ImagesPrefix, int32_t& ImageCounter,
                                     const std::string& Path, TCustomRPData& RPData) {
    for (int32_t i = 0; i < Bullets.Count(); ++i) {
        const TRPHTMLBulletInfo& info = *Bullets.GetItem(i);
        if (info.ImageList == ImageList && info.ImageIndex == ImageIndex &&
            info.Graphic == Graphic && info.BackColor == BackColor)
            return info.FileName;
    }
    // An empty name makes SaveToHTML leave out the image tag.
    if (!ImageList && !Graphic) return {};
    // If both sources are given, the list decides the size and the contents.
    gui::TBitmap bitmap(ImageList ? ImageList->GetWidth() : Graphic->GetWidth(),
                        ImageList ? ImageList->GetHeight() : Graphic->GetHeight());
    if (!bitmap.Empty()) {
        gui::TCanvas& canvas = bitmap.Canvas();
        // The background is painted first because it shows wherever the image is transparent. That
        // is why the colour belongs to the key: the same image on white and on grey needs two
        // files.
        canvas.Brush.Style = gui::bsSolid;
        canvas.Brush.Color = BackColor;
        canvas.FillRect(gui::Bounds(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
        if (ImageList)
            ImageList->Draw(canvas, 0, 0, ImageIndex);
        else
            canvas.Draw(0, 0, *Graphic);
        canvas.ReleasePainter();
    }
    std::string name = RPData.SaveImage(rpsfHTML, Path, bitmap, BackColor, ImagesPrefix,
                                        ImageCounter, SaveOptions.Contains(rpsoOverrideImages));
    name = RPPathToHTML(name, SaveOptions, RPData.GetDefaultCodePage());
    // The name is stored in its converted form, so a later match can return it unchanged. The
    // table takes ownership of the entry.
    auto info = std::make_unique<TRPHTMLBulletInfo>();
    info->FileName = name;
    info->BackColor = BackColor;
    info->ImageList = ImageList;
    info->ImageIndex = ImageIndex;
    info->Graphic = Graphic;
    Bullets.Add(std::move(info));
    return name;
}

void TRPBulletItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                   const std::string& Path, const std::string& ImagesPrefix,
                                   int32_t& ImageCounter, gui::TColor CurrentFileColor,
                                   TRPSaveOptions SaveOptions, bool UseCSS,
                                   TRPHTMLBulletInfos& Bullets) {
    std::string file;
    bool doDefault = true;
    // The application may save the picture itself, clear doDefault and supply a name. That name is
    // still converted for HTML but does not enter Bullets; if it is empty, no tag is written.
    RPData.DoHTMLSaveImage(RPData, ItemNo, Path, CurrentFileColor, file, doDefault);
    if (doDefault)
        file = RPSaveBulletImageForHTML(ImageList, ImageIndex, nullptr, Bullets, SaveOptions,
                                        CurrentFileColor, ImagesPrefix, ImageCounter, Path, RPData);
    else
        file = RPPathToHTML(file, SaveOptions, RPData.GetDefaultCodePage());
    if (file.empty()) return;

    // Numbers are quoted under XHTML, which allows no bare attribute values.
    std::string size = SaveOptions.Contains(rpsoNoHypertextImageBorders)
                           ? " border=" + RPHTMLIntAttrValue(0, SaveOptions) + " "
                           : " ";
    if (SaveOptions.Contains(rpsoImageSizes) && !NoHTMLImageSize)
        size += "width=" + RPHTMLIntAttrValue(ListWidth(), SaveOptions) +
                " height=" + RPHTMLIntAttrValue(ListHeight(), SaveOptions) + " ";
    const int32_t codePage = RPData.GetDefaultCodePage();
    // Item texts are in the document's code page and are converted only if UTF-8 output was asked
    // for.
    auto inPageEncoding = [&](const std::string& s) {
        return SaveOptions.Contains(rpsoUTF8) ? RPAnsiToUTF8(codePage, s) : s;
    };
    std::string attrs;
    auto add = [&](const std::string& attr) { attrs = RPAppendWithSpace(attrs, attr); };
    if (UseCSS && RPData.GetRPStyle())
        if (std::string css = GetVShiftCSS(*RPData.GetRPStyle()); !css.empty())
            add("style=\"" + RPEscapeHTMLAttr(css) + "\"");
    // With CSS the attribute is written even if the text is empty.
    if (!Alt.empty() || UseCSS) add("alt=\"" + RPEscapeHTMLAttr(inPageEncoding(Alt)) + "\"");
    if (!Hint.empty()) add(inPageEncoding(RPMakeHintAttr(1, Hint)));
    if (Spacing > 0)
        add("hspace=" + RPHTMLIntAttrValue(Spacing, SaveOptions) +
            " vspace=" + RPHTMLIntAttrValue(Spacing, SaveOptions));
    // Padding keeps the joined attributes apart from their neighbours; with none, nothing is
    // added.
    if (!attrs.empty()) attrs = " " + attrs + " ";
    RPStreamWrite(Stream,
                  "<img" + size + attrs + "src=\"" + file + "\"" + RPHTMLTagEnd(SaveOptions) + ">");
}

} // namespace richtext
