// The print component: margins in millimetres against the printer's
// unprintable area, mirrored margins, the formatting counter, copies and
// collation, a printer failure in the middle of a job, printing from a copy
// of the view's document, PDFs of long documents read back page by page,
// and pages drawn on pictures for pixel probes.
#include "PrintTestSupport.h"

#include "platform/gui/PrinterPaper.h"
#include "platform/rtl/Exception.h"
#include "richtext/model/RPControlItem.h"
#include "richtext/table/RPTableItem.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class RPPrintTest : public PrintTest {
protected:
    std::vector<int32_t> printed;
    void RecordPrintedPages() {
        print->OnSendingToPrinter = [this](TCustomRPFormattedData&, int32_t page,
                                           TRPPrintingStep step) {
            if (step == rppsProceeding) printed.push_back(page);
        };
    }
};

TEST_F(RPPrintTest, MarginsInsideTheUnprintableAreaMoveTheText) {
    Line("Text");
    print->LeftMarginMM = print->RightMarginMM = 20;
    printer.SetUnprintableMarginsMM(30, 5, 0, 0);
    Format();
    const int32_t off = printer.GetPhysicalOffsetX();
    const int32_t margin20 = rtl::MulDiv(20, 96 * 5, 127);
    ASSERT_GT(off, margin20);
    // Automatic correction: the left margin becomes 0 and the right margin
    // loses the same amount, so the text keeps its width.
    EXPECT_EQ(Data().PageLeft, 0);
    EXPECT_EQ(Data().PageRight, margin20 - (off - margin20));
    const int32_t width = Data().ClientWidth;
    print->FixMarginsMode = rpfmmIgnore;
    Format();
    EXPECT_EQ(Data().PageLeft, margin20 - off);
    EXPECT_EQ(Data().PageRight, margin20);
    EXPECT_EQ(Data().ClientWidth, width);
}

TEST_F(RPPrintTest, MirroredMarginsServeEvenPages) {
    for (int32_t i = 0; i < 40; ++i)
        Line("Line " + std::to_string(i));
    print->LeftMarginMM = 25;
    print->RightMarginMM = 5;
    print->MirrorMargins = true;
    ASSERT_GT(Format(), 1);
    EXPECT_EQ(Data().GetPrintableAreaLeft(1), rtl::MulDiv(25, 96 * 5, 127));
    EXPECT_EQ(Data().GetPrintableAreaLeft(2), rtl::MulDiv(5, 96 * 5, 127));
}

TEST_F(RPPrintTest, FormatCounterWrapsAt10000) {
    Line("Text");
    print->FormatCounter = 9998;
    Format();
    EXPECT_EQ(print->FormatCounter, 9999);
    Format();
    EXPECT_EQ(print->FormatCounter, 0);
}

