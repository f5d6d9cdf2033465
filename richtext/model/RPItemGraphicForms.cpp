// Picture items in RPF, HTML and RTF. In RPF a picture is written with its
// class name and its own stream bytes (or left out, when the document does
// not save picture bodies), and read back only into registered picture
// classes; data that does not load becomes the style sheet's invalid
// picture. A picture without a body is asked of the application, never
// read from a file that the document names.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPUni.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/SysUtils.h"

namespace richtext {

namespace {
// Body modes passed to WriteRPFHeader and handed back to ReadRPFLine. A body written as hex text
// uses mode 0, and on reading a value other than these two is taken as hex.
constexpr int32_t kNoBody = 1;
constexpr int32_t kBinaryBody = 2;

// The warnings are fetched as a set, extended and put back whole, so those already recorded stay.
// Without a document the warning is dropped.
void AddWarning(TCustomRPData* RPData, TRPFWarning Warning) {
    if (!RPData) return;
    TRPFWarnings warnings = RPData->GetRPFWarnings();
    warnings.Include(Warning);
    RPData->SetRPFWarnings(warnings);
}

// A missing picture, another picture class and an opaque bitmap all give null, so callers need
// only one test.
const gui::TBitmap* TransparentBitmap(const gui::TGraphic* graphic) {
    const auto* bitmap = dynamic_cast<const gui::TBitmap*>(graphic);
    return bitmap && bitmap->GetTransparent() ? bitmap : nullptr;
}
} // namespace

// ---- RPF ----

int32_t TRPGraphicItemInfo::GetRPFExtraPropertyCount() const {
    // SaveRPF puts this count in the record header before the properties are written, and
    // ReadRPFLine finds the body by its line position. Each term must therefore match a condition
    // in SaveRPFExtraProperties. A picture that is not resizable, is 200 wide and has an Alt text
    // adds 3.
    int32_t count = TRPRectItemInfo::GetRPFExtraPropertyCount();
    count += !Resizable + (ImageWidth > 0) + (ImageHeight > 0) + (MinHeightOnPage > 0) +
             NoHTMLImageSize + (Interval > 0) + !ImageFileName.empty() + !Alt.empty();
    // The flag and the mode take two lines; the colour is a third, written only in the fixed mode.
    if (const gui::TBitmap* bitmap = TransparentBitmap(Image.get()))
        count += bitmap->GetTransparentMode() == gui::tmFixed ? 3 : 2;
    return count;
}

void TRPGraphicItemInfo::SaveRPFExtraProperties(rtl::TStream& Stream) const {
    TRPRectItemInfo::SaveRPFExtraProperties(Stream);
    if (!Resizable) RPFWriteExtraIntProperty(Stream, rpeipResizable, 0);
    if (ImageWidth > 0) RPFWriteExtraIntProperty(Stream, rpeipImageWidth, ImageWidth);
    if (ImageHeight > 0) RPFWriteExtraIntProperty(Stream, rpeipImageHeight, ImageHeight);
    if (MinHeightOnPage > 0)
        RPFWriteExtraIntProperty(Stream, rpeipMinHeightOnPage, MinHeightOnPage);
    if (NoHTMLImageSize) RPFWriteExtraIntProperty(Stream, rpeipNoHTMLImageSize, 1);
    if (Interval > 0) RPFWriteExtraIntProperty(Stream, rpeipAnimationInterval, Interval);
    if (const gui::TBitmap* bitmap = TransparentBitmap(Image.get())) {
        RPFWriteExtraIntProperty(Stream, rpeipTransparent, 1);
        RPFWriteExtraIntProperty(Stream, rpeipTransparentMode, bitmap->GetTransparentMode());
        if (bitmap->GetTransparentMode() == gui::tmFixed)
            RPFWriteExtraIntProperty(Stream, rpeipTransparentColor, bitmap->GetTransparentColor());
    }
    if (!ImageFileName.empty()) RPFWriteExtraStrProperty(Stream, rpespImageFileName, ImageFileName);
    if (!Alt.empty()) RPFWriteExtraStrProperty(Stream, rpespAlt, Alt);
}

// The lines are the name, the class name, the extra properties and the body, or just the name and
// the properties when there is no body. With two extra properties the header counts 2 + 3 = 5
// lines with a body and 2 + 1 = 3 without.
void TRPGraphicItemInfo::SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t,
                                 int32_t ParaNo, const std::string& Name, bool ForceSameAsPrev) {
    const TRPFOptions options = RPData.GetRPFOptions();
    // An item that has no picture is saved like one in a document that leaves bodies out, so on
    // reading the application is asked for it.
    const bool body = options.Contains(rpfoSavePicturesBody) && Image;
    const bool binary = options.Contains(rpfoSaveBinary);
    const int32_t mode = !body ? kNoBody : binary ? kBinaryBody : 0;
    WriteRPFHeader(Stream, RPData, GetRPFExtraPropertyCount() + (body ? 3 : 1), ParaNo,
                   ForceSameAsPrev, mode);
    // Line breaks in the name are encoded so that it fills exactly one line; otherwise the later
    // lines would be counted wrongly.
    RPFWriteLine(Stream, RPFEncodeLineBreaks(Name));
    if (!body) {
        SaveRPFExtraProperties(Stream);
        return;
    }
    // Class name and body come from the same argument, so a substitute picture is stored under its
    // own class. The properties still come from this item, which keeps the count already in the
    // header right.
    auto write = [&](const gui::TGraphic& picture) {
        RPFWriteLine(Stream, picture.ClassName());
        SaveRPFExtraProperties(Stream);
        if (binary)
            RPFWriteGraphicBytes(Stream, picture);
        else
            RPFWriteLine(Stream, RPFGraphicToHex(picture));
    };
    // The header and the name stay valid if the picture fails, so a second attempt starts here.
    // Whether the stream ended at this point decides if it may be cut later.
    const int64_t start = Stream.GetPosition();
    const bool atEnd = start == Stream.GetSize();
    try {
        write(*Image);
    } catch (const std::exception&) {
        const TRPStyle* style = RPData.GetRPStyle();
        // Without a style there is no substitute picture, so the error goes on to the caller.
        if (!style) throw;
        Stream.SetPosition(start);
        // The failed attempt may have written more than the substitute will cover. The stream is
        // cut only if it ended here before, since otherwise data that follows would be lost.
        if (atEnd) Stream.SetSize(start);
        write(style->GetInvalidPicture());
    }
}

