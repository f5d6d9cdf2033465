/*
 * Tests the office converter mostly against a fake backend that records its input and writes fixed
 * output, so lists, filters, progress, error codes and the handling of the stream can be checked
 * without an office program. RTF travels through the converter's Stream: an import fills it, and
 * an export takes what lies after its position. The last test makes a round trip through the real
 * LibreOffice and is skipped where that is not installed.
 */
#include "richtext/interchange/RPOfficeConverter.h"
#include "richtext/interchange/RPLibreOfficeBackend.h"
#include "richtext/interchange/tests/RPWriterTestSupport.h"

#include <filesystem>

using namespace richtext;
using namespace richtext::testing;

namespace {

namespace fs = std::filesystem;

// Converters that copy files and record what they were given.
class TFakeBackend : public TRPOfficeConverterBackend {
public:
    // Long enough to be read in several chunks, so that an import reports progress more than once.
    std::string Produced = std::string(10000, 'r');
    // Returned by every conversion; anything but 0 stands for a failure, and then no target file
    // is written.
    uint16_t Result = 0;
    std::vector<std::string> Sources;
    int32_t Conversions = 0;

    // Ignores the direction, so imports and exports have the same two converters. One of them is
    // HTML, which lets a test see the exclusions work.
    void ListConverters(TRPConverterDirection, TRPOfficeCnvList& List) override {
        for (auto [name, filter, html] :
             {std::tuple{"Word", "*.doc;*.dot", false}, std::tuple{"Web page", "*.htm", true}}) {
            auto info = std::make_unique<TRPOfficeConverterInfo>();
            info->Name = name;
            info->Filter = filter;
            info->IsHTML = html;
            List.Add(std::move(info));
        }
    }
    uint16_t Convert(TRPConverterDirection, const TRPOfficeConverterInfo&,
                     const std::string& Source, const std::string& Target) override {
        ++Conversions;
        // Keeps the contents and not the path, so a test can examine the input after the call,
        // whatever has become of the file.
        Sources.push_back(ReadFile(Source));
        if (Result == 0) std::ofstream(Target, std::ios::binary) << Produced;
        return Result;
    }
};

class RPOfficeConverter : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        auto fake = std::make_unique<TFakeBackend>();
        // The converter takes ownership of the fake; this plain pointer is valid only as long as
        // the converter lives.
        backend = fake.get();
        converter = std::make_unique<TRPOfficeConverter>(std::move(fake));
        converter->OnConverting = [this](TRPOfficeConverter&, int32_t percent) {
            progress.push_back(percent);
        };
        folder = TempPath("rpconverter", "files");
        // The folder has to exist before a test writes its source file or exports into it.
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    TFakeBackend* backend = nullptr;
    std::unique_ptr<TRPOfficeConverter> converter;
    std::vector<int32_t> progress;
    std::string folder;
};

TEST_F(RPOfficeConverter, ListsAndFilters) {
    EXPECT_EQ(converter->GetImportFilter(), "Word|*.doc;*.dot|Web page|*.htm");
    converter->ExtensionsInFilter = true;
    EXPECT_EQ(converter->GetExportFilter(),
              "Word (*.doc;*.dot)|*.doc;*.dot|Web page (*.htm)|*.htm");

    // The HTML exclusions apply when a list is made; lists are kept.
    TRPOfficeConverter other(std::make_unique<TFakeBackend>());
    other.ExcludeHTMLExportConverter = true;
    EXPECT_EQ(other.GetImportConverters().Count(), 2);
    EXPECT_EQ(other.GetExportConverters().Count(), 1);
    // The import list was already made for the count above, so this flag comes too late and both
    // converters remain.
    other.ExcludeHTMLImportConverter = true;
    EXPECT_EQ(other.GetImportConverters().Count(), 2);

    // Without LibreOffice there are no converters.
    TRPOfficeConverter none(std::make_unique<TRPLibreOfficeBackend>("/no/such/soffice"));
    EXPECT_EQ(none.GetImportConverters().Count(), 0);
    EXPECT_EQ(none.GetExportFilter(), "");
    // Index 0 is already out of range in an empty list, so the import fails with the converter's
    // own error code.
    EXPECT_FALSE(none.ImportFile(folder + "/x.doc", 0));
    EXPECT_EQ(none.ErrorCode, rpcnvNoSuchConverter);
}

