// The pictures of the editing actions: every action of the action module
// finds its own picture in the list, no picture is empty or a copy of
// another, backgrounds are transparent and letters have no fringe, and a
// sheet of all of them (enlarged and at their true size, with their names)
// is saved among the build's artifacts to be looked at.
#include "app/ActionImages.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <QDir>
#include <QPainter>
#include <set>

using namespace chatapp;

namespace {

// The component names of the action module's actions.
const std::vector<std::string> kActionNames = {
    // File
    "rpActionNew1", "rpActionOpen1", "rpActionSave1", "rpActionSaveAs1", "rpActionExport1",
    "rpActionPrintPreview1", "rpActionPrint1", "rpActionQuickPrint1", "rpActionPageSetup1",
    // Edit
    "rpActionCut1", "rpActionCopy1", "rpActionPaste1", "rpActionPasteSpecial1",
    "rpActionSelectAll1", "rpActionUndo1", "rpActionRedo1", "rpActionFind1", "rpActionFindNext1",
    "rpActionReplace1", "rpActionCharCase1",
    // Text
    "rpActionFonts1", "rpActionFontEx1", "rpActionFontBold1", "rpActionFontItalic1",
    "rpActionFontUnderline1", "rpActionFontStrikeout1", "rpActionFontGrow1", "rpActionFontShrink1",
    "rpActionFontGrowOnePoint1", "rpActionFontShrinkOnePoint1", "rpActionFontAllCaps1",
    "rpActionFontOverline1", "rpActionFontColor1", "rpActionFontBackColor1",
    // Paragraph
    "rpActionParagraph1", "rpActionIndentInc1", "rpActionIndentDec1", "rpActionWordWrap1",
    "rpActionAlignLeft1", "rpActionAlignRight1", "rpActionAlignCenter", "rpActionAlignJustify1",
    "rpActionParaColor1", "rpActionLineSpacing1001", "rpActionLineSpacing1501",
    "rpActionLineSpacing2001", "rpActionParaBorder1",
    // Table
    "rpActionInsertTable1", "rpActionTableInsertRowsAbove1", "rpActionTableInsertRowsBelow1",
    "rpActionTableInsertColLeft1", "rpActionTableInsertColRight1", "rpActionTableDeleteRows1",
    "rpActionTableDeleteCols1", "rpActionTableDeleteTable1", "rpActionTableMergeCells1",
    "rpActionTableSplitCells1", "rpActionTableSelectTable1", "rpActionTableSelectRows1",
    "rpActionTableSelectCols1", "rpActionTableSelectCell1", "rpActionTableCellVAlignTop1",
    "rpActionTableCellVAlignMiddle1", "rpActionTableCellVAlignBottom1",
    "rpActionTableCellVAlignDefault1", "rpActionTableProperties1", "rpActionTableGrid1",
    "rpActionTableCellLeftBorder1", "rpActionTableCellRightBorder1", "rpActionTableCellTopBorder1",
    "rpActionTableCellBottomBorder1", "rpActionTableCellAllBorders1", "rpActionTableCellNoBorders1",
    // Miscellaneous
    "rpActionColor1", "rpActionFillColor1", "rpActionInsertPageBreak1", "rpActionRemovePageBreak1",
    "rpActionItemProperties1", "rpActionBackground1", "rpActionShowSpecialCharacters1",
    // Insert
    "rpActionInsertFile1", "rpActionInsertPicture1", "rpActionInsertHLine1",
    "rpActionInsertHyperlink1", "rpActionInsertSymbol1",
    // List
    "rpActionParaList1", "rpActionParaBullets1", "rpActionParaNumbering1",
    // Directions
    "rpActionTextRTL1", "rpActionTextLTR1", "rpActionParaRTL1", "rpActionParaLTR1"};

// A colour no picture uses, so that what shows it is transparent.
constexpr gui::TColor kBackdrop = gui::RGB(1, 2, 3);

class ActionImagesTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        FillActionImages(list);
    }
    QImage Picture(int32_t Index) const {
        gui::TBitmap bitmap;
        EXPECT_TRUE(list.GetBitmap(Index, bitmap, kBackdrop));
        return bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
    }
    gui::TImageList list;
};

