// Metafiles written record by record with the platform's writers, played
// into a 100 x 100 picture and compared with the pixels they must give;
// metafiles with records that are not valid are refused when loaded.
#include "platform/gui/Metafile.h"
#include "GuiTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dib.h"
#include "platform/gui/EmfWriter.h"
#include "platform/gui/MetafileConversions.h"
#include "platform/gui/MetafilePlayer.h"
#include "platform/gui/WmfWriter.h"
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QPainter>
#include <cstring>
#include <functional>

using namespace gui;

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

int32_t Lo(TColor c) {
    return c & 0xFFFF;
}
int32_t Hi(TColor c) {
    return (c >> 16) & 0xFFFF;
}
// Two 16-bit values in one 32-bit one (EMF 16-bit points).
int32_t Pair(int32_t x, int32_t y) {
    return (y << 16) | (x & 0xFFFF);
}
int32_t Float(float f) {
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// A bitmap of two halves, red then blue, as a packed DIB.
std::string TwoHalves() {
    TBitmap b(2, 2);
    b.Canvas().Brush.Color = kRed;
    b.Canvas().FillRect({0, 0, 1, 2});
    b.Canvas().Brush.Color = kBlue;
    b.Canvas().FillRect({1, 0, 2, 2});
    b.Canvas().ReleasePainter();
    const TDib dib = DibOf(b);
    return dib.Info + dib.Bits;
}

// The header of a 24-bit DIB of 8000 x 8000 pixels, without its rows.
std::string HugeDibHeader() {
    std::string dib(40, '\0');
    for (auto [at, v] : {std::pair{0, 40}, {4, 8000}, {8, 8000}, {12, 1}, {14, 24}})
        for (int i = 0; i < (at >= 12 ? 2 : 4); ++i)
            dib[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return dib;
}

// A monochrome DIB of 2 x 1 pixels, black then white.
std::string MonoDib() {
    std::string dib(40, '\0');
    for (auto [at, v] : {std::pair{0, 40}, {4, 2}, {8, 1}, {12, 1}, {14, 1}})
        dib[at] = static_cast<char>(v);
    dib += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8); // the colour table
    dib += std::string("\x40\0\0\0", 4);             // the row, padded
    return dib;
}

// ---- Windows metafiles: 100 x 100 units at 96 per inch ----

std::string Wmf(const std::function<void(TWmfWriter&)>& records, uint16_t objects = 4) {
    TWmfWriter w;
    w.SetObjectCount(objects);
    records(w);
    return w.Metafile({0, 0, 100, 100}, 96);
}
void WmfBrush(TWmfWriter& w, TColor c, int32_t style = 0, int32_t hatch = 0) {
    w.Record(0x02FC, {style, Lo(c), Hi(c), hatch});
}
void WmfPen(TWmfWriter& w, TColor c, int32_t width, int32_t style = 0) {
    w.Record(0x02FA, {style, width, 0, Lo(c), Hi(c)});
}
void WmfSelect(TWmfWriter& w, int32_t slot) {
    w.Record(0x012D, {slot});
}
// A red brush in slot 0 and no pen in slot 1, both selected.
void WmfRedNoPen(TWmfWriter& w) {
    WmfBrush(w, kRed);
    WmfSelect(w, 0);
    WmfPen(w, 0, 0, 5);
    WmfSelect(w, 1);
}

// ---- enhanced metafiles: 100 x 100 pixels of a 96 per inch device ----

std::string Emf(const std::function<void(TEmfWriter&)>& records) {
    TEmfWriter w;
    w.SetHandleCount(4);
    records(w);
    return w.Metafile({0, 0, 100, 100}, {0, 0, 2646, 2646});
}
void EmfRedNoPen(TEmfWriter& w) {
    w.Record(39, {1, 0, kRed, 0}); // brush 1
    w.Record(37, {1});
    w.Record(37, {static_cast<int32_t>(0x80000008)}); // the stock null pen
}

struct Expect {
    int x, y;
    TColor colour; // clNone: any colour but white
};

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Expect> pixels;
};

