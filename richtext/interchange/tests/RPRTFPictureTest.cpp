// Pictures and objects in RTF: their data in hexadecimal and binary, the
// graphic each kind decodes to, display sizes, shape-picture alternatives,
// and pictures whose data or sizes are wrong.
#include "richtext/interchange/tests/RTFRecorder.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/PngImage.h"
#include "richtext/model/RPItem.h"

#include <QImage>

using namespace richtext;
using namespace richtext::testing;

namespace {

void Put16(std::string& b, uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Hexadecimal digits as writers break them into lines.
std::string Hex(std::string_view bytes) {
    std::string hex;
    for (size_t i = 0; i < bytes.size(); ++i) {
        hex += "0123456789abcdef"[static_cast<uint8_t>(bytes[i]) >> 4];
        hex += "0123456789abcdef"[bytes[i] & 15];
        if (i % 32 == 31) hex += "\r\n";
    }
    return hex;
}

std::string StreamForm(const gui::TGraphic& graphic) {
    rtl::TMemoryStream stream;
    graphic.SaveToStream(stream);
    return stream.DataString();
}

// A 4 x 3 picture, red on the left and blue on the right, in a format.
template <class Graphic> std::string TwoColours() {
    gui::EnsureGuiApplication();
    gui::TBitmap bitmap(4, 3);
    bitmap.Canvas().Brush.Color = gui::clRed;
    bitmap.Canvas().FillRect({0, 0, 2, 3});
    bitmap.Canvas().Brush.Color = gui::clBlue;
    bitmap.Canvas().FillRect({2, 0, 4, 3});
    bitmap.Canvas().ReleasePainter();
    Graphic graphic;
    graphic.Assign(bitmap);
    return StreamForm(graphic);
}

// A 2 x 2 bitmap of one bit per pixel with a colour table (red, blue):
// blue at the bottom left, red elsewhere.
std::string PaletteDIB() {
    std::string dib;
    for (uint32_t v : {40u, 2u, 2u})
        Put32(dib, v);
    Put16(dib, 1);
    Put16(dib, 1);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    Put32(dib, 0x00FF0000); // red (blue, green, red, 0)
    Put32(dib, 0x000000FF); // blue
    Put32(dib, 0x80);       // bottom row: blue, red
    Put32(dib, 0);          // top row: red, red
    return dib;
}

// A Windows metafile of records (function, parameter bytes).
std::string Metafile(const std::vector<std::pair<uint16_t, std::string>>& records) {
    std::string body;
    for (const auto& [function, params] : records) {
        Put32(body, static_cast<uint32_t>(3 + params.size() / 2));
        Put16(body, function);
        body += params;
    }
    Put32(body, 3);
    Put16(body, 0); // EOF
    std::string wmf;
    Put16(wmf, 1);
    Put16(wmf, 9);
    Put16(wmf, 0x0300);
    Put32(wmf, static_cast<uint32_t>((18 + body.size()) / 2));
    Put16(wmf, 0);
    Put32(wmf, 0);
    Put16(wmf, 0);
    return wmf + body;
}

// A STRETCHDIB record's parameters drawing a DIB.
std::pair<uint16_t, std::string> StretchDIB(const std::string& dib) {
    std::string params;
    Put32(params, 0x00CC0020);
    for (int i = 0; i < 9; ++i) // colour usage, source and destination rectangles
        Put16(params, 0);
    return {0x0F43, params + dib};
}

std::pair<uint16_t, std::string> WindowExtent() {
    std::string params;
    Put16(params, 2);
    Put16(params, 2);
    return {0x020C, params};
}

// An enhanced metafile header framing 10 x 5 millimetres, and its end.
std::string EnhancedMetafile() {
    std::string emf;
    for (uint32_t v :
         {1u, 88u, 0u, 0u, 37u, 18u, 0u, 0u, 1000u, 500u, 0x464D4520u, 0x10000u, 108u, 2u})
        Put32(emf, v);
    Put32(emf, 0);
    for (int i = 0; i < 7; ++i)
        Put32(emf, 0);
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        Put32(emf, v);
    return emf;
}

std::string Pict(std::string_view keywords, std::string_view data) {
    return "{\\rtf1{\\pict" + std::string(keywords) + " " + Hex(data) + "}}";
}

TEST(RTFPictures, EachKindDecodesToItsGraphic) {
    const struct {
        std::string rtf;
        const char* log;
    } cases[] = {
        {Pict("\\pngblip\\picw4\\pich3", TwoColours<gui::TPngImage>()), "pict@P:nil shown 0x0"},
        {Pict("\\jpegblip\\picwgoal1440\\pichgoal720", TwoColours<gui::TJPEGImage>()),
         "pict@P:TJPEGImage 4x3 shown 96x48"},
        {Pict("\\dibitmap0\\picw2\\pich2", PaletteDIB()), "pict@P:TBitmap 2x2 shown 0x0"},
        {Pict("", EnhancedMetafile()), "pict@P:TMetafile 38x19 shown 0x0"},
        {Pict("\\wmetafile8\\picw2540\\pich1270", Metafile({WindowExtent()})),
         "pict@P:TMetafile 96x48 shown 96x48"},
        {Pict("\\macpict", "data"), "pict@P:nil shown 0x0"},
        {Pict("\\pngblip\\picwgoal2000000000\\pichgoal1000000000", "x"),
         "pict@P:nil shown 8138x4069"},
    };
    for (const auto& c : cases) {
        RTFRecorder recorder;
        EXPECT_EQ(recorder.Read(c.rtf), rtf_ec_OK) << c.log;
        EXPECT_EQ(recorder.Log(), c.log);
    }
}

TEST(RTFPictures, PNGDecodesWhenAClassIsSet) {
    RPPngGraphicClass = gui::TPngImage::StaticClass();
    RTFRecorder recorder;
    EXPECT_EQ(recorder.Read(Pict("\\pngblip", TwoColours<gui::TPngImage>())), rtf_ec_OK);
    RPPngGraphicClass = nullptr;
    EXPECT_EQ(recorder.Log(), "pict@P:TPngImage 4x3 shown 0x0");
}

// The bitmap gets a file header whose bits offset passes the colour table.
TEST(RTFPictures, DeviceIndependentBitmapsGetTheirBitsOffset) {
    RTFRecorder recorder;
    std::string data;
    recorder.reader.OnNewPicture = [&](TRPRTFReader&, TRPRTFPicture* picture,
                                       std::unique_ptr<gui::TGraphic>& graphic, TRPRTFPosition,
                                       const std::string&, bool& inserted) {
        data = picture->Data.DataString();
        recorder.pictures.push_back(std::move(graphic));
        inserted = true;
    };
    ASSERT_EQ(recorder.Read(Pict("\\dibitmap0", PaletteDIB())), rtf_ec_OK);
    ASSERT_EQ(recorder.pictures.size(), 1u);
    ASSERT_EQ(data.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<uint8_t>(data[10]), 14 + 40 + 8);
    EXPECT_EQ(data.size(), 14 + PaletteDIB().size());
    const QImage image = recorder.pictures[0]->ToImage();
    EXPECT_EQ(image.pixel(0, 1) | 0xFF000000u, qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, qRgb(255, 0, 0));

    // A colour table longer than the data is not a bitmap.
    std::string lying = PaletteDIB();
    lying[32] = 100;
    EXPECT_EQ(recorder.Read(Pict("\\dibitmap0", lying)), rtf_ec_InvalidPicture);
}

// Device-dependent bits are checked against the size they claim.
TEST(RTFPictures, DeviceDependentBitmapsMustHoldTheirRows) {
    const std::string bits("\xF0\x00\x0F\x00", 4); // 8 x 2, rows of two bytes
    RTFRecorder recorder;
    ASSERT_EQ(recorder.Read(Pict("\\wbitmap0\\picw8\\pich2\\wbmwidthbytes2", bits)), rtf_ec_OK);
    ASSERT_EQ(recorder.pictures.size(), 1u);
    const QImage image = recorder.pictures[0]->ToImage();
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(7, 0) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(0, 1) | 0xFF000000u, qRgb(0, 0, 0));

    for (const char* keywords :
         {"\\wbitmap0\\picw8\\pich3\\wbmwidthbytes2", "\\wbitmap0\\picw100\\pich2\\wbmwidthbytes2",
          "\\wbitmap0\\picw8\\pich2\\wbmwidthbytes2\\wbmbitspixel3",
          "\\wbitmap0\\picw8\\pich2\\wbmwidthbytes2\\wbmplanes2",
          "\\wbitmap0\\picw100000\\pich100000\\wbmwidthbytes2"})
        EXPECT_EQ(recorder.Read(Pict(keywords, bits)), rtf_ec_InvalidPicture) << keywords;
}

TEST(RTFPictures, MetafilesOfOneBitmapBecomeTheBitmap) {
    const std::string one = Metafile({WindowExtent(), StretchDIB(PaletteDIB())});
    const std::string two =
        Metafile({WindowExtent(), StretchDIB(PaletteDIB()), StretchDIB(PaletteDIB())});
    std::string broken = one;
    broken[18] = 100; // the first record claims more than there is
    RTFRecorder recorder;
    ASSERT_EQ(recorder.Read(Pict("\\wmetafile8", one)), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "pict@P:TBitmap 2x2 shown 0x0");
    ASSERT_EQ(recorder.Read(Pict("\\wmetafile8\\picw254\\pich254", two)), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "pict@P:TMetafile 10x10 shown 10x10");
    // A record past the end is no metafile to keep.
    EXPECT_EQ(recorder.Read(Pict("\\wmetafile8\\picw254\\pich254", broken)), rtf_ec_InvalidPicture);
    recorder.reader.ExtractMetafileBitmaps = false;
    ASSERT_EQ(recorder.Read(Pict("\\wmetafile8\\picw254\\pich254", one)), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "pict@P:TMetafile 10x10 shown 10x10");
    EXPECT_EQ(recorder.Read(Pict("\\wmetafile8", "not a metafile at all")), rtf_ec_InvalidPicture);
}

// The plain alternative LibreOffice writes for a PNG: a Windows metafile
// whose only bitmap is stretched to a 0 x 0 rectangle of a 0 x 0 window.
// The bitmap fills the picture.
TEST(RTFPictures, ABitmapStretchedToNothingFillsItsMetafile) {
    std::string nothing, transparent, stretch;
    Put32(nothing, 0);
    Put16(transparent, 1);
    Put32(stretch, 0x00CC0020);
    // Colour usage, the 2 x 2 source, then the destination: 0 x 0 at 0, 0.
    for (uint32_t v : {0u, 2u, 2u, 0u, 0u, 0u, 0u, 0u, 0u})
        Put16(stretch, v);
    const std::string wmf = Metafile({{0x020B, nothing},
                                      {0x020C, nothing},
                                      {0x0102, transparent},
                                      {0x0F43, stretch + PaletteDIB()}});
    RTFRecorder recorder;
    ASSERT_EQ(recorder.Read(Pict("\\picw40\\pich20\\picwgoal600\\pichgoal300\\wmetafile8", wmf)),
              rtf_ec_OK);
    ASSERT_EQ(recorder.pictures.size(), 1u);
    EXPECT_EQ(recorder.pictures[0]->ClassName(), "TMetafile");
    gui::TBitmap shown(40, 20);
    shown.Canvas().Brush.Color = gui::clWhite;
    shown.Canvas().FillRect({0, 0, 40, 20});
    recorder.pictures[0]->Draw(shown.Canvas(), {0, 0, 40, 20});
    shown.Canvas().ReleasePainter();
    const QImage image = shown.ToImage();
    // Blue at the bottom left, red elsewhere, corner to corner.
    for (auto [x, y, rgb] : {std::tuple{1, 1, 0xFF0000u}, std::tuple{38, 1, 0xFF0000u},
                             std::tuple{1, 18, 0x0000FFu}, std::tuple{38, 18, 0xFF0000u}})
        EXPECT_EQ(image.pixel(x, y) & 0xFFFFFFu, rgb) << x << "," << y;
}

TEST(RTFPictures, DataInHexadecimalAndBinary) {
    RTFRecorder recorder;
    std::vector<std::string> data;
    recorder.reader.OnNewPicture =
        [&](TRPRTFReader&, TRPRTFPicture* picture, std::unique_ptr<gui::TGraphic>&, TRPRTFPosition,
            const std::string&, bool&) { data.push_back(picture->Data.DataString()); };
    // A digit left over at the end of a run is dropped; line breaks are not
    // part of the data; binary bytes are taken as they are.
    ASSERT_EQ(recorder.Read("{\\rtf1{\\pict\\pngblip 4142\r\n430}{\\pict\\pngblip 41 42}"
                            "{\\pict\\pngblip\\bin3 {}\\}}"),
              rtf_ec_OK);
    EXPECT_EQ(data, (std::vector<std::string>{"ABC", "AB", "{}\\"}));
}

TEST(RTFPictures, ShapePictureAlternatives) {
    const std::string wmf = Hex(Metafile({WindowExtent()}));
    const std::string rtf = "{\\rtf1{\\*\\shppict{\\pict\\%s " + Hex("data") +
                            "}}{\\nonshppict{\\pict\\wmetafile8 " + wmf + "}}}";
    RTFRecorder recorder;
    // A picture without a graphic is declined and its alternative is read.
    recorder.reader.OnNewPicture = [&](TRPRTFReader&, TRPRTFPicture* picture,
                                       std::unique_ptr<gui::TGraphic>& graphic, TRPRTFPosition,
                                       const std::string&, bool& inserted) {
        recorder.log.push_back(std::string(picture->ShapePicture ? "shape " : "") +
                               (graphic ? graphic->ClassName() : "nil"));
        inserted = graphic != nullptr;
    };
    std::string png = rtf;
    png.replace(png.find("%s"), 2, "pngblip");
    ASSERT_EQ(recorder.Read(png), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "shape nil|TMetafile");

    std::string jpeg = rtf;
    jpeg.replace(jpeg.find("%s"), 2, "jpegblip");
    jpeg.replace(jpeg.find(Hex("data")), Hex("data").size(), Hex(TwoColours<gui::TJPEGImage>()));
    ASSERT_EQ(recorder.Read(jpeg), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "shape TJPEGImage");
}

TEST(RTFPictures, BadPicturesEndTheRead) {
    RTFRecorder recorder;
    EXPECT_EQ(recorder.Read("{\\rtf1{\\pict\\jpegblip 0102}}"), rtf_ec_InvalidPicture);
    EXPECT_EQ(recorder.Read("{\\rtf1{\\pict\\pngblip{\\pict 01}}}"), rtf_ec_InvalidPicture);
    EXPECT_EQ(recorder.Read("{\\rtf1{\\pict\\emfblip 0102}}"), rtf_ec_InvalidPicture);
    // Without a picture handler the data is passed over.
    recorder.reader.OnNewPicture = nullptr;
    EXPECT_EQ(recorder.Read("{\\rtf1{\\pict\\jpegblip 0102}x}"), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "P:x");
}

TEST(RTFObjects, DataAndResult) {
    RTFRecorder recorder;
    recorder.insertObjects = false;
    ASSERT_EQ(recorder.Read("{\\rtf1{\\object\\objlink\\objw100\\objh50{\\*\\objdata\\bin2 ab}"
                            "{\\result r}}}"),
              rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "obj@P:1 6162|P:r");
    // Without an object handler the result is text.
    recorder.reader.OnNewObject = nullptr;
    ASSERT_EQ(recorder.Read("{\\rtf1{\\object{\\*\\objdata 01}{\\result r}}}"), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "P:r");
}

} // namespace
