// Picture items: where they put their pixels on screen and on paper, how
// tall pictures split across pages, their RPF records for every picture
// class (read back byte for byte; unknown classes, bad and huge data, and
// pictures named by file), their HTML and RTF forms (sizes, escaping, the
// twips per pixel of the device), and RTF pictures as LibreOffice reads them.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPItemPrint.h"

#include "platform/gui/ImageList.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/tests/RPFTestSupport.h"
#include "richtext/model/tests/RPItemTestSupport.h"

#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Shared by the picture tests below. Items are built with Picture, changed field by field, then
// painted, printed or written, and the pixels or text are compared with exact values. Tests set
// fields of data such as RPFOptions, HTMLImageName or RTFOptions just before the call that is
// meant to depend on them, so the order of those lines matters.
class RPPictures : public GuiTest {
protected:
    // The base set-up runs first. Registering the graphic classes lets a class name found in a
    // record, such as TBitmap, be turned into a picture object when the record is read back.
    void SetUp() override {
        GuiTest::SetUp();
        gui::RegisterGraphicClasses();
    }
    // Must stay declared before data, which is constructed with its address: members are built in
    // declaration order and destroyed in reverse, so the sheet outlives the document that points
    // to it.
    TRPStyle sheet;
    TItemDocument data{&sheet};

    // Takes ownership of the graphic and makes an item on the baseline without a document. The
    // item keeps its default gap of 1 pixel on each side, which is why many expected positions
    // below are one pixel further in than the paint position.
    static std::unique_ptr<TRPGraphicItemInfo> Picture(std::unique_ptr<gui::TGraphic> graphic) {
        return TRPGraphicItemInfo::CreateWith(nullptr, std::move(graphic), rpvaBaseline);
    }
    // Each call starts with a fresh stream, an empty bullet list and a counter of 0, so outputs do
    // not depend on earlier calls and the first picture a call saves is numbered 1, as in
    // img1.jpg.
    std::string HTML(TCustomRPItemInfo& item, TRPSaveOptions options = {}, bool css = false,
                     const std::string& path = "/out/") {
        rtl::TMemoryStream s;
        int32_t counter = 0;
        TRPHTMLBulletInfos bullets;
        item.SaveToHTML(s, data, 0, path, "img", counter, gui::clNone, options, css, bullets);
        return s.DataString();
    }
    // The default of 15 twips per pixel is 1440 twips per inch divided by 96 pixels per inch;
    // tests of other devices pass their own value.
    std::string RTF(TCustomRPItemInfo& item, double twipsPerPixel = 15) {
        return ItemRTF(item, data, twipsPerPixel);
    }
};

QColor Red() {
    return QColor(Qt::red);
}

// The bounds of the pixels of one colour.
QRect Area(const QImage& image, const QColor& color) {
    // Starts as a null rectangle, which adds nothing to a union, so the result is empty when no
    // pixel matches. Colours are compared exactly, so blended edge pixels do not count, and a
    // hollow frame gives the same bounds as a filled box.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) area |= QRect(x, y, 1, 1);
    return area;
}

// An animator that paints a green square of its own.
class GreenAnimator : public TRPAnimator {
public:
    // Records the items passed to Update in order, so a test can tell to which item the animator
    // was bound and how often.
    std::vector<TCustomRPItemInfo*> BoundTo;
    void Draw(int32_t X, int32_t Y, gui::TCanvas& Canvas, bool) override {
        Canvas.Brush.Color = gui::clLime;
        Canvas.FillRect(gui::Bounds(X, Y, 5, 5));
    }
    // Must agree with the square that Draw paints: an export takes its picture size from here, and
    // the RTF test expects a picture 5 pixels wide from it.
    gui::TSize GetExportImageSize() override { return {5, 5}; }
    // The export canvas holds just the frame, so the drawing starts at its origin and not at an
    // item's position in the document.
    void DrawForExport(gui::TCanvas& Canvas) override { Draw(0, 0, Canvas, false); }
    void Update(TCustomRPData*, TCustomRPItemInfo* Item) override { BoundTo.push_back(Item); }
};

// A picture that cannot write itself.
class BrokenGraphic : public gui::TBitmap {
public:
    // Gives the class a name and identity of its own below TBitmap. ClassType returns the same
    // class, so code asking an object for its class sees this one and not the plain bitmap.
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<BrokenGraphic, gui::TBitmap>("TBrokenGraphic");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    // Fails at once, before a single byte reaches the stream, so the test that uses it can check
    // what a failed write leaves behind.
    void SaveToStream(rtl::TStream&) const override { throw rtl::EWriteError("cannot write"); }
};

} // namespace

// ---- painting ----

TEST_F(RPPictures, PaintedAtItsOwnSizeAndStretchedIntoItsBox) {
    // A size of 0 means that the picture's own size is used in that direction, separately for
    // width and height: {40, 0} on a 10 x 6 picture gives a box of 40 x 6.
    struct Case {
        int32_t imageWidth, imageHeight;
        QRect expected;
    } cases[] = {
        {0, 0, QRect(21, 11, 10, 6)},    // own size, inside the 1-pixel gap
        {30, 12, QRect(21, 11, 30, 12)}, // stretched
        {40, 0, QRect(21, 11, 40, 6)},   // only the width given
    };
    for (const Case& c : cases) {
        ImageCanvas surface(100, 60);
        auto item = Picture(SolidBitmap(10, 6, gui::clRed));
        item->ImageWidth = c.imageWidth;
        item->ImageHeight = c.imageHeight;
        item->Paint(20, 10, *surface.canvas, {}, sheet, nullptr);
        // The canvas gives up its painter before the image is read, so that the pixels are looked
        // at only once drawing has ended. The other painting tests keep the same order.
        surface.canvas->ReleasePainter();
        EXPECT_EQ(Area(surface.image, Red()), c.expected) << c.imageWidth << "x" << c.imageHeight;
        // The item is larger than the drawn box by the gap on both sides: the 30 x 12 box belongs
        // to an item of 32 x 14.
        EXPECT_EQ(item->GetWidth(), c.expected.width() + 2);
        EXPECT_EQ(item->GetHeight(), c.expected.height() + 2);
    }
}

TEST_F(RPPictures, SelectionAndCurrentItemFramesAroundTheBox) {
    ImageCanvas surface(100, 60);
    sheet.SelColor = gui::clBlue;
    sheet.InactiveSelColor = gui::clNone;
    sheet.CurrentItemColor = gui::clLime;
    auto item = Picture(SolidBitmap(10, 6, gui::clRed));
    item->Paint(20, 10, *surface.canvas, {rpidsSelected, rpidsControlFocused, rpidsCurrent}, sheet,
                nullptr);
    surface.canvas->ReleasePainter();
    // The 10 x 6 picture with its gap makes a 12 x 8 item at (20, 10), and the selection frame
    // runs along that edge. The frame of the current item lies one pixel further out, from (19, 9)
    // and 14 x 10 in size, so the two never cover each other.
    EXPECT_EQ(Area(surface.image, QColor(Qt::blue)), QRect(20, 10, 12, 8)); // the gap's edge
    EXPECT_EQ(Area(surface.image, QColor(Qt::green)), QRect(19, 9, 14, 10));
    // Without focus the inactive colour, here none.
    ImageCanvas plain(100, 60);
    item->Paint(20, 10, *plain.canvas, {rpidsSelected}, sheet, nullptr);
    plain.canvas->ReleasePainter();
    EXPECT_TRUE(Area(plain.image, QColor(Qt::blue)).isEmpty());
}

