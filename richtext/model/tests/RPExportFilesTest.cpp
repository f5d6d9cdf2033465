// Export files: unique names for pictures, pictures written as bitmaps and
// JPEG, the file wrappers of the writers and of RTF reading, the RTF
// colour table, and the string helpers of exports.
#include "richtext/model/tests/RPFTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

// A document whose view may save pictures itself.
class TSavingData : public TRPFTestData {
public:
    using TRPFTestData::TRPFTestData;
    std::string SavedLocation; // empty: the engine saves
    void DoSaveImage2(const gui::TGraphic&, TRPSaveFormat, const std::string&, const std::string&,
                      int32_t&, std::string& Location, bool& DoDefault) override {
        if (SavedLocation.empty()) return;
        Location = SavedLocation;
        DoDefault = false;
    }
};

// RTF reading that appends one text and reports what it saw.
class TReaderProperties : public TRPRTFReaderProperties {
public:
    std::string PathSeen;
    int32_t ReadFromFile(const std::string&, TCustomRPData& RPData) override {
        PathSeen = BasePath;
        RPData.AddText("read", 0, -1);
        return 0;
    }
};

class TReadingData : public TRPFTestData {
public:
    using TRPFTestData::TRPFTestData;
    TRPRTFReaderProperties* Properties = nullptr;
    TRPRTFReaderProperties* GetRTFReadProperties() const override { return Properties; }
};

class RPExportFiles : public GuiTest {
protected:
    RPExportFiles() {
        FillTestSheet(sheet);
        folder = fs::temp_directory_path() /
                 ("rpexport-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~RPExportFiles() override {
        std::error_code ignored;
        fs::permissions(folder / "img2.jpg", fs::perms::owner_all, ignored);
        fs::remove_all(folder);
    }
    void Touch(const std::string& name) { std::ofstream(folder / name) << "x"; }

    TRPStyle sheet;
    TSavingData data{&sheet};
    fs::path folder;
};

} // namespace

TEST_F(RPExportFiles, UniqueNamesStepOverFilesThatExist) {
    Touch("img1.jpg");
    int32_t counter = 0;
    const std::string path = folder.string();
    EXPECT_EQ(data.MakeUniqueFileName(path, "img", false, counter, ".jpg"),
              (folder / "img2.jpg").string());
    EXPECT_EQ(counter, 2);
    // Overwriting takes the first name, unless that file is read-only.
    counter = 0;
    EXPECT_EQ(data.MakeUniqueFileName(path, "img", true, counter, ".jpg"),
              (folder / "img1.jpg").string());
    Touch("img2.jpg");
    fs::permissions(folder / "img2.jpg", fs::perms::owner_read);
    counter = 1;
    EXPECT_EQ(data.MakeUniqueFileName(path, "img", true, counter, ".jpg"),
              (folder / "img3.jpg").string());
    // A prefix from the root stands alone; backslashes are no folders.
    counter = 0;
    const std::string absolute = (folder / "abs").string();
    EXPECT_EQ(data.MakeUniqueFileName("/elsewhere", absolute, false, counter, ".bmp"),
              absolute + "1.bmp");
    counter = 0;
    EXPECT_EQ(data.MakeUniqueFileName(path, "a\\b", false, counter, ".bmp"),
              (folder / "a\\b1.bmp").string());
}

TEST_F(RPExportFiles, PicturesAreWrittenAsBitmapsOrJPEG) {
    gui::TBitmap bitmap(6, 4);
    int32_t counter = 0;
    // Locations are what the page names: relative to its folder.
    const std::string bmp =
        data.SaveImage(0, folder.string(), bitmap, gui::clNone, "pic", counter, false);
    EXPECT_EQ(bmp, "pic1.bmp");
    gui::TBitmap loaded;
    loaded.LoadFromFile((folder / bmp).string());
    EXPECT_EQ(loaded.GetWidth(), 6);

    fs::create_directories(folder / "page.files");
    const std::string jpg =
        data.SaveImage(1, folder.string(), bitmap, gui::clNone, "page.files/pic", counter, false);
    EXPECT_EQ(jpg, "page.files/pic2.jpg");
    gui::TJPEGImage jpeg;
    jpeg.LoadFromFile((folder / jpg).string());
    EXPECT_EQ(jpeg.GetHeight(), 4);
    // A JPEG picture goes out as it is; as a bitmap it is drawn on the
    // background colour.
    const std::string same =
        data.SaveImage(1, folder.string(), jpeg, gui::clNone, "pic", counter, false);
    gui::TJPEGImage copy;
    copy.LoadFromFile((folder / same).string());
    EXPECT_EQ(copy.Bytes(), jpeg.Bytes());
    const std::string drawn =
        data.SaveImage(0, folder.string(), jpeg, gui::clRed, "pic", counter, false);
    loaded.LoadFromFile((folder / drawn).string());
    EXPECT_EQ(loaded.GetWidth(), 6);
    // A prefix from the root names the file where it is.
    const std::string absolute = (folder / "abs").string();
    EXPECT_EQ(data.SaveImage(0, "/elsewhere", bitmap, gui::clNone, absolute, counter, false),
              absolute + "5.bmp");

    // The view may save the picture itself.
    data.SavedLocation = "elsewhere.png";
    EXPECT_EQ(data.SaveImage(1, folder.string(), bitmap, gui::clNone, "pic", counter, false),
              "elsewhere.png");
    EXPECT_EQ(counter, 5);
}