// Needs Image to be set already, as an object of the class named on the second line of the record.
// On failure Image becomes a copy of the invalid picture, or null without a style. ReadRPFLine
// ignores the result, so a bad body costs the picture and adds a warning but does not stop the
// load.
bool TRPGraphicItemInfo::ReadPictureBody(std::string_view Body, TCustomRPData* RPData,
                                         bool Binary) {
    try {
        // The hex loader reports bad text by returning false; throwing here sends that case
        // through the same recovery as a loader that raises.
        if (Binary)
            RPFLoadGraphicFromString(Body, *Image);
        else if (!RPFLoadGraphicFromHex(Body, *Image))
            throw gui::EInvalidGraphic("Picture data is not hexadecimal");
        // Only a metafile that is not enhanced and gives no units per inch gets 1440. A value it
        // already has is kept.
        if (auto* metafile = dynamic_cast<gui::TMetafile*>(Image.get());
            metafile && !metafile->Enhanced() && metafile->GetInch() == 0)
            metafile->SetInch(1440);
        RPAfterGraphicLoaded(*Image);
        return true;
    } catch (const std::exception&) {
        const TRPStyle* style = RPData ? RPData->GetRPStyle() : nullptr;
        // A new object of the same class is made and assigned, so the item owns its picture and
        // the one in the style is left alone.
        Image = style ? RPCreateGraphic(style->GetInvalidPicture().ClassType()) : nullptr;
        if (Image) Image->Assign(style->GetInvalidPicture());
        AddWarning(RPData, rpfwInvalidPicture);
        return false;
    }
}

bool TRPGraphicItemInfo::ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                                     bool& BinaryNext) {
    if (LineNo == 0) {
        Name = RPFDecodeLineBreaks(Line);
        if (BodyMode == kNoBody && RPData) Image = RPData->DoRPFPictureNeeded(Name, Tag);
        return true;
    }
    if (BodyMode == kNoBody) {
        // The application was first asked by item name. It is asked again only if this line
        // changed the file name and there is still no picture, so one found by name is kept.
        const std::string fileName = ImageFileName;
        ReadRPFExtraProperty(Line);
        if (ImageFileName != fileName && !Image && RPData)
            Image = RPData->DoRPFPictureNeeded(ImageFileName, Tag);
        return true;
    }
    // Tells the caller that raw bytes follow instead of a text line. With no extra properties
    // LineCount is 3 and this is the class line itself, so the test has to come before the
    // branches that return.
    if (BodyMode == kBinaryBody && LineNo == LineCount - 2) BinaryNext = true;
    // Has to precede the LineNo > 1 test, or the body would be parsed as a property. Image is null
    // here when an unknown class was let through, and the body is then skipped.
    if (LineNo == LineCount - 1) {
        if (Image) ReadPictureBody(Line, RPData, BodyMode == kBinaryBody);
        return true;
    }
    if (LineNo > 1) {
        ReadRPFExtraProperty(Line);
        return true;
    }
    // Only registered picture classes are made from a document.
    rtl::TPersistentClass cls = rtl::GetClass(Line);
    Image = cls ? RPCreateGraphic(cls) : nullptr;
    if (Image) return true;
    AddWarning(RPData, rpfwUnknownPicFmt);
    // The warning is recorded either way; the option only decides whether loading goes on without
    // a picture. Without a document the class is refused.
    return RPData && RPData->GetRPFOptions().Contains(rpfoIgnoreUnknownPicFmt);
}

// ---- HTML ----