TEST_F(RPPictures, TransparencyAnimatorsAndDisplayCopies) {
    // A transparent bitmap lets the background through.
    auto bitmap = SolidBitmap(10, 6, gui::clRed);
    // The left five columns are painted white before white is made the transparent colour. Painted
    // at (0, 0) with a gap of 1 they land on columns 1 to 5, so pixel 2 shows the yellow ground
    // and pixel 8 the red half.
    bitmap->Canvas().Brush.Color = gui::clWhite;
    bitmap->Canvas().FillRect(gui::Bounds(0, 0, 5, 6));
    bitmap->Canvas().ReleasePainter();
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(gui::clWhite);
    ImageCanvas surface(60, 30);
    surface.canvas->Brush.Color = gui::clYellow;
    surface.canvas->FillRect(gui::Bounds(0, 0, 60, 30));
    auto item = Picture(std::move(bitmap));
    item->Paint(0, 0, *surface.canvas, {}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    EXPECT_EQ(surface.image.pixelColor(2, 2), QColor(Qt::yellow));
    EXPECT_EQ(surface.image.pixelColor(8, 2), Red());

    // The palette's display copy is copied as it is.
    item->UpdatePaletteInfo(rppaCreateCopies, false, 1, nullptr);
    ASSERT_NE(item->PaletteImage, nullptr);
    item->Paint(0, 0, *surface.canvas, {}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    EXPECT_EQ(surface.image.pixelColor(2, 2), QColor(Qt::white));

    // An animator draws the current frame instead.
    item->Animator = std::make_unique<GreenAnimator>();
    item->Paint(30, 10, *surface.canvas, {}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    EXPECT_EQ(Area(surface.image, QColor(Qt::green)), QRect(31, 11, 5, 5));
    EXPECT_TRUE(item->GetBoolProperty(iqLiveResize));
}

TEST_F(RPPictures, OtherPictureClassesDrawAndMetafilesStayInTheirBox) {
    std::vector<std::unique_ptr<gui::TGraphic>> pictures;
    pictures.push_back(Encoded<gui::TPngImage>(8, 8, gui::clRed));
    pictures.push_back(Encoded<gui::TJPEGImage>(16, 16, gui::clRed));
    pictures.push_back(Encoded<gui::TIcon>(16, 16, gui::clRed));
    for (auto& graphic : pictures) {
        ImageCanvas surface(40, 40);
        // The name and the width are read before the graphic is moved into the item, because the
        // local pointer is null from then on.
        const QString name = QString::fromStdString(graphic->ClassName());
        const int w = graphic->GetWidth();
        auto item = Picture(std::move(graphic));
        item->Paint(0, 0, *surface.canvas, {}, sheet, nullptr);
        surface.canvas->ReleasePainter();
        // The picture fills columns 1 to w, so this is near its middle, away from any edge. JPEG
        // does not keep colours exactly, hence the limits on red and green instead of an equal
        // comparison. Column w + 2, checked last, is the first one outside the item.
        const QColor middle = surface.image.pixelColor(1 + w / 2, 1 + w / 2);
        EXPECT_GT(middle.red(), 200) << name.toStdString();
        EXPECT_LT(middle.green(), 60) << name.toStdString();
        EXPECT_EQ(surface.image.pixelColor(1 + w + 1, 1), QColor(Qt::white)) << name.toStdString();
    }
    // Red metafiles of 96 x 48 pixels, played into a 20 x 10 box.
    for (bool enhanced : {true, false}) {
        ImageCanvas surface(150, 80);
        // The enhanced metafile is measured in hundredths of a millimetre: 2540 is one inch, or 96
        // pixels. The Windows one has 1440 units at 1440 per inch, which is the same width. The 20
        // x 10 box ends at pixel (20, 10), and (22, 12) is the first corner outside the gap.
        auto item =
            Picture(enhanced ? EnhancedMetafile(2540, 1270) : WindowsMetafile(1440, 720, 1440));
        item->ImageWidth = 20;
        item->ImageHeight = 10;
        item->Paint(0, 0, *surface.canvas, {}, sheet, nullptr);
        surface.canvas->ReleasePainter();
        EXPECT_EQ(surface.image.pixelColor(1, 1), QColor(Qt::red));
        EXPECT_EQ(surface.image.pixelColor(20, 10), QColor(Qt::red));
        EXPECT_EQ(surface.image.pixelColor(22, 12), QColor(Qt::white));
    }
}

// ---- answers ----

TEST_F(RPPictures, AnswersByPictureClass) {
    auto bitmap = Picture(SolidBitmap(4, 4, gui::clRed));
    auto icon = Picture(Encoded<gui::TIcon>(16, 16, gui::clRed));
    auto metafile = Picture(EnhancedMetafile(2540, 2540));
    EXPECT_TRUE(bitmap->GetBoolProperty(iqMouseResizable));
    EXPECT_FALSE(icon->GetBoolProperty(iqMouseResizable));
    bitmap->Resizable = false;
    EXPECT_FALSE(bitmap->GetBoolProperty(iqMouseResizable));
    EXPECT_TRUE(bitmap->GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    EXPECT_FALSE(metafile->GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    EXPECT_TRUE(bitmap->GetStyleBoolProperty(isqCurrentHighlight, sheet));
    EXPECT_FALSE(bitmap->GetStyleBoolProperty(isqJump, sheet));
    // Four pixels of picture and a gap of 1 on each side give 6. The printer below has 192 pixels
    // per inch against the screen's 96, so the same item needs 12 there.
    EXPECT_EQ(bitmap->GetMinWidth(nullptr, nullptr, nullptr), 6);
    TRPScreenDeviceInfo printer{96, 96, 192, 192, 0, 0};
    EXPECT_EQ(bitmap->GetMinWidth(&printer, nullptr, nullptr), 12);
    EXPECT_FALSE(TRPGraphicItemInfo().GetBoolProperty(iqValid));

    auto hot = TRPHotGraphicItemInfo::CreateWith(&data, SolidBitmap(2, 2, gui::clRed), rpvaMiddle);
    EXPECT_EQ(hot->StyleNo, rpsHotPicture);
    EXPECT_EQ(hot->VAlign, rpvaMiddle);
    for (TRPItemStyleQuery q : {isqJump, isqTabStop, isqFocusRect})
        EXPECT_TRUE(hot->GetStyleBoolProperty(q, sheet)) << q;
    // The number reported for a jump is the document's first number plus the item's own index, 7 +
    // 2 = 9.
    data.FirstJumpNo = 7;
    hot->JumpIndex = 2;
    hot->ActivateJump(data);
    EXPECT_EQ(data.Jumps, std::vector<int32_t>{9});
}

TEST_F(RPPictures, CopiesAnimatorsAndPaletteCopies) {
    auto source = Picture(SolidBitmap(4, 3, gui::clRed));
    source->Alt = "alt";
    source->ImageWidth = 8;
    source->ImageFileName = "a.bmp";
    source->Spacing = 4;
    auto copy = RPCreateItemCopy(*source, &data, false);
    auto& picture = static_cast<TRPGraphicItemInfo&>(*copy);
    ASSERT_NE(picture.Image, nullptr);
    // Different pointers with the same class and size show that the picture was duplicated and not
    // shared, so changing or freeing one item cannot affect the other.
    EXPECT_NE(picture.Image.get(), source->Image.get()); // a picture of its own
    EXPECT_EQ(picture.Image->ClassName(), "TBitmap");
    EXPECT_EQ(picture.Image->GetWidth(), 4);
    EXPECT_EQ(picture.Alt, "alt");
    EXPECT_EQ(picture.ImageWidth, 8);
    EXPECT_EQ(picture.ImageFileName, "a.bmp");
    EXPECT_EQ(picture.Spacing, 4);
    EXPECT_EQ(picture.PaletteImage, nullptr);

    // The animator moves to the copy and is rebound to it; a document that
    // does not animate drops it.
    auto* animator = new GreenAnimator;
    source->Animator.reset(animator);
    data.Animations = false;
    picture.TransferAnimator(*source, nullptr);
    EXPECT_EQ(source->Animator, nullptr);
    EXPECT_EQ(picture.Animator.get(), animator);
    EXPECT_EQ(animator->BoundTo, std::vector<TCustomRPItemInfo*>{&picture});
    picture.UpdateAnimator(&data);
    EXPECT_EQ(picture.Animator, nullptr);
    // A document that animates asks the view's hook.
    int made = 0;
    data.OnMakeAnimator = [&](TRPGraphicItemInfo& item) {
        ++made;
        item.Animator = std::make_unique<GreenAnimator>();
    };
    data.Animations = true;
    picture.UpdateAnimator(&data);
    EXPECT_EQ(made, 1);
    EXPECT_NE(picture.Animator, nullptr);

    // Palette copies: a JPEG becomes a bitmap copy for the extended mode;
    // no palette, no copy.
    auto jpeg = Picture(Encoded<gui::TJPEGImage>(8, 8, gui::clRed));
    // The second argument forces a new copy and the third says whether there is a palette. An
    // existing copy stays even when another mode is asked for, so the plain mode still finds the
    // bitmap here; only the forced call replaces it with a copy of the picture's own class, and a
    // palette of 0 removes it.
    jpeg->UpdatePaletteInfo(rppaCreateCopiesEx, false, 1, nullptr);
    ASSERT_NE(jpeg->PaletteImage, nullptr);
    EXPECT_EQ(jpeg->PaletteImage->ClassName(), "TBitmap");
    jpeg->UpdatePaletteInfo(rppaCreateCopies, false, 1, nullptr);
    EXPECT_EQ(jpeg->PaletteImage->ClassName(), "TBitmap"); // kept
    jpeg->UpdatePaletteInfo(rppaCreateCopies, true, 1, nullptr);
    EXPECT_EQ(jpeg->PaletteImage->ClassName(), "TJPEGImage"); // made again
    jpeg->UpdatePaletteInfo(rppaCreateCopies, false, 0, nullptr);
    EXPECT_EQ(jpeg->PaletteImage, nullptr);
    gui::TLogPalette palette;
    palette.Entries.resize(2);
    auto bitmap = Picture(SolidBitmap(2, 2, gui::clRed));
    // This mode puts the palette into the picture itself and so needs the logical palette in the
    // last argument, while the copying modes above leave the original alone.
    bitmap->UpdatePaletteInfo(rppaAssignPalette, false, 1, &palette);
    EXPECT_TRUE(static_cast<gui::TBitmap&>(*bitmap->Image).GetPalette().has_value());
    data.AddItem("p", std::move(bitmap));
    // The item has been moved into the document, so it is fetched again from there before it is
    // used.
    auto& added = static_cast<TRPGraphicItemInfo&>(*data.GetItem(0));
    added.UpdatePaletteInfo(rppaCreateCopies, false, 1, &palette);
    ASSERT_NE(added.PaletteImage, nullptr);
    // Leaving the document drops the display copy, which belongs to showing the item and not to
    // its content.
    added.DetachFromDocument(0, data, nullptr);
    EXPECT_EQ(added.PaletteImage, nullptr);
}

// ---- printing ----

TEST_F(RPPictures, PrintedThroughABitmap) {
    // Whole: drawn at its own size.
    auto item = Picture(SolidBitmap(10, 6, gui::clRed));
    gui::TBitmap target(10, 6);
    ASSERT_TRUE(item->PrintToBitmap(target, false, &data, nullptr, -1, rpcmColor));
    EXPECT_EQ(Area(target.ToImage(), Red()), QRect(0, 0, 10, 6));

    // An explicit size of its own size is stretched over the bitmap given.
    item->ImageWidth = 10;
    gui::TBitmap same(20, 12);
    item->PrintToBitmap(same, false, &data, nullptr, -1, rpcmColor);
    EXPECT_EQ(Area(same.ToImage(), Red()), QRect(0, 0, 20, 12));

    // Another explicit size: the bitmap becomes the picture's own size and
    // the printer stretches it; a transparent picture keeps the bitmap's
    // background stretched under it.
    item->ImageWidth = 30;
    auto& bitmap = static_cast<gui::TBitmap&>(*item->Image);
    bitmap.Canvas().Brush.Color = gui::clWhite;
    bitmap.Canvas().FillRect(gui::Bounds(0, 0, 5, 6));
    bitmap.Canvas().ReleasePainter();
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(gui::clWhite);
    // The background is 30 x 6, the size the item takes on paper, and comes back 10 pixels wide
    // like the picture. The yellow is scaled down with it and shows through at (1, 1), in the
    // transparent left half, while (8, 1) lies in the red half.
    auto background = SolidBitmap(30, 6, gui::clYellow);
    ASSERT_TRUE(item->PrintToBitmap(*background, false, &data, nullptr, -1, rpcmColor));
    EXPECT_EQ(background->GetWidth(), 10);
    EXPECT_EQ(background->ToImage().pixelColor(1, 1), QColor(Qt::yellow));
    EXPECT_EQ(background->ToImage().pixelColor(8, 1), Red());
}

TEST_F(RPPictures, MetafilesPrintDirectlyClippedToTheirBoxOnTheDevice) {
    auto item = Picture(EnhancedMetafile(2540, 1270)); // 96 x 48
    item->ImageWidth = 20;
    item->ImageHeight = 10;
    TRPScreenDeviceInfo printer{96, 96, 192, 192, 0, 0};
    EXPECT_EQ(
        dynamic_cast<TRPMultiImagePrintInfo*>(item->CreatePrintingDrawItem(&data, printer).get()),
        nullptr);
    ImageCanvas page(200, 100);
    item->Print(*page.canvas, 10, 10, 0, false, printer, &data, nullptr, -1, rpcmColor);
    page.canvas->ReleasePainter();
    // The box: (10 + 2, 10 + 2), 40 x 20 device pixels.
    QRect ink;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (page.image.pixelColor(x, y) != QColor(Qt::white)) ink |= QRect(x, y, 1, 1);
    EXPECT_EQ(ink, QRect(12, 12, 40, 20));
    EXPECT_EQ(page.image.pixelColor(30, 20), QColor(Qt::red)); // its content, not a frame
}

// Pages offer room in device pixels of a printer at twice the screen's
// resolution; a picture 200 pixels high with MinHeightOnPage 30.
TEST_F(RPPictures, TallPicturesSplitAcrossPagesIntoPartsOfTheMinimumHeight) {
    TRPScreenDeviceInfo printer{96, 96, 192, 192, 0, 0};
    auto item = Picture(SolidBitmap(50, 200, gui::clRed));
    item->MinHeightOnPage = 30;
    // The draw item owns the split data. The pointer taken from it on the next line is borrowed,
    // so drawItem has to live as long as split is used, down to the printing of the second part.
    std::unique_ptr<TRPDrawLineInfo> drawItem = item->CreatePrintingDrawItem(&data, printer);
    auto* split = dynamic_cast<TRPMultiImagePrintInfo*>(drawItem.get());
    ASSERT_NE(split, nullptr);
    // The size covers the gap and is in printer pixels: (50 + 2) x 2 = 104 across and (200 + 2) x
    // 2 = 404 down.
    EXPECT_EQ(split->Width, 104);
    EXPECT_EQ(split->Height, 404);
    split->SetSize(1, 1);
    EXPECT_EQ(split->Height, 404); // the size setter leaves it
    // Splitting needs the list of parts, which InitSplit fills with a single part holding the
    // whole picture; before that the call throws.
    EXPECT_THROW(split->SplitAt(200), ERichPaneError);
    ASSERT_TRUE(split->InitSplit());
    ASSERT_EQ(split->PartsList.Count(), 1);
    EXPECT_EQ(split->GetPart(0)->Height, 404);

    // Offers are in screen pixels and lose 2 for the gap: 40 leaves 38 rows, enough for the
    // minimum of 30, while 25 leaves only 23. The loop doubles them because the method takes
    // printer pixels.
    const std::pair<int32_t, bool> offers[] = {{100, true}, {40, true}, {25, false}, {0, false}};
    for (const auto& [screen, fits] : offers)
        EXPECT_EQ(split->CanSplitFirst(screen * 2), fits) << screen;
    // An offer of 200 printer pixels is 100 on screen, less the gap of 2, so the first part takes
    // 98 rows and is (98 + 2) x 2 = 200 high. The second part starts at row 98 and holds the other
    // 102.
    ASSERT_TRUE(split->SplitAt(200)); // 100 screen pixels
    ASSERT_EQ(split->PartsList.Count(), 2);
    EXPECT_EQ(split->GetPart(0)->GetPartImageHeight(), 98);
    EXPECT_EQ(split->GetPart(0)->Height, 200);
    EXPECT_EQ(split->GetPart(1)->GetPartStart(), 98);
    EXPECT_EQ(split->GetPart(1)->GetPartImageHeight(), 102);
    // A later split works on the last part. 180 printer pixels give 88 rows and would leave 14; 40
    // give just 18. Both break the minimum of 30, so the call returns false.
    EXPECT_FALSE(split->SplitAt(2 * 90)); // 102 - 88 would leave less than 30
    EXPECT_FALSE(split->SplitAt(2 * 20)); // a first part below 30

    // The second part prints the slice from row 98 down.
    auto& bitmap = static_cast<gui::TBitmap&>(*item->Image);
    bitmap.Canvas().Brush.Color = gui::clBlue;
    // Marks the one row where the second part begins. It has to appear as the top row of the
    // printed part; a start that is off by one would move it or lose it.
    bitmap.Canvas().FillRect(gui::Bounds(0, 98, 50, 1));
    bitmap.Canvas().ReleasePainter();
    gui::TBitmap part(50, 102);
    item->PrintToBitmap(part, false, &data, split, 1, rpcmColor);
    EXPECT_EQ(Area(part.ToImage(), QColor(Qt::blue)), QRect(0, 0, 50, 1));

    // A picture stretched to another height is never split; a metafile
    // neither, nor one without a minimum height.
    item->ImageHeight = 120;
    EXPECT_EQ(
        dynamic_cast<TRPMultiImagePrintInfo*>(item->CreatePrintingDrawItem(&data, printer).get()),
        nullptr);
    // An explicit height equal to the picture's own counts as unstretched, so splitting is
    // possible again. What matters is whether picture rows and rows on the page correspond, not
    // whether a height is set.
    item->ImageHeight = 200;
    EXPECT_NE(
        dynamic_cast<TRPMultiImagePrintInfo*>(item->CreatePrintingDrawItem(&data, printer).get()),
        nullptr);
    item->MinHeightOnPage = 0;
    EXPECT_EQ(
        dynamic_cast<TRPMultiImagePrintInfo*>(item->CreatePrintingDrawItem(&data, printer).get()),
        nullptr);
}

// ---- RPF ----

// Every picture class, with every extra property, written with and
// without its body, as text and binary, reads back into a record that is
// written again byte for byte.
TEST_F(RPPictures, EveryPictureClassRoundTripsThroughItsRecord) {
    auto transparent = SolidBitmap(6, 4, gui::clRed);
    transparent->SetTransparent(true);
    transparent->SetTransparentColor(gui::clRed);
    std::vector<std::unique_ptr<gui::TGraphic>> pictures;
    pictures.push_back(SolidBitmap(6, 4, gui::clBlue));
    pictures.push_back(std::move(transparent));
    pictures.push_back(Encoded<gui::TJPEGImage>(8, 8, gui::clRed));
    pictures.push_back(Encoded<gui::TPngImage>(5, 3, gui::clRed));
    pictures.push_back(Encoded<gui::TIcon>(16, 16, gui::clRed));
    pictures.push_back(EnhancedMetafile(2540, 1270));
    pictures.push_back(WindowsMetafile(720, 360, 1440));
    // The last mode writes no body, so the picture then has to come from data.Pictures.
    const TRPFOptions modes[] = {
        {rpfoSavePicturesBody}, {rpfoSavePicturesBody, rpfoSaveBinary}, {}};
    for (auto& graphic : pictures) {
        const std::string className = graphic->ClassName();
        auto item = TRPHotGraphicItemInfo::CreateWith(&data, std::move(graphic), rpvaAbsMiddle);
        // Records are read line by line, so a line break inside a value, here and in the name
        // below, has to be encoded when written and restored when read. Otherwise it would end the
        // line early and shift all that follows.
        item->Alt = "two\r\nlines";
        item->ImageFileName = "pictures/a b.png";
        item->ImageWidth = 12;
        item->ImageHeight = 9;
        item->MinHeightOnPage = 5;
        item->Interval = 100;
        item->NoHTMLImageSize = true;
        item->Resizable = false;
        item->Hint = "hint";
        item->Spacing = 3;
        item->Tag.Number = 42;
        for (const TRPFOptions& mode : modes) {
            data.RPFOptions = mode;
            // Stands in for an application that keeps pictures outside the document. It answers
            // any name with a new object of the item's class, since the reader takes ownership of
            // what it gets.
            data.Pictures = [&](const std::string&) -> std::unique_ptr<gui::TGraphic> {
                auto copy = RPCreateGraphic(item->Image->ClassType());
                copy->Assign(*item->Image);
                return copy;
            };
            const std::string record = WriteRecord(*item, data, "the\rname");
            std::string name;
            std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data, &name);
            ASSERT_NE(back, nullptr) << className;
            EXPECT_EQ(name, "the\rname");
            EXPECT_TRUE(back->GetBoolProperty(iqValid)) << className;
            EXPECT_EQ(back->ClassType(), TRPHotGraphicItemInfo::StaticClass());
            EXPECT_EQ(back->GetImage()->ClassName(), className);
            // Writing the item again compares every stored property at once: a value lost or
            // altered in reading would change the text of the second record.
            EXPECT_EQ(WriteRecord(*back, data, name), record) << className;
        }
    }
    EXPECT_EQ(data.Warnings, TRPFWarnings{});
}

// Whole documents with a picture of every class, plain and hot, and
// image-list items, through the RPF writer and reader: loaded and saved
// again, the same bytes, in text and binary form and without bodies.
TEST_F(RPPictures, DocumentsOfEveryPictureClassSaveLoadAndSaveTheSameBytes) {
    gui::TImageList images;
    images.SetSize(4, 4);
    // A bitmap 8 pixels wide in a list of 4 x 4 images adds two images, so index 1, used by the
    // bullet and the hotspot below, exists.
    images.Add(*SolidBitmap(8, 4, gui::clRed));
    images.Tag = 2;
    std::vector<std::unique_ptr<gui::TGraphic>> pictures;
    pictures.push_back(SolidBitmap(6, 4, gui::clBlue));
    pictures.push_back(Encoded<gui::TJPEGImage>(8, 8, gui::clRed));
    pictures.push_back(Encoded<gui::TPngImage>(5, 3, gui::clRed));
    pictures.push_back(Encoded<gui::TIcon>(16, 16, gui::clRed));
    pictures.push_back(EnhancedMetafile(2540, 1270));
    pictures.push_back(WindowsMetafile(720, 360, 1440));
    // Pictures kept outside the document come back by their names.
    auto byName = [&](const std::string& name) -> std::unique_ptr<gui::TGraphic> {
        // Each picture is stored twice, plain and then hot, under running names. The number after
        // the p, halved, therefore gives its place in the vector: p4 and p5 both mean entry 2, the
        // PNG. A number beyond the end makes at() throw.
        const gui::TGraphic& original = *pictures.at(std::stoul(name.substr(1)) / 2);
        auto copy = RPCreateGraphic(original.ClassType());
        copy->Assign(original);
        return copy;
    };
    for (const TRPFOptions& mode :
         {TRPFOptions{rpfoSavePicturesBody}, TRPFOptions{rpfoSavePicturesBody, rpfoSaveBinary},
          TRPFOptions{}, TRPFOptions{rpfoSaveBinary}}) {
        TItemDocument source(&sheet), copy(&sheet);
        for (TItemDocument* d : {&source, &copy}) {
            d->RPFOptions = mode;
            d->Pictures = byName;
            d->ImageLists.push_back(&images);
        }
        source.AddText("text", 0, 0);
        int n = 0;
        for (const auto& picture : pictures)
            for (bool hot : {false, true}) {
                // An item owns its graphic, so each one gets a copy. The originals are needed
                // again for the next mode and by byName while the document is being loaded.
                auto graphic = RPCreateGraphic(picture->ClassType());
                graphic->Assign(*picture);
                std::unique_ptr<TRPGraphicItemInfo> item =
                    hot ? TRPHotGraphicItemInfo::CreateWith(&source, std::move(graphic), rpvaMiddle)
                        : TRPGraphicItemInfo::CreateWith(&source, std::move(graphic), rpvaBaseline);
                item->Alt = "alt " + std::to_string(n);
                item->SetContinuesPrevItem(true);
                source.AddItem("p" + std::to_string(n++), std::move(item));
            }
        auto bullet = std::make_unique<TRPBulletItemInfo>();
        bullet->ImageList = &images;
        bullet->ImageIndex = 1;
        source.AddItem("bullet", std::move(bullet));
        auto hotspot = std::make_unique<TRPHotspotItemInfo>();
        hotspot->ImageList = &images;
        hotspot->HotImageIndex = 1;
        source.AddItem("hotspot", std::move(hotspot));

        const std::string bytes = SaveToString(source);
        ASSERT_TRUE(LoadFromString(copy, bytes));
        ASSERT_EQ(copy.GetItemCount(), source.GetItemCount());
        // The text is item 0, so item 3 is the third picture, p2, the plain JPEG. This catches
        // items that come back in another order or as another class.
        EXPECT_EQ(copy.GetRawItemText(3), "p2");
        EXPECT_EQ(static_cast<TRPGraphicItemInfo&>(*copy.GetItem(3)).Image->ClassName(),
                  "TJPEGImage");
        EXPECT_EQ(SaveToString(copy), bytes);
        EXPECT_EQ(copy.GetRPFWarnings(), TRPFWarnings{});
    }
}

TEST_F(RPPictures, RecordLinesInTheirOrder) {
    auto bitmap = SolidBitmap(1, 1, gui::clRed);
    bitmap->SetTransparent(true);
    bitmap->SetTransparentColor(gui::clRed);
    auto item = Picture(std::move(bitmap));
    item->Resizable = false;
    item->ImageWidth = 20;
    item->Alt = "a";
    item->ImageFileName = "f.bmp";
    data.RPFOptions = {};
    // The second number of the header counts the lines that follow it: the name and seven
    // properties make 8. The fifth is 1 when no body is saved. Red is written as 255 because it
    // lies in the lowest byte of the colour value.
    EXPECT_EQ(WriteRecord(*item, data),
              "-3 8 0 0 1 0 0\r\nname\r\nresizable=0\r\nwidth=20\r\ntransparent=1\r\ntmode=1\r\n"
              "tcolor=255\r\nfilename=f.bmp\r\nalt=a\r\n");
    // With a body the class name and one line of hex data are added, so the count rises from 8 to
    // 10, and the fifth number becomes 0 for a body written as text. The class comes right after
    // the name, the data after all properties.
    data.RPFOptions = {rpfoSavePicturesBody};
    const std::string body = WriteRecord(*item, data);
    EXPECT_TRUE(body.starts_with("-3 10 0 0 0 0 0\r\nname\r\nTBitmap\r\nresizable=0\r\n"));
    EXPECT_TRUE(body.ends_with("alt=a\r\n" + RPFGraphicToHex(*item->Image) + "\r\n"));
}

TEST_F(RPPictures, UnknownClassesFailTheReadUnlessIgnored) {
    auto item = Picture(SolidBitmap(2, 2, gui::clRed));
    data.RPFOptions = {rpfoSavePicturesBody};
    std::string record = WriteRecord(*item, data);
    // Only the class name is exchanged; the count of lines and the picture data stay as they were,
    // so the unknown name alone can make the read fail.
    record.replace(record.find("TBitmap"), 7, "TFancyX");
    EXPECT_EQ(ReadRecord(record, data), nullptr);
    EXPECT_TRUE(data.Warnings.Contains(rpfwUnknownPicFmt));
    // Nor a registered class that is no picture.
    rtl::RegisterClass(gui::TImageList::StaticClass());
    std::string notPicture = WriteRecord(*item, data);
    notPicture.replace(notPicture.find("TBitmap"), 7, "TImageList");
    EXPECT_EQ(ReadRecord(notPicture, data), nullptr);

    data.RPFOptions += TRPFOptions{rpfoIgnoreUnknownPicFmt};
    std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetBoolProperty(iqValid)); // dropped by the reader
}

// Bad, truncated or absurdly large picture data becomes the style sheet's
// invalid picture, with the warning, and nothing huge is allocated.
TEST_F(RPPictures, UnreadablePicturesBecomeTheInvalidPicture) {
    // The two letters and 52 zero bytes make 54, the 14-byte file header and the 40-byte
    // information header of a BMP. With 24 bits per pixel the claimed size would need about 30 GB,
    // while not one pixel follows.
    std::string huge = std::string("BM") + std::string(52, '\0');
    PutLe(huge, 14, 40, 4);
    PutLe(huge, 18, 100000, 4); // 100000 x 100000 pixels
    PutLe(huge, 22, 100000, 4);
    PutLe(huge, 26, 1, 2);
    PutLe(huge, 28, 24, 2);
    // A PNG header of 65536 x 2 pixels (big-endian width).
    std::string hugePng = RPFGraphicToString(*Encoded<gui::TPngImage>(2, 2, gui::clRed));
    // The width in a PNG header is at bytes 16 to 19, highest byte first, so 0, 1, 0, 0 reads as
    // 65536.
    hugePng[16] = 0, hugePng[17] = 1, hugePng[18] = 0, hugePng[19] = 0;
    // A Windows metafile whose saved states nest deeper than any drawing
    // needs, and an enhanced one whose record runs past its end.
    gui::TWmfWriter nested;
    // A thousand saves and not one restore, so the nesting only grows as the metafile is played.
    for (int i = 0; i < 1000; ++i)
        nested.Record(0x001E, {});
    std::string pastEnd = RPFGraphicToString(*EnhancedMetafile(2540, 1270));
    // The size written here is close to 2 GB in a file of far fewer bytes, so a reader that
    // stepped on by it would leave the data.
    PutLe(pastEnd, 92, 0x7FFFFFF0, 4);
    // The last bodies fail in different ways: 42M has an odd length and a letter that is no hex
    // digit, 424D00 is only the BM mark and one more byte, and the JPEG stops after its first
    // three bytes.
    const std::pair<const char*, std::string> bodies[] = {
        {"TMetafile", RPFStringToHex(nested.Metafile({0, 0, 100, 100}, 96))},
        {"TMetafile", RPFStringToHex(pastEnd)},
        {"TBitmap", RPFStringToHex(huge)},
        {"TPngImage", RPFStringToHex(hugePng)},
        {"TBitmap", "42M"},
        {"TBitmap", "424D00"},
        {"TMetafile", RPFStringToHex("nonsense")},
        {"TJPEGImage", RPFStringToHex("\xFF\xD8\xFF")},
    };
    for (const auto& [className, body] : bodies) {
        // Cleared for every body, so that each has to raise the warning itself and cannot pass on
        // that of the one before.
        data.Warnings = {};
        const std::string record =
            "-3 3 0 0 0 0 0\r\nname\r\n" + std::string(className) + "\r\n" + body + "\r\n";
        std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data);
        ASSERT_NE(back, nullptr) << body;
        ASSERT_NE(back->GetImage(), nullptr) << body;
        EXPECT_EQ(back->GetImage()->ClassName(), sheet.GetInvalidPicture().ClassName());
        EXPECT_EQ(back->GetImage()->GetWidth(), sheet.GetInvalidPicture().GetWidth());
        EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwInvalidPicture}) << body;
    }
    // A Windows metafile without units per inch is read at 1440.
    auto wmf = WindowsMetafile(1440, 720, 0);
    const std::string record =
        "-3 3 0 0 0 0 0\r\nname\r\nTMetafile\r\n" + RPFGraphicToHex(*wmf) + "\r\n";
    std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<gui::TMetafile*>(back->GetImage())->GetInch(), 1440);
    EXPECT_EQ(back->GetImage()->GetWidth(), 96);
}

