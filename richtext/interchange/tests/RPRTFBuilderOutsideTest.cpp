// The RTF document builder on RTF that LibreOffice writes: pages made by
// the test as HTML are converted to RTF by LibreOffice (headless, with a
// profile of its own) and read back; skipped without LibreOffice.
#include "RPDocumentDump.h"
#include "RPWriterTestSupport.h"
#include "richtext/interchange/RPRTFBuilder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace richtext::testing {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own scratch folder, where the page, the converted RTF and
// LibreOffice's profile share one place, and an empty document bound to a style sheet that starts
// without the styles the RTF brings.
class RPRTFBuilderOutside : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        RPInstallRTFReader();
        // The list check depends on the adding mode for paragraphs: under rprsUseClosest a list
        // paragraph reads as plain text, without a marker item.
        options.TextStyleMode = options.ParaStyleMode = rprsAddIfNeeded;
        options.UnicodeMode = rpruMixed;
        folder = TempPath("rtfbuilder", "office");
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        GuiTest::TearDown();
    }

    TRPStyle sheet;
    // Holds a pointer to sheet, so sheet must stay declared above it: members are built in order
    // and destroyed in reverse.
    TWriterDocument doc{&sheet};
    TRPRTFReaderProperties options;
    std::string folder;
};

// Every text item's text in order, paragraphs on lines of their own.
std::string Texts(const TCustomRPData& Data) {
    std::string out;
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        // The test on i keeps the first paragraph from starting with an empty line. Items with a
        // negative StyleNo, such as tables and markers, add no text of their own, so text inside a
        // cell or a note is found only by passing that cell or note here.
        if (i > 0 && Data.GetItem(i)->IsParaStart()) out += "\n";
        if (Data.GetItem(i)->StyleNo >= 0) out += ItemText(Data, i);
    }
    return out;
}

TEST_F(RPRTFBuilderOutside, LibreOfficeRTFReadsIntoTheDocument) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    const std::string html =
        "<html><body><p>First paragraph</p>"
        "<table border=1><tr><td colspan=2>wide</td></tr><tr><td>left</td><td>right</td></tr>"
        "</table>"
        "<ol><li>alpha</li><li>beta</li></ol>"
        "<p>See <a href=\"http://example.org/x\">the site</a>.</p>"
        // LibreOffice's own form of a footnote in HTML.
        "<p>Noted<a class=sdfootnoteanc name=sdfootnote1anc href=#sdfootnote1sym><sup>1</sup></a>"
        "</p><div id=sdfootnote1><p class=sdfootnote><a class=sdfootnotesym "
        "name=sdfootnote1sym href=#sdfootnote1anc>1</a>Note text</p></div></body></html>";
    {
        // The block closes the stream, which flushes the page to disk before LibreOffice opens it.
        std::ofstream out(folder + "/page.html", std::ios::binary);
        out << html;
    }
    RunCommand(SofficeCommand(folder) +
               " --infilter='HTML (StarWriter)' --convert-to rtf --outdir '" + folder + "' '" +
               folder + "/page.html'");
    const std::string rtf = ReadFile(folder + "/page.rtf");
    // Stops here when the conversion left nothing to read, so a failed conversion is not reported
    // as a parsing failure.
    ASSERT_FALSE(rtf.empty());
    rtl::TMemoryStream input{rtf};
    TRPRTFDocumentBuilder builder(options, doc, 0, false);
    ASSERT_EQ(builder.Read(input, false), 0);
    const std::string dump = Dump(doc);

    EXPECT_NE(Texts(doc).find("First paragraph"), std::string::npos) << dump;
    const TRPTableItemInfo* table = nullptr;
    for (int32_t i = 0; i < doc.GetItemCount() && !table; ++i)
        table = dynamic_cast<const TRPTableItemInfo*>(doc.GetItem(i));
    ASSERT_NE(table, nullptr) << dump;
    EXPECT_EQ(table->GetRowCount(), 2) << dump;
    EXPECT_EQ(table->GetColCount(), 2) << dump;
    // The wide cell covers both columns of row 0, so the 2x2 grid holds three cells: (0,0), (1,0)
    // and (1,1).
    EXPECT_EQ(table->GetCell(0, 0)->ColSpan, 2) << dump;
    EXPECT_TRUE(table->Rows->CheckGrid());
    EXPECT_NE(Texts(*table->GetCell(0, 0)).find("wide"), std::string::npos) << dump;
    EXPECT_NE(Texts(*table->GetCell(1, 1)).find("right"), std::string::npos) << dump;

    // The list: two markers numbered 1 and 2 as shown.
    std::vector<std::string> numbers;
    for (int32_t i = 0; i < doc.GetItemCount(); ++i)
        if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(doc.GetItem(i)))
            numbers.push_back(marker->MarkerText);
    // Must stop the test on a mismatch, since both elements are indexed next.
    ASSERT_EQ(numbers.size(), 2u) << dump;
    // Searches for the digit alone, because the marker text may carry punctuation around it, as in
    // "1.".
    EXPECT_NE(numbers[0].find('1'), std::string::npos) << numbers[0];
    EXPECT_NE(numbers[1].find('2'), std::string::npos) << numbers[1];

    EXPECT_NE(dump.find("'the site' link:http://example.org/x"), std::string::npos) << dump;

    const TRPFootnoteItemInfo* note = nullptr;
    for (int32_t i = 0; i < doc.GetItemCount() && !note; ++i)
        note = dynamic_cast<const TRPFootnoteItemInfo*>(doc.GetItem(i));
    ASSERT_NE(note, nullptr) << dump;
    // The note's text lives in a document of its own, so it is read through NoteData.
    EXPECT_NE(Texts(*note->NoteData).find("Note text"), std::string::npos) << dump;
}

} // namespace
} // namespace richtext::testing
