// Bullet and hotspot items: the image they paint from their image list
// (blended when selected, the hot image under the mouse), their RPF header
// fields with image indexes checked against the list, and their RTF and
// HTML forms, each image file written once per export.
#include "richtext/model/CRPData.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/tests/RPItemTestSupport.h"

#include <QPainter>
#include <filesystem>
#include <unistd.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// An image list of 8 x 8 images: red, green, blue, yellow.
class RPBullets : public GuiTest {
protected:
    // The image size is set before the bitmaps are added. The tag 3 is the number by which the RPF
    // records below name this list, and the document must know the list to find it again.
    void SetUp() override {
        GuiTest::SetUp();
        images.SetSize(8, 8);
        for (gui::TColor color : {gui::clRed, gui::clLime, gui::clBlue, gui::clYellow})
            images.Add(*SolidBitmap(8, 8, color));
        images.Tag = 3;
        data.ImageLists.push_back(&images);
    }
    // Declared before the document, which keeps a pointer to it, so the list is destroyed after
    // it. The items borrow the list in the same way.
    gui::TImageList images;
    TRPStyle sheet;
    TItemDocument data{&sheet};

    // Makes an item of the given class that shows one image of the list. The index isn't checked,
    // so tests can also ask for one outside the list.
    template <class Item> std::unique_ptr<Item> Make(int32_t index) {
        auto item = std::make_unique<Item>();
        item->ImageList = &images;
        item->ImageIndex = index;
        return item;
    }
    // Paints the item at (5, 5) and returns the pixel at (10, 10), well inside the image. The
    // painter is released first so that the drawing is finished before the image is read.
    QColor Painted(TCustomRPItemInfo& item, TRPItemDrawStates state) {
        ImageCanvas surface(30, 30);
        item.Paint(5, 5, *surface.canvas, state, sheet, nullptr);
        surface.canvas->ReleasePainter();
        return surface.image.pixelColor(10, 10);
    }
    // The caller passes the record of saved images, so several calls can belong to one export and
    // share their files.
    std::string HTML(TCustomRPItemInfo& item, TRPHTMLBulletInfos& bullets, const std::string& path,
                     TRPSaveOptions options = {}, bool css = false,
                     gui::TColor background = gui::clWhite) {
        rtl::TMemoryStream s;
        item.SaveToHTML(s, data, 0, path, "bullet", counter, background, options, css, bullets);
        return s.DataString();
    }
    // The default of 15 twips per pixel fits 96 pixels per inch, as an inch has 1440 twips.
    std::string RTF(TCustomRPItemInfo& item, double twipsPerPixel = 15) {
        return ItemRTF(item, data, twipsPerPixel);
    }
    // Passed to each HTML export of the fixture, so file numbers continue from call to call.
    int32_t counter = 0;
};

} // namespace

