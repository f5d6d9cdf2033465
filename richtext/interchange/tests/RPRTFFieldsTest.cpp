// Fields in RTF: the argument of an instruction, SEQ and SYMBOL fields, and
// INCLUDEPICTURE and IMPORT fields, which may read only regular picture
// files under the document's own folder and never for RTF from the
// clipboard, through the application's loader or without it.
#include "richtext/interchange/tests/RTFRecorder.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/PngImage.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

TEST(RTFFieldArgument, StartsAfterABlankAndEndsAtTheNextOrAtAQuote) {
    const struct {
        const char* instruction;
        bool backslashAllowed;
        const char* argument; // nullptr: none
        int32_t start, length;
    } cases[] = {
        {"SEQ Figure \\* ARABIC", true, "Figure", 4, 6},
        {"HYPERLINK \"http://a b/\" \\o \"tip\"", false, "http://a b/", 10, 13},
        {"HYPERLINK \\l \"anchor\"", false, nullptr, 0, 0},
        {"HYPERLINK \\l \"anchor\"", true, "anchor", 13, 8},
        {"INCLUDEPICTURE \"a\\\\b.png\"", true, "a\\\\b.png", 15, 10},
        {"X \"open", true, "ope", 2, 5},
        {"X", true, nullptr, 0, 0},
        {"SEQ   ", true, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        const auto argument = RPRTFGetFieldArgument(c.instruction, c.backslashAllowed);
        ASSERT_EQ(argument.has_value(), c.argument != nullptr) << c.instruction;
        if (!argument) continue;
        EXPECT_EQ(argument->Text, c.argument) << c.instruction;
        EXPECT_EQ(argument->Start, c.start) << c.instruction;
        EXPECT_EQ(argument->Length, c.length) << c.instruction;
    }
}

TEST(RTFFields, SequencesAndSymbols) {
    const auto roman = RPRTFParseSeqField("SEQ Figure \\* ROMAN \\r 3");
    ASSERT_TRUE(roman);
    EXPECT_EQ(roman->Name, "Figure");
    EXPECT_EQ(roman->NumberingType, rtf_seqUpperRoman);
    EXPECT_TRUE(roman->Reset);
    EXPECT_EQ(roman->StartFrom, 3);
    EXPECT_EQ(RPRTFParseSeqField("SEQ Figure \\* Roman")->NumberingType, rtf_seqDecimal);
    EXPECT_EQ(RPRTFParseSeqField("seq T \\* alphabetic")->NumberingType, rtf_seqLowerAlpha);
    EXPECT_FALSE(RPRTFParseSeqField("SEQ T \\r x")->Reset);
    EXPECT_FALSE(RPRTFParseSeqField("PAGE"));

    const auto symbol = RPRTFParseSymbolField("SYMBOL 183 \\f \"Symbol\" \\s 10");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->Code, 183);
    EXPECT_EQ(symbol->FontName, "Symbol");
    EXPECT_EQ(symbol->Size, 10);
    // Either decimal separator, whatever the process locale says.
    EXPECT_EQ(RPRTFParseSymbolField("SYMBOL 183 \\f \"Symbol\" \\s 10.5")->Size, 10.5);
    EXPECT_EQ(RPRTFParseSymbolField("SYMBOL 183 \\f \"Symbol\" \\s 10,5 \\h")->Size, 10.5);
    for (const char* bad :
         {"SYMBOL 183 \\f \"Symbol\"", "SYMBOL 183 \\f Symbol \\s 10", "SYMBOL x \\f \"S\" \\s 10",
          "SYMBOL 183 \\f \"S\" \\s ten", "SYMBOL 300 \\f \"S\" \\s 10", "SYMBOL"})
        EXPECT_FALSE(RPRTFParseSymbolField(bad)) << bad;
}

TEST(RTFFields, SymbolsAreRunsOfTheirOwn) {
    RTFRecorder recorder;
    recorder.reader.OnNewText = [&](TRPRTFReader& r, const std::string& text, TRPRTFPosition p) {
        const TRPRTFCharProperties& chars = r.GetState().CharProps;
        recorder.log.push_back(PositionName(p) + (":" + text) + " " + chars.FontNameOverride +
                               std::to_string(chars.Size));
    };
    const char* field = "{\\rtf1 a{\\field{\\*\\fldinst SYMBOL %s \\\\f \"Symbol\" \\\\s 10}"
                        "{\\fldrslt\\'b7}}b}";
    char rtf[200];
    std::snprintf(rtf, sizeof rtf, field, "183");
    ASSERT_EQ(recorder.Read(rtf), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "P:a 12|C:\xb7 Symbol10|C:b 12");
    // A field whose number is bad is left alone: its result is the text.
    std::snprintf(rtf, sizeof rtf, field, "18x3");
    ASSERT_EQ(recorder.Read(rtf), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "P:a 12|C:\xb7 12|C:b 12");
}