TEST_F(RPOfficeConverter, AnImportBringsRTFIntoTheStream) {
    const std::string source = folder + "/in.doc";
    std::ofstream(source) << "foreign";
    EXPECT_TRUE(converter->ImportFile(source, 0));
    EXPECT_EQ(converter->ErrorCode, 0);
    EXPECT_EQ(converter->Stream.DataString(), backend->Produced);
    EXPECT_EQ(backend->Sources.back(), "foreign");
    // Progress chunk by chunk, up to the whole.
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), 100);

    backend->Result = 7;
    // The backend's code is passed on as ErrorCode, and the stream is emptied, so the RTF of the
    // earlier import cannot be taken for the result of this one.
    EXPECT_FALSE(converter->ImportFile(source, 0));
    EXPECT_EQ(converter->ErrorCode, 7);
    EXPECT_EQ(converter->Stream.Size(), 0);
    // The fake has converters 0 and 1 only. Index 2 gives rpcnvNoSuchConverter even though the
    // backend is still set to return 7.
    EXPECT_FALSE(converter->ImportFile(source, 2));
    EXPECT_EQ(converter->ErrorCode, rpcnvNoSuchConverter);
}

TEST_F(RPOfficeConverter, AnExportTakesTheRestOfTheStream) {
    RPStreamWrite(converter->Stream, "skip{\\rtf1 text}");
    // Position 4 lies just after "skip", so only the RTF behind it reaches the converter.
    converter->Stream.SetPosition(4);
    const std::string target = folder + "/out.doc";
    EXPECT_TRUE(converter->ExportFile(target, 0));
    EXPECT_EQ(backend->Sources.back(), "{\\rtf1 text}");
    EXPECT_EQ(ReadFile(target), backend->Produced);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);

    // Nothing left to export: success, no converter run and no file.
    fs::remove(target);
    // The first export read the stream to its end. The target was removed beforehand so that its
    // absence shows nothing was written, and the count of conversions stays at 1.
    EXPECT_TRUE(converter->ExportFile(target, 0));
    EXPECT_EQ(converter->ErrorCode, 0);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(backend->Conversions, 1);
}

TEST_F(RPOfficeConverter, ADocumentIsExportedAsRTF) {
    doc.AddText("exported", 0, 0);
    EXPECT_TRUE(converter->ExportRichPane(folder + "/doc.doc", doc, 0));
    EXPECT_EQ(backend->Sources.back().rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(backend->Sources.back().find("exported\\par}"), std::string::npos);
    // After a document's export the stream is empty again, so its RTF does not linger for a later
    // export.
    EXPECT_EQ(converter->Stream.Size(), 0);
}

TEST_F(RPOfficeConverter, LibreOfficeConvertsBothWays) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    TRPOfficeConverter office;
    // Finds a converter by name, since its index may differ between the two directions; -1 means
    // it is not in the list.
    auto indexOf = [](TRPOfficeCnvList& list, const std::string& name) {
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.GetItem(i)->Name == name) return i;
        return -1;
    };
    const int32_t exportDocx = indexOf(office.GetExportConverters(), "Microsoft Word 2007-365");
    const int32_t importDocx = indexOf(office.GetImportConverters(), "Microsoft Word 2007-365");
    // Asserted and not just expected, because the indexes are passed to the converter below and -1
    // would be no converter.
    ASSERT_GE(exportDocx, 0);
    ASSERT_GE(importDocx, 0);
    doc.AddText(Ansi("Žluťoučký kůň"), 0, 0);
    doc.AddText("second paragraph", 1, 0);
    // The blank in the name also tests that paths reach the program in one piece.
    const std::string docx = folder + "/round trip.docx";
    ASSERT_TRUE(office.ExportRichPane(docx, doc, exportDocx)) << office.ErrorCode;
    // A docx file is a ZIP archive, and those begin with the letters PK.
    EXPECT_EQ(ReadFile(docx).rfind("PK", 0), 0u);
    // The import replaces the stream's contents, so the RTF checked below comes from the docx file
    // and not from the export.
    ASSERT_TRUE(office.ImportFile(docx, importDocx)) << office.ErrorCode;
    const std::string rtf = office.Stream.DataString();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("second paragraph"), std::string::npos);
}

} // namespace