TEST_F(RPPrintTest, CopiesAndCollationOrderThePages) {
    Format();
    const int32_t count = 3 * LinesPerPage();
    for (int32_t i = 0; i < count; ++i)
        Line("Line " + std::to_string(i));
    ASSERT_GE(Format(), 3);
    RecordPrintedPages();
    print->PrintPages(1, 3, "uncollated", 2, false);
    EXPECT_EQ(printed, (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
    if (HavePopplerTools()) {
        EXPECT_EQ(PdfPages(), 6);
    }
    printed.clear();
    print->PrintPages(1, 3, "collated", 2, true);
    EXPECT_EQ(printed, (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
    printed.clear();
    bool fired = false;
    print->OnSendingToPrinter = [&](TCustomRPFormattedData&, int32_t, TRPPrintingStep) {
        fired = true;
    };
    print->PrintPages(3, 2, "nothing", 1, false);
    // A range the printout lacks a page of is refused before the job.
    const int32_t pages = print->GetPageCount();
    for (auto [first, last] : {std::pair(0, 1), std::pair(pages, pages + 1)}) {
        try {
            print->PrintPages(first, last, "beyond", 1, false);
            ADD_FAILURE() << first << ".." << last << " printed";
        } catch (const ERichPaneError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid page number is specified for printing");
        }
    }
    EXPECT_FALSE(fired);
    EXPECT_FALSE(printer.IsPrinting());
}

TEST_F(RPPrintTest, PrinterFailureAbortsTheJobAndRestoresCopies) {
    for (int32_t i = 0; i < 40; ++i)
        Line("Line " + std::to_string(i));
    ASSERT_GT(Format(), 1);
    printer.Copies = 5;
    print->OnSendingToPrinter = [](TCustomRPFormattedData&, int32_t page, TRPPrintingStep step) {
        if (step == rppsProceeding && page == 2) throw rtl::Exception("out of paper");
    };
    EXPECT_THROW(print->Print("failing", 2, false), rtl::Exception);
    EXPECT_EQ(printer.Copies, 5);
    EXPECT_FALSE(printer.IsPrinting());
    // The printer works for the next job.
    print->OnSendingToPrinter = nullptr;
    EXPECT_NO_THROW(print->Print("next", 1, false));
    // A file that cannot be written fails at the start, also restoring.
    printer.SetOutputFile("/nonexistent-folder/out.pdf");
    EXPECT_THROW(print->Print("unwritable", 3, false), rtl::Exception);
    EXPECT_EQ(printer.Copies, 5);
    EXPECT_FALSE(printer.IsPrinting());
}

TEST_F(RPPrintTest, PrintsFromACopyOfTheViewsDocument) {
    // Tags that are texts, as a link's address is in the chat, are copied
    // as texts.
    pane->Options.Include(rpoTagsArePChars);
    Line("Original text");
    pane->AppendTextWithTag(" with a link", 0, -1, {0, "https://example.com/a \"b\""});
    pane->FormatDocument();
    ASSERT_NO_THROW(Format());
    ASSERT_EQ(Data().GetItemCount(), 2);
    EXPECT_NE(&Data().GetItem(1)->Tag, &pane->GetItem(1)->Tag); // a copy, not shared
    EXPECT_EQ(Data().GetItem(1)->Tag.Text, "https://example.com/a \"b\"");
    // The view changes after formatting: the printout keeps its own items.
    pane->Clear();
    pane->AddText("Edited", 0, 0);
    pane->FormatDocument();
    print->Print("copy", 1, false);
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_NE(PdfText(1).find("Original text with a link"), std::string::npos);
    EXPECT_EQ(PdfText(1).find("Edited"), std::string::npos);
    EXPECT_EQ(sheet.GetParaStyles().Count(), 4);
}

TEST_F(RPPrintTest, LongDocumentInPdfHasEveryPageInOrder) {
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    printer.SetResolution(300);
    printer.SetPaperSizeMM(148, 210);
    print->MirrorMargins = true;
    print->LeftMarginMM = 30;
    for (int32_t section = 1; section <= 6; ++section) {
        Line("Heading " + std::to_string(section), 2);
        Paragraph("Section " + std::to_string(section) + " line", 25, 0);
        AddNote<TRPFootnoteItemInfo>("Footnote of section " + std::to_string(section), 2);
    }
    AddNote<TRPEndnoteItemInfo>("Endnote text", 3);
    const int32_t pages = Format();
    ASSERT_GT(pages, 3);
    print->PrintPages(1, pages, "long", 1, false);
    EXPECT_EQ(PdfPages(), pages);
    EXPECT_NE(PdfPageSize().find("420 x 595"), std::string::npos) << PdfPageSize(); // 148 x 210 mm
    for (int32_t p = 1; p <= Data().GetMainPageCount(); ++p) {
        const std::string text = PdfText(p);
        // Every heading is followed on its page by its section's first line.
        for (int32_t section = 1; section <= 6; ++section) {
            const std::string heading = "Heading " + std::to_string(section);
            if (text.find(heading) == std::string::npos) continue;
            EXPECT_NE(text.find("Section " + std::to_string(section) + " line 1"),
                      std::string::npos)
                << "page " << p;
        }
        // Footnotes print on the page of their reference.
        if (!Data().Pages[p - 1].FootnoteList.empty()) {
            EXPECT_NE(text.find("Footnote of section"), std::string::npos) << "page " << p;
        }
    }
    EXPECT_NE(PdfText(pages).find("Endnote text 3"), std::string::npos);
    // Footnotes are numbered on every page anew: the second section's
    // reference shows 1 on its page.
    for (int32_t p = 1; p <= Data().GetMainPageCount(); ++p)
        if (PdfText(p).find("Section 2 line 25") != std::string::npos) {
            EXPECT_NE(PdfText(p).find("Section 2 line 251"), std::string::npos) << PdfText(p);
        }
    // Mirrored margins: odd pages start at the left margin (30 mm from the
    // left edge), even pages at the right one (10 mm); 72 points an inch.
    EXPECT_NEAR(PdfLeftmostWord(1), 30 * 72 / 25.4, 3);
    EXPECT_NEAR(PdfLeftmostWord(2), 10 * 72 / 25.4, 3);
}

TEST_F(RPPrintTest, PagesDrawnOnPicturesShowColoursByMode) {
    Line("Red paragraph background", 3);
    Format();
    const int32_t x = Data().PageLeft + 4, y = Data().PageTop + 4;
    EXPECT_EQ(Render(1).pixelColor(x, y), QColor(Qt::red));
    print->ColorMode = rpcmGrayScale;
    Format();
    const QColor gray = Render(1).pixelColor(x, y);
    EXPECT_EQ(gray.red(), gray.green());
    EXPECT_EQ(gray.green(), gray.blue());
    EXPECT_NE(gray, QColor(Qt::white));
    // Page 0 draws nothing; a page beyond the last draws the page colour
    // only, and a transparent background none.
    pane->Color = gui::clBlue;
    print->ColorMode = rpcmColor;
    Format();
    EXPECT_EQ(Render(0).pixelColor(x, y), QColor(Qt::white));
    EXPECT_EQ(Render(5).pixelColor(x, y), QColor(Qt::blue));
    print->TransparentBackground = true;
    Format();
    EXPECT_EQ(Render(5).pixelColor(x, y), QColor(Qt::white));
}

// Letter spacing is given in screen pixels and laid out in printer pixels:
// the printed run ends where its draw item does, on a printer of another
// resolution too.
TEST_F(RPPrintTest, LetterSpacingPrintsAsWideAsItWasLaidOut) {
    printer.SetResolution(300);
    TFontInfo& spaced = *sheet.GetTextStyles().Add();
    spaced.FontName = "Liberation Sans";
    spaced.Size = 10;
    spaced.CharSpacing = 10;
    Line("spaced", 0, sheet.GetTextStyles().Count() - 1);
    Format();
    const TRPDrawLineInfo& d = *Data().DrawLines.GetItem(0);
    const int32_t extra = rtl::MulDiv(spaced.CharSpacing, 300, 96);
    const QImage page = Render(1);
    int32_t inkRight = -1;
    for (int32_t y = 0; y < page.height(); ++y)
        for (int32_t x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) != QColor(Qt::white)) inkRight = std::max(inkRight, x);
    // The spacing follows every character, the last one too.
    const int32_t right = Data().PageLeft + d.Left + d.Width;
    EXPECT_LE(inkRight, right);
    EXPECT_GT(inkRight, right - 2 * extra);
}

// Besides the text the page draws what the screen draws with it: the
// style sheet's text backgrounds under the runs, and the checkpoint marks
// when the view shows them.
TEST_F(RPPrintTest, TextBackgroundsAndCheckpointMarksPrintAsOnTheScreen) {
    sheet.OnDrawTextBack = [](TRPStyle&, gui::TCanvas& Canvas, int32_t, int32_t Left, int32_t Top,
                              int32_t Width, int32_t Height, TRPTextDrawStates, bool&) {
        Canvas.Brush.Style = gui::bsSolid;
        Canvas.Brush.Color = gui::clYellow;
        Canvas.FillRect(gui::Bounds(Left, Top, Width, Height));
    };
    Line("Text");
    pane->RPData().AddNamedCheckpoint("mark", false, {});
    Line("Checked");
    pane->Options.Include(rpoShowCheckpoints);
    Format();
    const TRPDrawLineInfo& text = *Data().DrawLines.GetItem(0);
    const TRPDrawLineInfo& checked = *Data().DrawLines.GetItem(1);
    const QImage page = Render(1);
    EXPECT_EQ(page.pixelColor(Data().PageLeft + text.Left + 1, Data().PageTop + text.Top + 1),
              QColor(Qt::yellow));
    int32_t marked = 0;
    for (int32_t x = 0; x < page.width(); ++x)
        if (page.pixelColor(x, Data().PageTop + checked.Top) == QColor(0, 128, 0)) ++marked;
    EXPECT_GT(marked, Data().ClientWidth / 4) << "a dotted line across the text";
}

TEST_F(RPPrintTest, PageBackgroundPictureFillsTheTextAreaOfEveryPage) {
    // A picture of two colours tiled over the text area, under the text.
    gui::TBitmap tile(8, 8);
    tile.Canvas().Brush.Color = gui::clBlue;
    tile.Canvas().FillRect({0, 0, 8, 8});
    tile.Canvas().Brush.Color = gui::clYellow;
    tile.Canvas().FillRect({0, 0, 4, 8});
    tile.Canvas().ReleasePainter();
    pane->SetBackgroundBitmap(&tile);
    pane->SetBackgroundStyle(bsTiledAndScrolled);
    Format();
    Paragraph("Text on a picture", LinesPerPage() + 3, 0);
    ASSERT_EQ(Format(), 2);
    SavePages("page-background");
    for (int32_t page = 1; page <= 2; ++page) {
        const QImage image = Render(page);
        // Tiles start at the text area's top-left on every page (nothing
        // scrolls on paper); the margins stay white.
        const int32_t x = Data().PageLeft, y = Data().PageTop + Data().GetTextHeight() - 2;
        EXPECT_EQ(image.pixelColor(x + 1, y), QColor(Qt::yellow)) << "page " << page;
        EXPECT_EQ(image.pixelColor(x + 5, y), QColor(Qt::blue)) << "page " << page;
        EXPECT_EQ(image.pixelColor(x - 2, y), QColor(Qt::white)) << "page " << page;
    }
}

TEST_F(RPPrintTest, PicturePrintedThroughABitmapShowsWhatLiesUnderIt) {
    // A picture that is transparent all over, on a red paragraph and on a
    // page background of blue.
    gui::TBitmap tile(4, 4);
    tile.Canvas().Brush.Color = gui::clBlue;
    tile.Canvas().FillRect({0, 0, 4, 4});
    tile.Canvas().ReleasePainter();
    pane->SetBackgroundBitmap(&tile);
    pane->SetBackgroundStyle(bsTiled);
    auto transparentPicture = [] {
        auto picture = std::make_unique<gui::TBitmap>(30, 30);
        picture->Canvas().Brush.Color = gui::clLime;
        picture->Canvas().FillRect({0, 0, 30, 30});
        picture->Canvas().ReleasePainter();
        picture->SetTransparent(true);
        return picture;
    };
    Line("Red", 3);
    for (int32_t paraNo : {3, 0}) {
        auto item =
            TRPGraphicItemInfo::CreateWith(&pane->RPData(), transparentPicture(), rpvaBaseline);
        item->ParaNo = paraNo;
        item->Spacing = 0;
        pane->AddItem({}, std::move(item));
    }
    Format();
    SavePages("picture-through-bitmap");
    const QImage image = Render(1);
    for (int32_t i = 0; i < Data().DrawLines.Count(); ++i) {
        const TRPDrawLineInfo& d = *Data().DrawLines.GetItem(i);
        if (Data().GetItem(d.ItemNo)->StyleNo >= 0) continue;
        const QColor under =
            Data().GetItem(d.ItemNo)->ParaNo == 3 ? QColor(Qt::red) : QColor(Qt::blue);
        EXPECT_EQ(image.pixelColor(Data().PageLeft + d.Left + 15, Data().PageTop + d.Top + 15),
                  under)
            << "item " << d.ItemNo;
    }
}

TEST_F(RPPrintTest, PictureTooLargeForABitmapPrintsItselfDirectly) {
    // A small picture a received body stretches to the largest size: a
    // bitmap of that size would hold a gigabyte.
    auto image = std::make_unique<gui::TBitmap>(2, 2);
    image->Canvas().Brush.Color = gui::clLime;
    image->Canvas().FillRect({0, 0, 2, 2});
    image->Canvas().ReleasePainter();
    auto picture = TRPGraphicItemInfo::CreateWith(&pane->RPData(), std::move(image), rpvaBaseline);
    picture->ImageWidth = picture->ImageHeight = gui::kMaxGraphicSide;
    picture->Spacing = 0;
    pane->AddItem({}, std::move(picture));
    Line("After");
    const int32_t pages = Format();
    ASSERT_GE(pages, 1);
    EXPECT_EQ(Render(1).pixelColor(Data().PageLeft + 4, Data().PageTop + 4), QColor(Qt::green));
    gui::TBitmap preview(print->GetPreviewPageWidth() / 4, print->GetPreviewPageHeight() / 4);
    print->DrawPreview(1, preview.Canvas(), {0, 0, preview.GetWidth(), preview.GetHeight()});
    print->Print("stretched", 1, false);
    if (HavePopplerTools()) {
        EXPECT_EQ(PdfPages(), pages);
    }
}

TEST_F(RPPrintTest, PreviewScalesThePageIntoItsRectangle) {
    Line("Red paragraph background", 3);
    Format();
    gui::TBitmap preview(300, 300);
    gui::TCanvas& canvas = preview.Canvas();
    canvas.Brush.Color = gui::clBlack;
    canvas.FillRect({0, 0, 300, 300});
    const int32_t w = print->GetPreviewPageWidth() / 2, h = print->GetPreviewPageHeight() / 2;
    print->DrawPreview(1, canvas, {10, 10, 10 + w, 10 + h});
    canvas.ReleasePainter();
    const QImage image = canvas.Image()->copy();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(11, 11), QColor(Qt::white));
    const int32_t px = 10 + rtl::MulDiv(Data().PageLeft + 4, w, Data().PageWidth);
    const int32_t py = 10 + rtl::MulDiv(Data().PageTop + 3, h, Data().PageHeight);
    const QColor red = image.pixelColor(px, py); // smoothed by the scaling
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green() + red.blue(), 40);
    EXPECT_EQ(image.pixelColor(10 + w + 5, 10 + h + 5), QColor(Qt::black));
}

// Without a system printer the pages are made for the PDF printer.
TEST_F(RPPrintTest, NoSystemPrinterStillGivesPages) {
    if (gui::DefaultPrinterPaperSize()) GTEST_SKIP() << "a system printer is installed";
    gui::TPrinter system;
    TRPPrint noPrinter(system);
    Line("Text");
    noPrinter.CopyFromView(*pane);
    EXPECT_EQ(noPrinter.FormatPages(), 1);
    EXPECT_TRUE(noPrinter.HasPrinter());
    EXPECT_TRUE(noPrinter.IsReady());
}

} // namespace