TEST_F(RPBullets, PaintTheirImageInsideTheGap) {
    auto bullet = Make<TRPBulletItemInfo>(2);
    ImageCanvas surface(30, 30);
    bullet->Paint(5, 5, *surface.canvas, {}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    // Grows to the smallest rectangle round all blue pixels, which gives both the position and the
    // size of the image.
    QRect blue;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (surface.image.pixelColor(x, y) == QColor(Qt::blue)) blue |= QRect(x, y, 1, 1);
    // Painting starts at 5 and a gap of 1 puts the image at 6.
    EXPECT_EQ(blue, QRect(6, 6, 8, 8));
    // The width includes the gap on both sides, 8 + 2 * 1, while the image height leaves it out.
    EXPECT_EQ(bullet->GetWidth(), 10);
    EXPECT_EQ(bullet->GetImageHeight(sheet), 8);
    TRPScreenDeviceInfo printer{96, 96, 192, 192, 0, 0};
    // The printer has twice the density of the screen, so 10 pixels become 20.
    EXPECT_EQ(bullet->GetMinWidth(&printer, nullptr, nullptr), 20);
}

TEST_F(RPBullets, HotspotsShowTheirHotImageUnderTheMouse) {
    auto hotspot = Make<TRPHotspotItemInfo>(0);
    hotspot->HotImageIndex = 1;
    EXPECT_EQ(Painted(*hotspot, {}), QColor(Qt::red));
    // clLime and Qt::green are the same pure green.
    EXPECT_EQ(Painted(*hotspot, {rpidsHover}), QColor(Qt::green));
    EXPECT_TRUE(hotspot->GetStyleBoolProperty(isqHoverRedraw, sheet));
    hotspot->HotImageIndex = 0;
    // With equal images nothing changes under the mouse, so no redraw is asked for.
    EXPECT_FALSE(hotspot->GetStyleBoolProperty(isqHoverRedraw, sheet));
    EXPECT_EQ(Painted(*hotspot, {rpidsHover}), QColor(Qt::red));
    // A plain bullet ignores the mouse.
    auto bullet = Make<TRPBulletItemInfo>(0);
    EXPECT_EQ(Painted(*bullet, {rpidsHover}), QColor(Qt::red));
    EXPECT_FALSE(bullet->GetStyleBoolProperty(isqJump, sheet));
    for (TRPItemStyleQuery q : {isqJump, isqTabStop, isqFocusRect, isqCurrentHighlight})
        EXPECT_TRUE(hotspot->GetStyleBoolProperty(q, sheet)) << q;
    // The document reports jumps by a number of its own: the first number 10 plus the item's index
    // 4 gives 14.
    data.FirstJumpNo = 10;
    hotspot->JumpIndex = 4;
    hotspot->ActivateJump(data);
    EXPECT_EQ(data.Jumps, std::vector<int32_t>{14});
}

TEST_F(RPBullets, SelectedImagesAreBlendedWithTheSelectionColour) {
    auto bullet = Make<TRPBulletItemInfo>(0);
    sheet.SelColor = gui::clBlue;
    sheet.InactiveSelColor = gui::clNone;
    // The selection colour applies while the control has the focus; half red and half blue gives
    // about 128 each, with a tolerance of 2 for rounding.
    const QColor blended = Painted(*bullet, {rpidsSelected, rpidsControlFocused});
    EXPECT_NEAR(blended.red(), 128, 2);
    EXPECT_NEAR(blended.blue(), 128, 2);
    // Without the focus the inactive colour counts, and clNone there means no blending at all.
    EXPECT_EQ(Painted(*bullet, {rpidsSelected}), QColor(Qt::red)); // inactive: none
    // The current item's frame round the item with its gaps.
    sheet.CurrentItemColor = gui::clLime;
    ImageCanvas surface(30, 30);
    bullet->Paint(5, 5, *surface.canvas, {rpidsCurrent}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    // The frame encloses the full 10 x 10 item, gaps included, from 5 to 14; pixel 15 is outside.
    EXPECT_EQ(surface.image.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(surface.image.pixelColor(14, 14), QColor(Qt::green));
    EXPECT_EQ(surface.image.pixelColor(15, 15), QColor(Qt::white));
}

TEST_F(RPBullets, PrintTheirImageAndCopyTheirProperties) {
    auto bullet = Make<TRPBulletItemInfo>(3);
    // The target has the size of the image alone, without the gaps.
    gui::TBitmap target(8, 8);
    EXPECT_TRUE(bullet->PrintToBitmap(target, false, &data, nullptr, -1, rpcmColor));
    EXPECT_EQ(target.ToImage().pixelColor(4, 4), QColor(Qt::yellow));

    auto hotspot = Make<TRPHotspotItemInfo>(1);
    hotspot->HotImageIndex = 2;
    hotspot->NoHTMLImageSize = true;
    auto copy = RPCreateItemCopy(*hotspot, &data, false);
    auto& h = static_cast<TRPHotspotItemInfo&>(*copy);
    // The copy refers to the same list and doesn't duplicate it.
    EXPECT_EQ(h.ImageList, &images);
    EXPECT_EQ(h.ImageIndex, 1);
    EXPECT_EQ(h.HotImageIndex, 2);
    EXPECT_TRUE(h.NoHTMLImageSize);
    // An item that was given no image list isn't valid.
    EXPECT_FALSE(TRPBulletItemInfo().GetBoolProperty(iqValid));
}

// ---- RPF ----

TEST_F(RPBullets, HeaderFieldsNameTheListByItsTag) {
    auto bullet = Make<TRPBulletItemInfo>(5);
    // The list has four images, yet index 5 is written as it stands: the check belongs to reading.
    EXPECT_EQ(bullet->SaveRPFHeaderFields(&data), "3 5");
    auto hotspot = Make<TRPHotspotItemInfo>(1);
    hotspot->HotImageIndex = 2;
    EXPECT_EQ(hotspot->SaveRPFHeaderFields(&data), "3 1 2");
    TRPHotspotItemInfo read;
    ASSERT_TRUE(read.ReadRPFHeaderFields("3 1", &data));
    EXPECT_EQ(read.ImageList, &images);
    EXPECT_EQ(read.HotImageIndex, 1); // the normal image when missing
    // Reads into the same item again, so an explicit hot index has to replace the one derived
    // before.
    ASSERT_TRUE(read.ReadRPFHeaderFields("3 1 3", &data));
    EXPECT_EQ(read.HotImageIndex, 3);
    // The image index is required, and a field that isn't a number fails the read instead of
    // counting as 0.
    EXPECT_FALSE(read.ReadRPFHeaderFields("3", &data));
    EXPECT_FALSE(read.ReadRPFHeaderFields("3 1 x", &data));
    // A list the application does not know leaves the item invalid.
    TRPBulletItemInfo unknown;
    // The read itself succeeds with tag 9 and sets no warning, so the fields were well formed; the
    // caller learns from iqValid that the list is missing.
    ASSERT_TRUE(unknown.ReadRPFHeaderFields("9 0", &data));
    EXPECT_FALSE(unknown.GetBoolProperty(iqValid));
    EXPECT_EQ(data.Warnings, TRPFWarnings{});
}

// Indexes beyond the list, and negative ones, never reach painting: the
// read fails, or with rpfoConvLargeImageIdxToZero the index becomes 0;
// either way the warning is set.
TEST_F(RPBullets, ImageIndexesOutsideTheListAreRefusedOrZeroed) {
    // The first two spoil the normal index, the other two the hot one. With four images, 4 is the
    // first index beyond the end.
    const char* tails[] = {"3 9", "3 -1", "3 0 4", "3 0 -2"};
    for (const char* tail : tails) {
        TRPHotspotItemInfo item;
        // Warnings are kept in the document, so they are cleared before each read; otherwise a
        // flag from the round before would pass for a new one.
        data.Warnings = {};
        data.RPFOptions = {};
        EXPECT_FALSE(item.ReadRPFHeaderFields(tail, &data)) << tail;
        EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwConvLargeImageIdx}) << tail;
        data.Warnings = {};
        data.RPFOptions = {rpfoConvLargeImageIdxToZero};
        ASSERT_TRUE(item.ReadRPFHeaderFields(tail, &data)) << tail;
        EXPECT_EQ(item.ImageIndex, 0) << tail;
        // Where no hot index is given it follows the normal one, so it is 0 after the correction
        // too.
        EXPECT_EQ(item.HotImageIndex, 0) << tail;
        EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwConvLargeImageIdx}) << tail;
    }
    // Without a list a negative index is refused all the same.
    TRPBulletItemInfo bullet;
    data.RPFOptions = {};
    // The upper limit can't be checked without a list, but a negative index is wrong for any list.
    EXPECT_FALSE(bullet.ReadRPFHeaderFields("9 -3", &data));
}