TEST_F(RPPictures, PicturesThatCannotBeWrittenAreWrittenAsTheInvalidPicture) {
    auto item = Picture(std::make_unique<BrokenGraphic>());
    item->Alt = "x";
    // Built by hand as what the writer should fall back to: the sheet's invalid picture with the
    // same alternative text. Its record shows that the item's other properties survive and that
    // only the class and the body are exchanged.
    auto reference = Picture(RPCreateGraphic(sheet.GetInvalidPicture().ClassType()));
    reference->Image->Assign(sheet.GetInvalidPicture());
    reference->Alt = "x";
    for (const TRPFOptions& mode :
         {TRPFOptions{rpfoSavePicturesBody}, TRPFOptions{rpfoSavePicturesBody, rpfoSaveBinary}}) {
        data.RPFOptions = mode;
        rtl::TMemoryStream s;
        // The stream already holds text, as it would in the middle of a document. What stood
        // before must stay, and the failed attempt may leave nothing between it and the substitute
        // record.
        s.WriteString("before");
        item->SaveRPF(s, data, 0, 0, "name", false);
        EXPECT_EQ(s.DataString(), "before" + WriteRecord(*reference, data));
    }
}

// A picture kept outside the document is asked of the application, first
// by the item's name and then by its file name; by default nothing
// answers, and no file that a document names is ever read.
TEST_F(RPPictures, PicturesWithoutBodyAreOnlyAskedOfTheApplication) {
    // The process number in the name keeps test runs going on at the same time from sharing or
    // deleting each other's file.
    const std::string file =
        ::testing::TempDir() + "rt5_local_" + std::to_string(getpid()) + ".bmp";
    // The file really exists and holds a good bitmap. If the reader opened it, the item would be
    // valid, so an invalid item below shows that the name was only passed on as a request.
    SolidBitmap(3, 3, gui::clRed)->SaveToFile(file);
    const std::string record = "-3 2 0 0 1 0 0\r\nname\r\nfilename=" + file + "\r\n";
    std::unique_ptr<TCustomRPItemInfo> asked = ReadRecord(record, data);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(data.PictureRequests, (std::vector<std::string>{"name", file}));
    EXPECT_FALSE(asked->GetBoolProperty(iqValid));

    TStandInRPData plain(&sheet);
    std::unique_ptr<TCustomRPItemInfo> unanswered = ReadRecord(record, plain);
    ASSERT_NE(unanswered, nullptr);
    EXPECT_EQ(unanswered->GetImage(), nullptr);

    // Requests pile up in the document, so the earlier two are removed before the ones of the next
    // read are counted. As the item's name is answered there, the file name is not asked for.
    data.PictureRequests.clear();
    data.Pictures = [](const std::string& name) -> std::unique_ptr<gui::TGraphic> {
        return name == "name" ? SolidBitmap(2, 2, gui::clRed) : nullptr;
    };
    std::unique_ptr<TCustomRPItemInfo> given = ReadRecord(record, data);
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(given->GetBoolProperty(iqValid));
    EXPECT_EQ(data.PictureRequests, std::vector<std::string>{"name"}); // asked once
    std::filesystem::remove(file);
}

