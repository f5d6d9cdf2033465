// The page header and footer that every printout of the print commands
// carries: one line of text above and one below the printable area, with
// placeholders for the page number ("&p"), the page count ("&P"), today's
// date ("&d"), the time ("&t") and an ampersand ("&&"). The print commands
// hook them into the print component's page-prepaint event.
#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/StdControls.h"
#include "platform/rtl/DateTime.h"
#include "richtext/interchange/print/RPPrint.h"

#include <string>

namespace richtext {

// The description of the page header or of the page footer.
struct THFInfo {
    THFInfo();
    gui::TFont Font;
    // UTF-8, whatever the language of the dialogs.
    std::string Text;
    gui::TAlignment Alignment = gui::taCenter;
    bool PrintOnFirstPage = true;
};

// The header ("- &p -" at first) and the footer (empty at first), made on
// first use.
THFInfo& RPAGetHeaderInfo();
THFInfo& RPAGetFooterInfo();
// The number the first page shows (1 at start).
extern int32_t RPAFirstPageNo;

// The text with its placeholders replaced; any other character after "&"
// stays with its "&".
std::string RPAExpandHeaderFooterText(const std::string& Text, int32_t PageNo, int32_t PageCount,
                                      rtl::TDateTime Now);
// Draws a header (or footer) line one twentieth of an inch above (below)
// PrintAreaRect for page PageNo of PageCount; nothing for an empty text or
// on page 1 when the line is not printed there.
void RPADrawHeaderFooter(const THFInfo& Info, bool Header, int32_t PageNo, int32_t PageCount,
                         gui::TCanvas& Canvas, const gui::TRect& PrintAreaRect);

// While it lives, the print component's pages get the header and the
// footer after the page-prepaint handler the component had, which is put
// back when the hook ends.
class TRPAPagePrepaintHook {
public:
    explicit TRPAPagePrepaintHook(TRPPrint& Print);
    ~TRPAPagePrepaintHook();
    TRPAPagePrepaintHook(const TRPAPagePrepaintHook&) = delete;
    TRPAPagePrepaintHook& operator=(const TRPAPagePrepaintHook&) = delete;

private:
    TRPPrint& print_;
    TRPPagePrepaintEvent saved_;
};

} // namespace richtext
