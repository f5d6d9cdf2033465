// Label items: their measures, where their text lands in its box, when
// the field highlight shows, their sizes on paper, their life in a
// document, and their HTML, RTF and RPF forms.
#include "richtext/model/RPLabelItem.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/tests/RPViewStandIns.h"

#include <QPainter>

using namespace richtext;
using richtext::testing::TStandInFormattedData;
using richtext::testing::TStandInRPData;

namespace {

// Exercises a label item from creation to its written forms, setting its fields directly and
// comparing what it measures, paints or streams with exact values or with a canvas prepared in the
// same way. The style sheet is shared state: labels reach it through the document they were
// created with, so a test can change a sheet field or a style number and ask the same label again.
// Measures are cached on the label, so changes to its size have to come before the first measuring
// or be followed by marking the measures stale. Painting goes to small images whose pixels are
// read back once the painter is released.
class RPLabel : public GuiTest {
protected:
    TRPStyle sheet;
    // Declared after the sheet because it takes the sheet's address. Members are destroyed in
    // reverse order, so the document goes before the sheet it points to.
    TStandInRPData data{&sheet};

    std::unique_ptr<TRPLabelItemInfo> Label(const std::string& text, int32_t style = 0) {
        return TRPLabelItemInfo::CreateWith(&data, style, text);
    }
    // The label's RPF record.
    std::string RPF(TRPLabelItemInfo& label, const std::string& name = {}) {
        rtl::TMemoryStream s;
        label.SaveRPF(s, data, 0, 0, name, false);
        return s.DataString();
    }
};

// The leftmost and rightmost columns holding ink darker than mid-grey.
std::pair<int, int> InkColumns(const QImage& image) {
    // A blank image gives -1 for both ends, which a caller can tell from column 0.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).lightness() < 128) {
                if (first < 0) first = x;
                last = x;
                // This leaves the inner loop alone: one dark pixel is enough for a column, and the
                // scan goes on to the next one, so last ends at the rightmost inked column.
                break;
            }
    return {first, last};
}

} // namespace

TEST_F(RPLabel, MeasuresItsTextOnTheScreenRaisedToMinWidth) {
    auto label = Label("Figure");
    ImageCanvas screen(10, 10);
    // The same text style has to be set on the comparison canvas first, or its widths would come
    // from whatever font the canvas starts with.
    sheet.ApplyTextStyle(*screen.canvas, 0, false, 0, false, rpbdUnspecified);
    const int32_t textWidth = screen.canvas->TextWidth(u"Figure");
    const gui::TTextMetric tm = screen.canvas->GetTextMetrics();
    EXPECT_EQ(label->GetWidth(), textWidth);
    EXPECT_EQ(label->GetHeight(), tm.tmHeight);
    EXPECT_EQ(label->Descent, tm.tmDescent);

    label->MinWidth = 100;
    EXPECT_EQ(label->GetWidth(), textWidth); // the measures are kept...
    // Setting MinWidth does not mark the measures stale, so the flag is cleared by hand to make
    // the next GetWidth measure again.
    label->Measured = false;
    EXPECT_EQ(label->GetWidth(), 100); // ...until they are stale
    TRPScreenDeviceInfo printer{96, 96, 192, 192, 0, 0};
    // The minimum is kept in screen pixels and scaled to the device: 100 * 192 / 96 = 200.
    EXPECT_EQ(label->GetMinWidth(&printer, nullptr, &data), 200);

    // Without a style sheet nothing is measured.
    TRPLabelItemInfo orphan;
    EXPECT_EQ(orphan.GetWidth(), 0);
}

