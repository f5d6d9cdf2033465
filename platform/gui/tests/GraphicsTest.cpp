#include "GuiTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dib.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"

#include <QPainter>

#include <cstdio>
#include <jpeglib.h>

using namespace gui;

namespace {

std::string StreamForm(const TGraphic& g) {
    rtl::TMemoryStream m;
    g.SaveToStream(m);
    return m.DataString();
}

template <class T> std::unique_ptr<T> Loaded(const std::string& bytes) {
    auto g = std::make_unique<T>();
    rtl::TMemoryStream m(bytes);
    g->LoadFromStream(m);
    return g;
}

// A 4 x 3 bitmap: red left half, blue right half.
std::unique_ptr<TBitmap> TwoColours() {
    auto b = std::make_unique<TBitmap>(4, 3);
    b->Canvas().Brush.Color = clRed;
    b->Canvas().FillRect({0, 0, 2, 3});
    b->Canvas().Brush.Color = clBlue;
    b->Canvas().FillRect({2, 0, 4, 3});
    return b;
}

void PutLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A progressive JPEG of 16 x 16 grey pixels (ten scans), its last scan
// repeated until it has `scans` of them.
std::string ProgressiveJpeg(int scans) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(16 * 3, 128);
    for (unsigned char* line = row.data(); info.next_scanline < 16;)
        jpeg_write_scanlines(&info, &line, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    const size_t end = bytes.rfind("\xFF\xD9"), last = bytes.rfind("\xFF\xDA");
    const std::string scan = bytes.substr(last, end - last);
    bytes.erase(end);
    for (int n = 10; n < scans; ++n)
        bytes += scan;
    return bytes + "\xFF\xD9";
}

} // namespace

class Graphics : public GuiTest {};

TEST_F(Graphics, BitmapStreamFormIsABmpFileThatRoundTrips) {
    auto b = TwoColours();
    std::string bmp = StreamForm(*b);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp.size(), 14u + 40u + 3u * 12u); // 24 bits, rows of 12 bytes
    EXPECT_EQ(b->ScanLineBytes(), 12);
    auto back = Loaded<TBitmap>(bmp);
    EXPECT_EQ(back->GetWidth(), 4);
    EXPECT_EQ(back->GetHeight(), 3);
    EXPECT_EQ(back->GetPixelFormat(), pf24bit);
    EXPECT_EQ(back->ToImage().pixel(0, 0) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(back->ToImage().pixel(3, 2) | 0xFF000000u, qRgb(0, 0, 255));
    EXPECT_EQ(StreamForm(*back), bmp);
}

// A bitmap file may keep its bits away from where its colour table ends, as
// one whose 24-bit header claims colours it does not list; a packed DIB
// keeps no offset, so it is made again from the pixels and reads back.
TEST_F(Graphics, ADibOfABitmapHasItsBitsRightAfterItsHeader) {
    std::string bmp = StreamForm(*TwoColours());
    PutLe32(bmp, 14 + 32, 2); // colours used
    const TDib dib = DibOf(*Loaded<TBitmap>(bmp));
    EXPECT_EQ(DibInfoSize(dib.Info + dib.Bits), dib.Info.size());
    const QImage back = BitmapOfDib(dib.Info + dib.Bits)->ToImage();
    EXPECT_EQ(back.pixel(0, 0) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(3, 2) | 0xFF000000u, qRgb(0, 0, 255));
    const TDib plain = DibOf(*TwoColours());
    EXPECT_EQ(plain.Info.size(), 40u);
    EXPECT_EQ(plain.Bits.size(), 36u);
}

TEST_F(Graphics, BadOrHugePictureDataRaisesInsteadOfAllocating) {
    EXPECT_THROW(Loaded<TBitmap>("BM"), EInvalidGraphic);
    EXPECT_THROW(Loaded<TBitmap>("not a bitmap at all, not at all"), EInvalidGraphic);
    std::string huge = StreamForm(*TwoColours());
    PutLe32(huge, 18, 100000); // width
    EXPECT_THROW(Loaded<TBitmap>(huge), EInvalidGraphic);
    EXPECT_THROW(Loaded<TJPEGImage>("\xFF\xD8 truncated"), EInvalidGraphic);
    EXPECT_THROW(Loaded<TPngImage>("\x89PNG\r\n\x1a\n"), EInvalidGraphic);
    EXPECT_THROW(Loaded<TIcon>(std::string("\0\0\1\0", 4)), EInvalidGraphic);
    EXPECT_THROW(Loaded<TMetafile>("no metafile"), EInvalidGraphic);
    EXPECT_THROW(TBitmap(20000, 10), EInvalidGraphic);
}