TEST_F(RPPictures, ExtraPropertiesAndSizesFromDocuments) {
    auto item = Picture(Encoded<gui::TPngImage>(2, 2, gui::clRed));
    item->ReadRPFExtraProperty("width=2000000000");
    item->ReadRPFExtraProperty("height=-4");
    // The width is cut to the largest side allowed when it is read, so a document cannot ask for
    // an enormous box. A height of zero or less is treated as not given when the size is worked
    // out.
    EXPECT_EQ(item->ImageWidth, gui::kMaxGraphicSide);
    EXPECT_EQ(item->GetImageHeight(sheet), 2); // -4: its own height
    // Transparency belongs to bitmaps only.
    EXPECT_FALSE(item->SetExtraIntProperty(rpeipTransparent, 1));
    int32_t value = 0;
    EXPECT_FALSE(item->GetExtraIntProperty(rpeipTransparentColor, value));
    std::string text;
    // The query succeeds although no file name has been set; the result tells whether the item has
    // such a property, not whether it is filled.
    ASSERT_TRUE(item->GetExtraStrProperty(rpespImageFileName, text));
    EXPECT_TRUE(item->SetExtraStrProperty(rpespHint, "h"));
    EXPECT_EQ(item->Hint, "h");
}

// ---- HTML ----

