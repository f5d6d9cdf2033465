// Painting: backgrounds in every style probed at the pixels where their
// pictures must land, the zigzag of misspelled words, which draw items a
// selection paints selected, and PNG goldens of whole documents (selection,
// page breaks, special characters, misspellings, paragraph backgrounds)
// compared with a small tolerance. RP_UPDATE_GOLDENS=1 rewrites the goldens.
#include "LayoutTestSupport.h"
#include "platform/gui/PngImage.h"

#include <QImage>
#include <cstdlib>

using namespace richtext;
using namespace richtext::testing;

namespace {

// A picture of one colour.
std::unique_ptr<gui::TBitmap> Solid(int32_t w, int32_t h, gui::TColor color) {
    auto bitmap = std::make_unique<gui::TBitmap>(w, h);
    if (w > 0 && h > 0) {
        bitmap->Canvas().Brush.Color = color;
        bitmap->Canvas().FillRect({0, 0, w, h});
        bitmap->Canvas().ReleasePainter();
    }
    return bitmap;
}

// A picture whose top row is red and the rest blue: where a tile begins.
std::unique_ptr<gui::TBitmap> Striped(int32_t w, int32_t h) {
    auto bitmap = Solid(w, h, gui::clBlue);
    bitmap->Canvas().Brush.Color = gui::clRed;
    bitmap->Canvas().FillRect({0, 0, w, 1});
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

QColor Pixel(ImageCanvas& target, int x, int y) {
    target.canvas->ReleasePainter();
    return target.image.pixelColor(x, y);
}

class BackgroundTest : public GuiTest {};

TEST_F(BackgroundTest, CentredPictureWithColourAround) {
    TRPBackground back(false);
    back.SetImage(Solid(30, 20, gui::clRed));
    back.Style = bsCentered;
    ImageCanvas target(100, 50);
    back.Draw(*target.canvas, {0, 0, 100, 50}, 0, 0, 0, 0, 100, 50, gui::clLime, false, false);
    EXPECT_EQ(Pixel(target, 35, 15), QColor(Qt::red));
    EXPECT_EQ(Pixel(target, 64, 34), QColor(Qt::red));
    EXPECT_EQ(Pixel(target, 34, 15), QColor(Qt::green));
    EXPECT_EQ(Pixel(target, 65, 35), QColor(Qt::green));
}

TEST_F(BackgroundTest, TilesMoveWithScrollingOnlyWhenScrolled) {
    struct Case {
        TBackgroundStyle style;
        int firstRedRow; // the first tile row's top within the area
    } cases[] = {{bsTiledAndScrolled, 7}, {bsTiled, 0}};
    for (const Case& c : cases) {
        TRPBackground back(false);
        back.SetImage(Striped(10, 10));
        back.Style = c.style;
        ImageCanvas target(40, 40);
        back.Draw(*target.canvas, {0, 0, 40, 40}, 0, 3, 0, 0, 40, 40, gui::clNone, false, false);
        EXPECT_EQ(Pixel(target, 5, c.firstRedRow), QColor(Qt::red)) << c.style;
        EXPECT_EQ(Pixel(target, 5, c.firstRedRow + 10), QColor(Qt::red)) << c.style;
        EXPECT_EQ(Pixel(target, 5, c.firstRedRow + 1), QColor(Qt::blue)) << c.style;
    }
}

TEST_F(BackgroundTest, EveryStyleLandsWhereItsNameSays) {
    // A 10 x 10 red picture in a 60 x 40 area on green: where red shows.
    struct Case {
        TBackgroundStyle style;
        int x, y;
    } cases[] = {{bsTopLeft, 0, 0},       {bsTopRight, 50, 0},  {bsBottomLeft, 0, 30},
                 {bsBottomRight, 50, 30}, {bsCentered, 25, 15}, {bsStretched, 30, 20},
                 {bsTiled, 40, 30}};
    for (const Case& c : cases) {
        TRPBackground back(false);
        back.SetImage(Solid(10, 10, gui::clRed));
        back.Style = c.style;
        ImageCanvas target(60, 40);
        back.Draw(*target.canvas, {0, 0, 60, 40}, 0, 0, 0, 0, 60, 40, gui::clLime, false, false);
        EXPECT_EQ(Pixel(target, c.x + 5, c.y + 5), QColor(Qt::red)) << c.style;
        if (c.style >= bsCentered) {
            EXPECT_EQ(Pixel(target, (c.x + 30) % 60, (c.y + 20) % 40), QColor(Qt::green));
        }
    }
}

TEST_F(BackgroundTest, NoColourOverOpaqueTilesAndEmptyPictures) {
    TRPBackground back(false);
    back.SetImage(Solid(10, 10, gui::clBlue));
    back.Style = bsTiled;
    ImageCanvas target(20, 20);
    back.Draw(*target.canvas, {0, 0, 20, 20}, 0, 0, 0, 0, 20, 20, gui::clNone, false, false);
    EXPECT_EQ(Pixel(target, 19, 19), QColor(Qt::blue));

    // A picture without pixels tiles nothing and does not divide by zero.
    TRPBackground empty(false);
    empty.SetImage(std::make_unique<gui::TBitmap>());
    empty.Style = bsTiledAndScrolled;
    EXPECT_FALSE(empty.HasPicture());
    empty.Draw(*target.canvas, {0, 0, 20, 20}, 0, 0, 0, 0, 20, 20, gui::clRed, false, false);
    EXPECT_EQ(Pixel(target, 10, 10), QColor(Qt::red));

    // IsEmpty and HasPicture look at the style and the picture separately.
    TRPBackground none(false);
    none.Style = bsTiled;
    EXPECT_FALSE(none.IsEmpty());
    TRPBackground unused(false);
    unused.SetImage(Solid(4, 4, gui::clRed));
    EXPECT_FALSE(unused.HasPicture());
    EXPECT_FALSE(unused.NeedsFullRedraw());
    unused.Style = bsStretched;
    EXPECT_TRUE(unused.NeedsFullRedraw());
    unused.Style = bsTiledAndScrolled;
    EXPECT_FALSE(unused.NeedsFullRedraw());
}

TEST_F(BackgroundTest, APartIsTiledFromItsOwnCornerAndCutAtItsEdges) {
    TRPBackground back(false);
    back.SetImage(Striped(4, 3));
    back.Style = bsTiled;
    ImageCanvas target(30, 30);
    const TRPScreenDeviceInfo screen{96, 96, 96, 96, 0, 0};
    // The part (5, 5)-(15, 12) begins 30 pixels below the area's top: its
    // first tile row still starts at its own top edge.
    back.DrawPart(*target.canvas, {5, 5, 15, 12}, {5, -25, 15, 12}, screen, gui::clNone, false);
    for (int y : {5, 8, 11})
        EXPECT_EQ(Pixel(target, 5, y), QColor(Qt::red)) << y;
    EXPECT_EQ(Pixel(target, 5, 6), QColor(Qt::blue));
    // The last column and row are cut at the part's edges.
    EXPECT_EQ(Pixel(target, 14, 11), QColor(Qt::red));
    EXPECT_EQ(Pixel(target, 15, 8), QColor(Qt::white));
    EXPECT_EQ(Pixel(target, 14, 12), QColor(Qt::white));

    // One centred copy in the area, on the colour.
    back.SetImage(Solid(4, 4, gui::clRed));
    back.Style = bsCentered;
    ImageCanvas centred(30, 30);
    back.DrawPart(*centred.canvas, {0, 0, 20, 20}, {0, 0, 20, 20}, screen, gui::clLime, false);
    EXPECT_EQ(Pixel(centred, 8, 8), QColor(Qt::red));
    EXPECT_EQ(Pixel(centred, 11, 11), QColor(Qt::red));
    EXPECT_EQ(Pixel(centred, 7, 8), QColor(Qt::green));
    EXPECT_EQ(Pixel(centred, 20, 20), QColor(Qt::white));
}

TEST_F(BackgroundTest, DrawWithClipPaintsOnlyItsRectangle) {
    TRPBackground back(false);
    ImageCanvas target(40, 40);
    back.Draw(*target.canvas, {10, 10, 20, 20}, 0, 0, 0, 0, 40, 40, gui::clRed, true, false);
    EXPECT_EQ(Pixel(target, 15, 15), QColor(Qt::red));
    EXPECT_EQ(Pixel(target, 25, 25), QColor(Qt::white));
    EXPECT_EQ(Pixel(target, 5, 5), QColor(Qt::white));
}

TEST(ZigzagTest, PointsEveryTwoPixelsEndingAtTheRightEdge) {
    const std::vector<gui::TPoint> twelve = RPZigzagPoints({100, 0, 112, 10});
    std::vector<int> xs;
    for (const gui::TPoint& p : twelve)
        xs.push_back(p.X - 100);
    EXPECT_EQ(xs, (std::vector<int>{0, 2, 4, 6, 8, 12}));
    EXPECT_EQ(twelve[0].Y, 8);
    EXPECT_EQ(twelve[1].Y, 10);
    EXPECT_TRUE(RPZigzagPoints({0, 0, 1, 10}).empty());
    EXPECT_TRUE(RPZigzagPoints({5, 0, 3, 10}).empty()); // negative width: nothing
    EXPECT_EQ(RPZigzagPoints({0, 0, 5000, 10}).size(), 1024u);
}

// ---- documents ----

class PaintTest : public LayoutTest {
protected:
    QImage Render(int32_t width) {
        auto picture = doc->RenderAt(width);
        return picture->ToImage().convertToFormat(QImage::Format_RGB32);
    }
    // Whether some pixel of the rectangle has the colour.
    static bool Shows(const QImage& image, const gui::TRect& r, QColor color) {
        for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, image.height()); ++y)
            for (int x = std::max(r.Left, 0); x < std::min(r.Right, image.width()); ++x)
                if (image.pixelColor(x, y) == color) return true;
        return false;
    }
    gui::TRect Box(int32_t i) const {
        return gui::Bounds(D(i).Left, D(i).Top, D(i).Width, D(i).Height);
    }
    QColor Highlight() const { return gui::ToQColor(gui::clHighlight); }