TEST_F(Graphics, JpegKeepsItsBytesAndDecodesForDrawing) {
    TBitmap source(16, 8);
    source.Canvas().Brush.Color = clRed;
    source.Canvas().FillRect({0, 0, 16, 8});
    TJPEGImage jpeg;
    jpeg.Assign(source);
    std::string bytes = StreamForm(jpeg);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    auto back = Loaded<TJPEGImage>(bytes);
    EXPECT_EQ(back->GetWidth(), 16);
    EXPECT_EQ(back->GetHeight(), 8);
    EXPECT_EQ(StreamForm(*back), bytes);
    TBitmap drawn;
    drawn.Assign(*back);
    QColor c = drawn.ToImage().pixelColor(8, 4);
    EXPECT_GT(c.red(), 230);
    EXPECT_LT(c.green(), 30);
    // A picture cut short in its scan data still has its header: it loads,
    // and draws what it can.
    auto cut = Loaded<TJPEGImage>(bytes.substr(0, bytes.size() - 10));
    EXPECT_EQ(cut->GetWidth(), 16);
    ImageCanvas target(20, 20);
    target.canvas->Draw(0, 0, *cut);
}

// Every scan of a progressive picture is a pass over all its blocks, and a
// scan can be repeated without end: one of more scans than encoders write
// loads, but draws nothing.
TEST_F(Graphics, AJpegOfEndlessScansDrawsNothing) {
    for (const auto& [scans, draws] : {std::pair{10, true}, std::pair{100, true},
                                       std::pair{101, false}, std::pair{5000, false}}) {
        auto jpeg = Loaded<TJPEGImage>(ProgressiveJpeg(scans));
        EXPECT_EQ(jpeg->GetWidth(), 16);
        EXPECT_EQ(jpeg->ToImage().isNull(), !draws) << scans << " scans";
    }
}

TEST_F(Graphics, PngAndIconRoundTripThroughTheirFiles) {
    auto source = TwoColours();
    TPngImage png;
    png.Assign(*source);
    EXPECT_EQ(png.GetWidth(), 4);
    std::string bytes = StreamForm(png);
    auto back = Loaded<TPngImage>(bytes);
    EXPECT_EQ(back->GetHeight(), 3);
    EXPECT_EQ(back->ToImage().pixel(3, 0) | 0xFF000000u, qRgb(0, 0, 255));
    EXPECT_EQ(StreamForm(*back), bytes);

    TIcon icon;
    icon.Assign(*source);
    auto iconBack = Loaded<TIcon>(StreamForm(icon));
    EXPECT_EQ(iconBack->GetWidth(), 4);
    EXPECT_TRUE(iconBack->GetTransparent());
    EXPECT_EQ(iconBack->ToImage().pixel(0, 0) | 0xFF000000u, qRgb(255, 0, 0));
}

// An icon whose first image is a PNG file of Width x Height pixels of one
// colour, while its directory entry says EntrySide x EntrySide.
std::string IconOfPng(int Width, int Height, uint8_t EntrySide) {
    TPngImage png;
    TBitmap pixels(Width, Height);
    png.Assign(pixels);
    const std::string file = StreamForm(png);
    std::string icon("\0\0\1\0\1\0", 6);
    icon += std::string(16, '\0');
    icon[6] = icon[7] = static_cast<char>(EntrySide);
    icon[10] = 1;  // planes
    icon[12] = 32; // bits per pixel
    PutLe32(icon, 14, static_cast<uint32_t>(file.size()));
    PutLe32(icon, 18, 22);
    return icon + file;
}

// The first image of an icon stored as a PNG file decodes to that file's
// size, so that is the icon's size, whatever its entry says: what is laid
// out and counted is what is decoded.
TEST_F(Graphics, AnIconOfAPngFileHasThatFilesSize) {
    for (const auto& [width, height, entry] :
         {std::tuple{3000, 2000, 1}, std::tuple{8, 6, 16}, std::tuple{256, 256, 0}}) {
        auto icon = Loaded<TIcon>(IconOfPng(width, height, entry));
        EXPECT_EQ(icon->GetWidth(), width);
        EXPECT_EQ(icon->GetHeight(), height);
        EXPECT_EQ(icon->ToImage().size(), QSize(width, height));
    }
    std::string cut = IconOfPng(8, 6, 16);
    EXPECT_THROW(Loaded<TIcon>(cut.substr(0, 22 + 20)), EInvalidGraphic);
}