namespace {

TEST_F(RPPrintTest, DocumentWithATablePrintsFromItsCopy) {
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    Line("Before the table");
    auto table = TRPTableItemInfo::CreateWith(2, 2, &pane->RPData());
    table->ParaNo = 0;
    pane->AddItem({}, std::move(table));
    Line("After the table");
    ASSERT_EQ(Format(), 1);
    // Tables have a stored form, so the printout owns a copy of them and
    // later edits of the view neither reach nor stop it.
    EXPECT_EQ(Data().GetItemCount(), 3);
    pane->AddText("Edited later", 0, 0);
    EXPECT_NO_THROW(print->Print("table", 1, false));
    EXPECT_FALSE(printer.IsPrinting());
    const std::string text = PdfText(1);
    EXPECT_NE(text.find("Before the table"), std::string::npos) << text;
    EXPECT_NE(text.find("After the table"), std::string::npos) << text;
    EXPECT_EQ(text.find("Edited later"), std::string::npos) << text;
}

} // namespace

namespace {

TEST_F(RPPrintTest, ItemTheCopyCannotCarryPrintsOnlyWhileTheViewIsUnchanged) {
    // A control whose class no reader can make: the printout shares the
    // view's items instead of copying them.
    class TUnreadable : public gui::TButton {};
    Line("Before the control");
    auto control = std::make_unique<TRPControlItemInfo>();
    control->Control = std::make_unique<TUnreadable>();
    control->ParaNo = 0;
    pane->AddItem({}, std::move(control));
    Line("After the control");
    ASSERT_EQ(Format(), 1);
    EXPECT_NO_THROW(Render(1));
    // An edit of the view after formatting: printing refuses and leaves
    // no job open.
    pane->AddText("Edited later", 0, 0);
    EXPECT_THROW(print->Print("refused", 1, false), ERichPaneError);
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_THROW(Render(1), ERichPaneError);
    // Formatting again takes the view as it is now.
    ASSERT_EQ(Format(), 1);
    EXPECT_NO_THROW(print->Print("formatted again", 1, false));
    if (!HavePopplerTools()) GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_NE(PdfText(1).find("Edited later"), std::string::npos);
}

TEST_F(RPPrintTest, ControlsPrintAsOnPrintComponentGivesThem) {
    gui::RegisterControlClasses();
    Line("Before the control");
    auto item = std::make_unique<TRPControlItemInfo>();
    auto button = std::make_unique<gui::TButton>();
    button->SetCaption("Press");
    button->SetBounds(0, 0, 60, 30);
    item->Control = std::move(button);
    item->ParaNo = 0;
    pane->AddItem({}, std::move(item));
    ASSERT_EQ(Format(), 1);
    const TRPDrawLineInfo& d = *Data().DrawLines.GetItem(Data().FindFirstDrawItemOf(1));
    auto middle = [&](const QImage& Page) {
        return Page.pixelColor(Data().PageLeft + d.Left + d.Width / 2,
                               Data().PageTop + d.Top + d.Height / 2);
    };
    // Without a handler the control prints as its own picture.
    const QColor own = middle(Render(1));
    EXPECT_NE(own, QColor(Qt::red));
    EXPECT_NE(own, QColor(Qt::white));

    std::vector<std::string> asked;
    print->OnPrintComponent = [&](TRPPrint& Sender, rtl::TComponent& PrintMe,
                                  std::unique_ptr<gui::TBitmap>& Image) {
        EXPECT_EQ(&Sender, print.get());
        asked.push_back(dynamic_cast<gui::TButton&>(PrintMe).GetCaption());
        Image = std::make_unique<gui::TBitmap>(60, 30);
        Image->Canvas().Brush.Color = gui::clRed;
        Image->Canvas().FillRect({0, 0, 60, 30});
        Image->Canvas().ReleasePainter();
    };
    const QImage page = Render(1);
    page.save(QString(RP_ARTIFACTS_DIR) + "/control-through-event.png", "PNG");
    EXPECT_EQ(middle(page), QColor(Qt::red));
    EXPECT_EQ(asked, std::vector<std::string>{"Press"});
    // A handler that gives no picture leaves the control's place empty.
    print->OnPrintComponent = [](TRPPrint&, rtl::TComponent&, std::unique_ptr<gui::TBitmap>&) {};
    EXPECT_EQ(middle(Render(1)), QColor(Qt::white));
}

} // namespace