    // Compares with the golden PNG of that name; differences of a few
    // levels per channel (font smoothing) are allowed on 1 % of the pixels.
    void ExpectGolden(const QImage& image, const std::string& name) {
        const std::string path = std::string(RP_VIEW_TEST_DATA_DIR) + "/paint/" + name + ".png";
        if (std::getenv("RP_UPDATE_GOLDENS")) {
            image.save(QString::fromStdString(path), "PNG");
            return;
        }
        QImage golden(QString::fromStdString(path));
        ASSERT_FALSE(golden.isNull()) << path;
        golden = golden.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), image.size()) << name;
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor a = image.pixelColor(x, y), b = golden.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) > 40 || std::abs(a.green() - b.green()) > 40 ||
                    std::abs(a.blue() - b.blue()) > 40)
                    ++differing;
            }
        EXPECT_LE(differing, image.width() * image.height() / 100) << name;
    }
};

TEST_F(PaintTest, WhatLiesUnderAnItem) {
    const int32_t yellow = AddPara([](TParaInfo& p) { p.Background.Color = gui::clYellow; });
    Text("on yellow", 0, yellow);
    Picture(10, 10, rpvaBaseline, 0);
    doc->Color = gui::clLime;
    Format(300);
    gui::TColor color = gui::clNone;
    std::unique_ptr<gui::TBitmap> bitmap;
    bool usesBitmap = true;
    // The paragraph's colour first, then the document's.
    doc->GetItemBackground(0, {0, 0, 5, 5}, false, color, bitmap, usesBitmap);
    EXPECT_EQ(color, gui::clYellow);
    EXPECT_FALSE(usesBitmap);
    doc->GetItemBackground(1, {0, 0, 5, 5}, true, color, bitmap, usesBitmap);
    EXPECT_EQ(color, gui::clLime);
    EXPECT_FALSE(usesBitmap);
    EXPECT_EQ(bitmap, nullptr);
    // Under a background picture: the part of it under the item's image,
    // also when the document is scrolled.
    TRPBackground back(false);
    back.SetImage(Striped(4, 3));
    back.Style = bsTiledAndScrolled;
    doc->Background = &back;
    doc->VScrollOffset = 1;
    const gui::TRect image = Box(1);
    doc->GetItemBackground(1, {}, true, color, bitmap, usesBitmap);
    ASSERT_TRUE(usesBitmap);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(std::make_pair(bitmap->GetWidth(), bitmap->GetHeight()),
              std::make_pair(image.Width(), image.Height()));
    const QImage under = bitmap->ToImage().convertToFormat(QImage::Format_RGB32);
    for (int32_t y = 0; y < under.height(); ++y)
        EXPECT_EQ(under.pixelColor(0, y), QColor((image.Top + y) % 3 == 0 ? Qt::red : Qt::blue))
            << y;
}