TEST_F(RPLabel, AlignsItsTextInsideTheMinimumWidth) {
    auto label = Label("ab");
    label->MinWidth = 100;
    // With the highlight off, no background fill can be mistaken for ink.
    sheet.FieldHighlightType = rpfhNever;
    // This first GetWidth comes after MinWidth was set, so the measures already include the
    // minimum and nothing has to be marked stale.
    ASSERT_EQ(label->GetWidth(), 100);
    std::pair<int, int> ink[3];
    for (uint8_t alignment : {0, 1, 2}) {
        label->Alignment = alignment;
        ImageCanvas surface(140, 30);
        label->Paint(10, 5, *surface.canvas, {}, sheet, nullptr);
        surface.canvas->ReleasePainter();
        ink[alignment] = InkColumns(surface.image);
        // The box starts at x = 10 and is 100 wide, so ink must stay in columns 10 to 109. An
        // image without ink fails here too, since its first column is -1.
        ASSERT_GE(ink[alignment].first, 10) << int(alignment);
        ASSERT_LT(ink[alignment].second, 110) << int(alignment);
    }
    EXPECT_LT(ink[0].second, 40); // left: at the box's start
    EXPECT_GT(ink[1].first, 80);  // right: at its end
    EXPECT_GT(ink[2].first, 40);  // centred: in the middle
    EXPECT_LT(ink[2].second, 80);
}

TEST_F(RPLabel, TheFieldHighlightShowsAsTheStyleSheetSays) {
    struct Case {
        TRPFieldHighlightType type;
        TRPItemDrawStates state;
        bool highlighted;
    };
    // The rows show that rpfhCurrent needs both states at once, being current and having the
    // focused control, while rpfhAlways needs neither and yields to the selection.
    const Case cases[] = {
        {rpfhNever, {rpidsCurrent, rpidsControlFocused}, false},
        {rpfhAlways, {}, true},
        {rpfhAlways, {rpidsSelected, rpidsControlFocused}, false}, // the selection wins
        {rpfhCurrent, {rpidsCurrent, rpidsControlFocused}, true},
        {rpfhCurrent, {rpidsCurrent}, false}, // the view has no focus
        {rpfhCurrent, {rpidsControlFocused}, false},
    };
    sheet.FieldHighlightColor = gui::clYellow;
    auto label = Label("x");
    // The wide minimum leaves empty box beside the one letter, so the pixel tested at column 50
    // shows the background and not the text.
    label->MinWidth = 60;
    for (const Case& c : cases) {
        sheet.FieldHighlightType = c.type;
        ImageCanvas surface(100, 30);
        label->Paint(0, 0, *surface.canvas, c.state, sheet, nullptr);
        surface.canvas->ReleasePainter();
        // Comparing the two truth values tests both directions: a row that expects no highlight
        // fails if the pixel is yellow.
        EXPECT_EQ(surface.image.pixelColor(50, 2) == QColor(Qt::yellow), c.highlighted)
            << c.type << " " << c.state.Contains(rpidsCurrent);
    }
    sheet.FieldHighlightType = rpfhCurrent;
    // The query is true for the highlight that depends on which item is current, and false for the
    // one that shows regardless of it.
    EXPECT_TRUE(label->GetStyleBoolProperty(isqCurrentHighlight, sheet));
    sheet.FieldHighlightType = rpfhAlways;
    EXPECT_FALSE(label->GetStyleBoolProperty(isqCurrentHighlight, sheet));
}

TEST_F(RPLabel, QueriesFollowTheTextStyle) {
    auto label = Label("link", 4); // "Jump 1"
    EXPECT_TRUE(label->GetStyleBoolProperty(isqJump, sheet));
    EXPECT_TRUE(label->GetStyleBoolProperty(isqTabStop, sheet));
    EXPECT_TRUE(label->GetStyleBoolProperty(isqSizedOnDevice, sheet));
    EXPECT_FALSE(label->GetStyleBoolProperty(isqPrintAsBitmap, sheet));
    // Changing the number is enough: the jump property is looked up in the sheet when asked for,
    // not stored when the label is made.
    label->TextStyleNo = 0;
    EXPECT_FALSE(label->GetStyleBoolProperty(isqJump, sheet));
    EXPECT_TRUE(label->GetBoolProperty(iqTextExport));
    EXPECT_TRUE(label->GetBoolProperty(iqFollowsTextStyle));
    label->ProtectTextStyleNo = true;
    EXPECT_FALSE(label->GetBoolProperty(iqFollowsTextStyle));
}