namespace {

// Null stands for alignments that get no align attribute, the baseline among them.
const char* AlignName(TRPVAlign align) {
    switch (align) {
    case rpvaMiddle:
        return "middle";
    case rpvaAbsTop:
        return "abstop";
    case rpvaAbsBottom:
        return "absbottom";
    case rpvaAbsMiddle:
        return "absmiddle";
    default:
        return nullptr;
    }
}

} // namespace

std::string RPHTMLImageLocation(TCustomRPData& RPData, int32_t ItemNo, const gui::TGraphic* Graphic,
                                const std::string& FileName, const std::string& Path,
                                const std::string& ImagesPrefix, int32_t& ImageCounter,
                                gui::TColor Color, TRPSaveOptions Options) {
    // Worked out twice: first as a suggestion for the view's handler, then afresh if the handler
    // leaves the default in force, so that a name it changed is not used by accident.
    auto itemFile = [&] {
        return !FileName.empty() && Options.Contains(rpsoUseItemImageFileNames)
                   ? RPRelativeFileName(FileName, Path)
                   : std::string();
    };
    std::string file = itemFile();
    bool doDefault = true;
    RPData.DoHTMLSaveImage(RPData, ItemNo, Path, Color, file, doDefault);
    if (doDefault) {
        file = itemFile();
        // With neither a usable file name nor a picture the result stays empty, and SaveToHTML
        // then writes no tag.
        if (file.empty() && Graphic)
            file = RPData.SaveImage(rpsfHTML, Path, *Graphic, Color, ImagesPrefix, ImageCounter,
                                    Options.Contains(rpsoOverrideImages));
    }
    return file;
}

void TRPGraphicItemInfo::SaveToHTML(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo,
                                    const std::string& Path, const std::string& ImagesPrefix,
                                    int32_t& ImageCounter, gui::TColor CurrentFileColor,
                                    TRPSaveOptions SaveOptions, bool UseCSS, TRPHTMLBulletInfos&) {
    const std::string file =
        RPHTMLImageLocation(RPData, ItemNo, Image.get(), ImageFileName, Path, ImagesPrefix,
                            ImageCounter, CurrentFileColor, SaveOptions);
    if (file.empty()) return;

    const int32_t codePage = RPData.GetDefaultCodePage();
    // Texts stay in the document's code page unless the export is UTF-8.
    auto inPageEncoding = [&](const std::string& s) {
        return SaveOptions.Contains(rpsoUTF8) ? RPAnsiToUTF8(codePage, s) : s;
    };
    std::string align;
    if (const char* name = AlignName(VAlign))
        align = " align=" + RPHTMLStrAttrValue(name, SaveOptions);
    std::string attrs;
    auto add = [&](const std::string& attr) { attrs = RPAppendWithSpace(attrs, attr); };
    if (SaveOptions.Contains(rpsoNoHypertextImageBorders))
        add("border=" + RPHTMLIntAttrValue(0, SaveOptions));
    // An explicit size is written even if the option is off or NoHTMLImageSize is set.
    if ((SaveOptions.Contains(rpsoImageSizes) && !NoHTMLImageSize) || HasExplicitSize())
        add("width=" + RPHTMLIntAttrValue(PictureWidth(), SaveOptions) +
            " height=" + RPHTMLIntAttrValue(PictureHeight(), SaveOptions));
    // With CSS an empty alt is written too. The text is converted first and escaped afterwards.
    if (!Alt.empty() || UseCSS) add("alt=\"" + RPEscapeHTMLAttr(inPageEncoding(Alt)) + "\"");
    if (Spacing > 0)
        add("hspace=" + RPHTMLIntAttrValue(Spacing, SaveOptions) +
            " vspace=" + RPHTMLIntAttrValue(Spacing, SaveOptions));
    if (!Hint.empty()) add(inPageEncoding(RPMakeHintAttr(1, Hint)));
    if (UseCSS && RPData.GetRPStyle())
        if (std::string css = GetVShiftCSS(*RPData.GetRPStyle()); !css.empty())
            add("style=\"" + RPEscapeHTMLAttr(css) + "\"");
    // The trailing space separates the last attribute from src, which is appended directly: an
    // empty list gives one space, and "a b" becomes " a b ".
    attrs = attrs.empty() ? " " : " " + attrs + " ";
    RPStreamWrite(Stream, "<img" + align + attrs + "src=\"" +
                              RPPathToHTML(file, SaveOptions, codePage) + "\"" +
                              RPHTMLTagEnd(SaveOptions) + ">");
}

// ---- RTF ----

void TRPGraphicItemInfo::SaveRTF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t, int32_t,
                                 const TRPColorList&, TRPRTFFontTable&, TRPIntegerList&,
                                 TRPIntegerList&, double TwipsPerPixel) {
    // Width and height are passed far apart, with the animator and the options between them, so
    // take care with the argument order.
    RPWriteRTFPicture(Stream, Image.get(), ImageWidth, Animator.get(), RPData.GetRTFOptions(),
                      ImageHeight, TwipsPerPixel);
}

} // namespace richtext