TEST_F(PaintTest, PictureTooLargeForABitmapPaintsItselfDirectly) {
    // Painted for a bitmap (as cells are printed), a picture goes through a
    // bitmap of its size; stretched to the largest size, that would hold a
    // gigabyte.
    auto picture =
        TRPGraphicItemInfo::CreateWith(doc.get(), Solid(2, 2, gui::clLime), rpvaBaseline);
    picture->ImageWidth = picture->ImageHeight = gui::kMaxGraphicSide;
    picture->Spacing = 0;
    Item(std::move(picture), 0);
    Format(300);
    gui::TBitmap target(100, 100);
    doc->PaintDocument(target.Canvas(), {0, 0, 100, 100}, false, false, false, true);
    target.Canvas().ReleasePainter();
    EXPECT_EQ(target.ToImage().pixelColor(D(0).Left + 5, D(0).Top + 5), QColor(Qt::green));
}

TEST_F(PaintTest, SelectionFromOffsetOneToOffsetOne) {
    for (const char* word : {"one", "two", "three", "four", "five", "six", "seven", "eight"})
        Text(word);
    Format(300);
    // From offset 1 of draw item 5 to offset 1 of draw item 7: 5 and 6 are
    // selected, 7 is not.
    doc->SelStartDrawItem = 5;
    doc->SelStartDrawOffset = 1;
    doc->SelEndDrawItem = 7;
    doc->SelEndDrawOffset = 1;
    const QImage image = Render(300);
    EXPECT_FALSE(Shows(image, Box(4), Highlight()));
    EXPECT_TRUE(Shows(image, Box(5), Highlight()));
    EXPECT_TRUE(Shows(image, Box(6), Highlight()));
    EXPECT_FALSE(Shows(image, Box(7), Highlight()));
}