TEST_F(RPPictures, HTMLImageAttributes) {
    data.HTMLImageName = "img1.bmp";
    auto item = Picture(SolidBitmap(100, 50, gui::clRed));
    item->ImageWidth = 200;
    item->Spacing = 0;
    // One explicit size is enough for both to be written: 200 as set, and the picture's own 50 for
    // the height. A spacing of 0 leaves out hspace and vspace.
    EXPECT_EQ(HTML(*item), "<img width=200 height=50 src=\"img1.bmp\">");
    item->ImageWidth = 0;
    item->Spacing = 2;
    item->VAlign = rpvaAbsMiddle;
    item->Hint = "say \"hi\"";
    // The XHTML form quotes each value and closes the tag itself. Double quotes in the hint turn
    // into single ones, as they would otherwise end the title.
    EXPECT_EQ(HTML(*item, {rpsoXHTML, rpsoImageSizes, rpsoNoHypertextImageBorders}),
              "<img align=\"absmiddle\" border=\"0\" width=\"100\" height=\"50\" hspace=\"2\" "
              "vspace=\"2\" title=\"say 'hi'\" src=\"img1.bmp\" />");
    item->NoHTMLImageSize = true;
    item->Spacing = 0;
    item->VAlign = rpvaBaseline;
    item->Hint.clear();
    // The item's NoHTMLImageSize wins over the option that asks for sizes. With style sheets on,
    // alt is written even when empty.
    EXPECT_EQ(HTML(*item, {rpsoImageSizes}, true), "<img alt=\"\" src=\"img1.bmp\">");
    item->VShift = 50;
    EXPECT_EQ(HTML(*item, {}, true),
              "<img alt=\"\" style=\"vertical-align : 25px\" src=\"img1.bmp\">");
}