TEST_F(RPBullets, RecordsRoundTripWithTheirExtraLines) {
    auto hotspot = Make<TRPHotspotItemInfo>(1);
    hotspot->HotImageIndex = 3;
    hotspot->Alt = "a\nb";
    hotspot->NoHTMLImageSize = true;
    hotspot->VShift = 2;
    hotspot->Tag.Number = 8;
    const std::string record = WriteRecord(*hotspot, data, "spot");
    // The 4 counts the lines below: the name and three extra ones. Then come tag 8, list 3, image
    // 1 and hot image 3. The line break in the alternative text is written as \x02, and the
    // literal is split there because "\x02b" would be read as one hexadecimal escape.
    EXPECT_EQ(record, "-4 4 0 0 0 8 3 1 3\r\nspot\r\nvshift=2\r\nnohtmlsize=1\r\nalt=a\x02"
                      "b\r\n");
    std::string name;
    std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data, &name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(name, "spot");
    EXPECT_EQ(static_cast<TRPHotspotItemInfo&>(*back).Alt, "a\nb");
    // Writing the item read back must give the same bytes, which covers the properties that aren't
    // compared one by one.
    EXPECT_EQ(WriteRecord(*back, data, name), record);
    // Without an alternative text one line fewer.
    auto bullet = Make<TRPBulletItemInfo>(2);
    // Properties at their defaults take no line, so just the name follows.
    EXPECT_EQ(WriteRecord(*bullet, data, "b"), "-6 1 0 0 0 0 3 2\r\nb\r\n");
}

// ---- RTF ----