TEST_F(RPExportFiles, WrappersPassTheFilesFolderAndFailWithoutAWriter) {
    std::string pathSeen;
    RPHTMLWriter = [&](TCustomRPData&, rtl::TStream& stream, const TRPHTMLSaveArgs& args) {
        pathSeen = args.Path;
        stream.WriteString("<html/>");
        return true;
    };
    const fs::path file = folder / "page.html";
    EXPECT_TRUE(data.SaveHTML(file.string(), {}));
    EXPECT_EQ(pathSeen, folder.string());
    EXPECT_FALSE(data.SaveHTML((folder / "no" / "page.html").string(), {}));
    RPHTMLWriter = nullptr;
    EXPECT_FALSE(data.SaveHTML(file.string(), {}));
    EXPECT_FALSE(data.SaveCSSHTML(file.string(), {}));
    EXPECT_FALSE(data.SaveRTF(file.string(), {}));

    TReadingData reading(&sheet);
    EXPECT_EQ(reading.LoadRTFFromFile("x.rtf"), 6);
    TReaderProperties properties;
    reading.Properties = &properties;
    reading.AddText("before", 0, 0);
    EXPECT_EQ(reading.LoadRTFFromFile((folder / "doc.rtf").string()), 0);
    EXPECT_EQ(properties.PathSeen, folder.string());
    EXPECT_EQ(properties.BasePath, "");
    // The read text was joined to the text before it.
    EXPECT_EQ(reading.GetItemCount(), 1);
    EXPECT_EQ(reading.GetRawItemText(0), "beforeread");
}

TEST_F(RPExportFiles, TheRTFColourTableStartsWithTheFixedColours) {
    TRPColorList colors;
    TRPIntegerList overrides;
    data.MakeRTFTables(colors, overrides, true);
    ASSERT_EQ(colors.Count(), 17); // every colour of the test sheet is among them
    EXPECT_EQ(colors.GetItem(0), static_cast<int32_t>(0xFF000008));
    EXPECT_EQ(colors.GetItem(16), 0xC0C0C0);
    EXPECT_EQ(overrides.Items(), (std::vector<int32_t>{1, 1}));

    sheet.GetTextStyles().GetItem(0)->BackColor = 0x123456;
    sheet.GetParaStyles().GetItem(1)->Background.Color = 0x654321;
    sheet.GetParaStyles().GetItem(2)->Border.Color = 0x111111; // no border style: left out
    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 1, blsSolid, 0x222222));
    data.MakeRTFTables(colors, overrides, true);
    EXPECT_EQ(std::vector<int32_t>(colors.Items().begin() + 17, colors.Items().end()),
              (std::vector<int32_t>{0x123456, 0x654321, 0x222222}));
    // Without rebuilding only the items add theirs.
    colors.Clear();
    data.MakeRTFTables(colors, overrides, false);
    EXPECT_EQ(colors.Items(), std::vector<int32_t>{0x222222});
}

TEST_F(RPExportFiles, ReplacingIsOnePass) {
    struct Case {
        const char* Text;
        const char* Search;
        const char* Replacement;
        const char* Result;
    };
    const Case cases[] = {{"aXa", "a", "aa", "aaXaa"}, // the replacement holds the text
                          {"abab", "ab", "b", "bb"},   // no new match from what was put in
                          {"nothing", "z", "y", "nothing"},
                          {"xx", "", "y", "xx"},
                          {"", "a", "b", ""}};
    for (const Case& c : cases) {
        std::string s = c.Text;
        RPReplaceAll(s, c.Search, c.Replacement);
        EXPECT_EQ(s, c.Result) << c.Text;
    }
    std::string withNul("a\0b\0", 4);
    ReplaceNullChars(withNul);
    EXPECT_EQ(withNul, "a?b?");
}

TEST_F(RPExportFiles, RTFCodeIsNotFormattedInHTMLUnlessItIsHTMLCodeToo) {
    TFontInfo style;
    EXPECT_TRUE(ShouldFormatStyleInHTML(style));
    style.Options = {rpteoRTFCode};
    EXPECT_FALSE(ShouldFormatStyleInHTML(style));
    style.Options = {rpteoRTFCode, rpteoHTMLCode};
    EXPECT_TRUE(ShouldFormatStyleInHTML(style));
}