std::unique_ptr<TMetafile> Load(const std::string& bytes) {
    auto m = std::make_unique<TMetafile>();
    rtl::TMemoryStream s(bytes);
    m->LoadFromStream(s);
    return m;
}

std::vector<Case> Cases() {
    const std::string dib = TwoHalves();
    std::vector<Case> cases = {
        {"wmf rectangle",
         Wmf([](TWmfWriter& w) {
             WmfRedNoPen(w);
             w.Record(0x041B, {60, 60, 20, 20}); // bottom, right, top, left
         }),
         {{40, 40, kRed}, {10, 10, clWhite}, {70, 70, clWhite}}},
        {"wmf ellipse and pen",
         Wmf([](TWmfWriter& w) {
             WmfBrush(w, kBlue);
             WmfSelect(w, 0);
             WmfPen(w, kGreen, 4);
             WmfSelect(w, 1);
             w.Record(0x0418, {90, 90, 10, 10});
         }),
         {{50, 50, kBlue}, {12, 12, clWhite}, {50, 11, kGreen}}},
        {"wmf polyline",
         Wmf([](TWmfWriter& w) {
             WmfPen(w, kGreen, 5);
             WmfSelect(w, 0);
             w.Record(0x0325, {3, 10, 50, 90, 50, 90, 90});
         }),
         {{50, 50, kGreen}, {90, 70, kGreen}, {50, 30, clWhite}}},
        {"wmf polypolygon",
         Wmf([](TWmfWriter& w) {
             WmfRedNoPen(w);
             w.Record(0x0538, {2, 4, 3, 0, 0, 40, 0, 40, 40, 0, 40, 60, 60, 99, 60, 60, 99});
         }),
         {{20, 20, kRed}, {70, 65, kRed}, {50, 50, clWhite}}},
        {"wmf window maps onto the picture",
         Wmf([](TWmfWriter& w) {
             w.Record(0x020B, {0, 0});   // window origin (y, x)
             w.Record(0x020C, {10, 10}); // window extent: ten units fill the picture
             WmfRedNoPen(w);
             w.Record(0x041B, {5, 5, 0, 0});
         }),
         {{25, 25, kRed}, {75, 75, clWhite}}},
        {"wmf clip and saved states",
         Wmf([](TWmfWriter& w) {
             WmfRedNoPen(w);
             w.Record(0x001E, {});               // save
             w.Record(0x0416, {10, 10, 0, 0});   // clip to a corner
             w.Record(0x0127, {-1});             // and back
             w.Record(0x0416, {100, 50, 0, 0});  // the left half
             w.Record(0x0415, {100, 25, 75, 0}); // less a corner
             w.Record(0x041B, {100, 100, 0, 0});
         }),
         {{25, 25, kRed}, {75, 25, clWhite}, {10, 90, clWhite}, {40, 90, kRed}}},
        {"wmf pie",
         Wmf([](TWmfWriter& w) {
             WmfRedNoPen(w);
             // From 0 degrees to 90 degrees counter-clockwise: the top right.
             w.Record(0x081A, {0, 50, 50, 100, 100, 100, 0, 0});
         }),
         {{70, 30, kRed}, {30, 30, clWhite}, {70, 70, clWhite}}},
        {"wmf stretched bitmap",
         Wmf([&](TWmfWriter& w) {
             w.Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, dib);
         }),
         {{25, 50, kRed}, {75, 50, kBlue}}},
        {"wmf monochrome pattern brush in the text and background colours",
         Wmf([](TWmfWriter& w) {
             // A device bitmap of 2 x 1 pixels, 2 bytes a row, one plane of
             // one bit, then a pointer and reserved words; the row 01.
             std::vector<int32_t> brush = {0, 2, 1, 2, 0x0101};
             brush.resize(16, 0);
             brush.push_back(0x0040);
             w.Record(0x01F9, brush);
             WmfSelect(w, 0);
             WmfPen(w, 0, 0, 5);
             WmfSelect(w, 1);
             w.Record(0x0209, {Lo(kRed), Hi(kRed)});   // text colour
             w.Record(0x0201, {Lo(kBlue), Hi(kBlue)}); // background colour
             w.Record(0x041B, {100, 100, 0, 0});
         }),
         {{10, 50, kRed}, {11, 50, kBlue}}},
        {"wmf text",
         Wmf([](TWmfWriter& w) {
             std::vector<int32_t> font = {-60, 0, 0, 0, 700, 0, 0};
             std::string face = "Liberation Sans";
             face.resize(32, '\0');
             w.Record(0x02FB, font, face);
             WmfSelect(w, 0);
             w.Record(0x0209, {Lo(kBlue), Hi(kBlue)}); // text colour
             w.Record(0x0103, {1});                    // transparent
             w.Record(0x0521, {2}, std::string("II") + char(20) + '\0' + char(20) + '\0');
         }),
         {{95, 95, clWhite}}},
        {"wmf bitmap shorter than its rows is left out",
         Wmf([&](TWmfWriter& w) {
             w.Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, HugeDibHeader());
             WmfRedNoPen(w);
             w.Record(0x041B, {100, 100, 50, 0});
         }),
         {{50, 25, clWhite}, {50, 75, kRed}}},
        {"emf rectangle",
         Emf([](TEmfWriter& w) {
             EmfRedNoPen(w);
             w.Record(43, {20, 20, 60, 60});
         }),
         {{40, 40, kRed}, {10, 10, clWhite}, {70, 70, clWhite}}},
        {"emf polygon of 16-bit points",
         Emf([](TEmfWriter& w) {
             EmfRedNoPen(w);
             w.Record(86, {0, 0, 100, 100, 3, Pair(0, 0), Pair(100, 0), Pair(0, 100)});
         }),
         {{20, 20, kRed}, {80, 80, clWhite}}},
        {"emf anisotropic window and viewport",
         Emf([](TEmfWriter& w) {
             w.Record(17, {8});        // anisotropic
             w.Record(9, {10, 10});    // window extent
             w.Record(11, {100, 100}); // viewport extent
             EmfRedNoPen(w);
             w.Record(43, {0, 0, 5, 5});
         }),
         {{25, 25, kRed}, {75, 75, clWhite}}},
        {"emf world transform",
         Emf([](TEmfWriter& w) {
             w.Record(35, {Float(2), 0, 0, Float(2), Float(50), 0});
             EmfRedNoPen(w);
             w.Record(43, {0, 0, 25, 25});
         }),
         {{75, 25, kRed}, {25, 25, clWhite}, {75, 75, clWhite}}},
        {"emf filled path",
         Emf([](TEmfWriter& w) {
             EmfRedNoPen(w);
             w.Record(59, {});
             w.Record(27, {0, 0});
             w.Record(54, {100, 0});
             w.Record(54, {100, 100});
             w.Record(61, {});
             w.Record(60, {});
             w.Record(62, {0, 0, 100, 100});
         }),
         {{80, 20, kRed}, {20, 80, clWhite}}},
        {"emf clip restored",
         Emf([](TEmfWriter& w) {
             EmfRedNoPen(w);
             w.Record(33, {});              // save
             w.Record(30, {0, 0, 50, 100}); // the left half
             w.Record(43, {0, 0, 100, 50});
             w.Record(34, {-1}); // restore
             w.Record(43, {0, 60, 100, 100});
         }),
         {{25, 25, kRed}, {75, 25, clWhite}, {75, 80, kRed}}},
        {"emf clip region of rectangles",
         Emf([](TEmfWriter& w) {
             EmfRedNoPen(w);
             // Copy a region of two rectangles (the left and the bottom
             // quarter strips), then take away a corner.
             w.Record(75, {64, 5, 32, 1, 2, 32, 0, 0, 100, 100, 0, 0, 25, 100, 0, 75, 100, 100});
             w.Record(75, {48, 4, 32, 1, 1, 16, 0, 0, 10, 10, 0, 90, 10, 100});
             w.Record(43, {0, 0, 100, 100});
         }),
         {{10, 50, kRed}, {50, 90, kRed}, {50, 50, clWhite}, {5, 95, clWhite}}},
        {"emf stretched bitmap",
         Emf([&](TEmfWriter& w) {
             const int32_t info = static_cast<int32_t>(40 + 0),
                           bits = static_cast<int32_t>(dib.size() - 40);
             w.Record(81,
                      {0, 0, 99, 99, 0, 0, 0, 0, 2, 2, 80, info, 80 + info, bits, 0, 0x00CC0020,
                       100, 100},
                      dib);
         }),
         {{25, 50, kRed}, {75, 50, kBlue}}},
        {"emf bitmap part far outside the bitmap draws nothing",
         Emf([&](TEmfWriter& w) {
             const int32_t info = 40, bits = static_cast<int32_t>(dib.size() - 40);
             const int32_t far = 2000000000;
             w.Record(81,
                      {0, 0, 99, 99, 0, 0, far, far, far, far, 80, info, 80 + info, bits, 0,
                       0x00CC0020, 100, 100},
                      dib);
         }),
         {{25, 50, clWhite}, {75, 50, clWhite}}},
        {"emf extension comments are skipped",
         Emf([](TEmfWriter& w) {
             w.Record(70, {16, 0x2B464D45, 0x12345678, -1, -1}); // "EMF+" and nonsense
             EmfRedNoPen(w);
             w.Record(43, {0, 0, 100, 100});
         }),
         {{50, 50, kRed}}},
        {"emf pattern brush",
         Emf([&](TEmfWriter& w) {
             // Brush 1 from the DIB after the values: its header, then its
             // bits; the tile's columns are red and blue, one pixel each.
             w.Record(94, {1, 0, 32, 40, 72, static_cast<int32_t>(dib.size() - 40)}, dib);
             w.Record(37, {1});
             w.Record(37, {static_cast<int32_t>(0x80000008)});
             w.Record(43, {0, 0, 100, 100});
         }),
         {{10, 50, kRed}, {11, 50, kBlue}, {64, 3, kRed}, {65, 3, kBlue}}},
        {"emf monochrome pattern brush in the text and background colours",
         Emf([&](TEmfWriter& w) {
             const std::string mono = MonoDib();
             w.Record(93, {1, 2, 32, 48, 80, 4}, mono);
             w.Record(37, {1});
             w.Record(37, {static_cast<int32_t>(0x80000008)});
             w.Record(24, {kRed});  // text colour
             w.Record(25, {kBlue}); // background colour
             w.Record(43, {0, 0, 100, 100});
         }),
         {{10, 50, kRed}, {11, 50, kBlue}}},
        {"emf monochrome pattern brush of an unreadable bitmap fills nothing",
         Emf([](TEmfWriter& w) {
             EmfRedNoPen(w);
             w.Record(93, {2, 0, 32, 8, 40, 4}, std::string(12, '\x01'));
             w.Record(37, {2});
             w.Record(43, {0, 0, 100, 100});
         }),
         {{50, 50, clWhite}}},
        {"emf text",
         Emf([](TEmfWriter& w) {
             std::string face;
             for (char c : std::string("Liberation Sans"))
                 face += std::string{c, '\0'};
             face.resize(64, '\0');
             w.Record(82, {1, -60, 0, 0, 0, 700, 0, 0}, face);
             w.Record(37, {1});
             w.Record(24, {kBlue});
             w.Record(18, {1});
             // Text "II" at (20, 20): reference point, count, string offset,
             // options, rectangle, advances offset.
             w.Record(84, {0, 0, 100, 100, 1, 0, 0, 20, 20, 2, 76, 0, 0, 0, 0, 0, 0},
                      std::string("I\0I\0", 4));
         }),
         {{95, 95, clWhite}}},
    };
    return cases;
}