// A folder with a picture file, and one beside it that documents in the
// folder may not reach.
class RTFIncludePicture : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureGuiApplication();
        ::mkdir(base.c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
        gui::TBitmap bitmap(4, 3);
        gui::TPngImage png;
        png.Assign(bitmap);
        for (const char* name : {"/a b.png", "/x.png", "/bad.png"})
            png.SaveToFile(folder + name);
        png.SaveToFile(base + "/secret.png");
        // A link inside the folder to a file outside it.
        ASSERT_EQ(::symlink((base + "/secret.png").c_str(), (folder + "/link.png").c_str()), 0);
        recorder.reader.BasePath = folder + "/";
        recorder.reader.LinkedFilesAllowed = true;
        recorder.reader.OnNewPicture =
            [this](TRPRTFReader& r, TRPRTFPicture*, std::unique_ptr<gui::TGraphic>& graphic,
                   TRPRTFPosition, const std::string& fileName, bool& inserted) {
                const bool linked = r.GetState().FieldInstruction.View().starts_with("HYPERLINK");
                recorder.log.push_back((graphic ? graphic->ClassName() : "nil") + " " + fileName +
                                       (linked ? " linked" : ""));
                inserted = true;
            };
    }
    void TearDown() override {
        for (const char* name : {"/a b.png", "/x.png", "/bad.png"})
            std::remove((folder + name).c_str());
        std::remove((folder + "/link.png").c_str());
        std::remove((base + "/secret.png").c_str());
        ::rmdir(folder.c_str());
        ::rmdir(base.c_str());
    }
    // A hyperlink whose result is an INCLUDEPICTURE field naming File, with
    // a picture of its own in the result.
    static std::string Field(const std::string& file) {
        return "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt{\\field{\\*\\fldinst "
               "INCLUDEPICTURE \"" +
               file + "\" \\\\* MERGEFORMAT}{\\fldrslt{\\pict\\pngblip 00}}}}}}";
    }

    const std::string base = ::testing::TempDir() + "rtf_fields_" + std::to_string(getpid());
    const std::string folder = base + "/docs";
    RTFRecorder recorder;
};

TEST_F(RTFIncludePicture, ReadsFilesUnderTheBasePathWithTheEnclosingLink) {
    ASSERT_EQ(recorder.Read(Field("a%20b.png")), rtf_ec_OK);
    // The file's picture stands in for the result's own picture.
    EXPECT_EQ(recorder.Log(), "TPngImage " + folder + "/a b.png linked");
}

// The application's own loader is not asked either: no loader can read
// past the rule. Only names under the folder at which nothing stands reach
// it, so that it may stand a placeholder in.
TEST_F(RTFIncludePicture, RefusesOtherFilesAndClipboardText) {
    std::vector<std::string> asked;
    recorder.reader.OnImportPicture = [&](TRPRTFReader&, const std::string& location,
                                          std::unique_ptr<gui::TGraphic>&,
                                          bool&) { asked.push_back(location); };
    ASSERT_EQ(::mkfifo((folder + "/fifo.png").c_str(), 0600), 0);
    for (const std::string& file :
         {std::string("../secret.png"), base + "/secret.png", std::string("link.png"),
          std::string("."), std::string("C:\\\\\\\\secret.png"), std::string("none.png"),
          std::string("fifo.png")}) {
        ASSERT_EQ(recorder.Read(Field(file)), rtf_ec_OK);
        EXPECT_EQ(recorder.Log(), "nil ") << file; // the result's own picture
    }
    std::remove((folder + "/fifo.png").c_str());
    // RTF that is no file's: neither field kind reads the folder's picture.
    recorder.reader.LinkedFilesAllowed = false;
    for (const char* kind : {"INCLUDEPICTURE", "IMPORT"}) {
        ASSERT_EQ(recorder.Read(std::string("{\\rtf1{\\field{\\*\\fldinst ") + kind + " \"" +
                                folder + "/a b.png\"}{\\fldrslt r}}}"),
                  rtf_ec_OK);
        EXPECT_EQ(recorder.Log(), "P:r") << kind;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{folder + base + "/secret.png",
                                               folder + "/C:/secret.png", folder + "/none.png"}));
}

// A colon (a drive letter elsewhere) makes no name absolute: it is the
// file's folder's like any other, never the working folder's, even when
// the working folder lies inside the file's folder.
TEST_F(RTFIncludePicture, NamesWithAColonAreTheFilesFoldersToo) {
    const std::string sub = folder + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    gui::TPngImage png;
    png.Assign(gui::TBitmap(2, 2));
    png.SaveToFile(folder + "/a:b.png");
    png.SaveToFile(sub + "/c:d.png");
    char* was = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(sub.c_str()), 0);
    ASSERT_EQ(recorder.Read(Field("a:b.png")), rtf_ec_OK);
    const std::string found = recorder.Log();
    ASSERT_EQ(recorder.Read(Field("c:d.png")), rtf_ec_OK);
    const std::string missed = recorder.Log();
    EXPECT_EQ(::chdir(was), 0);
    std::free(was);
    std::remove((folder + "/a:b.png").c_str());
    std::remove((sub + "/c:d.png").c_str());
    ::rmdir(sub.c_str());
    EXPECT_EQ(found, "TPngImage " + folder + "/a:b.png linked");
    EXPECT_EQ(missed, "nil ") << "the working folder's file is not the document's";
}

TEST_F(RTFIncludePicture, TheApplicationMaySupplyThePicture) {
    recorder.reader.OnImportPicture = [](TRPRTFReader&, const std::string& location,
                                         std::unique_ptr<gui::TGraphic>& graphic, bool& invalid) {
        graphic = std::make_unique<gui::TBitmap>(2, 2);
        invalid = location.ends_with("bad.png");
    };
    ASSERT_EQ(recorder.Read(Field("x.png")), rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "TBitmap " + folder + "/x.png linked");
    // An invalid picture is kept for when nothing else shows.
    ASSERT_EQ(recorder.Read("{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE bad.png}{\\fldrslt r}}}"),
              rtf_ec_OK);
    EXPECT_EQ(recorder.Log(), "P:r|TBitmap ");
}

} // namespace
