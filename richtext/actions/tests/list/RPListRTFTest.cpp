// The lists the toggles and the gallery make, written as RTF and read by
// LibreOffice (skipped without it): each paragraph keeps its number, a
// continued list counts on and a new one starts again.
#include "ListTestSupport.h"

#include "platform/rtl/Streams.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/dialogs/RPListGalleryForm.h"
#include "richtext/actions/list/RPAListActions.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;
namespace fs = std::filesystem;

namespace {

// The text the line holding Word begins with, before Word.
std::string LineBefore(const std::string& Text, const std::string& Word) {
    const size_t at = Text.find(Word);
    if (at == std::string::npos) return "(missing)";
    const size_t start = Text.rfind('\n', at);
    std::string head = Text.substr(start == std::string::npos ? 0 : start + 1,
                                   at - (start == std::string::npos ? 0 : start + 1));
    std::erase_if(head, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.erase(0, 3); // the file's byte-order mark
    return head;
}

class ListRTF : public ListTest {};

TEST_F(ListRTF, LibreOfficeReadsTheNumbers) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    Start({"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}, 0, 0);
    TrvActionParaNumbering numbering;
    TrvActionParaBullets bullets;
    TrvActionParaList gallery;
    SelectParas(0, 1);
    Run(numbering); // 1. alpha, 2. beta
    CaretIn(2);
    Run(bullets); // a bullet breaks the list
    CaretIn(3);
    Run(numbering); // a list of its own: 1. delta
    CaretIn(4);
    Run(numbering); // goes on: 2. epsilon
    CaretIn(5);
    AnswerDialogs<TfrmRPListGallery>([](TfrmRPListGallery& g) {
        g.SetActivePage(1);
        g.rg2->SetItemIndex(6); // a), b), ...
        g.cmbNumbering->SetItemIndex(g.cmbNumbering->Items().GetCount() - 1);
        g.cmbNumberingClick();
        return gui::mrOk;
    });
    Run(gallery); // a) zeta
    const std::vector<std::string> markers = {"1.", "2.", "", "1.", "2.", "a)"};
    for (size_t i = 0; i < markers.size(); ++i) {
        if (!markers[i].empty()) {
            EXPECT_EQ(Lists()[i].Marker, markers[i]) << i;
        }
    }

    rtl::TMemoryStream rtf;
    ASSERT_TRUE(editor->SaveRTFToStream(rtf, false));
    const std::string folder = TempPath("rplists", "office");
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / "lists.rtf", std::ios::binary) << rtf.DataString();
    fs::create_directories(RP_ARTIFACTS_DIR);
    fs::copy_file(fs::path(folder) / "lists.rtf", fs::path(RP_ARTIFACTS_DIR) / "lists.rtf",
                  fs::copy_options::overwrite_existing);
    RunCommand(SofficeCommand(folder) + " --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
               folder + "/out' '" + folder + "/lists.rtf'");
    std::ifstream in(fs::path(folder) / "out" / "lists.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::pair<const char*, const char*> expected[] = {
        {"alpha", "1."}, {"beta", "2."}, {"delta", "1."}, {"epsilon", "2."}, {"zeta", "a)"}};
    for (const auto& [word, number] : expected)
        EXPECT_EQ(LineBefore(text, word), number) << word << " in:\n" << text;
    const std::string bullet = LineBefore(text, "gamma");
    EXPECT_TRUE(bullet.find_first_of("0123456789") == std::string::npos) << text;
}

} // namespace