// Alternative texts and file names reach HTML escaped: an attribute value
// cannot end early, and a path cannot add markup or change the URL.
TEST_F(RPPictures, HTMLEscapesAltTextsAndPercentEncodesPaths) {
    // The slash stays because it separates folders, while the other special characters are
    // percent-encoded. A bare # would cut off the rest of the name as a fragment, so it becomes
    // %23.
    data.HTMLImageName = "my \"pics\"/a<b>#1.png";
    auto item = Picture(SolidBitmap(4, 4, gui::clRed));
    item->Spacing = 0;
    item->Alt = "\"><script>x</script>&";
    EXPECT_EQ(HTML(*item), "<img alt=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;\" "
                           "src=\"my%20%22pics%22/a%3Cb%3E%231.png\">");
    // The item's own file name, relative to the output folder when inside it.
    data.HTMLImageName.reset();
    item->Alt.clear();
    item->ImageFileName = "/out/sub/a b.png";
    EXPECT_EQ(HTML(*item, {rpsoUseItemImageFileNames}), "<img src=\"sub/a%20b.png\">");
    item->ImageFileName = "/elsewhere/c.png";
    EXPECT_EQ(HTML(*item, {rpsoUseItemImageFileNames}), "<img src=\"/elsewhere/c.png\">");
    // UTF-8 pages get UTF-8 alternative texts.
    data.HTMLImageName = "x.png";
    // The item holds its text in the ANSI code page, so the UTF-8 option has to convert it;
    // written byte for byte, the accented letters would be wrong in a UTF-8 page.
    item->Alt = rtl::Utf8ToAnsi("žluť");
    EXPECT_EQ(HTML(*item, {rpsoUTF8}), "<img alt=\"žluť\" src=\"x.png\">");
}

