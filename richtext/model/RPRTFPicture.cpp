// Pictures in RTF: a \pict group per picture, with its scaling, in the form
// its class and the options choose (PNG, device-independent bitmap, JPEG,
// enhanced or Windows metafile), the data in hexadecimal or as \bin bytes.
// Pictures that RTF cannot hold as they are (icons, animated frames, image
// list images) are drawn into a bitmap, or into a metafile made of that
// bitmap. A picture is written whole or not at all, and one without data
// not at all.
#include "richtext/model/RPItem.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Dib.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/MetafileConversions.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFMisc.h"

namespace richtext {

rtl::TPersistentClass RPPngGraphicClass = nullptr;

namespace {

constexpr size_t kPlaceableHeader = 22;
constexpr int32_t kHundredthMMPerInch = 2540;

std::string Int(int64_t n) {
    return rtl::IntToStr(n);
}

// ---- picture data ----

// The data after its skipped header: "{\bin N " and the bytes, or
// hexadecimal digits.
void WriteData(rtl::TStream& s, std::string_view data, size_t skip, bool binary) {
    data.remove_prefix(std::min(skip, data.size()));
    if (binary && !data.empty()) {
        RPStreamWrite(s, "{\\bin" + Int(static_cast<int64_t>(data.size())) + " ");
        s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        RPStreamWrite(s, "}");
    } else {
        RPStreamWrite(s, RPFStringToHex(data));
    }
}

void WriteDIB(rtl::TStream& s, const gui::TBitmap& bitmap, double twipsPerPixel, bool binary) {
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    const int32_t rowBytes = h < 2 ? w : bitmap.ScanLineBytes();
    RPStreamWrite(s, "\\dibitmap0\\wbmwidthbytes" + Int(rowBytes) + "\\picw" + Int(w) + "\\pich" +
                         Int(h) + "\\picwgoal" + Int(rtl::Round(w * twipsPerPixel)) + "\\pichgoal" +
                         Int(rtl::Round(h * twipsPerPixel)) + " ");
    const gui::TDib dib = gui::DibOf(bitmap);
    WriteData(s, dib.Info + dib.Bits, 0, binary);
}

void WriteBlip(rtl::TStream& s, std::string_view kind, int32_t w, int32_t h,
               const gui::TGraphic& graphic, bool binary) {
    RPStreamWrite(s, "\\" + std::string(kind) + "\\picw" + Int(w) + "\\pich" + Int(h) + " ");
    WriteData(s, RPFGraphicToString(graphic), 0, binary);
}

// A bitmap as PNG when asked and a PNG class is known, else as a DIB.
void WriteBitmap(rtl::TStream& s, const gui::TBitmap& bitmap, TRPRTFOptions options,
                 double twipsPerPixel) {
    const bool binary = options.Contains(rprtfSavePicturesBinary);
    if (options.Contains(rprtfPNGInsteadOfBitmap) && RPPngGraphicClass) {
        if (std::unique_ptr<gui::TGraphic> png = RPCreateGraphic(RPPngGraphicClass)) {
            png->Assign(bitmap);
            WriteBlip(s, "pngblip", png->GetWidth(), png->GetHeight(), *png, binary);
            return;
        }
    }
    WriteDIB(s, bitmap, twipsPerPixel, binary);
}

// ---- metafiles made of a picture ----

// A metafile's \picw and \pich are its frame in hundredths of a
// millimetre (the frame is made at 96 pixels per inch), its goal the
// bitmap's size in twips: every reader shows it at the bitmap's size.
void WriteMetafileOf(rtl::TStream& s, const gui::TBitmap& bitmap, bool enhanced, bool binary,
                     double twipsPerPixel) {
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    const std::string size = "\\picw" + Int(rtl::MulDiv(w, kHundredthMMPerInch, 96)) + "\\pich" +
                             Int(rtl::MulDiv(h, kHundredthMMPerInch, 96)) + "\\picwgoal" +
                             Int(rtl::Round(w * twipsPerPixel)) + "\\pichgoal" +
                             Int(rtl::Round(h * twipsPerPixel)) + " ";
    if (enhanced) {
        RPStreamWrite(s, "\\emfblip" + size);
        WriteData(s, gui::EmfOfBitmap(bitmap), 0, binary);
    } else {
        RPStreamWrite(s, "\\wmetafile8" + size);
        WriteData(s, gui::WmfOfBitmap(bitmap), kPlaceableHeader, binary);
    }
}

// ---- the body by class ----

// The picture drawn into a bitmap: the animator's current frame, or the
// picture on white.
std::unique_ptr<gui::TBitmap> Render(const gui::TGraphic& graphic, TRPAnimator* animator) {
    auto bitmap = std::make_unique<gui::TBitmap>();
    if (animator) {
        const gui::TSize size = animator->GetExportImageSize();
        bitmap->SetSize(size.cx, size.cy);
        animator->DrawForExport(bitmap->Canvas());
        bitmap->Canvas().ReleasePainter();
    } else {
        bitmap->Assign(graphic);
    }
    return bitmap;
}

// The width a metafile's scaling is measured against: its frame in pixels
// of the device.
int32_t ScaleBase(const gui::TGraphic& graphic, bool width, TRPRTFOptions options, double t) {
    if (const auto* mf = dynamic_cast<const gui::TMetafile*>(&graphic)) {
        const int32_t mm = width ? mf->GetMMWidth() : mf->GetMMHeight();
        if (mm > 0 && (!mf->Enhanced() || options.Contains(rprtfSaveEMFAsWMF)) && t > 0)
            return static_cast<int32_t>(rtl::Round(mm * 72 / (t * 127)));
    }
    return width ? graphic.GetWidth() : graphic.GetHeight();
}

void WriteScaling(rtl::TStream& s, const gui::TGraphic& graphic, int32_t w, int32_t h,
                  TRPRTFOptions options, double t) {
    if (w > 0 && graphic.GetWidth() > 0)
        if (int32_t base = ScaleBase(graphic, true, options, t); base > 0)
            RPStreamWrite(s, "\\picscalex" + Int(rtl::Round(w * 100.0 / base)));
    if (h > 0 && graphic.GetHeight() > 0)
        if (int32_t base = ScaleBase(graphic, false, options, t); base > 0)
            RPStreamWrite(s, "\\picscaley" + Int(rtl::Round(h * 100.0 / base)));
}

void WriteBody(rtl::TStream& s, const gui::TGraphic& graphic, TRPAnimator* animator,
               TRPRTFOptions options, double t) {
    const bool binary = options.Contains(rprtfSavePicturesBinary);
    const auto* bitmap = dynamic_cast<const gui::TBitmap*>(&graphic);
    if (!animator) {
        if (bitmap) return WriteBitmap(s, *bitmap, options, t);
        if (const auto* mf = dynamic_cast<const gui::TMetafile*>(&graphic)) {
            if (mf->Enhanced() && !options.Contains(rprtfSaveEMFAsWMF))
                return WriteBlip(s, "emfblip", mf->GetMMWidth(), mf->GetMMHeight(), *mf, binary);
            // A Windows metafile, or one made of the enhanced metafile.
            RPStreamWrite(s, "\\wmetafile8\\picw" + Int(mf->GetMMWidth()) + "\\pich" +
                                 Int(mf->GetMMHeight()) + " ");
            WriteData(s, mf->Enhanced() ? gui::WmfOfEmf(*mf) : RPFGraphicToString(*mf),
                      kPlaceableHeader, binary);
            return;
        }
        if (dynamic_cast<const gui::TJPEGImage*>(&graphic) && options.Contains(rprtfSaveJpegAsJpeg))
            return WriteBlip(s, "jpegblip", graphic.GetWidth(), graphic.GetHeight(), graphic,
                             binary);
        if (RPPngGraphicClass && graphic.InheritsFrom(RPPngGraphicClass))
            return WriteBlip(s, "pngblip", graphic.GetWidth(), graphic.GetHeight(), graphic,
                             binary);
    }
    const std::unique_ptr<gui::TBitmap> rendered = Render(graphic, animator);
    if (options.Contains(rprtfSaveBitmapDefault) || bitmap)
        WriteBitmap(s, *rendered, options, t);
    else
        WriteMetafileOf(s, *rendered, options.Contains(rprtfSaveEMFDefault), binary, t);
}

} // namespace

void RPWriteRTFPicture(rtl::TStream& Stream, const gui::TGraphic* Graphic, int32_t W,
                       TRPAnimator* Animator, TRPRTFOptions Options, int32_t H, double T) {
    // No RTF reader takes a picture without data: the whole text would be
    // refused for it.
    if (!Graphic || Graphic->Empty()) return;
    rtl::TMemoryStream pict;
    try {
        RPStreamWrite(pict, "{\\pict");
        if (!(Animator && Animator->ExportIgnoresScale()))
            WriteScaling(pict, *Graphic, W, H, Options, T);
        WriteBody(pict, *Graphic, Animator, Options, T);
        RPStreamWrite(pict, "}");
    } catch (const std::exception&) {
        return; // a picture that cannot be drawn or encoded is left out
    }
    pict.SetPosition(0);
    Stream.CopyFrom(pict, pict.GetSize());
}

void RPWriteRTFImageListImage(rtl::TStream& Stream, const gui::TCustomImageList* ImageList,
                              int32_t Index, TRPRTFOptions Options, double T) {
    if (!ImageList || Index < 0 || Index >= ImageList->Count()) return;
    gui::TBitmap bitmap;
    if (!ImageList->GetBitmap(Index, bitmap)) return;
    RPStreamWrite(Stream, "{\\pict");
    if (Options.Contains(rprtfSaveBitmapDefault))
        WriteDIB(Stream, bitmap, T, false);
    else
        WriteMetafileOf(Stream, bitmap, false, false, T);
    RPStreamWrite(Stream, "}");
}

} // namespace richtext