TEST_F(RPLabel, ProtectedLabelsKeepTheirTextStyle) {
    TStandInFormattedData formatted(&sheet);
    formatted.ConvertedStyleNo = 3;
    auto label = TRPLabelItemInfo::CreateWith(&formatted, 1, "x");
    label->ProtectTextStyleNo = true;
    label->ConvertTextStyles(formatted, 0);
    EXPECT_EQ(label->TextStyleNo, 1);
    // The line breaks around the word matter: without them the search would also find it inside
    // "no-protect".
    EXPECT_NE(RPF(*label).find("\r\nprotect\r\n"), std::string::npos);
    label->ProtectTextStyleNo = false;
    label->ConvertTextStyles(formatted, 0);
    EXPECT_EQ(label->TextStyleNo, 3);
    EXPECT_NE(RPF(*label).find("\r\nno-protect\r\n"), std::string::npos);
}

TEST_F(RPLabel, CursorsAndJumpsGoToTheView) {
    TStandInFormattedData formatted(&sheet);
    formatted.FirstJumpNo = 10;
    auto label = TRPLabelItemInfo::CreateWith(&formatted, 4, "go");
    label->JumpIndex = 2;
    // Without a cursor of its own the label reports the move as not handled; once Cursor is set it
    // passes it to the view and answers true.
    EXPECT_FALSE(label->MouseMove(0, 1, 1, 0, formatted));
    label->Cursor = 7;
    EXPECT_TRUE(label->MouseMove(0, 1, 1, 0, formatted));
    EXPECT_EQ(formatted.Cursor, 7);
    label->ActivateJump(formatted);
    label->TextStyleNo = 0; // no longer a link
    label->ActivateJump(formatted);
    // The jump number is the document's first number plus the label's index, 10 + 2 = 12. The
    // single entry also shows that the second call, made with a plain text style, did nothing.
    EXPECT_EQ(formatted.Jumps, std::vector<int32_t>{12});
}

TEST_F(RPLabel, OnPaperItIsMeasuredOnThePrinterCanvas) {
    auto label = Label("Figure");
    label->MinWidth = 90;
    ImageCanvas printer(10, 10);
    printer.canvas->SetPixelsPerInch(192, 192);
    TRPScreenDeviceInfo sad{96, 96, 192, 192, 0, 0};
    TRPDrawLineInfo drawItem;
    // The shift starts at 3 so that the 0 expected later proves the call wrote it.
    int32_t descent = 0, shift = 3;
    label->AdjustToDocWidth(500, drawItem, descent, shift, &sad, &data, printer.canvas.get(), true,
                            false, false);
    // The style is applied again before the expected size is taken, so the comparison does not
    // depend on the font the label left on the canvas.
    sheet.ApplyTextStyle(*printer.canvas, 0, false, 0, false, rpbdUnspecified);
    const gui::TSize text = printer.canvas->TextExtent(u"Figure");
    // The minimum of 90 screen pixels becomes 90 * 192 / 96 = 180 on this printer; text wider than
    // that would win.
    EXPECT_EQ(drawItem.Width, std::max(text.cx, 180)); // the minimum width in device pixels
    EXPECT_EQ(drawItem.Height, text.cy);
    EXPECT_EQ(descent, printer.canvas->GetTextMetrics().tmDescent);
    EXPECT_EQ(shift, 0);

    // On the screen the cached measures are the size.
    label->AdjustToDocWidth(500, drawItem, descent, shift, nullptr, &data, nullptr, false, false,
                            false);
    EXPECT_EQ(drawItem.Width, label->GetWidth());
    EXPECT_EQ(drawItem.Height, label->GetHeight());
}

TEST_F(RPLabel, InAnUndoRecordItAnswersToTheRecordsDocument) {
    struct Undo : TRPUndoInfo {
        TCustomRPData* document;
        explicit Undo(TCustomRPData* d) : document(d) {}
        TCustomRPData* GetRPData() const override { return document; }
    };
    TStandInRPData undoDocument(&sheet);
    data.AddItem("", Label("a"));
    // The document owns the label now, so the test holds a reference to it and works on that same
    // object through detaching and reattaching.
    auto& label = static_cast<TRPLabelItemInfo&>(*data.GetItem(0));
    EXPECT_EQ(label.RPData, &data);
    Undo undo(&undoDocument);
    // Detaching with an undo record points the label at the document the record answers with. Its
    // style sheet stays reachable while it is outside the original document.
    label.DetachFromDocument(0, data, &undo);
    EXPECT_EQ(label.RPData, &undoDocument);
    label.ReattachToDocument(0, data);
    EXPECT_EQ(label.RPData, &data);
    // With this bit in the document's flags, AfterInsert switches on UseStylePPI.
    data.Flags |= 0x400;
    label.AfterInsert(&data, 0);
    EXPECT_TRUE(label.UseStylePPI);
}