TEST_F(PaintTest, PartlySelectedRunAndPictureAtTheSelectionEnd) {
    Text("abcdefghij");
    const int32_t picture = Picture(20, 20);
    Format(300);
    // Characters 3..5 of the text, and the picture with end offset 0.
    doc->SelStartDrawItem = 0;
    doc->SelStartDrawOffset = 3;
    doc->SelEndDrawItem = 1;
    doc->SelEndDrawOffset = 0;
    QImage image = Render(300);
    const int32_t before = TextWidth("ab");
    const int32_t selected = TextWidth("cde");
    EXPECT_TRUE(Shows(image,
                      gui::Bounds(D(0).Left + before + 1, D(0).Top, selected - 2, D(0).Height),
                      Highlight()));
    EXPECT_FALSE(
        Shows(image, gui::Bounds(D(0).Left, D(0).Top, before - 1, D(0).Height), Highlight()));
    EXPECT_FALSE(Shows(image, Box(1), Highlight())) << "end offset 0 leaves the picture out";
    doc->SelEndDrawOffset = 1;
    image = Render(300);
    (void)picture;
    EXPECT_TRUE(Shows(image, Box(1), Highlight()));
}

TEST_F(PaintTest, MisspellingStaysInsideItsWord) {
    const int32_t item = Text("alpha betaa gamma delta epsilon");
    doc->GetItem(item)->AddMisspelling(7, 5); // "betaa"
    Format(300);
    const QImage image = Render(300);
    const int32_t left = D(0).Left + TextWidth("alpha ");
    const int32_t right = left + TextWidth("betaa");
    const QColor red(Qt::red);
    EXPECT_TRUE(
        Shows(image, {left, D(0).Top + D(0).Height - 3, right, D(0).Top + D(0).Height}, red));
    EXPECT_FALSE(Shows(image, {0, 0, left - 1, image.height()}, red));
    EXPECT_FALSE(Shows(image, {right + 1, 0, image.width(), image.height()}, red));
}

TEST_F(PaintTest, WordBorderingAWrappedLineMarksOnlyItsOwnLine) {
    // The word ends where the first line ends: the second line shows none
    // of it and gets no mark.
    const int32_t item = Text("wrongg rightword more words follow here");
    doc->GetItem(item)->AddMisspelling(1, 6);
    Format(TextWidth("wrongg rightword") + 12);
    ASSERT_GE(Count(), 2);
    const QImage image = Render(TextWidth("wrongg rightword") + 12);
    EXPECT_TRUE(Shows(image, Box(0), QColor(Qt::red)));
    // (The zigzag's lower points lie on the row just below its line.)
    for (int32_t i = 1; i < Count(); ++i) {
        gui::TRect below = Box(i);
        ++below.Top;
        EXPECT_FALSE(Shows(image, below, QColor(Qt::red))) << i;
    }
}

TEST_F(PaintTest, Goldens) {
    struct Case {
        const char* name;
        std::function<void()> build;
    } cases[] = {
        {"selection",
         [&] {
             Text("The quick brown fox jumps over the lazy dog, again and again.");
             Text("Second paragraph");
             Format(220);
             doc->SelStartDrawItem = 0;
             doc->SelStartDrawOffset = 5;
             doc->SelEndDrawItem = Count() - 1;
             doc->SelEndDrawOffset = 7;
         }},
        {"special-characters",
         [&] {
             doc->SetOptions(doc->GetOptions() + TRPOptions{rpoShowSpecialCharacters});
             Text("First line");
             LineBreakText("after a line break");
             Text("Last paragraph");
         }},
        {"page-breaks",
         [&] {
             doc->SetOptions(doc->GetOptions() + TRPOptions{rpoShowPageBreaks});
             Text("Page one");
             Text("Page two");
             doc->GetItem(1)->SetPageBreakBefore(true);
         }},
        {"paragraph-background",
         [&] {
             const int32_t para = AddPara([](TParaInfo& p) {
                 p.Background.Color = gui::clYellow;
                 p.Border.Style = rpbSingle;
                 p.Border.Color = gui::clNavy;
                 p.LeftIndent = 10;
             });
             Text("A paragraph with a yellow background and a border", 0, para);
             Text("plain", 0, 0);
         }},
    };
    for (const Case& c : cases) {
        doc = std::make_unique<TRecordingRPData>(&sheet);
        c.build();
        ExpectGolden(Render(220), c.name);
    }
}

} // namespace