bool HasColour(const QImage& image, TColor c, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (FromQColor(image.pixelColor(x, y)) == c) return true;
    return false;
}

} // namespace

class Metafiles : public GuiTest {};

TEST_F(Metafiles, RecordsOfEachKindPlayIntoThePicture) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TMetafile> m;
        ASSERT_NO_THROW(m = Load(c.bytes));
        ImageCanvas target(100, 100);
        target.canvas->StretchDraw({0, 0, 100, 100}, *m);
        target.canvas->ReleasePainter();
        for (const Expect& e : c.pixels) {
            EXPECT_EQ(FromQColor(target.image.pixelColor(e.x, e.y)), e.colour)
                << "at " << e.x << ", " << e.y;
        }
        if (std::string(c.name).ends_with("text")) {
            EXPECT_TRUE(HasColour(target.image, kBlue, QRect(0, 0, 100, 100)));
        }
    }
}

TEST_F(Metafiles, PlayingStaysInsideTheRectangleAndTheCallersClip) {
    auto m = Load(Emf([](TEmfWriter& w) {
        EmfRedNoPen(w);
        w.Record(43, {-1000, -1000, 1000, 1000}); // far beyond the frame
    }));
    ImageCanvas target(100, 100);
    target.canvas->IntersectClipRect({0, 0, 60, 100});
    target.canvas->Brush.Color = kGreen;
    target.canvas->StretchDraw({20, 20, 80, 80}, *m);
    EXPECT_EQ(target.canvas->ClipRect(), (TRect{0, 0, 60, 100})); // the caller's clip is back
    EXPECT_EQ(target.canvas->Brush.Color, kGreen);                // and its brush
    target.canvas->ReleasePainter();
    EXPECT_EQ(FromQColor(target.image.pixelColor(40, 40)), kRed);
    EXPECT_EQ(FromQColor(target.image.pixelColor(10, 40)), clWhite);
    EXPECT_EQ(FromQColor(target.image.pixelColor(70, 40)), clWhite);
}