int OpaquePixels(const QImage& Image) {
    const QRgb backdrop = gui::ToQColor(kBackdrop).rgb();
    int count = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            count += Image.pixel(x, y) != backdrop;
    return count;
}

TEST_F(ActionImagesTest, EveryActionHasAPictureOfItsOwn) {
    EXPECT_EQ(list.GetWidth(), 16);
    EXPECT_EQ(list.GetHeight(), 16);
    std::set<int32_t> indexes;
    for (const std::string& name : kActionNames) {
        SCOPED_TRACE(name);
        const int32_t index = ActionImageIndex(name);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, list.Count());
        EXPECT_TRUE(indexes.insert(index).second) << "shared index " << index;
    }
    // The exceptions of the naming rule are not found by the rule.
    for (const char* name : {"rpActionAlignCenter1", "rpActionLineSpacing1001x",
                             "rpActionLineSpacing1", "", "rpactionnew1"})
        EXPECT_EQ(ActionImageIndex(name), -1) << name;
}

TEST_F(ActionImagesTest, PicturesAreDrawnAndDistinct) {
    std::vector<QImage> pictures;
    for (const std::string& name : kActionNames) {
        SCOPED_TRACE(name);
        const QImage picture = Picture(ActionImageIndex(name));
        EXPECT_GE(OpaquePixels(picture), 20);
        for (size_t other = 0; other < pictures.size(); ++other)
            EXPECT_NE(picture, pictures[other]) << "same as " << kActionNames[other];
        pictures.push_back(picture);
    }
}

// The background is transparent, and letters are cut to whole pixels: a
// letter in one colour keeps that one colour, with no half-tone edge that
// would show as a fringe on a tool bar of another colour.
TEST_F(ActionImagesTest, BackgroundIsTransparentAndLettersHaveNoFringe) {
    const QRgb backdrop = gui::ToQColor(kBackdrop).rgb();
    for (const char* name : {"rpActionNew1", "rpActionFontBold1", "rpActionCut1",
                             "rpActionAlignCenter", "rpActionInsertSymbol1"}) {
        const QImage picture = Picture(ActionImageIndex(name));
        EXPECT_EQ(picture.pixel(0, 0), backdrop) << name;
        EXPECT_EQ(picture.pixel(15, 15), backdrop) << name;
    }
    for (const char* name : {"rpActionFontBold1", "rpActionCharCase1", "rpActionInsertSymbol1"}) {
        const QImage picture = Picture(ActionImageIndex(name));
        std::set<QRgb> colours;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (picture.pixel(x, y) != backdrop) colours.insert(picture.pixel(x, y));
        EXPECT_EQ(colours.size(), 1u) << name;
    }
}

TEST_F(ActionImagesTest, RefillingGivesTheSameList) {
    const int32_t count = list.Count();
    const QImage bold = Picture(ActionImageIndex("rpActionFontBold1"));
    FillActionImages(list);
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(Picture(ActionImageIndex("rpActionFontBold1")), bold);
}

// The sheet to look at: on a light tool-bar grey, each picture three times
// enlarged, at its true size and with its name.
TEST_F(ActionImagesTest, SavesASheetOfAllPictures) {
    constexpr int kColumns = 3, kCellWidth = 330, kCellHeight = 56;
    const int rows = (static_cast<int>(kActionNames.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter painter(&sheet);
    painter.setPen(Qt::black);
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        const int left = static_cast<int>(i) % kColumns * kCellWidth;
        const int top = static_cast<int>(i) / kColumns * kCellHeight;
        gui::TBitmap bitmap;
        ASSERT_TRUE(
            list.GetBitmap(ActionImageIndex(kActionNames[i]), bitmap, gui::RGB(240, 240, 240)));
        const QImage picture = bitmap.ToImage();
        painter.drawImage(QRect(left + 4, top + 4, 48, 48), picture);
        painter.drawImage(left + 58, top + 20, picture);
        painter.drawText(left + 80, top + 32, QString::fromStdString(kActionNames[i]));
    }
    painter.end();
    QDir().mkpath(QV_ARTIFACTS_DIR);
    const QString path = QV_ARTIFACTS_DIR "/action_images.png";
    ASSERT_TRUE(sheet.save(path));
}

} // namespace
