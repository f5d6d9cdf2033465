/*
 * Keeps one shared header and one shared footer description, and draws them as single lines just
 * outside the print area of each page. TRPAPagePrepaintHook wraps the print component's prepaint
 * handler: the earlier handler runs first, then both lines are expanded and drawn. Changes made
 * through the two getters last for the whole program and show on the next page painted.
 */
#include "richtext/actions/print/RPAHeaderFooter.h"

#include "platform/gui/Canvas.h"
#include "platform/rtl/CodePage.h"

#include <memory>

namespace richtext {

int32_t RPAFirstPageNo = 1;

THFInfo::THFInfo() {
    Font.SetName("Arial");
    Font.SetSize(10);
}

THFInfo& RPAGetHeaderInfo() {
    static const std::unique_ptr<THFInfo> header = [] {
        auto info = std::make_unique<THFInfo>();
        info->Text = "- &p -";
        return info;
    }();
    return *header;
}

THFInfo& RPAGetFooterInfo() {
    static const std::unique_ptr<THFInfo> footer = std::make_unique<THFInfo>();
    return *footer;
}

// One pass from left to right, and inserted text is not scanned again: "&&p" gives a literal "&p",
// not a page number.
std::string RPAExpandHeaderFooterText(const std::string& Text, int32_t PageNo, int32_t PageCount,
                                      rtl::TDateTime Now) {
    std::string result;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '&' || i + 1 == Text.size()) {
            result += Text[i];
            continue;
        }
        switch (Text[++i]) {
        case 'p':
            result += std::to_string(PageNo);
            break;
        case 'P':
            result += std::to_string(PageCount);
            break;
        case 'd':
            result += rtl::DateToStr(Now);
            break;
        case 't':
            result += rtl::TimeToStr(Now);
            break;
        case '&':
            result += '&';
            break;
        default:
            result += '&';
            result += Text[i];
        }
    }
    return result;
}

void RPADrawHeaderFooter(const THFInfo& Info, bool Header, int32_t PageNo, int32_t PageCount,
                         gui::TCanvas& Canvas, const gui::TRect& PrintAreaRect) {
    // The first-page test uses the page's position in the printout, before RPAFirstPageNo shifts
    // it. With a first number of 5, position 1 shows 5 and position 3 shows 7.
    if (Info.Text.empty() || (PageNo == 1 && !Info.PrintOnFirstPage)) return;
    const std::u16string text = rtl::Utf8ToUtf16(
        RPAExpandHeaderFooterText(Info.Text, PageNo + RPAFirstPageNo - 1, PageCount, rtl::Now()));
    // The point size holds at the canvas font's resolution.
    Canvas.Font.Assign(Info.Font);
    Canvas.Font.SetSize(Info.Font.GetSize());
    const int32_t ppi = Canvas.Font.GetPixelsPerInch();
    const int32_t height = Canvas.TextHeight(text);
    // TextOut takes the top of the line, so a header also moves up by its own height. At 600
    // pixels an inch the gap is 30: an area top of 400 and a text height of 100 put the header at
    // 270.
    const int32_t top =
        Header ? PrintAreaRect.Top - height - ppi / 20 : PrintAreaRect.Bottom + ppi / 20;
    const int32_t width = Canvas.TextWidth(text);
    int32_t x = PrintAreaRect.Left;
    if (Info.Alignment == gui::taRightJustify)
        x = PrintAreaRect.Right - width;
    else if (Info.Alignment == gui::taCenter)
        x = PrintAreaRect.Left + (PrintAreaRect.Width() - width) / 2;
    Canvas.Brush.Style = gui::bsClear;
    Canvas.TextOut(x, top, text);
}

TRPAPagePrepaintHook::TRPAPagePrepaintHook(TRPPrint& Print)
    : print_(Print), saved_(Print.OnPagePrepaint) {
    // The lambda holds its own copy of the earlier handler and does not refer to the hook object.
    print_.OnPagePrepaint = [saved = saved_](TRPPrint& Sender, int32_t PageNo, gui::TCanvas& Canvas,
                                             bool Preview, const gui::TRect& PageRect,
                                             const gui::TRect& PrintAreaRect) {
        if (saved) saved(Sender, PageNo, Canvas, Preview, PageRect, PrintAreaRect);
        const int32_t pages = Sender.GetPageCount();
        RPADrawHeaderFooter(RPAGetHeaderInfo(), true, PageNo, pages, Canvas, PrintAreaRect);
        RPADrawHeaderFooter(RPAGetFooterInfo(), false, PageNo, pages, Canvas, PrintAreaRect);
    };
}

TRPAPagePrepaintHook::~TRPAPagePrepaintHook() {
    // This overwrites whatever handler is set now, so nested hooks must end in reverse order, and
    // the component must outlive the hook.
    print_.OnPagePrepaint = saved_;
}

} // namespace richtext