TEST_F(Metafiles, RecordsThatAreNotValidAreRefusedWhenLoaded) {
    std::vector<std::pair<const char*, std::string>> hostile = {
        {"wmf record past the end",
         [] {
             std::string b = Wmf([](TWmfWriter& w) { w.Record(0x041B, {1, 1, 0, 0}); });
             b[40] = static_cast<char>(0x70); // the first record's size
             return b;
         }()},
        {"wmf count beyond its record", Wmf([](TWmfWriter& w) {
             w.Record(0x0324, {30000, 0, 0});
         })},
        {"wmf polypolygon counts beyond its record", Wmf([](TWmfWriter& w) {
             w.Record(0x0538, {2, 30000, 30000, 0, 0});
         })},
        {"wmf saved states nested too deep", Wmf([](TWmfWriter& w) {
             for (int i = 0; i < 300; ++i)
                 w.Record(0x001E, {});
         })},
        {"wmf bitmaps of more pixels than any picture needs", Wmf([](TWmfWriter& w) {
             for (int i = 0; i < 300; ++i)
                 w.Record(0x0F43, {0x0020, 0x00CC, 0, 1, 1, 0, 0, 1, 1, 0, 0}, HugeDibHeader());
         })},
        {"wmf region scans beyond its record", Wmf([](TWmfWriter& w) {
             w.Record(0x06FF, {0, 6, 0, 0, 0, 500, 0, 0, 0, 10, 10, 2, 0, 10, 0, 10, 2});
         })},
        {"wmf record shorter than its header",
         [] {
             std::string b = Wmf([](TWmfWriter& w) { w.Record(0x041B, {1, 1, 0, 0}); });
             b[40] = 1;
             return b;
         }()},
        {"emf record past the end",
         [] {
             std::string b = Emf([](TEmfWriter& w) { w.Record(43, {0, 0, 1, 1}); });
             b[92] = static_cast<char>(0x7F);
             return b;
         }()},
        {"emf record of size zero",
         [] {
             std::string b = Emf([](TEmfWriter& w) { w.Record(43, {0, 0, 1, 1}); });
             b[92] = 0;
             return b;
         }()},
        {"emf huge point count", Emf([](TEmfWriter& w) {
             w.Record(3, {0, 0, 1, 1, 0x7FFFFFFF, 0, 0});
         })},
        {"emf huge polygon count", Emf([](TEmfWriter& w) {
             w.Record(8, {0, 0, 1, 1, -1, 2, 1, 1, 0, 0});
         })},
        {"emf object index beyond the handles", Emf([](TEmfWriter& w) {
             w.Record(39, {70000, 0, 0, 0});
         })},
        {"emf header longer than the data",
         [] {
             std::string b = Emf([](TEmfWriter&) {});
             b[4] = static_cast<char>(0xF0);
             b[5] = 0x10;
             return b;
         }()},
        {"emf saved states nested too deep", Emf([](TEmfWriter& w) {
             for (int i = 0; i < 300; ++i)
                 w.Record(33, {});
         })},
    };
    for (const auto& [name, bytes] : hostile) {
        SCOPED_TRACE(name);
        TMetafile m;
        rtl::TMemoryStream s(bytes);
        EXPECT_THROW(m.LoadFromStream(s), EInvalidGraphic);
        EXPECT_TRUE(m.Empty());
    }
}

