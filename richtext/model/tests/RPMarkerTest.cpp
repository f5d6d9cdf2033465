// List markers: numbering tables of every list type, multi-level lists
// restarting and continuing (across a chain of marker lists), hostile
// levels, list numbers and format strings, the marker's geometry and
// painting, and its plain-text, RTF and HTML forms; HTML lists validate
// with xmllint.
#include "richtext/model/RPMarker.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/model/RPUni.h"
#include "richtext/model/tests/RPItemTestSupport.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <QPainter>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace richtext;
using richtext::testing::HasProgram;
using richtext::testing::RunCommand;
using richtext::testing::TempPath;
using richtext::testing::TStandInRPData;

namespace {

class RPMarker : public GuiTest {
protected:
    TRPStyle sheet;
    TStandInRPData data{&sheet};

    // A list style of levels of the given types and formats.
    int32_t AddList(std::vector<std::pair<TRPListType, std::string>> levels) {
        TRPListInfo& list = *sheet.GetListStyles().Add();
        for (auto& [type, format] : levels) {
            TRPListLevel& level = *list.Levels.Add();
            level.ListType = type;
            level.FormatString = format;
        }
        // The new style is the last one, so its index is the list number to give to markers.
        return sheet.GetListStyles().Count() - 1;
    }
    // A paragraph of text started by a marker; answers the marker.
    TRPMarkerItemInfo& AddMarker(int32_t listNo, int32_t level, bool reset = false,
                                 int32_t start = 1) {
        // The text has to exist first: SetItemListInfo turns the paragraph of the last item into a
        // list paragraph and answers the marker's index, which is what makes the cast below valid.
        data.AddText("item", 0, 0);
        const int32_t at =
            data.SetItemListInfo(data.GetItemCount() - 1, listNo, reset, 0, start, level);
        return static_cast<TRPMarkerItemInfo&>(*data.GetItem(at));
    }
    std::vector<std::string> Texts() const {
        // The texts come in document order, and the text items between the markers are left out by
        // the cast.
        std::vector<std::string> texts;
        for (int32_t i = 0; i < data.GetItemCount(); ++i)
            if (auto* m = dynamic_cast<TRPMarkerItemInfo*>(data.GetItem(i)))
                texts.push_back(m->MarkerText);
        return texts;
    }
    // An image list of 10 x 10 images of the given colours.
    static void FillImages(gui::TImageList& images, std::vector<QColor> colours) {
        images.SetSize(10, 10);
        for (const QColor& colour : colours) {
            // The bitmap has the size set on the list above, so one bitmap adds exactly one image.
            gui::TBitmap bitmap(10, 10);
            QImage image(10, 10, QImage::Format_RGB32);
            image.fill(colour);
            bitmap.SetImage(image);
            images.Add(bitmap);
        }
    }
};

} // namespace

// ---- numbering ----

TEST_F(RPMarker, NumberTablesOfEveryListType) {
    // The values sit at the turning points: 26 and 27 around the step to two letters, 3999 and
    // 4000 around the end of Roman numerals, and the largest counter.
    const int32_t numbers[] = {1, 4, 9, 26, 27, 3999, 4000, INT_MAX};
    struct Row {
        TRPListType type;
        std::vector<std::string> texts;
    };
    // Letters count in base 26 without a zero, so z is 26 and aa is 27. For 3999 the digits are 5,
    // 23, 21, which is ewu: 5 * 676 + 23 * 26 + 21. Roman numerals stop at 3999 and larger numbers
    // are shown in decimal.
    const Row rows[] = {
        {rplstDecimal, {"1.", "4.", "9.", "26.", "27.", "3999.", "4000.", "2147483647."}},
        {rplstLowerAlpha, {"a.", "d.", "i.", "z.", "aa.", "ewu.", "ewv.", "fxshrxw."}},
        {rplstUpperAlpha, {"A.", "D.", "I.", "Z.", "AA.", "EWU.", "EWV.", "FXSHRXW."}},
        {rplstLowerRoman,
         {"i.", "iv.", "ix.", "xxvi.", "xxvii.", "mmmcmxcix.", "4000.", "2147483647."}},
        {rplstUpperRoman,
         {"I.", "IV.", "IX.", "XXVI.", "XXVII.", "MMMCMXCIX.", "4000.", "2147483647."}},
    };
    for (const Row& row : rows) {
        // Clearing removes the markers of the row before, so Texts returns this row's alone. The
        // list styles stay in the sheet, which is why AddList answers a new number for each row.
        data.Clear();
        const int32_t list = AddList({{row.type, "%0:s."}});
        for (int32_t n : numbers)
            AddMarker(list, 0, true, n);
        EXPECT_EQ(Texts(), row.texts) << row.type;
    }
    // Bullets show their format; pictures and images show no text.
    data.Clear();
    AddMarker(AddList({{rplstBullet, "\xB7"}}), 0);
    AddMarker(AddList({{rplstImageListCounter, ""}}), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"\xB7", ""}));
}