TEST_F(RPLabel, TextHTMLAndRTFAreEscaped) {
    auto label = Label("a<b> & {c}\\ \x9e"); // ž in windows-1250
    EXPECT_EQ(label->AsText(80, &data, false), label->Text);
    TRPHTMLBulletInfos bullets;
    int32_t counter = 0;
    rtl::TMemoryStream html, utf8, rtf;
    label->SaveToHTML(html, data, 0, {}, {}, counter, gui::clNone, {}, false, bullets);
    // HTML escapes the angle brackets and the ampersand but leaves braces, the backslash and the
    // 0x9E byte alone. With rpsoUTF8 that byte becomes U+017E, the two bytes C5 BE.
    EXPECT_EQ(html.DataString(), "a&lt;b&gt; &amp; {c}\\ \x9e");
    label->SaveToHTML(utf8, data, 0, {}, {}, counter, gui::clNone, {rpsoUTF8}, false, bullets);
    EXPECT_EQ(utf8.DataString(), "a&lt;b&gt; &amp; {c}\\ \xc5\xbe");
    TRPIntegerList offsets1, offsets2;
    TRPRTFFontTable fonts;
    label->SaveRTF(rtf, data, 0, 0, {}, fonts, offsets1, offsets2, 15);
    // RTF escapes the other set: braces and backslash get a backslash, and the byte 0x9E becomes
    // \'9e, while angle brackets and the ampersand pass unchanged.
    EXPECT_EQ(rtf.DataString(), "a<b> & \\{c\\}\\\\ \\'9e");
}

TEST_F(RPLabel, RPFRecordKeepsEachFieldOnItsLine) {
    auto label = Label("two\r\nlines", 2);
    label->MinWidth = 30;
    label->Alignment = 2;
    label->Hint = "tip";
    label->VAlign = rpvaAbsMiddle;
    const std::string rpf = RPF(*label, "name\nwith a break");
    // The header announces seven lines, and the reader finds a field by its line index, so a raw
    // break would shift the fields after it. Breaks are therefore stored as control characters: CR
    // as 1 and LF as 2.
    EXPECT_EQ(rpf, "-200 7 0 0 0 0 4\r\n"
                   "two\x01\x02lines\r\n2\r\n30\r\n2\r\nno-protect\r\n"
                   "name\x02with a break\r\nhint=tip\r\n");

    // Read back line by line, as the reader hands them over.
    TRPLabelItemInfo back;
    std::string name;
    bool binaryNext = false;
    // ReadRPFLine takes body lines, so the header is skipped together with its two-byte line end.
    size_t at = rpf.find("\r\n") + 2;
    for (int32_t line = 0; line < 7; ++line) {
        const size_t end = rpf.find("\r\n", at);
        ASSERT_TRUE(back.ReadRPFLine(std::string_view(rpf).substr(at, end - at), &data, line, 7, 0,
                                     name, binaryNext));
        at = end + 2;
    }
    EXPECT_EQ(back.Text, label->Text);
    EXPECT_EQ(back.TextStyleNo, 2);
    EXPECT_EQ(back.MinWidth, 30);
    EXPECT_EQ(back.Alignment, 2);
    EXPECT_EQ(back.Hint, "tip");
    EXPECT_EQ(name, "name\nwith a break");
    EXPECT_EQ(back.RPData, &data); // the reading document owns it

    // Numbers must be numbers; absurd minimum widths are cut.
    EXPECT_FALSE(back.ReadRPFLine("12x", &data, 1, 7, 0, name, binaryNext));
    // The minimum width is brought into the range 0 to 32767: 2147483647 becomes 32767 and -5
    // becomes 0. Both lines are accepted, unlike the malformed number above.
    EXPECT_TRUE(back.ReadRPFLine("2147483647", &data, 2, 7, 0, name, binaryNext));
    EXPECT_EQ(back.MinWidth, 32767);
    EXPECT_TRUE(back.ReadRPFLine("-5", &data, 2, 7, 0, name, binaryNext));
    EXPECT_EQ(back.MinWidth, 0);
}