// Advances and character spacing whose sums no device holds, as a damaged
// metafile brings them, stop at a distance the canvas can still add up:
// the text starts at its point, and no sum of its advances overflows.
TEST_F(Metafiles, TextOfHugeAdvancesAndSpacingPlays) {
    std::string dx;
    for (int i = 0; i < 6; ++i)
        dx += std::string("\0\0\0\x40", 4);
    std::string face;
    for (char c : std::string("Liberation Sans"))
        face += std::string{c, '\0'};
    face.resize(64, '\0');
    auto placed = Load(Emf([&](TEmfWriter& w) {
        w.Record(82, {1, -20, 0, 0, 0, 400, 0, 0}, face);
        w.Record(37, {1});
        w.Record(24, {kBlue});
        w.Record(84, {0, 0, 100, 100, 1, 0, 0, 10, 40, 6, 76, 0, 0, 0, 0, 0, 88},
                 std::string("I\0I\0I\0I\0I\0I\0", 12) + dx);
    }));
    const std::string letters(700, 'I');
    auto spaced = Load(Wmf([&](TWmfWriter& w) {
        w.Record(0x020C, {1, 1}); // one unit fills the picture
        std::vector<int32_t> font = {-1, 0, 0, 0, 400, 0, 0};
        std::string faceA = "Liberation Sans";
        faceA.resize(32, '\0');
        w.Record(0x02FB, font, faceA);
        WmfSelect(w, 0);
        w.Record(0x0209, {Lo(kBlue), Hi(kBlue)});
        w.Record(0x0108, {32767});
        w.Record(0x0521, {static_cast<int32_t>(letters.size())}, letters + std::string(4, '\0'));
    }));
    for (const auto& m : {placed.get(), spaced.get()}) {
        ImageCanvas target(100, 100);
        target.canvas->StretchDraw({0, 0, 100, 100}, *m);
        target.canvas->ReleasePainter();
        EXPECT_TRUE(HasColour(target.image, kBlue, QRect(0, 0, 100, 100)));
    }
}

