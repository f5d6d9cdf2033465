// The page header and footer of the print commands: the placeholders, the
// first page number, the first page left without a line, and the lines
// placed above and below the printable area of a printed PDF.
#include "richtext/actions/print/RPAHeaderFooter.h"

#include "richtext/interchange/print/tests/PrintTestSupport.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

TEST(RPAHeaderFooterText, PlaceholdersAreReplaced) {
    const rtl::TDateTime now = rtl::EncodeDateTime(2026, 3, 4, 15, 6, 0, 0);
    const struct {
        const char* text;
        std::string expanded;
    } cases[] = {
        {"- &p -", "- 2 -"},
        {"Page &p of &P", "Page 2 of 3"},
        {"A && B", "A & B"},
        {"&x&", "&x&"},
        {"Total &", "Total &"}, // a lone "&" at the end stays as it is
        {"&d &t", rtl::DateToStr(now) + " " + rtl::TimeToStr(now)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RPAExpandHeaderFooterText(c.text, 2, 3, now), c.expanded) << c.text;
    // The locale's short forms show the day and the minutes.
    EXPECT_NE(rtl::DateToStr(now).find('4'), std::string::npos) << rtl::DateToStr(now);
    EXPECT_NE(rtl::TimeToStr(now).find("06"), std::string::npos) << rtl::TimeToStr(now);
}

class RPAHeaderFooter : public PrintTest {
protected:
    void TearDown() override {
        RPAGetHeaderInfo().Text = "- &p -";
        RPAGetFooterInfo().Text.clear();
        RPAGetFooterInfo().PrintOnFirstPage = true;
        RPAFirstPageNo = 1;
    }
};

TEST_F(RPAHeaderFooter, LinesStandAboveAndBelowThePrintableArea) {
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    Format();
    Paragraph("Body", 2 * LinesPerPage() + 2, 0);
    RPAGetHeaderInfo().Text = "Page &p of &P";
    RPAGetFooterInfo().Text = "Footer && notes";
    RPAGetFooterInfo().PrintOnFirstPage = false;
    RPAGetFooterInfo().Alignment = gui::taRightJustify;
    RPAFirstPageNo = 5;
    int32_t earlier = 0;
    print->OnPagePrepaint = [&](TRPPrint&, int32_t, gui::TCanvas&, bool, const gui::TRect&,
                                const gui::TRect&) { ++earlier; };
    {
        TRPAPagePrepaintHook hook(*print);
        ASSERT_EQ(Format(), 3);
        SavePages("header-footer");
        print->Print("header and footer", 1, false);
    }
    // The handler the component had ran first on every page and is back.
    EXPECT_EQ(earlier, 6);
    ASSERT_TRUE(print->OnPagePrepaint);
    ASSERT_EQ(PdfPages(), 3);
    for (int32_t page = 1; page <= 3; ++page) {
        const std::string text = PdfText(page);
        const std::string header = "Page " + std::to_string(page + 4) + " of 3";
        const size_t at = text.find(header);
        ASSERT_NE(at, std::string::npos) << text;
        // The header comes before the body, the footer after it.
        EXPECT_LT(at, text.find("Body")) << text;
        const size_t footer = text.find("Footer & notes");
        if (page == 1) {
            EXPECT_EQ(footer, std::string::npos) << text;
        } else {
            ASSERT_NE(footer, std::string::npos) << text;
            EXPECT_GT(footer, text.rfind("Body")) << text;
        }
    }
}

} // namespace
