// Plain text in and out: paragraphs, lines, tabs and page breaks from
// one-byte and UTF-16 text, export of documents and selections, and files
// in UTF-16 and windows-1250 that read in and write out as iconv converts
// the same text.
#include "richtext/model/tests/RPFTestSupport.h"

#include "platform/gui/tests/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace richtext;
using namespace richtext::testing;

namespace {

// The reference conversion: glibc's iconv, whole text at once.
std::string Iconv(const std::string& text, const char* to, const char* from) {
    // Converts the text in a single call. The output buffer has four bytes for each input byte,
    // plus 16 for short texts. iconv advances the pointers and lowers the counts, so what is left
    // in outLeft is cut off at the end.
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = text, out(text.size() * 4 + 16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Binary mode on both reading and writing keeps CR LF and the UTF-16 bytes as they are, which the
// byte-for-byte comparisons need.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A document that cannot hold page breaks, as a table cell.
class TCellLikeData : public TRPFTestData {
public:
    using TRPFTestData::TRPFTestData;
    // The document's answer here decides whether a form feed in the text becomes a page break.
    bool SupportsPageBreaks() const override { return false; }
};

class RPText : public GuiTest {
protected:
    RPText() {
        FillTestSheet(sheet);
        // The folder name is made from the random seed and the test name, so tests that run side
        // by side do not share files.
        folder = std::filesystem::temp_directory_path() /
                 ("rptext-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    // Removes the folder even when an assertion has ended the test early.
    ~RPText() override { std::filesystem::remove_all(folder); }

    std::string Export(bool unicode, bool bom, bool selection = false, bool textOnly = false) {
        rtl::TMemoryStream stream;
        // 80 is the line width; a break item is exported as that many hyphens.
        EXPECT_TRUE(data.SaveTextToStream("", stream, 80, selection, textOnly, unicode, bom));
        return stream.DataString();
    }
    // A tab is an item without text of its own, so it is shown as "<tab>" to tell it from an empty
    // paragraph.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < data.GetItemCount(); ++i)
            texts.push_back(data.GetItem(i)->StyleNo == rpsTab ? "<tab>" : data.GetRawItemText(i));
        return texts;
    }

    // data keeps a pointer to the sheet, so the sheet is declared first: it is then built before
    // data and destroyed after it.
    TRPStyle sheet;
    TRPFTestData data{&sheet};
    std::filesystem::path folder;
};

} // namespace

TEST_F(RPText, LineEndsCutParagraphs) {
    struct Case {
        const char* Text;
        std::vector<std::string> Items;
    };
    // CR LF and LF CR each count as one line end, but CR CR counts as two and leaves an empty
    // paragraph between. A line end at the very end opens one more empty paragraph.
    const Case cases[] = {{"ab\r\ncd", {"ab", "cd"}},
                          {"ab\n\rcd", {"ab", "cd"}},
                          {"ab\r\rcd", {"ab", "", "cd"}},
                          {"ab\n", {"ab", ""}},
                          {"a\tb", {"a", "<tab>", "b"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        data.Clear();
        ASSERT_TRUE(data.AppendAnsiPlainText(c.Text, 0, 0, 1, false, {}));
        EXPECT_EQ(Texts(), c.Items);
        // A tab and the text after it continue the paragraph; any other item after the first must
        // start one.
        for (int32_t i = 1; i < data.GetItemCount(); ++i)
            EXPECT_EQ(data.IsParaStart(i), c.Items[i] != "<tab>" && c.Items[i - 1] != "<tab>");
    }
    // With blanks for tabs the tab stays in the text.
    sheet.SpacesInTab = 2;
    data.Clear();
    ASSERT_TRUE(data.AppendAnsiPlainText("a\tb", 0, 0, 0, false, {}));
    EXPECT_EQ(Texts(), std::vector<std::string>{"a  b"});
}

TEST_F(RPText, OneParagraphOfLinesAndPageBreaksWhereTheDocumentHasPages) {
    // The argument true keeps all lines in one paragraph, so the later ones are marked as line
    // breaks instead of paragraph starts.
    ASSERT_TRUE(data.AppendAnsiPlainText("one\r\ntwo\r\nthree", 0, 0, 0, true, {}));
    ASSERT_EQ(data.GetItemCount(), 3);
    EXPECT_TRUE(data.IsParaStart(0));
    EXPECT_EQ(data.GetItemOptions(1), rpioBR);
    EXPECT_EQ(data.GetItemOptions(2), rpioBR);
    EXPECT_TRUE(data.AllowNewPara); // restored

    data.Clear();
    ASSERT_TRUE(data.AppendAnsiPlainText("page\fnext", 0, 0, 0, false, {}));
    EXPECT_TRUE(data.GetPageBreakBefore(1));
    // The same text in a document without page breaks is still cut at the form feed, but the mark
    // is not set.
    TCellLikeData cell(&sheet);
    ASSERT_TRUE(cell.AppendAnsiPlainText("page\fnext", 0, 0, 0, false, {}));
    EXPECT_FALSE(cell.GetPageBreakBefore(1));
}

TEST_F(RPText, UnicodeTextBreaksAtItsOwnSeparators) {
    data.AppendUnicodePlainText(RPWideStringToRaw(u"\uFEFFa\u2028b\u2029c\vd\r\ne"), 2, 0, false,
                                0);
    // Five items for five letters: the byte-order mark is dropped and leaves no item.
    ASSERT_EQ(data.GetItemCount(), 5);
    EXPECT_EQ(data.GetRawItemText(0), RPWideStringToRaw(u"a"));
    // Unicode text also sets rpioUnicode, which is masked out so that only the kind of break is
    // compared.
    EXPECT_EQ(data.GetItemOptions(1) & ~rpioUnicode, rpioBR); // U+2028
    EXPECT_TRUE(data.IsParaStart(2));                         // U+2029
    EXPECT_EQ(data.GetItemOptions(3) & ~rpioUnicode, rpioBR); // VT
    EXPECT_TRUE(data.IsParaStart(4));                         // CR LF
    // A swapped byte-order mark swaps the text; an odd length is refused.
    data.Clear();
    // FE FF announces the high byte first, so 01 0D is read as U+010D.
    data.AppendUnicodePlainText(std::string("\xFE\xFF\x01\x0D", 4), 2, 0, false, 0);
    EXPECT_EQ(data.GetRawItemText(0), RPWideStringToRaw(u"\u010D"));
    rtl::TMemoryStream odd(std::string("abc"));
    EXPECT_FALSE(data.LoadUnicodeTextFromStream(odd, 2, 0, false));
    // Nothing but the mark: one empty paragraph.
    data.Clear();
    data.AppendUnicodePlainText("\xFF\xFE", 2, 0, false, 1);
    ASSERT_EQ(data.GetItemCount(), 1);
    // Even the empty paragraph takes the paragraph style passed in, here 1.
    EXPECT_EQ(data.GetItemPara(0), 1);
}

TEST_F(RPText, NulsInOneByteTextAreReadAsQuestionMarks) {
    // The length is given because a string built from the literal alone would end at the NUL.
    rtl::TMemoryStream stream(std::string("a\0b", 3));
    ASSERT_TRUE(data.LoadTextFromStream(stream, 0, 0, false));
    EXPECT_EQ(data.GetRawItemText(0), "a?b");
    rtl::TMemoryStream empty;
    // An empty stream is valid input and not a failure.
    EXPECT_TRUE(data.LoadTextFromStream(empty, 0, 0, false));
}

TEST_F(RPText, ExportWritesLinesItemsAndTheSelection) {
    data.AddText("one", 0, 0);
    auto tab = std::make_unique<TRPTabItemInfo>();
    // Paragraph -1 means that the item continues the current paragraph. The text added after the
    // tab does the same, so all three share the first line.
    tab->ParaNo = -1;
    data.AddItem({}, std::move(tab));
    // U+010D is the byte E8 in windows-1250, which is what the one-byte export must contain.
    data.AppendRawText(RPWideStringToRaw(u"\u010D"), 2, -1, {});
    data.AddItem({}, TRPBreakItemInfo::CreateWith(&data, 1, blsSolid, gui::clNone));
    data.AddText("two", 4, 0);
    // The page break leaves no trace in the exported text: the expected strings have only the line
    // end before "two".
    data.SetPageBreakBefore(4, true);
    EXPECT_EQ(Export(false, false), "one\t\xE8\r\n" + std::string(80, '-') + "\r\ntwo");
    // Text only: the tab is text, the line is not.
    EXPECT_EQ(Export(false, false, false, true), "one\t\xE8\r\n\r\ntwo");
    // A selection from inside the first text to inside the last.
    data.Select(0, 2, 4, 3);
    // Offsets count from 1 and stand before a character. 2 in "one" leaves out the "o", and 3 in
    // "two" stops after "tw".
    EXPECT_EQ(Export(false, false, true, true), "ne\t\xE8\r\n\r\ntw");
    EXPECT_EQ(Export(true, true, true, true),
              "\xFF\xFE" + RPWideStringToRaw(u"ne\t\u010D\r\n\r\ntw"));
}

TEST_F(RPText, FilesReadAndWrittenAsIconvConvertsThem) {
    // Every character here exists in windows-1250, so the text can go through either encoding and
    // back without loss.
    const std::string utf8 = "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 "
                             "\u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy.\r\n"
                             "\u201eUvozovky\u201c \u2014 \u0164uk\u00e1n\u00ed\r\nkonec";
    const std::string utf16 = "\xFF\xFE" + Iconv(utf8, "UTF-16LE", "UTF-8");
    const std::string cp1250 = Iconv(utf8, "WINDOWS-1250", "UTF-8");

    // UTF-16 with a mark into a Unicode style, out in both forms.
    WriteFile(folder / "in16.txt", utf16);
    ASSERT_TRUE(data.LoadUnicodeText((folder / "in16.txt").string(), 2, 0, false));
    EXPECT_EQ(data.GetItemCount(), 3);
    ASSERT_TRUE(data.SaveText((folder / "out16.txt").string(), 80, true));
    EXPECT_EQ(ReadFile(folder / "out16.txt"), utf16);
    // The document holds UTF-16 at this point, so this export has to convert it to one byte per
    // character.
    ASSERT_TRUE(data.SaveText((folder / "out8.txt").string(), 80, false));
    EXPECT_EQ(ReadFile(folder / "out8.txt"), cp1250);

    // windows-1250 into a Central European style, out in both forms.
    data.Clear();
    WriteFile(folder / "in8.txt", cp1250);
    ASSERT_TRUE(data.LoadText((folder / "in8.txt").string(), 4, 0, false));
    ASSERT_TRUE(data.SaveText((folder / "again8.txt").string(), 80, false));
    EXPECT_EQ(ReadFile(folder / "again8.txt"), cp1250);
    ASSERT_TRUE(data.SaveText((folder / "again16.txt").string(), 80, true));
    // The text was read from windows-1250, yet the file must equal the first UTF-16 one,
    // byte-order mark included.
    EXPECT_EQ(ReadFile(folder / "again16.txt"), utf16);

    // A missing file, or a target folder that does not exist, is reported by false and not by an
    // exception.
    EXPECT_FALSE(data.LoadText((folder / "missing.txt").string(), 0, 0, false));
    EXPECT_FALSE(data.SaveText((folder / "no" / "such" / "folder.txt").string(), 80, false));
}