// A font far larger than any picture, as a damaged metafile gives one,
// is made no larger than a page's worth of pixels, and its letters count
// as the work of a bitmap of their size: too many of them end the drawing
// before any is drawn.
TEST_F(Metafiles, HugeFontsStopAtAPageAndCountAsWork) {
    std::string face;
    for (char c : std::string("Liberation Sans"))
        face += std::string{c, '\0'};
    face.resize(64, '\0');
    auto text = [&](int32_t letters) {
        std::string wide;
        for (int32_t i = 0; i < letters; ++i)
            wide += std::string("I\0", 2);
        return Emf([&](TEmfWriter& w) {
            w.Record(82, {1, -1000000, 0, 0, 0, 400, 0, 0}, face);
            w.Record(37, {1});
            w.Record(84, {0, 0, 100, 100, 1, 0, 0, 10, 40, letters, 76, 0, 0, 0, 0, 0, 0},
                     wide + std::string(wide.size() % 4, '\0'));
        });
    };
    ImageCanvas target(100, 100);
    {
        TMetafileDC dc(target.canvas.get(), {0, 0, 100, 100});
        PlayEnhancedMetafile(dc, text(1));
        EXPECT_EQ(std::abs(target.canvas->Font.GetHeight()), 4096);
    }
    EXPECT_FALSE(PlayMetafile(target.canvas.get(), {0, 0, 100, 100}, text(1100), true));
    EXPECT_TRUE(PlayMetafile(target.canvas.get(), {0, 0, 100, 100}, text(1), true));
}