TEST_F(Graphics, MetafileSizeComesFromItsHeader) {
    // An enhanced metafile header whose frame is 2540 x 1270 hundredths of
    // a millimetre: one inch by half an inch.
    std::string emf(88, '\0');
    PutLe32(emf, 0, 1);
    PutLe32(emf, 4, 88);
    PutLe32(emf, 32, 2540);
    PutLe32(emf, 36, 1270);
    PutLe32(emf, 40, 0x464D4520);
    auto e = Loaded<TMetafile>(emf);
    EXPECT_TRUE(e->Enhanced());
    EXPECT_EQ(e->GetMMWidth(), 2540);
    EXPECT_EQ(e->GetWidth(), 96);
    EXPECT_EQ(e->GetHeight(), 48);
    EXPECT_EQ(StreamForm(*e), emf);

    // A placeable header: a box of 720 x 360 units at 0 units per inch.
    std::string wmf(40, '\0');
    PutLe32(wmf, 0, 0x9AC6CDD7);
    wmf[10] = static_cast<char>(720 & 0xFF);
    wmf[11] = static_cast<char>(720 >> 8);
    wmf[12] = static_cast<char>(360 & 0xFF);
    wmf[13] = static_cast<char>(360 >> 8);
    wmf[24] = 9; // the metafile header's size in words; no records follow
    auto w = Loaded<TMetafile>(wmf);
    EXPECT_FALSE(w->Enhanced());
    EXPECT_EQ(w->GetInch(), 0);
    EXPECT_EQ(w->GetWidth(), 0);
    w->SetInch(1440);
    EXPECT_EQ(w->GetInch(), 1440);
    EXPECT_EQ(w->GetMMWidth(), 1270);
    EXPECT_EQ(w->GetWidth(), 48);
    std::string patched = StreamForm(*w);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= static_cast<uint16_t>(static_cast<uint8_t>(patched[i]) |
                                     (static_cast<uint8_t>(patched[i + 1]) << 8));
    EXPECT_EQ(static_cast<uint8_t>(patched[20]), sum & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(patched[21]), sum >> 8);

    ImageCanvas target(100, 50);
    target.canvas->Draw(0, 0, *e); // no records: nothing to draw
    target.canvas->ReleasePainter();
    EXPECT_EQ(target.image.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
}

TEST_F(Graphics, GraphicClassesAreCreatedByName) {
    RegisterGraphicClasses();
    for (const char* name : {"TBitmap", "TJPEGImage", "TIcon", "TMetafile", "TPngImage"}) {
        auto object = rtl::CreateObject(rtl::GetClass(name));
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->ClassName(), name);
        EXPECT_TRUE(object->InheritsFrom(TGraphic::StaticClass()));
    }
}

TEST_F(Graphics, TransparentBitmapsLeaveTheirKeyColourUndrawn) {
    auto b = TwoColours();
    b->SetTransparent(true);
    b->SetTransparentColor(clRed);
    ImageCanvas target(4, 3);
    target.canvas->Draw(0, 0, *b);
    EXPECT_EQ(target.image.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(target.image.pixel(3, 0) | 0xFF000000u, qRgb(0, 0, 255));
}

// A transparent bitmap is masked once for all its drawing, and again when
// what it shows changes: its pixels, also while its canvas goes on drawing
// on them, or its transparent colour.
TEST_F(Graphics, ATransparentBitmapDrawnAgainShowsItsPixelsAsTheyAreThen) {
    auto b = TwoColours();
    b->SetTransparent(true);
    b->SetTransparentColor(clRed);
    // The left and right pixels after drawing over green.
    auto drawn = [&] {
        ImageCanvas target(4, 3);
        target.canvas->Brush.Color = clLime;
        target.canvas->FillRect({0, 0, 4, 3});
        target.canvas->Draw(0, 0, *b);
        target.canvas->ReleasePainter();
        return std::pair{target.image.pixel(0, 0) | 0xFF000000u,
                         target.image.pixel(3, 0) | 0xFF000000u};
    };
    const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255),
               yellow = qRgb(255, 255, 0);
    EXPECT_EQ(drawn(), std::pair(green, blue));
    EXPECT_EQ(drawn(), std::pair(green, blue));
    TCanvas& canvas = b->Canvas();
    canvas.Brush.Color = clYellow;
    canvas.FillRect({0, 0, 2, 3});
    EXPECT_EQ(drawn(), std::pair(yellow, blue));
    canvas.Brush.Color = clRed;
    canvas.FillRect({2, 0, 4, 3});
    EXPECT_EQ(drawn(), std::pair(yellow, green));
    canvas.ReleasePainter();
    EXPECT_EQ(drawn(), std::pair(yellow, green));
    b->SetTransparentColor(clYellow);
    EXPECT_EQ(drawn(), std::pair(green, red));
}

TEST_F(Graphics, ImageListsCutStripsAndDrawPlainOrBlended) {
    TImageList list;
    list.SetSize(2, 3);
    auto strip = TwoColours(); // two images: red, blue
    EXPECT_EQ(list.AddMasked(*strip, clBlue), 0);
    ASSERT_EQ(list.Count(), 2);
    ImageCanvas target(10, 10);
    list.Draw(*target.canvas, 0, 0, 0);
    list.Draw(*target.canvas, 4, 0, 1); // all mask colour: nothing drawn
    list.DrawBlended(*target.canvas, 0, 5, 0, clBlack);
    list.Draw(*target.canvas, 0, 0, 7); // outside the list: nothing
    EXPECT_EQ(target.image.pixel(1, 1) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(target.image.pixel(5, 1) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(target.image.pixel(1, 6) | 0xFF000000u, qRgb(127, 0, 0));
    TBitmap one;
    EXPECT_TRUE(list.GetBitmap(1, one, clYellow));
    EXPECT_EQ(one.ToImage().pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 0));
    EXPECT_FALSE(list.GetBitmap(2, one));
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_THROW(list.Delete(5), rtl::EListError);
}