TEST_F(RPPictures, HTMLPicturesSavedByTheDocument) {
    const std::string dir = ::testing::TempDir() + "rt5_html_" + std::to_string(getpid()) + "/";
    // The folder has to exist before the picture is saved into it; the HTML then names the file
    // relative to the folder.
    std::filesystem::create_directories(dir);
    auto item = Picture(SolidBitmap(4, 4, gui::clRed));
    item->Spacing = 0;
    const std::string html = HTML(*item, {}, false, dir);
    EXPECT_EQ(html, "<img src=\"img1.jpg\">");
    EXPECT_TRUE(std::filesystem::exists(dir + "img1.jpg"));
    std::filesystem::remove_all(dir);
    // Nothing at all without a file.
    TRPGraphicItemInfo empty;
    EXPECT_EQ(HTML(empty), "");
}

// ---- RTF ----

TEST_F(RPPictures, RTFPictureFormsByClassAndOption) {
    // A row of 4 pixels at 3 bytes each takes 12 bytes, already a multiple of four. The goal sizes
    // are pixels times 15 twips, 60 and 30. The data then starts with 28000000, the header size of
    // 40 with its lowest byte first, so the BMP file header has been left out.
    const std::string dib = "\\dibitmap0\\wbmwidthbytes12\\picw4\\pich2\\picwgoal60\\pichgoal30 ";
    struct Case {
        std::function<std::unique_ptr<gui::TGraphic>()> picture;
        TRPRTFOptions options;
        // Metafile sizes are in hundredths of a millimetre: 8 pixels at 96 per inch are 8 x 2540 /
        // 96 = 212, 16 pixels are 423, and 720 units at 1440 per inch are 1270. Only the start is
        // compared, as the rest is the picture data.
        std::string start;
    } cases[] = {
        {[] { return SolidBitmap(4, 2, gui::clRed); }, {}, "{\\pict" + dib + "28000000"},
        {[] { return SolidBitmap(4, 2, gui::clRed); },
         {rprtfPNGInsteadOfBitmap},
         "{\\pict" + dib}, // no PNG class known
        {[] { return Encoded<gui::TJPEGImage>(8, 8, gui::clRed); },
         {rprtfSaveJpegAsJpeg},
         "{\\pict\\jpegblip\\picw8\\pich8 FFD8"},
        {[] { return Encoded<gui::TJPEGImage>(8, 8, gui::clRed); },
         {},
         "{\\pict\\wmetafile8\\picw212\\pich212\\picwgoal120\\pichgoal120 010009000003"},
        {[] { return Encoded<gui::TJPEGImage>(8, 8, gui::clRed); },
         {rprtfSaveBitmapDefault},
         "{\\pict\\dibitmap0\\wbmwidthbytes24\\picw8\\pich8\\picwgoal120\\pichgoal120 "},
        {[] { return Encoded<gui::TIcon>(16, 16, gui::clRed); },
         {rprtfSaveEMFDefault},
         "{\\pict\\emfblip\\picw423\\pich423\\picwgoal240\\pichgoal240 01000000"},
        {[] { return EnhancedMetafile(2540, 1270); },
         {},
         "{\\pict\\emfblip\\picw2540\\pich1270 01000000"},
        {[] { return EnhancedMetafile(2540, 1270); },
         {rprtfSaveEMFAsWMF},
         "{\\pict\\wmetafile8\\picw2540\\pich1270 01000900"},
        {[] { return WindowsMetafile(720, 360, 1440); },
         {},
         "{\\pict\\wmetafile8\\picw1270\\pich635 01000900"},
    };
    for (const Case& c : cases) {
        data.RTFOptions = c.options;
        auto item = Picture(c.picture());
        const std::string rtf = RTF(*item);
        EXPECT_TRUE(rtf.starts_with(c.start)) << rtf.substr(0, 80);
        EXPECT_EQ(rtf.back(), '}');
    }
}

// A picture without data, as a received body or a damaged file may hold
// one, has no form any RTF reader takes; written, it would make the whole
// text unreadable, so it is left out.
TEST_F(RPPictures, RTFLeavesOutPicturesWithoutData) {
    // With a PNG class set, the empty PNG picture goes through the PNG form as well, so that path
    // also has to notice that there is no data.
    RPPngGraphicClass = gui::TPngImage::StaticClass();
    const std::function<std::unique_ptr<gui::TGraphic>()> empties[] = {
        [] { return std::make_unique<gui::TBitmap>(); },
        [] { return std::make_unique<gui::TJPEGImage>(); },
        [] { return std::make_unique<gui::TPngImage>(); },
        [] { return std::make_unique<gui::TIcon>(); },
        [] { return std::make_unique<gui::TMetafile>(); },
    };
    for (TRPRTFOptions options : {TRPRTFOptions{}, TRPRTFOptions{rprtfSaveJpegAsJpeg},
                                  TRPRTFOptions{rprtfSaveBitmapDefault}})
        for (const auto& empty : empties) {
            data.RTFOptions = options;
            auto item = Picture(empty());
            EXPECT_EQ(RTF(*item).find("\\pict"), std::string::npos) << RTF(*item);
        }
    // This variable is global and outlives the test. The case above that expects a DIB although
    // PNG was asked for relies on it being null, so each test that sets it puts it back.
    RPPngGraphicClass = nullptr;
}