TEST_F(Metafiles, AWindowsMetafileIsMadeOfTheRecordsOrElseOfThePicture) {
    const std::string shapes = Emf([](TEmfWriter& w) {
        EmfRedNoPen(w);
        w.Record(43, {0, 0, 50, 100});
    });
    const std::string text = Cases().back().bytes; // text has no Windows form here
    for (bool translated : {true, false}) {
        const std::string wmf = WmfOfEmf(*Load(translated ? shapes : text));
        auto m = Load(wmf);
        EXPECT_FALSE(m->Enhanced());
        EXPECT_EQ(m->GetWidth(), 100);
        // A stretched bitmap (function 0x0F43) only when the records had
        // no Windows form.
        const bool stretched = wmf.find(std::string("\x43\x0F", 2)) != std::string::npos;
        EXPECT_EQ(stretched, !translated);
        ImageCanvas target(100, 100);
        target.canvas->StretchDraw({0, 0, 100, 100}, *m);
        target.canvas->ReleasePainter();
        if (translated) {
            EXPECT_EQ(FromQColor(target.image.pixelColor(25, 50)), kRed);
            EXPECT_EQ(FromQColor(target.image.pixelColor(75, 50)), clWhite);
        } else {
            EXPECT_TRUE(HasColour(target.image, kBlue, QRect(0, 0, 100, 100)));
        }
    }
    // A header may claim any size: a picture drawn into a bitmap gets no
    // more than 2048 pixels a side, stretched back over the box it claims.
    TEmfWriter wide;
    wide.SetHandleCount(4);
    wide.Record(35, {Float(1), 0, 0, Float(1), 0, 0}); // no Windows form
    EmfRedNoPen(wide);
    wide.Record(43, {0, 0, 8192, 100});
    const std::string wmf = WmfOfEmf(
        *Load(wide.Metafile({0, 0, 8192, 100}, {0, 0, 8192 * 2540 / 96, 100 * 2540 / 96})));
    EXPECT_EQ(Load(wmf)->GetWidth(), 8192);
    EXPECT_LT(wmf.size(), 2048u * 25 * 3 + 4096);
}