TEST_F(RPMarker, MultiLevelListsRestartAndContinue) {
    // In a format, %0:s stands for the number at level 0 and %1:s for the one at level 1, so the
    // second level shows its parent's number before its own letter.
    const int32_t list = AddList({{rplstDecimal, "%0:s."}, {rplstLowerAlpha, "%0:s.%1:s"}});
    std::vector<int32_t> counters;
    // A level-1 marker first in its list counts from its level's start; a
    // level-0 marker after it is the next number.
    for (int32_t level : {1, 0, 1, 1, 0, 1})
        counters.push_back(AddMarker(list, level).Counter);
    // Traced by level: 1 starts at 1; 0 gives 2, since the first marker already implied a parent
    // numbered 1; the next two at level 1 restart and give 1 and 2; 0 gives 3; and level 1
    // restarts at 1.
    EXPECT_EQ(counters, (std::vector<int32_t>{1, 2, 1, 2, 3, 1}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.a", "2.", "2.a", "2.b", "3.", "3.a"}));

    // Without the level reset, level 1 goes on across its parents.
    sheet.GetListStyles().GetItem(list)->Levels.GetItem(1)->Options = {rploContinuous};
    data.RenumberMarkersFrom(0, false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.a", "2.", "2.b", "2.c", "3.", "3.d"}));

    // A restart in the middle, and a marker taken out and put back.
    auto& restart = static_cast<TRPMarkerItemInfo&>(*data.GetItem(data.GetItemCount() - 4));
    ASSERT_EQ(restart.Level, 0);
    restart.Reset = true;
    restart.StartFrom = 7;
    // Renumbering from the changed marker is enough, because a marker's number depends on those
    // before it and not on those after.
    data.RenumberMarkersFrom(data.GetItemNo(&restart), false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.a", "2.", "2.b", "2.c", "7.", "7.d"}));
    // The index is taken while the marker is still in place, because detaching and reattaching
    // both need it.
    const int32_t at = data.GetItemNo(&restart);
    // Detaching takes the marker out of the numbering but leaves the item in the document, so the
    // last marker is still two from the end. With the restart gone its parent is 2 again, giving
    // "2.d".
    restart.DetachFromDocument(at, data, nullptr);
    EXPECT_EQ(static_cast<TRPMarkerItemInfo&>(*data.GetItem(data.GetItemCount() - 2)).MarkerText,
              "2.d");
    restart.ReattachToDocument(at, data);
    EXPECT_EQ(Texts().back(), "7.d");
}

TEST_F(RPMarker, NumberingContinuesFromThePrecedingList) {
    const int32_t list = AddList({{rplstUpperRoman, "%0:s"}, {rplstDecimal, "%0:s-%1:s"}});
    AddMarker(list, 0);
    AddMarker(list, 0); // II
    // A document that continues this one's numbering (a printed page).
    TRPMarkerList page;
    // The link is what lets a level-1 marker find its parent's number when its own list holds no
    // level-0 marker.
    page.PrecedingMarkerList = data.GetMarkerList(false);
    auto sub = TRPMarkerItemInfo::CreateWith(&data, list, 1, 5, true);
    // The list gets a plain pointer; the marker stays owned by sub.
    page.Insert(0, sub.get());
    RPRenumberMarkers(page, 0, sheet);
    // The II comes from the last level-0 marker of the preceding list, the 5 from the marker's own
    // restart.
    EXPECT_EQ(sub->MarkerText, "II-5");
}

TEST_F(RPMarker, HostileLevelsListsAndFormatsAreHarmless) {
    // %d asks for an integer where the numbers are supplied as strings, so this format cannot be
    // filled in.
    const int32_t list = AddList({{rplstDecimal, "%0:s.%d"}, {rplstBullet, "%d"}});
    // Levels are kept within 0..255 when made.
    EXPECT_EQ(TRPMarkerItemInfo::CreateWith(&data, list, 100000, 1, false)->Level, 255);
    EXPECT_EQ(TRPMarkerItemInfo::CreateWith(&data, list, -7, 1, false)->Level, 0);
    // The clamp also holds on the way through the document: INT_MAX ends as 255, as it does for
    // markers made directly.
    TRPMarkerItemInfo& deep = AddMarker(list, INT_MAX);
    EXPECT_EQ(deep.Level, 255);

    // A number format that does not fit shows the number; a bullet's shows
    // itself.
    TRPMarkerItemInfo& number = AddMarker(list, 0, true, 4);
    EXPECT_EQ(number.MarkerText, "4");
    EXPECT_EQ(deep.MarkerText, "%d"); // level 255 shows the list's last level

    // A list number beyond the list styles has no level and shows nothing.
    TRPMarkerItemInfo& stray = AddMarker(99, 3);
    // A null level is the case the calls below have to handle: text is empty, the width is 0, and
    // painting must simply return.
    EXPECT_EQ(stray.GetLevelInfo(sheet), nullptr);
    EXPECT_EQ(stray.MarkerText, "");
    EXPECT_EQ(stray.AsText(80, &data, false), "");
    ImageCanvas surface(20, 20);
    TRPDrawLineInfo drawItem;
    int32_t descent = 0, shift = 0;
    stray.AdjustToDocWidth(100, drawItem, descent, shift, nullptr, &data, surface.canvas.get(),
                           false, false, false);
    EXPECT_EQ(drawItem.Width, 0);
    stray.Paint(0, 0, *surface.canvas, {}, sheet, &drawItem);

    // Counters at the end of the range wrap instead of overflowing.
    const int32_t counting = AddList({{rplstUpperRoman, "%0:s"}});
    AddMarker(counting, 0, true, INT_MAX);
    // Adding one to INT_MAX as a signed integer would be undefined behaviour in C++, so the
    // wrapped value INT_MIN is checked explicitly. Roman numerals have no form for a negative
    // number and show a question mark.
    EXPECT_EQ(AddMarker(counting, 0).Counter, INT_MIN);
    EXPECT_EQ(Texts().back(), "?");
}

// ---- geometry and painting ----

TEST_F(RPMarker, TheMarkerSitsBeforeTheTextByItsAlignmentAndIndents) {
    gui::TImageList images;
    FillImages(images, {Qt::red});
    const int32_t list = AddList({{rplstImageList, ""}});
    TRPListLevel& level = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
    level.SetImageList(&images);
    level.FirstIndent = 20;
    TRPMarkerItemInfo& marker = AddMarker(list, 0);
    struct Case {
        TRPMarkerAlignment alignment;
        int32_t width, shift;
    };
    // The alignment places the 10-pixel image relative to the marker position: starting at it,
    // ending at it, or centred on it. The text starts at the indent of 20 in the three cases, so
    // width plus shift is constant: 20 + 0, 30 - 10, 25 - 5.
    for (const Case& c :
         {Case{rpmaLeft, 20, 0}, Case{rpmaRight, 30, -10}, Case{rpmaCenter, 25, -5}}) {
        level.MarkerAlignment = c.alignment;
        TRPDrawLineInfo drawItem;
        // The values start at 9 so that the zeros expected below prove they were written.
        int32_t descent = 9, shift = 9;
        marker.AdjustToDocWidth(300, drawItem, descent, shift, nullptr, &data, nullptr, false,
                                false, false);
        EXPECT_EQ(drawItem.Width, c.width) << c.alignment;
        EXPECT_EQ(drawItem.Height, 10);
        EXPECT_EQ(shift, c.shift);
        EXPECT_EQ(drawItem.OffsX, 0);
        EXPECT_EQ(marker.GetWidth(), c.width); // cached for the screen
        EXPECT_EQ(marker.GetLeftOverhang(), c.shift);
        EXPECT_EQ(descent, 0);
    }
    level.MarkerAlignment = rpmaRight;
    // Right-aligned, the marker reports a minimum width of 20 although the full width measured
    // above was 30.
    EXPECT_EQ(marker.GetMinWidth(nullptr, nullptr, &data), 20);

    // On paper in device pixels, without touching the cached measures.
    TRPScreenDeviceInfo sad{96, 96, 192, 192, 0, 0};
    TRPDrawLineInfo printed;
    int32_t descent = 0, shift = 0;
    marker.AdjustToDocWidth(300, printed, descent, shift, &sad, &data, nullptr, true, false, false);
    // At twice the resolution the image takes 20 and the indent 40, which makes 60, and the
    // overhang to the left doubles to -20.
    EXPECT_EQ(printed.Width, 60);
    EXPECT_EQ(shift, -20);
    // The cache still holds 25 from the centred case, the last one measured for the screen. The
    // alignment has changed since, which shows that neither the change nor the printer call
    // updates it.
    EXPECT_EQ(marker.GetWidth(), 25); // the last screen measures

    // Right to left: the marker stands after the position.
    sheet.GetParaStyles().GetItem(0)->BiDiMode = rpbdRightToLeft;
    TRPDrawLineInfo rtl;
    marker.AdjustToDocWidth(300, rtl, descent, shift, nullptr, &data, nullptr, false, false, false);
    EXPECT_EQ(shift, 10);
    // With 10 before the position, 20 after it and an image 10 wide, the offset is 10 + 20 - 10 =
    // 20.
    EXPECT_EQ(rtl.OffsX, 20); // before + after - width
}

TEST_F(RPMarker, ImageMarkersPaintTheirImageAndTheCounterChoosesIt) {
    gui::TImageList images;
    FillImages(images, {Qt::red, Qt::green, Qt::blue});
    const int32_t list = AddList({{rplstImageListCounter, ""}});
    TRPListLevel& level = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
    level.SetImageList(&images);
    AddMarker(list, 0);
    TRPMarkerItemInfo& second = AddMarker(list, 0);
    // Counters start at 1 and image indexes at 0, so counter 2 picks the second image, the green
    // one.
    ASSERT_EQ(second.Counter, 2);
    ImageCanvas surface(40, 20);
    TRPDrawLineInfo drawItem;
    drawItem.OffsX = 5;
    second.Paint(10, 3, *surface.canvas, {}, sheet, &drawItem);
    surface.canvas->ReleasePainter();
    // Painted at x = 10 with a draw offset of 5, the image covers columns 15 to 24. Column 16 is
    // inside it and column 14 is still background, which shows that the offset was applied.
    EXPECT_EQ(surface.image.pixelColor(16, 5), QColor(Qt::green)); // at x + the draw offset
    EXPECT_EQ(surface.image.pixelColor(14, 5), QColor(Qt::white));
    EXPECT_TRUE(second.GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    EXPECT_EQ(second.GetImageWidth(sheet), 10);
    // Printed through a bitmap of its size.
    gui::TBitmap bitmap(10, 10);
    EXPECT_TRUE(second.PrintToBitmap(bitmap, false, &data, nullptr, -1, rpcmColor));
    bitmap.Canvas().ReleasePainter();
    EXPECT_EQ(bitmap.ToImage().pixelColor(5, 5), QColor(Qt::green));

    // A counter beyond the list draws nothing.
    AddMarker(list, 0);
    // This marker has counter 4, which would be image index 3 in a list of three.
    TRPMarkerItemInfo& fourth = AddMarker(list, 0);
    ImageCanvas none(40, 20);
    fourth.Paint(0, 0, *none.canvas, {}, sheet, nullptr);
    none.canvas->ReleasePainter();
    EXPECT_EQ(none.image.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(RPMarker, AFreedImageListLeavesEveryLevelThatUsedIt) {
    // The list lives on the heap so that it can be freed while the levels and the marker still
    // exist.
    auto images = std::make_unique<gui::TImageList>();
    FillImages(*images, {Qt::red});
    const int32_t list = AddList({{rplstImageList, ""}, {rplstImageListCounter, ""}});
    TRPListLevelCollection& levels = sheet.GetListStyles().GetItem(list)->Levels;
    levels.GetItem(0)->SetImageList(images.get());
    levels.GetItem(1)->SetImageList(images.get());
    TRPMarkerItemInfo& marker = AddMarker(list, 0);
    images.reset();
    // Both levels must be cleared, so the image list has to keep track of more than one user and
    // tell each of them when it goes.
    EXPECT_EQ(levels.GetItem(0)->GetImageList(), nullptr);
    EXPECT_EQ(levels.GetItem(1)->GetImageList(), nullptr);

    // Painting, RPF and RTF of the marker touch nothing of the freed list.
    ImageCanvas surface(40, 20);
    marker.Paint(0, 0, *surface.canvas, {}, sheet, nullptr);
    surface.canvas->ReleasePainter();
    EXPECT_EQ(surface.image.pixelColor(5, 5), QColor(Qt::white));
    rtl::TMemoryStream rpf;
    data.RPFOptions = {rpfoSaveTextStyles, rpfoSaveParaStyles};
    EXPECT_TRUE(data.SaveRPFToStream(rpf, false, gui::clNone, nullptr, nullptr));
    rtl::TMemoryStream rtf;
    TRPColorList colors;
    TRPRTFFontTable fonts;
    TRPIntegerList offsets1, offsets2;
    marker.SaveRTF(rtf, data, 0, 0, colors, fonts, offsets1, offsets2, 15);
    EXPECT_EQ(rtf.DataString().find("\\pict"), std::string::npos);

    // A sheet that goes first leaves nothing behind in the list either.
    auto sheet2 = std::make_unique<TRPStyle>();
    gui::TImageList later;
    sheet2->GetListStyles().Add()->Levels.Add()->SetImageList(&later);
    // The real check comes when the test ends: the destructor of later runs after the sheet is
    // gone and must not reach for the level that used it.
    sheet2.reset();
}

TEST_F(RPMarker, TextMarkersPaintInTheirFontThroughTheColourMode) {
    const int32_t list = AddList({{rplstDecimal, "%0:s."}});
    TRPListLevel& level = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
    level.GetFont().SetColor(gui::clRed);
    level.GetFont().SetSize(20);
    TRPMarkerItemInfo& marker = AddMarker(list, 0);
    // Prints the marker in one colour mode and counts strongly red and nearly black pixels. Pure
    // red has a lightness of about 127, so it is not counted as dark, and white fails the limit on
    // green.
    auto redPixels = [&](TRPColorMode mode) {
        ImageCanvas surface(60, 40);
        TRPScreenDeviceInfo sad{96, 96, 96, 96, 0, 0};
        marker.Print(*surface.canvas, 2, 2, 0, false, sad, &data, nullptr, -1, mode);
        surface.canvas->ReleasePainter();
        int red = 0, dark = 0;
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 40; ++y) {
                const QColor c = surface.image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80) ++red;
                if (c.lightness() < 60) ++dark;
            }
        return std::pair{red, dark};
    };
    // The counts are compared with a small threshold because the exact number of glyph pixels
    // depends on the installed fonts.
    EXPECT_GT(redPixels(rpcmColor).first, 10);
    const auto [red, dark] = redPixels(rpcmBlackAndWhite);
    EXPECT_EQ(red, 0);
    // Having no red is not enough, since an unpainted marker would pass that too; the dark pixels
    // show that the text was drawn in black instead.
    EXPECT_GT(dark, 10);

    // The font sets the height: 20 points at 96 pixels per inch.
    ImageCanvas measure(10, 10);
    TRPDrawLineInfo drawItem;
    int32_t descent = 0, shift = 0;
    marker.AdjustToDocWidth(300, drawItem, descent, shift, nullptr, &data, measure.canvas.get(),
                            false, false, false);
    // The height is 20 * 96 / 72 = 26.7, rounded to 27; the minus sign follows the Windows
    // convention for a character height. Measuring leaves the marker's font on the canvas, which
    // this line and the next rely on.
    EXPECT_EQ(measure.canvas->Font.GetHeight(), -27);
    EXPECT_EQ(drawItem.Height, measure.canvas->TextExtent(u"1.").cy);
    EXPECT_FALSE(marker.GetStyleBoolProperty(isqPrintAsBitmap, sheet));
}

// ---- plain text ----

TEST_F(RPMarker, PlainText) {
    struct Case {
        TRPListType type;
        const char* font;
        std::string format;
        std::u16string wide;
        std::string text;
    };
    // The text ends in a space that separates it from the paragraph. In the Symbol font, matched
    // without regard to case, bytes turn into look-alikes: DB, AC and AE give <=>, <- and ->. In
    // Arial the byte B7 stays as it is. The last row shows that a surrogate pair becomes one star,
    // not two.
    const Case cases[] = {
        {rplstBullet, "Symbol", "\xB7", u"", "* "},
        {rplstBullet, "symbol", "\xDB\xAC\xAE", u"", "<=><--> "},
        {rplstBullet, "Arial", "\xB7", u"", "\xB7 "},
        {rplstDecimal, "Arial", "(%0:s)", u"", "(1) "},
        {rplstPicture, "Arial", "", u"", "* "},
        {rplstImageList, "Arial", "", u"", "* "},
        // Characters the code page lacks become stars; a "?" stays.
        {rplstUnicodeBullet, "Arial", "", u"\u2192?\u017e\U0001F600", "*?\x9e* "},
    };
    for (const Case& c : cases) {
        data.Clear();
        const int32_t list = AddList({{c.type, c.format}});
        TRPListLevel& level = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
        level.GetFont().SetName(c.font);
        level.FormatStringW = c.wide;
        TRPMarkerItemInfo& marker = AddMarker(list, 0);
        EXPECT_EQ(marker.AsText(80, &data, false), c.text) << c.format;
        const std::string unicode = marker.AsText(80, &data, true);
        // A Unicode bullet keeps its own characters in the Unicode form, including those the code
        // page lacks. For the other types the Unicode form is the plain text converted from the
        // ANSI code page.
        EXPECT_EQ(unicode, c.type == rplstUnicodeBullet ? RPWideStringToRaw(c.wide + u" ")
                                                        : RPAnsiToUnicode(rtl::CP_ANSI, c.text));
    }
}

// ---- RTF ----

TEST_F(RPMarker, RTFListTextWithItsOverride) {
    // The three characters of this bullet are the ones RTF gives a meaning to, so each must come
    // out with a backslash.
    const int32_t bullets = AddList({{rplstBullet, "{\\}"}});
    const int32_t numbers = AddList({{rplstDecimal, "%0:s."}, {rplstDecimal, "%1:s)"}});
    const int32_t counters = AddList({{rplstImageListCounter, ""}});
    AddMarker(bullets, 0);
    AddMarker(numbers, 0);
    AddMarker(numbers, 1, true, 3); // a restart: an override of its own
    AddMarker(numbers, 0, true, 9);
    AddMarker(counters, 0, true, 2); // written as a picture
    AddMarker(numbers, 7);           // written at the level it shows

    TRPColorList colors;
    TRPIntegerList overrideCount;
    // One entry for each of the three lists, all at zero, because FillRTFTables adds to what it
    // finds there.
    overrideCount.Fill(0, 3);
    for (int32_t i = 0; i < data.GetItemCount(); ++i)
        data.GetItem(i)->FillRTFTables(colors, overrideCount, data);
    // The two markers made with a restart are counted; the plain ones share the list's base
    // override.
    EXPECT_EQ(overrideCount.GetItem(numbers), 2);  // two restarts
    EXPECT_EQ(overrideCount.GetItem(counters), 0); // image counters have none

    // This hook is a global function pointer, so the stub must be removed again after use or later
    // tests would call it. It writes the size alone, in half-points, so the default 8 points
    // appear as \fs16.
    RPWriteRTFFontAttributes = [](rtl::TStream& s, const gui::TFont& font, const TRPColorList&,
                                  const TRPStyle&, TRPRTFFontTable&) {
        RPStreamWrite(s, "\\fs" + rtl::IntToStr(font.GetSize() * 2));
    };
    // Base overrides 1..3, then those of the restarts.
    TRPIntegerList base, running;
    for (int32_t i : {1, 2, 3})
        base.Add(i);
    // For each list this holds the last override number handed out before it. The numbers list
    // starts from 3, so its two restarts become 4 and 5.
    for (int32_t i : {3, 3, 5})
        running.Add(i);
    std::string rtf;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        rtl::TMemoryStream s;
        TRPRTFFontTable fonts;
        // The running offsets are shared across the loop and advance with each restart, so items
        // must be written in document order.
        data.GetItem(i)->SaveRTF(s, data, i, 0, colors, fonts, base, running, 15);
        rtf += s.DataString();
    }
    RPWriteRTFFontAttributes = nullptr;
    // Plain markers use the base numbers, ls1 and ls2, even after a restart has used ls4 and ls5.
    // The marker made at level 7 is written as ilvl1, the last level its list has. The image
    // counter adds nothing here, since its level was given no image list.
    EXPECT_EQ(rtf, "{\\listtext\\pard\\plain\\fs16 \\{\\\\\\}\\tab}\\ls1\\ilvl0 "
                   "{\\listtext\\pard\\plain\\fs16 1.\\tab}\\ls2\\ilvl0 "
                   "{\\listtext\\pard\\plain\\fs16 3)\\tab}\\ls4\\ilvl1 "
                   "{\\listtext\\pard\\plain\\fs16 9.\\tab}\\ls5\\ilvl0 "
                   "{\\listtext\\pard\\plain\\fs16 1)\\tab}\\ls2\\ilvl1 ");
}

// ---- HTML ----

TEST_F(RPMarker, MarkersAsHTMLText) {
    struct Case {
        TRPListType type;
        const char* font;
        std::string format;
        bool css;
        std::string html;
    };
    // Symbol-font bytes become character references, here 9679 for 6C and 48, the digit 0, for 80.
    // The format text in the second row is escaped so that it cannot act as markup. A picture
    // level without a picture writes nothing.
    const Case cases[] = {
        {rplstBullet, "Wingdings", "\x6C\x80", false,
         "<font size=1 face=\"Wingdings\">&#9679;&#48;</font>\r\n"},
        {rplstBullet, "Arial", "<b>&", true,
         "<span style=\"font-size: 8pt; font-family: 'Arial'; color: #000000; width: 10px;\">"
         "&lt;b&gt;&amp;</span>\r\n"},
        {rplstDecimal, "Arial", "%0:s.", true,
         "<span style=\"font-size: 8pt; font-family: 'Arial'; color: #000000; width: 10px;\">"
         "1.</span>\r\n"},
        {rplstUnicodeBullet, "Arial", "", true,
         "<span style=\"font-size: 8pt; font-family: 'Arial'; color: #000000; width: 10px;\">"
         "&#8594;</span>\r\n"},
        {rplstPicture, "Arial", "", true, ""},
    };
    TRPHTMLBulletInfos bullets;
    for (const Case& c : cases) {
        data.Clear();
        const int32_t list = AddList({{c.type, c.format}});
        TRPListLevel& level = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
        level.GetFont().SetName(c.font);
        // Set for the rows of other types as well, where it must have no effect; U+2192 is 8594 in
        // decimal, as the Unicode bullet row expects.
        level.FormatStringW = u"\u2192";
        TRPMarkerItemInfo& marker = AddMarker(list, 0);
        int32_t counter = 0;
        rtl::TMemoryStream asText, asList;
        marker.SaveToHTML(asText, data, 0, {}, {}, counter, gui::clNone, {rpsoMarkersAsText}, c.css,
                          bullets);
        EXPECT_EQ(asText.DataString(), c.html) << c.format;
        marker.SaveToHTML(asList, data, 0, {}, {}, counter, gui::clNone, {}, c.css, bullets);
        EXPECT_EQ(asList.DataString(), ""); // the writer makes a list item of it
    }
}

TEST_F(RPMarker, PictureAndImageMarkersInRTFAndHTML) {
    richtext::testing::TItemDocument doc(&sheet);
    gui::TImageList images;
    FillImages(images, {Qt::red, Qt::green});
    const int32_t pictures = AddList({{rplstPicture, ""}});
    // The bitmap is a temporary that is destroyed at the end of this statement, so the level has
    // to keep a copy of it.
    sheet.GetListStyles().GetItem(pictures)->Levels.GetItem(0)->SetPicture(
        richtext::testing::SolidBitmap(12, 8, gui::clBlue).get());
    const int32_t counters = AddList({{rplstImageListCounter, ""}});
    sheet.GetListStyles().GetItem(counters)->Levels.GetItem(0)->SetImageList(&images);
    std::vector<TRPMarkerItemInfo*> markers;
    for (int32_t list : {pictures, counters, counters}) {
        doc.AddItem({}, TRPMarkerItemInfo::CreateWith(&doc, list, 0, 1, false));
        // The marker was added as a plain item, so it has to be entered in the marker list
        // separately. The two image counters then get 1 and 2.
        doc.AddMarkerToList(doc.GetItemCount() - 1);
        markers.push_back(static_cast<TRPMarkerItemInfo*>(doc.GetItem(doc.GetItemCount() - 1)));
        doc.AddText("item", 0, -1);
    }
    for (TRPMarkerItemInfo* marker : {markers[0], markers[2]}) {
        rtl::TMemoryStream s;
        TRPColorList colors;
        TRPRTFFontTable fonts;
        TRPIntegerList offsets1, offsets2;
        marker->SaveRTF(s, doc, 0, 0, colors, fonts, offsets1, offsets2, 15);
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // output begins with the picture group.
        EXPECT_EQ(s.DataString().rfind("{\\pict", 0), 0u) << s.DataString();
    }

    // Each image is written once, and an image marker keeps its width.
    const std::string dir = TempPath("rpmarker", "images");
    RunCommand("mkdir -p " + dir);
    TRPHTMLBulletInfos bullets;
    int32_t counter = 0;
    // The calls share the bullet table and the file counter, so a later call sees which images
    // were already written and under what name.
    auto html = [&](TRPMarkerItemInfo& marker, bool css) {
        rtl::TMemoryStream s;
        marker.SaveToHTML(s, doc, doc.GetItemNo(&marker), dir, "img", counter, gui::clNone,
                          {rpsoMarkersAsText, rpsoImageSizes}, css, bullets);
        return s.DataString();
    };
    EXPECT_EQ(html(*markers[0], false), "<img width=12 height=8 src=\"img1.jpg\">\r\n");
    EXPECT_EQ(html(*markers[2], true), "<span style=\"width:10px\"><img width=10 height=10 "
                                       "src=\"img2.jpg\"></span>\r\n");
    // The same image a second time gets the name it had, img2.jpg, and not a third file. The table
    // therefore holds two entries after three calls.
    EXPECT_EQ(html(*markers[2], false), "<img width=10 height=10 src=\"img2.jpg\">\r\n");
    EXPECT_EQ(bullets.Count(), 2);

    // A list item shows its picture; a name the view gives is made safe
    // for the attribute and the quotes around it.
    auto css = [&](TRPMarkerItemInfo& marker) {
        return marker.GetHTMLListItemCSS(doc, doc.GetItemNo(&marker), bullets, {}, dir, "img",
                                         counter, gui::clNone);
    };
    EXPECT_EQ(css(*markers[0]), " style=\"list-style-image: url('img1.jpg')\"");
    // The view is asked for a name when an image is first written, so this needs the red image of
    // markers[1], which has not been saved yet. Quotes and angle brackets are percent-encoded; the
    // closing bracket may stay because the address stands in quotes.
    doc.HTMLImageName = "a'b\")<x>.png";
    EXPECT_EQ(css(*markers[1]), " style=\"list-style-image: url('a%27b%22)%3Cx%3E.png')\"");
    RunCommand("rm -rf " + dir);
}

TEST_F(RPMarker, ListItemStyles) {
    const int32_t list = AddList({{rplstDecimal, "%0:s."}});
    TRPListLevel& level = *sheet.GetListStyles().GetItem(list)->Levels.GetItem(0);
    TRPMarkerItemInfo& marker = AddMarker(list, 0);
    TRPHTMLBulletInfos bullets;
    int32_t counter = 0;
    // The style is computed anew at each call from the paragraph and the list level, so the steps
    // below can change one field at a time and ask again.
    auto css = [&] {
        return marker.GetHTMLListItemCSS(data, 0, bullets, {}, {}, {}, counter, gui::clNone);
    };
    TParaInfo& para = *sheet.GetParaStyles().GetItem(0);
    EXPECT_EQ(css(), ""); // the marker stands where the paragraph starts
    para.FirstIndent = 10;
    // The paragraph's own first-line indent does not apply where a marker stands, so a zero is
    // written to cancel it.
    EXPECT_EQ(css(), " style=\"text-indent: 0px\"");
    para.LeftIndent = 24;
    para.FirstIndent = 0;
    EXPECT_EQ(css(), " style=\"margin-left: 0\"");
    level.LeftIndent = 30; // the marker hangs before the text
    // The marker stands at 6 and the text at 30, and 6 - 30 = -24 agrees with the first indent, so
    // the item's first line starts 24 pixels to the left of its text.
    level.MarkerIndent = 6;
    level.FirstIndent = -24;
    EXPECT_EQ(css(), " style=\"margin-left: 0; text-indent: -24px\"");
}

TEST_F(RPMarker, HTMLListsValidate) {
    if (!HasProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    const int32_t numbers = AddList({{rplstUpperRoman, "%0:s"}, {rplstLowerAlpha, "%1:s"}});
    const int32_t bullets = AddList({{rplstBullet, "\xB7"}, {rplstBullet, "-"}});
    // The order covers the kinds of switch: one level deeper, the same level again, back up, into
    // another list that starts at level 1, and back to the first list at a deeper level.
    for (auto [list, level] : std::vector<std::pair<int32_t, int32_t>>{{numbers, 0},
                                                                       {numbers, 1},
                                                                       {numbers, 1},
                                                                       {numbers, 0},
                                                                       {bullets, 1},
                                                                       {bullets, 0},
                                                                       {numbers, 1}})
        AddMarker(list, level);
    // Each marker switches the lists open before it; its paragraph is a
    // list item; the last marker closes everything.
    rtl::TMemoryStream body;
    const TRPMarkerItemInfo* previous = nullptr;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        auto* marker = dynamic_cast<TRPMarkerItemInfo*>(data.GetItem(i));
        if (!marker) continue;
        // The switch is written before the list item because it closes and opens the lists the
        // item has to stand in. For the first marker previous is null, so lists are opened and
        // none closed.
        marker->SaveHTMLListSwitch(body, previous, true, sheet);
        TRPHTMLBulletInfos infos;
        int32_t counter = 0;
        // The marker's text is the item right after it, hence i + 1.
        RPStreamWriteLn(
            body, "<li" +
                      marker->GetHTMLListItemCSS(data, i, infos, {}, {}, {}, counter, gui::clNone) +
                      ">" + data.GetRawItemText(i + 1) + "</li>");
        previous = marker;
    }
    // Level -1 lies below the outermost list, so going there from the last marker's level closes
    // every list still open.
    previous->SaveHTMLLevelChange(body, previous->Level, true, sheet, -1);
    const std::string html = body.DataString();
    // Every list opened is closed.
    auto count = [&](const char* tag) {
        size_t n = 0;
        // The search resumes one character past each match. An opening tag is not found inside a
        // closing one, because the slash comes between the bracket and the name.
        for (size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<ol"), count("</ol>"));
    EXPECT_EQ(count("<ul"), count("</ul>"));
    EXPECT_NE(html.find("<ol type=\"I\""), std::string::npos);
    // The fragment is wrapped in a full page with a title so that any message from xmllint
    // concerns the lists and not a missing document frame.
    const std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                             "<html><head><title>lists</title></head><body>\r\n" +
                             html + "</body></html>\r\n";
    const std::string path = TempPath("rpmarker", "lists.html");
    std::ofstream(path, std::ios::binary) << page;
    // Empty output means xmllint had nothing to report; on failure the page itself is printed.
    EXPECT_EQ(RunCommand("xmllint --html --noout " + path), "") << page;
    std::remove(path.c_str());
}