TEST_F(RPPictures, RTFScalingPNGClassAndBinaryData) {
    // A 100 x 50 bitmap at 200 pixels: twice as wide.
    auto item = Picture(SolidBitmap(100, 50, gui::clRed));
    item->ImageWidth = 200;
    // The scale is the wanted size in percent of the picture's own: 200 / 100 is 200 percent
    // across, and below 25 / 50 is 50 percent down. A direction without a change gets no scale
    // word.
    EXPECT_TRUE(RTF(*item).starts_with("{\\pict\\picscalex200\\dibitmap0\\wb"));
    item->ImageHeight = 25;
    EXPECT_TRUE(RTF(*item).starts_with("{\\pict\\picscalex200\\picscaley50\\"));
    // A Windows metafile is measured by its frame on the device.
    auto wmf = Picture(WindowsMetafile(1440, 720, 1440)); // 96 x 48 at 15 twips
    wmf->ImageWidth = 48;
    EXPECT_TRUE(RTF(*wmf).starts_with("{\\pict\\picscalex50\\wmetafile8"));

    RPPngGraphicClass = gui::TPngImage::StaticClass();
    auto png = Picture(Encoded<gui::TPngImage>(3, 2, gui::clRed));
    EXPECT_TRUE(RTF(*png).starts_with("{\\pict\\pngblip\\picw3\\pich2 89504E470D"));
    data.RTFOptions = {rprtfPNGInsteadOfBitmap};
    auto bitmap = Picture(SolidBitmap(3, 2, gui::clRed));
    EXPECT_TRUE(RTF(*bitmap).starts_with("{\\pict\\pngblip\\picw3\\pich2 "));
    RPPngGraphicClass = nullptr;

    // The options are replaced and the PNG class is null again, so the same bitmap is now written
    // as a DIB with raw bytes in place of hex digits.
    data.RTFOptions = {rprtfSavePicturesBinary};
    const std::string binary = RTF(*bitmap);
    const std::string bmp = RPFGraphicToString(*bitmap->Image);
    // The 14 bytes of the BMP file header are left out of both the count and the data. The count
    // has to be exact, because an RTF reader skips that many raw bytes without looking for braces;
    // the two braces at the end close the bin group and the picture.
    const std::string expected =
        "{\\bin" + std::to_string(bmp.size() - 14) + " " + bmp.substr(14) + "}}";
    EXPECT_EQ(binary.substr(binary.size() - expected.size()), expected);
}

// \picwgoal follows the device: at 20 twips per pixel 100 pixels are 2000
// twips, not 1500.
TEST_F(RPPictures, RTFGoalSizeUsesTheTwipsPerPixelOfTheDevice) {
    auto item = Picture(SolidBitmap(100, 10, gui::clRed));
    // The trailing space is part of the search text, so 200 cannot be matched by the beginning of
    // a longer number.
    EXPECT_NE(RTF(*item, 20).find("\\picwgoal2000\\pichgoal200 "), std::string::npos);
    EXPECT_NE(RTF(*item, 15).find("\\picwgoal1500\\pichgoal150 "), std::string::npos);
}

TEST_F(RPPictures, MetafilesMadeForRTFAreReadable) {
    // The enhanced metafile made of an icon loads as one of its size.
    data.RTFOptions = {rprtfSaveEMFDefault};
    auto icon = Picture(Encoded<gui::TIcon>(16, 16, gui::clRed));
    const std::string rtf = RTF(*icon);
    // The first space ends the control words, so the hex digits start after it. The last character
    // is the closing brace and is cut off by the - 1 below, as it is no hex digit.
    const size_t start = rtf.find(' ') + 1;
    gui::TMetafile emf;
    TRPMemoryStream bytes;
    ASSERT_TRUE(RPFHexToStream(std::string_view(rtf).substr(start, rtf.size() - start - 1), bytes));
    emf.LoadFromStream(bytes);
    EXPECT_TRUE(emf.Enhanced());
    EXPECT_EQ(emf.GetWidth(), 16);
    EXPECT_EQ(emf.GetHeight(), 16);
    // An animated picture is written as its current frame.
    data.RTFOptions = {};
    auto animated = Picture(SolidBitmap(40, 40, gui::clRed));
    animated->Animator = std::make_unique<GreenAnimator>();
    // The sizes are those of the animator's frame and not of the 40 x 40 picture: 5 pixels at 3
    // bytes make 15, padded to 16 bytes per row.
    EXPECT_TRUE(RTF(*animated).starts_with("{\\pict\\dibitmap0\\wbmwidthbytes16\\picw5\\pi"));
}

// A JPEG and a PNG picture of known sizes in an RTF document, converted by
// LibreOffice: each frame has the picture's size (at 96 pixels per inch).
TEST_F(RPPictures, RTFPicturesOpenInLibreOfficeAtTheirSize) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const std::string dir = ::testing::TempDir() + "rt5_lo_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    RPPngGraphicClass = gui::TPngImage::StaticClass();
    data.RTFOptions = {rprtfSaveJpegAsJpeg};
    auto jpeg = Picture(Encoded<gui::TJPEGImage>(96, 48, gui::clRed));
    auto png = Picture(Encoded<gui::TPngImage>(48, 144, gui::clBlue));
    // The paragraph mark after each picture puts the two in paragraphs of their own, so the
    // converted text should hold one frame for each, in this order.
    const std::string rtf = "{\\rtf1\\ansi " + RTF(*jpeg) + "\\par " + RTF(*png) + "\\par}";
    // Put back as soon as the RTF is made and before the first ASSERT, which would leave the test
    // early and pass the setting on to later ones.
    RPPngGraphicClass = nullptr;
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the converter opens it.
    std::ofstream(dir + "/pictures.rtf", std::ios::binary) << rtf;
    const std::string command = "cd " + dir + " && " + SofficeCommand(dir) +
                                " --convert-to fodt pictures.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir + "/pictures.fodt");
    const std::string fodt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The converted text is already in memory, so the folder can go before the checks, which may
    // end the test early.
    std::filesystem::remove_all(dir);
    // The width and height, in inches, of every frame.
    std::vector<std::pair<double, double>> sizes;
    // Returns -1 for an attribute that is not there, which no expected size comes near. The number
    // is read up to the first character that does not belong to it, so the unit after it does no
    // harm.
    auto attribute = [](const std::string& tag, const std::string& name) {
        const size_t at = tag.find(name + "=\"");
        return at == std::string::npos ? -1.0 : std::stod(tag.substr(at + name.size() + 2));
    };
    for (size_t at = fodt.find("<draw:frame"); at != std::string::npos;
         at = fodt.find("<draw:frame", at + 1)) {
        const std::string tag = fodt.substr(at, fodt.find('>', at) - at);
        sizes.emplace_back(attribute(tag, "svg:width"), attribute(tag, "svg:height"));
    }
    ASSERT_EQ(sizes.size(), 2u) << fodt.substr(0, 2000);
    // Pixels divided by 96 give inches: 96 x 48 is 1.0 x 0.5, and 48 x 144 is 0.5 x 1.5. The
    // tolerance leaves room for rounding in the conversion.
    EXPECT_NEAR(sizes[0].first, 1.0, 0.02);
    EXPECT_NEAR(sizes[0].second, 0.5, 0.02);
    EXPECT_NEAR(sizes[1].first, 0.5, 0.02);
    EXPECT_NEAR(sizes[1].second, 1.5, 0.02);
}