// A Windows metafile with a clip region of scans (a diamond with a hole in
// its widest band), a bitmap brush filling through it, and text turned a
// quarter counter-clockwise beside it.
TEST_F(Metafiles, RegionsPatternBrushesAndTurnedTextPlay) {
    const std::string dib = TwoHalves();
    auto m = Load(Wmf(
        [&](TWmfWriter& w) {
            // Scans: count of ends, top, bottom, left and right ends, count.
            std::vector<int32_t> region = {0, 6, 0, 0, 0, 7, 4, 5, 10, 45, 90};
            const std::vector<std::vector<int32_t>> scans = {
                {10, 20, 20, 30}, {20, 30, 15, 35}, {30, 40, 10, 40}, {40, 60, 5, 20, 30, 45},
                {60, 70, 10, 40}, {70, 80, 15, 35}, {80, 90, 20, 30}};
            for (const std::vector<int32_t>& scan : scans) {
                const int32_t ends = static_cast<int32_t>(scan.size() - 2);
                region.push_back(ends);
                region.insert(region.end(), scan.begin(), scan.end());
                region.push_back(ends);
            }
            w.Record(0x06FF, region);      // slot 0
            w.Record(0x012C, {0});         // the clip
            w.Record(0x0142, {5, 0}, dib); // slot 1: the bitmap brush
            WmfSelect(w, 1);
            WmfPen(w, 0, 0, 5); // slot 2: no pen
            WmfSelect(w, 2);
            w.Record(0x041B, {100, 50, 0, 0});
            w.Record(0x012C, {9}); // no region: the whole picture
            std::vector<int32_t> font = {-20, 0, 900, 900, 400, 0, 0};
            std::string face = "Liberation Sans";
            face.resize(32, '\0');
            w.Record(0x02FB, font, face); // slot 3
            WmfSelect(w, 3);
            w.Record(0x0209, {Lo(kBlue), Hi(kBlue)});
            w.Record(0x0103, {1});
            w.Record(0x0521, {6}, std::string("IIIIII") + char(95) + '\0' + char(60) + '\0');
        },
        6));
    ImageCanvas target(100, 100);
    target.canvas->StretchDraw({0, 0, 100, 100}, *m);
    target.canvas->ReleasePainter();
    QDir().mkpath(QV_ARTIFACTS_DIR);
    target.image.scaled(400, 400).save(QV_ARTIFACTS_DIR "/metafile_region_pattern_text.png");

    const struct {
        int x, y;
        TColor colour;
    } pixels[] = {
        {10, 50, kRed},    {11, 50, kBlue},   // the tile's columns inside the region
        {25, 15, kBlue},   {24, 85, kRed},    // the narrow top and bottom scans
        {25, 50, clWhite}, {45, 15, clWhite}, // the hole and outside the diamond
        {2, 95, clWhite},  {47, 50, clWhite}, // outside, beside the widest band
    };
    for (const auto& p : pixels)
        EXPECT_EQ(FromQColor(target.image.pixelColor(p.x, p.y)), p.colour)
            << "at " << p.x << ", " << p.y;
    // The text climbs from its point (60, 95): a column of glyphs right of
    // it, nothing along the line it would take unturned.
    EXPECT_TRUE(HasColour(target.image, kBlue, QRect(60, 60, 25, 35)));
    EXPECT_FALSE(HasColour(target.image, kBlue, QRect(86, 0, 14, 100)));
    EXPECT_FALSE(HasColour(target.image, kBlue, QRect(55, 0, 45, 40)));

    // An enhanced metafile turns its text by a turning world transform:
    // the x axis points up from (20, 95).
    auto turned = Load(Emf([](TEmfWriter& w) {
        w.Record(35, {0, Float(-1), Float(1), 0, Float(20), Float(95)});
        std::string face;
        for (char c : std::string("Liberation Sans"))
            face += std::string{c, '\0'};
        face.resize(64, '\0');
        w.Record(82, {1, -20, 0, 0, 0, 400, 0, 0}, face);
        w.Record(37, {1});
        w.Record(24, {kBlue});
        w.Record(18, {1});
        w.Record(84, {0, 0, 100, 100, 1, 0, 0, 0, 0, 6, 76, 0, 0, 0, 0, 0, 0},
                 std::string("I\0I\0I\0I\0I\0I\0", 12));
    }));
    ImageCanvas second(100, 100);
    second.canvas->StretchDraw({0, 0, 100, 100}, *turned);
    second.canvas->ReleasePainter();
    EXPECT_TRUE(HasColour(second.image, kBlue, QRect(20, 60, 25, 35)));
    EXPECT_FALSE(HasColour(second.image, kBlue, QRect(46, 0, 54, 100)));
}