TEST_F(RPBullets, RTFImageListPictures) {
    auto bullet = Make<TRPBulletItemInfo>(2);
    // The metafile size is in hundredths of a millimetre: 8 pixels at 96 per inch are 8 * 2540 /
    // 96, about 212. The goal is in twips, 8 * 15 = 120.
    EXPECT_TRUE(RTF(*bullet).starts_with(
        "{\\pict\\wmetafile8\\picw212\\pich212\\picwgoal120\\pichgoal120 0100090000"));
    data.RTFOptions = {rprtfSaveBitmapDefault, rprtfSavePicturesBinary}; // always hexadecimal
    const std::string rtf = RTF(*bullet, 20);
    // A row has 8 pixels of 3 bytes, so 24. The goal is 8 * 20 = 160 twips, and 28000000 is the
    // header size 40 of a DIB, low byte first.
    EXPECT_TRUE(rtf.starts_with("{\\pict\\dibitmap0\\wbmwidthbytes24\\picw8\\pich8\\picwgoal160"
                                "\\pichgoal160 28000000"))
        << rtf.substr(0, 80);
    EXPECT_EQ(rtf.find("\\bin"), std::string::npos);
    // One past the last image; nothing is written, not even an empty picture group.
    bullet->ImageIndex = 4;
    EXPECT_EQ(RTF(*bullet), "");
    bullet->ImageList = nullptr;
    EXPECT_EQ(RTF(*bullet), "");
}

// ---- HTML ----

TEST_F(RPBullets, OneImageFileForEachImageAndBackground) {
    // The process number keeps runs at the same time out of each other's folder, which matters
    // because the files in it are counted.
    const std::string dir = ::testing::TempDir() + "rt5_bullets_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    TRPHTMLBulletInfos bullets;
    auto first = Make<TRPBulletItemInfo>(1);
    auto second = Make<TRPHotspotItemInfo>(1);
    // Without spacing there are no hspace and vspace attributes, so the tags stay short.
    first->Spacing = second->Spacing = 0;
    const std::string html = HTML(*first, bullets, dir);
    // The page names the file from its own folder.
    EXPECT_EQ(html, "<img src=\"bullet1.jpg\">");
    EXPECT_TRUE(std::filesystem::exists(dir + "bullet1.jpg"));
    // A hotspot with the same image finds the file that the bullet saved and gives the same tag.
    EXPECT_EQ(HTML(*second, bullets, dir), html);
    EXPECT_EQ(bullets.Count(), 1);
    // Another background, another file.
    HTML(*first, bullets, dir, {}, false, gui::clBlack);
    EXPECT_EQ(bullets.Count(), 2);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 2u);

    // A picture of its own is saved once too.
    auto picture = SolidBitmap(3, 3, gui::clRed);
    // With no name from the document, the function has to choose one itself.
    data.HTMLImageName.reset();
    // No list and index -1 mean that the picture itself is the key. The second call with the same
    // picture must return the first name.
    const std::string name = RPSaveBulletImageForHTML(nullptr, -1, picture.get(), bullets, {},
                                                      gui::clWhite, "p", counter, dir, data);
    EXPECT_EQ(RPSaveBulletImageForHTML(nullptr, -1, picture.get(), bullets, {}, gui::clWhite, "p",
                                       counter, dir, data),
              name);
    std::filesystem::remove_all(dir);
}

TEST_F(RPBullets, HTMLAttributesEscapedAndQuotedForXHTML) {
    // The document supplies the image name here, so no file is saved; the space in it has to be
    // escaped in the tag.
    data.HTMLImageName = "a b.png";
    TRPHTMLBulletInfos bullets;
    auto bullet = Make<TRPBulletItemInfo>(0);
    bullet->Alt = "x\"<y>";
    bullet->Hint = "tip";
    // Width and height are those of the image without its gap, which goes into hspace and vspace
    // instead.
    EXPECT_EQ(HTML(*bullet, bullets, "/out/", {rpsoImageSizes}),
              "<img width=8 height=8  alt=\"x&quot;&lt;y&gt;\" title=\"tip\" hspace=1 vspace=1 "
              "src=\"a%20b.png\">");
    // XHTML quotes the numbers and closes the tag with " /". The width and height are gone because
    // their option isn't in this set.
    EXPECT_EQ(HTML(*bullet, bullets, "/out/", {rpsoXHTML, rpsoNoHypertextImageBorders}),
              "<img border=\"0\"  alt=\"x&quot;&lt;y&gt;\" title=\"tip\" hspace=\"1\" "
              "vspace=\"1\" src=\"a%20b.png\" />");
    // The item's own flag wins over the option that asks for image sizes.
    bullet->NoHTMLImageSize = true;
    bullet->Alt.clear();
    bullet->Hint.clear();
    bullet->Spacing = 0;
    // The shift is a percentage of the image height: -50 of 8 pixels gives the -4px below.
    bullet->VShift = -50;
    // The alt attribute is written even when empty, while an empty hint leaves out the title.
    EXPECT_EQ(HTML(*bullet, bullets, "/out/", {rpsoImageSizes}, true),
              "<img  style=\"vertical-align : -4px\" alt=\"\" src=\"a%20b.png\">");
    EXPECT_EQ(bullets.Count(), 0); // the view named every file
}
