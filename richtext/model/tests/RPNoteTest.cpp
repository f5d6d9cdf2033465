// Footnotes, endnotes and note references: the note's text as a
// sub-document of the main one, numbering, references that follow their
// note, per-page numbers of printing, HTML anchors, the RTF footnote
// group, the embedded RPF document (copies keep everything, nesting stops
// at a limit), hostile documents, and RTF of lists, sequences and
// footnotes read back by LibreOffice.
#include "richtext/model/RPNote.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPPrintServices.h"
#include "richtext/model/tests/RPFTestSupport.h"
#include "richtext/model/tests/RPItemTestSupport.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace richtext;
using richtext::testing::HasProgram;
using richtext::testing::ItemRTF;
using richtext::testing::ItemTexts;
using richtext::testing::RunCommand;
using richtext::testing::SofficeCommand;
using richtext::testing::TempPath;
using richtext::testing::TRPFTestData;

namespace {

// Each test gets a fresh style sheet and an empty main document. The helpers add notes at the end
// of whichever document they are given, so a test can also build notes inside notes.
class RPNote : public GuiTest {
protected:
    // The document already holds the sheet's address by now, so filling the sheet here is enough
    // for the document to see the styles.
    void SetUp() override {
        GuiTest::SetUp();
        richtext::testing::FillTestSheet(sheet);
    }

    // Declared before the document that points to it, so it is built first and destroyed last.
    // Swapping the two members would leave the document with a dead sheet while it is torn down.
    TRPStyle sheet;
    TRPFTestData data{&sheet};

    // A note continuing the paragraph, with a paragraph of text.
    template <class Note> Note& AddNote(TCustomRPData& into, const std::string& noteText) {
        // The note needs its owning document at creation. ParaNo -1 then keeps it in the current
        // paragraph instead of starting a new one.
        std::unique_ptr<Note> note = Note::CreateWith(&into, 0, 1, false);
        note->ParaNo = -1;
        into.AddItem({}, std::move(note));
        // The unique_ptr is empty after the move, so the note is fetched again from the document
        // by its index, which is the last one.
        const int32_t at = into.GetItemCount() - 1;
        // Numbering comes from the document's sequence list and not from the item list. Without
        // this call the note would be in the text but would not be counted.
        into.AddSeqToList(at);
        auto& added = static_cast<Note&>(*into.GetItem(at));
        // An empty text adds no item, so the note's document then has no item 0 to read.
        if (!noteText.empty()) added.NoteData->AddText(noteText, 0, 0);
        return added;
    }
    // A reference at the end of the note's text.
    TRPNoteReferenceItemInfo& AddReference(TCustomRPNoteItemInfo& note) {
        // The reference belongs to the note's own document, not to the main one. Through that
        // document it finds the note whose number it shows.
        auto reference = TRPNoteReferenceItemInfo::CreateWith(note.NoteData.get(), 0);
        reference->ParaNo = -1;
        note.NoteData->AddItem({}, std::move(reference));
        return static_cast<TRPNoteReferenceItemInfo&>(
            *note.NoteData->GetItem(note.NoteData->GetItemCount() - 1));
    }
    std::vector<std::string> NoteTexts() const { return ItemTexts<TCustomRPNoteItemInfo>(data); }
};

// A printed page that numbers its footnotes itself.
class TFootnotePage : public TRPFTestData, public TRPFootnotePtblRPData {
public:
    // The page is a document and a source of footnote numbers at once, so it can be passed where a
    // document is expected and still answer with the fixed number. It keeps the note's pointer
    // without owning it.
    TFootnotePage(TRPStyle* sheet, TRPFootnoteItemInfo* note, int32_t number)
        : TRPFTestData(sheet), Note(note), Number(number) {}
    TRPFootnoteItemInfo* Note;
    int32_t Number;
    int32_t GetFootnoteNumberOnPage() const override { return Number; }
    TRPFootnoteItemInfo* GetFootnoteItem() const override { return Note; }
};

// Writes a document's paragraphs as RTF the way the RTF writer does for
// these items: text escaped, every other item through its SaveRTF.
bool WriteRTFBody(TCustomRPData& data, rtl::TStream& s, const TRPRTFSaveArgs& args) {
    // These stand in for tables the caller left null in the arguments. The font table and offsets
    // are made once per call, so the items of one document share them.
    static const TRPColorList noColors;
    TRPRTFFontTable ownFonts;
    TRPIntegerList ownOffsets1, ownOffsets2;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        // The first paragraph gets no \par because that word ends the paragraph before it. Two
        // paragraphs "a" and "b" give \pard\plain a\par\pard\plain b, with the last one left open
        // for the caller to close.
        if (data.IsParaStart(i))
            RPStreamWrite(s, i == 0 ? "\\pard\\plain " : "\\par\\pard\\plain ");
        TCustomRPItemInfo& item = *data.GetItem(i);
        // A style number of 0 or more marks a text item; other items have negative numbers and
        // write themselves. A note does so by calling the installed writer for its own text, which
        // brings control back into this function.
        if (item.StyleNo >= 0)
            RPStreamWrite(s, RPEscapeRTF(data.GetRawItemText(i), false, false));
        else
            item.SaveRTF(s, data, i, args.Level, args.ColorList ? *args.ColorList : noColors,
                         args.FontTable ? *args.FontTable : ownFonts,
                         args.ListOverrideOffsets1 ? *args.ListOverrideOffsets1 : ownOffsets1,
                         args.ListOverrideOffsets2 ? *args.ListOverrideOffsets2 : ownOffsets2,
                         args.TwipsPerPixel);
    }
    return true;
}

// Installs the writer for one scope, and also removes it when an ASSERT leaves the test early. The
// destructor sets null and not the former writer, so two of these must not be nested.
struct RTFWriterInstalled {
    RTFWriterInstalled() { RPRTFWriter = WriteRTFBody; }
    ~RTFWriterInstalled() { RPRTFWriter = nullptr; }
};

} // namespace

// ---- the note's text ----

TEST_F(RPNote, TheNotesTextAnswersFromTheMainDocument) {
    TRPFootnoteItemInfo& note = AddNote<TRPFootnoteItemInfo>(data, "text");
    TRPNoteData& text = *note.NoteData;
    // The flags are compared as one value, so a flag added or dropped makes this fail.
    EXPECT_EQ(text.GetFlags(), 0x412);
    EXPECT_EQ(text.GetRootData(), &data);
    EXPECT_EQ(text.GetRealParentData(), &data);
    EXPECT_EQ(text.GetRPStyle(), &sheet);
    data.URL = "http://x";
    // The main document has a URL at this point, yet the note's text still answers with an empty
    // one.
    EXPECT_EQ(text.DoURLNeeded(0), "");
    EXPECT_EQ(text.GetNoteText(), "1");
    // The options change after the note was created, so the note's text must ask the main document
    // for them and not keep a copy from its creation.
    data.RPFOptions = {rpfoSaveBinary};
    EXPECT_EQ(text.GetRPFOptions(), data.RPFOptions);

    // Sequences and markers inside the note count on their own.
    text.AddItem({}, TRPSeqItemInfo::CreateWith(&text, "Figure", rpseqDecimal, 0, 1, false));
    // Index 1, because the note's text is item 0 of its document.
    text.AddSeqToList(1);
    auto& inner = static_cast<TRPSeqItemInfo&>(*text.GetItem(1));
    data.AddItem({}, TRPSeqItemInfo::CreateWith(&data, "Figure", rpseqDecimal, 0, 1, false));
    data.AddSeqToList(data.GetItemCount() - 1);
    // Both sequences have the name "Figure", yet both show 1. In a shared list one of them would
    // be 2.
    EXPECT_EQ(inner.Text, "1");
    EXPECT_EQ(static_cast<TRPSeqItemInfo&>(*data.GetItem(data.GetItemCount() - 1)).Text, "1");
    EXPECT_EQ(text.GetSeqList(false)->Count(), 1);
    // The main list holds the footnote and the outer "Figure"; the inner one is only in the note's
    // list.
    EXPECT_EQ(data.GetSeqList(false)->Count(), 2);

    // The note's items leave their lists with it and come back with it.
    const int32_t at = data.GetItemNo(&note);
    // Detaching takes the note out of the sequence list but leaves the object alive, so the
    // reference is still good for the reattaching below. The main list drops from 2 entries to 1,
    // and the note's own list is gone, which shows as null.
    note.DetachFromDocument(at, data, nullptr);
    EXPECT_EQ(text.GetSeqList(false), nullptr);
    EXPECT_EQ(data.GetSeqList(false)->Count(), 1);
    // The same index is given back, so the note returns to its place ahead of the outer "Figure".
    note.ReattachToDocument(at, data);
    EXPECT_EQ(text.GetSeqList(false)->Count(), 1);
    EXPECT_EQ(data.GetSeqList(false)->Count(), 2);
}

// ---- numbering ----

TEST_F(RPNote, FootnotesAndEndnotesCountApartInTheSheetsStyles) {
    // The two kinds alternate so that a shared counter would show: it would give the second
    // footnote 3 instead of 2.
    AddNote<TRPFootnoteItemInfo>(data, "a");
    AddNote<TRPEndnoteItemInfo>(data, "b");
    TRPFootnoteItemInfo& second = AddNote<TRPFootnoteItemInfo>(data, "c");
    AddNote<TRPEndnoteItemInfo>(data, "d");
    AddNote<TRPFootnoteItemInfo>(data, "e");
    AddNote<TRPEndnoteItemInfo>(data, "f");
    EXPECT_EQ(NoteTexts(), (std::vector<std::string>{"1", "i", "2", "ii", "3", "iii"}));

    second.SetNumberType(rpseqUpperRoman); // the class fixes it
    EXPECT_EQ(second.GetNumberType(), rpseqDecimal);
    sheet.FootnoteNumbering = rpseqUpperAlpha;
    // The items store their number as text, so the change of style is followed by a renumbering
    // from entry 0. Endnotes keep their Roman numbers because the footnote setting does not apply
    // to them.
    RPRenumberSequence(*data.GetSeqList(false), 0);
    EXPECT_EQ(NoteTexts(), (std::vector<std::string>{"A", "i", "B", "ii", "C", "iii"}));

    // Walking the notes of one kind.
    std::vector<std::string> footnotes;
    // The walk passes over the endnotes in between and ends on null after the last footnote.
    for (TRPFootnoteItemInfo* f = RPGetFirstFootnoteInData(data); f; f = RPGetNextFootnote(data, f))
        footnotes.push_back(f->NoteData->GetRawItemText(0));
    EXPECT_EQ(footnotes, (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(RPGetNextEndnote(data, RPGetFirstEndnoteInData(data))->NoteData->GetRawItemText(0),
              "d");
    // This note is in no document, so it has no successor. The answer must be null and not the
    // first endnote.
    TRPEndnoteItemInfo loose;
    EXPECT_EQ(RPGetNextEndnote(data, &loose), nullptr);
}

TEST_F(RPNote, AReferenceFollowsItsNotesNumberWhenFormatted) {
    TRPFootnoteItemInfo& first = AddNote<TRPFootnoteItemInfo>(data, "first");
    TRPFootnoteItemInfo& second = AddNote<TRPFootnoteItemInfo>(data, "see ");
    // The reference sits in the second note, so its number depends on a note placed before its
    // own.
    TRPNoteReferenceItemInfo& reference = AddReference(second);
    EXPECT_EQ(reference.Text, "2");

    // The first footnote goes into an undo record: the second is 1 now.
    const int32_t at = data.GetItemNo(&first);
    // The document renumbers its notes at once, but the reference lives in another document and
    // keeps its stored text until it is laid out.
    first.DetachFromDocument(at, data, nullptr);
    EXPECT_EQ(second.Text, "1");
    EXPECT_EQ(reference.Text, "2"); // until it is formatted
    ImageCanvas surface(10, 10);
    TRPDrawLineInfo drawItem;
    int32_t descent = 0, shift = 0;
    // The document passed is the note's text, where the reference lives, and not the main
    // document.
    reference.AdjustToDocWidth(300, drawItem, descent, shift, nullptr, second.NoteData.get(),
                               surface.canvas.get(), false, false, false);
    EXPECT_EQ(reference.Text, "1");

    // Back again: 2, at the width of 2.
    first.ReattachToDocument(at, data);
    reference.AdjustToDocWidth(300, drawItem, descent, shift, nullptr, second.NoteData.get(),
                               surface.canvas.get(), false, false, false);
    EXPECT_EQ(reference.Text, "2");
    // The width depends on the font, so text style 0 is put on the canvas before the expected
    // width is measured.
    sheet.ApplyTextStyle(*surface.canvas, 0, false, 0, false, rpbdUnspecified);
    EXPECT_EQ(drawItem.Width, surface.canvas->TextWidth(u"2"));
    EXPECT_EQ(reference.GetLabelText(second.NoteData.get(), nullptr), "2");
}

TEST_F(RPNote, PrintingNumbersFootnotesPerPage) {
    // Lower Roman makes the reserved number and the real one differ in width: 4 is "iv" while 1 is
    // "i". The checks below rely on that difference.
    sheet.FootnoteNumbering = rpseqLowerRoman;
    TRPFootnoteItemInfo& note = AddNote<TRPFootnoteItemInfo>(data, "n");
    TRPNoteReferenceItemInfo& reference = AddReference(note);
    // The per-page numbers below exist only while this setting is on, so the test stops here if
    // the sheet has it off.
    ASSERT_TRUE(sheet.FootnotePageReset);
    EXPECT_EQ(note.GetTextForDocument(&data), "iv"); // the widest likely number
    EXPECT_EQ(note.GetLabelText(&data, nullptr), "i");

    // Measured on paper with the text of 4; on the screen with its own.
    ImageCanvas printer(10, 10);
    // The device has twice the screen's resolution, and the canvas is set to the same 192 so that
    // both measure alike.
    TRPScreenDeviceInfo sad{96, 96, 192, 192, 0, 0};
    printer.canvas->SetPixelsPerInch(192, 192);
    TRPDrawLineInfo drawItem;
    int32_t descent = 0, shift = 0;
    note.AdjustToDocWidth(300, drawItem, descent, shift, &sad, &data, printer.canvas.get(), true,
                          false, false);
    sheet.ApplyTextStyle(*printer.canvas, 0, false, 0, false, rpbdUnspecified);
    EXPECT_EQ(drawItem.Width, printer.canvas->TextWidth(u"iv"));
    // With no device information and no canvas, the layout takes the width the note already has.
    note.AdjustToDocWidth(300, drawItem, descent, shift, nullptr, &data, nullptr, false, false,
                          false);
    EXPECT_EQ(drawItem.Width, note.GetWidth());

    // The page's draw item and printable footnote document give the number
    // on the page.
    std::unique_ptr<TRPDrawLineInfo> pageItem = note.CreatePrintingDrawItem(&data, sad);
    auto* footnoteItem = dynamic_cast<TRPFootnoteDrawItem*>(pageItem.get());
    // The pointer is used just below, so a draw item of another class has to end the test here.
    ASSERT_NE(footnoteItem, nullptr);
    TFootnotePage page(&sheet, &note, 7);
    footnoteItem->DocumentRef = &page;
    // The page says 7, which reads "vii" in the sheet's lower Roman style. The note gets it
    // through its draw item, while the reference gets it from the page passed as its document.
    EXPECT_EQ(note.GetLabelText(&data, footnoteItem), "vii");
    EXPECT_EQ(reference.GetLabelText(&page, nullptr), "vii");

    // Without the per-page restart the note reserves its own number, gets an ordinary draw item,
    // and the reference ignores the page's 7.
    sheet.FootnotePageReset = false;
    EXPECT_EQ(note.GetTextForDocument(&data), "i");
    EXPECT_EQ(dynamic_cast<TRPFootnoteDrawItem*>(note.CreatePrintingDrawItem(&data, sad).get()),
              nullptr);
    EXPECT_EQ(reference.GetLabelText(&page, nullptr), "i");
}

// ---- HTML and RTF ----

TEST_F(RPNote, HTMLLinksEveryNoteToItsOwnAnchor) {
    // The figure takes entry 0 of the sequence list, so the notes get entries 1 and 2. Anchors are
    // built from these entries and not from the shown numbers: the endnote shows "i" but links to
    // endnote2.
    data.AddItem({}, TRPSeqItemInfo::CreateWith(&data, "Figure", rpseqDecimal, 0, 1, false));
    data.AddSeqToList(0);
    TRPFootnoteItemInfo& footnote = AddNote<TRPFootnoteItemInfo>(data, "f");
    TRPEndnoteItemInfo& endnote = AddNote<TRPEndnoteItemInfo>(data, "e");
    TRPNoteReferenceItemInfo& reference = AddReference(footnote);
    auto html = [&](TCustomRPItemInfo& item, TCustomRPData& in) {
        rtl::TMemoryStream s;
        TRPHTMLBulletInfos bullets;
        int32_t counter = 0;
        item.SaveToHTML(s, in, 0, {}, {}, counter, gui::clNone, {}, false, bullets);
        return s.DataString();
    };
    EXPECT_EQ(html(footnote, data), "<a href=\"#footnote1\">1</a>");
    EXPECT_EQ(html(endnote, data), "<a href=\"#endnote2\">i</a>");
    // The stored text is emptied to show that the writer asks the note for its number. A reference
    // is written as plain text with no link.
    reference.Text.clear();
    EXPECT_EQ(html(reference, *footnote.NoteData), "1");

    // The list changed since the notes were numbered: the anchors follow.
    auto& figure = *data.GetItem(0);
    // Only the sequence list loses the figure here, and both anchors move down by one while the
    // shown numbers stay.
    figure.DetachFromDocument(0, data, nullptr);
    EXPECT_EQ(html(footnote, data), "<a href=\"#footnote0\">1</a>");
    EXPECT_EQ(html(endnote, data), "<a href=\"#endnote1\">i</a>");
}

TEST_F(RPNote, RTFWritesTheNotesTextAsAFootnoteGroup) {
    // Has to be in place before the notes are written, since their text goes out through this
    // hook.
    RTFWriterInstalled writer;
    TRPFootnoteItemInfo& footnote = AddNote<TRPFootnoteItemInfo>(data, "note {text}");
    AddReference(footnote);
    TRPEndnoteItemInfo& endnote = AddNote<TRPEndnoteItemInfo>(data, "end");
    // The first \chftn is the mark in the main text and the second is the reference inside the
    // note. The braces of the text are escaped so that they don't open or close RTF groups.
    EXPECT_EQ(ItemRTF(footnote, data), "\\chftn{\\footnote \\pard\\plain note \\{text\\}\\chftn }");
    EXPECT_EQ(ItemRTF(endnote, data), "\\chftn{\\footnote\\ftnalt \\pard\\plain end}");

    // The items of the note's text add their colours to the tables.
    footnote.NoteData->AddItem(
        {}, TRPBreakItemInfo::CreateWith(footnote.NoteData.get(), 1, blsSolid, gui::clTeal));
    TRPColorList colors;
    TRPIntegerList overrides;
    // Teal is used only by the break inside the note, so finding it proves that the call on the
    // footnote went through the note's own items. IndexOf gives a negative number when the colour
    // is absent.
    footnote.FillRTFTables(colors, overrides, data);
    EXPECT_GE(colors.IndexOf(static_cast<int32_t>(gui::clTeal)), 0);
}

// ---- RPF ----

TEST_F(RPNote, RPFEmbedsTheNotesDocument) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        // The document is used for both rounds, so the notes of the text round must go before the
        // binary one.
        data.Clear();
        data.RPFOptions = binary ? TRPFOptions{rpfoSaveBinary} : TRPFOptions{};
        data.AddText("main", 0, 0);
        // The line break is part of a single text item and must come back as such, though the
        // format itself is made of lines.
        TRPFootnoteItemInfo& note = AddNote<TRPFootnoteItemInfo>(data, "line one\r\nline two");
        note.Hint = "hint";
        note.MinWidth = 11;
        AddReference(note);
        TRPEndnoteItemInfo& nested = AddNote<TRPEndnoteItemInfo>(*note.NoteData, "inner");
        nested.Reset = true;
        // The nested endnote restarts at 5, so after loading it reads "v", while the main
        // document's endnote must still read "i".
        nested.StartFrom = 5;
        AddNote<TRPEndnoteItemInfo>(data, "end");
        const std::string saved = richtext::testing::SaveToString(data);

        TRPFTestData back(&sheet);
        // The copy needs the same options, or its own save would be in the other form and the
        // comparison of the two strings would fail.
        back.RPFOptions = data.RPFOptions;
        ASSERT_TRUE(richtext::testing::LoadFromString(back, saved));
        EXPECT_EQ(richtext::testing::SaveToString(back), saved);
        ASSERT_EQ(back.GetItemCount(), 3);
        auto& note2 = dynamic_cast<TRPFootnoteItemInfo&>(*back.GetItem(1));
        EXPECT_EQ(note2.Text, "1");
        EXPECT_EQ(note2.Hint, "hint");
        EXPECT_EQ(note2.MinWidth, 11);
        EXPECT_EQ(note2.NoteData->GetRawItemText(0), "line one\r\nline two");
        // The loaded note has to belong to the document that read it and not to the one it was
        // saved from.
        EXPECT_EQ(note2.NoteData->MainDocument, &back);
        // The reference was read before its note was numbered: it shows the
        // number from its next formatting on.
        auto& reference = dynamic_cast<TRPNoteReferenceItemInfo&>(*note2.NoteData->GetItem(1));
        EXPECT_EQ(reference.GetLabelText(note2.NoteData.get(), nullptr), "1");
        auto& nested2 = dynamic_cast<TRPEndnoteItemInfo&>(*note2.NoteData->GetItem(2));
        EXPECT_EQ(nested2.Text, "v"); // counted in the note's own list
        EXPECT_EQ(nested2.NoteData->GetRawItemText(0), "inner");
        EXPECT_EQ(dynamic_cast<TRPEndnoteItemInfo&>(*back.GetItem(2)).Text, "i");
    }
    // A note whose document is not hexadecimal fails the read.
    data.Clear();
    data.RPFOptions = {};
    AddNote<TRPFootnoteItemInfo>(data, "x");
    std::vector<std::string> lines =
        richtext::testing::Lines(richtext::testing::SaveToString(data));
    // With no binary option the last line holds the note's document as hexadecimal digits. "5Z" in
    // front of it breaks the very first pair, as Z is no such digit.
    lines.back() = "5Z" + lines.back();
    std::string bad;
    for (const std::string& line : lines)
        bad += line + "\r\n";
    TRPFTestData back(&sheet);
    EXPECT_FALSE(richtext::testing::LoadFromString(back, bad));
}

TEST_F(RPNote, ACopyKeepsTheWholeNoteText) {
    gui::RegisterGraphicClasses(); // as the application does at start
    data.RPFOptions = {};          // pictures' bodies are not saved to files
    TRPFootnoteItemInfo& note = AddNote<TRPFootnoteItemInfo>(data, "text");
    AddReference(note);
    TRPFootnoteItemInfo& inner = AddNote<TRPFootnoteItemInfo>(*note.NoteData, "nested");
    // The casts give the two note documents one pointer type, which the braced list needs. Each
    // gets a picture as its last item.
    for (TCustomRPData* text : {static_cast<TCustomRPData*>(note.NoteData.get()),
                                static_cast<TCustomRPData*>(inner.NoteData.get())})
        text->AddItem({},
                      TRPGraphicItemInfo::CreateWith(
                          text, richtext::testing::SolidBitmap(5, 4, gui::clRed), rpvaBaseline));
    // The copy must contain the pictures although the options set above would drop them from a
    // saved file.
    std::unique_ptr<TCustomRPItemInfo> copy = RPCreateItemCopy(note, &data, false);
    auto& notes = dynamic_cast<TRPFootnoteItemInfo&>(*copy);
    ASSERT_EQ(notes.NoteData->GetItemCount(), 4);
    EXPECT_EQ(notes.NoteData->GetRawItemText(0), "text");
    EXPECT_NE(dynamic_cast<TRPNoteReferenceItemInfo*>(notes.NoteData->GetItem(1)), nullptr);
    auto& nested = dynamic_cast<TRPFootnoteItemInfo&>(*notes.NoteData->GetItem(2));
    EXPECT_EQ(nested.NoteData->GetRawItemText(0), "nested");
    // The pictures of the note and of the note inside it.
    for (TCustomRPData* text : {static_cast<TCustomRPData*>(notes.NoteData.get()),
                                static_cast<TCustomRPData*>(nested.NoteData.get())}) {
        // The outer text holds its text, the reference, the nested note and the picture, which
        // makes 4; the inner one holds text and a picture, which makes 2.
        ASSERT_EQ(text->GetItemCount(), text == notes.NoteData.get() ? 4 : 2);
        const gui::TGraphic* picture = text->GetItem(text->GetItemCount() - 1)->GetImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 5);
        EXPECT_EQ(picture->GetHeight(), 4);
    }
    EXPECT_EQ(data.RPFOptions, TRPFOptions{}); // the document's options are left alone
}

TEST_F(RPNote, HostileDocumentsLoadRenderAndSave) {
    // Notes nested far deeper than any document needs (in binary form: as
    // hexadecimal every level doubles the size of the ones inside it).
    data.RPFOptions = {rpfoSaveBinary};
    data.AddText("before the notes", 0, 0);
    TCustomRPData* into = &data;
    // Each round puts the next note inside the text of the one just made, so the 40 notes form a
    // chain and not a row.
    for (int depth = 0; depth < 40; ++depth)
        into = AddNote<TRPFootnoteItemInfo>(*into, "level " + std::to_string(depth)).NoteData.get();
    const std::string nested = richtext::testing::SaveToString(data);
    TRPFTestData back(&sheet);
    // Writing has no trouble with this depth, but the read must stop and report failure. The text
    // in front of the notes stays loaded, and the half-read document can still be saved.
    EXPECT_FALSE(richtext::testing::LoadFromString(back, nested));
    ASSERT_GE(back.GetItemCount(), 1);
    EXPECT_EQ(back.GetRawItemText(0), "before the notes");
    EXPECT_NE(richtext::testing::SaveToString(back), "<write failed>");

    // List levels and sequences with formats that are no formats, markers
    // of absurd levels and lists.
    TRPStyle hostile;
    richtext::testing::FillTestSheet(hostile);
    // The index 300 points far beyond the levels a list has, and %d, %n, %p and * ask for kinds of
    // values other than the level texts that %s takes.
    hostile.GetListStyles().GetItem(1)->Levels.GetItem(0)->FormatString = "%d%n%300:s%s";
    hostile.GetListStyles().GetItem(0)->Levels.GetItem(0)->FormatString = "%*s%p";
    TRPFTestData source(&hostile);
    // The styles travel inside the saved document, because the sheet it is loaded into below
    // starts without them.
    source.RPFOptions = {rpfoSaveTextStyles, rpfoSaveParaStyles};
    // One marker for each of the two list styles, so both format strings are put to use.
    for (int32_t list : {0, 1}) {
        source.AddItem({}, TRPMarkerItemInfo::CreateWith(&source, list, 0, 1, false));
        source.AddMarkerToList(source.GetItemCount() - 1);
        source.AddText("item", 0, -1);
    }
    auto seq = TRPSeqItemInfo::CreateWith(&source, "S", rpseqUpperRoman, 0, 1, false);
    seq->FormatString = "%s%s%x";
    source.AddItem({}, std::move(seq));
    source.AddSeqToList(source.GetItemCount() - 1);
    std::string rpf = richtext::testing::SaveToString(source);
    // The first marker's header: list 0, level 0, start 1, no reset.
    const size_t marker = rpf.find("\r\n-11 ");
    ASSERT_NE(marker, std::string::npos);
    const size_t tail = rpf.find(" 0 0 1 0\r\n", marker);
    ASSERT_NE(tail, std::string::npos);
    // The 10 characters replaced are the four fields with their spaces (8) and the line end (2).
    // The new header asks for list 99999, level 2000000000, the lowest 32-bit start value and a
    // reset.
    rpf.replace(tail, 10, " 99999 2000000000 -2147483648 1\r\n");

    TRPStyle loaded;
    TRPFTestData target(&loaded);
    target.RPFOptions = {rpfoConvUnknownStylesToZero};
    EXPECT_TRUE(richtext::testing::LoadFromString(target, rpf));
    // Two markers, two texts and the sequence make at least 5 items, so nothing was dropped on
    // loading.
    ASSERT_GT(target.GetItemCount(), 4);
    auto& first = dynamic_cast<TRPMarkerItemInfo&>(*target.GetItem(0));
    // The level of 2000000000 is cut down to the highest one allowed.
    EXPECT_EQ(first.Level, RPMaxMarkerLevel);
    ImageCanvas surface(400, 40);
    // There are no expected results here: it is enough that laying out, painting and plain text
    // get through every item. The layout comes first because painting uses the draw item it fills.
    for (int32_t i = 0; i < target.GetItemCount(); ++i) {
        TCustomRPItemInfo& item = *target.GetItem(i);
        TRPDrawLineInfo drawItem;
        int32_t descent = 0, shift = 0;
        item.AdjustToDocWidth(400, drawItem, descent, shift, nullptr, &target, surface.canvas.get(),
                              false, false, false);
        item.Paint(10, 10, *surface.canvas, {}, loaded, &drawItem);
        item.AsText(80, &target, false);
    }
    EXPECT_NE(richtext::testing::SaveToString(target), "<write failed>");

    // A marker list stream whose count exceeds its bytes is refused.
    std::string stream(8, '\0');
    stream[4] = '\x10';
    stream[5] = '\x27'; // 10000 markers in no bytes
    TRPMarkerList markers;
    // The count has to be refused with an exception, and the list must be left empty.
    EXPECT_THROW(RPLoadMarkerList(stream, false, markers, &target), ERichPaneError);
    EXPECT_EQ(markers.Count(), 0);
}

// ---- LibreOffice ----

// A document of a numbered list, sequence fields and a footnote, written as
// RTF, shows the same numbers and texts in LibreOffice.
TEST_F(RPNote, RTFOfListsSequencesAndFootnotesReadsBackInLibreOffice) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    RTFWriterInstalled writer;
    // List style 1 is the one the markers below use, and the one the hand-written list table
    // describes.
    TRPListInfo& list = *sheet.GetListStyles().GetItem(1);
    list.Levels.GetItem(0)->ListType = rplstUpperRoman;
    list.Levels.GetItem(0)->FormatString = "%0:s.";
    TRPListLevel& sub = *list.Levels.Add();
    sub.ListType = rplstLowerAlpha;
    // The number before the colon picks the level: "%0:s" is the outer number and "%1:s" the inner
    // one, which gives "I.a)".
    sub.FormatString = "%0:s.%1:s)";
    // The levels go 0, 1, 0, so the last paragraph shows whether the outer count goes on to II
    // after the inner level.
    for (auto [text, level] :
         std::vector<std::pair<const char*, int32_t>>{{"first", 0}, {"inner", 1}, {"second", 0}}) {
        data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 1, level, 1, false));
        data.AddMarkerToList(data.GetItemCount() - 1);
        data.AddText(text, 0, -1);
    }
    data.AddText("Figure ", 0, 0);
    auto addSeq = [&](const char* name, TRPSeqType type, int32_t start, bool reset) {
        auto seq = TRPSeqItemInfo::CreateWith(&data, name, type, 0, start, reset);
        seq->ParaNo = -1;
        data.AddItem({}, std::move(seq));
        data.AddSeqToList(data.GetItemCount() - 1);
    };
    addSeq("Figure", rpseqDecimal, 1, false);
    data.AddText(", table ", 0, -1);
    // Starts at 4 with a reset, so it must show IV. The space in its name tests that the field's
    // name is written as one piece.
    addSeq("My table", rpseqUpperRoman, 4, true);
    data.AddText(" and a note", 0, -1);
    AddNote<TRPFootnoteItemInfo>(data, "The note text.");

    // The list table the RTF writer makes for list style 1.
    rtl::TMemoryStream rtf;
    // In \leveltext the first byte is the length and the low codes stand for levels:
    // \'04\'00.\'01) has four characters, the outer number, a dot, the inner number and a bracket.
    // \levelnumbers then gives the places of the two numbers, 1 and 3.
    RPStreamWrite(rtf, "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}"
                       "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid"
                       "{\\listlevel\\levelnfc1\\leveljc0\\levelfollow0\\levelstartat1"
                       "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
                       "{\\listlevel\\levelnfc4\\leveljc0\\levelfollow0\\levelstartat1"
                       "{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}"
                       "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1"
                       "\\listoverridecount0\\ls2}}\r\n");
    // Index 1 in both lists is for list style 1 and holds 2, the number of the \ls2 entry in the
    // override table above.
    TRPIntegerList base, running;
    base.Add(1);
    base.Add(2);
    running.Add(2);
    running.Add(2);
    TRPRTFSaveArgs args;
    args.ListOverrideOffsets1 = &base;
    args.ListOverrideOffsets2 = &running;
    // The main document is written directly; the footnote's text inside it goes through the
    // installed hook, so both are needed.
    WriteRTFBody(data, rtf, args);
    // The writer leaves the last paragraph open, so it is ended here before the brace that closes
    // the document's group.
    RPStreamWrite(rtf, "\\par}\r\n");

    const std::string dir = TempPath("rpnote", "lo");
    RunCommand("mkdir -p " + dir);
    rtf.SaveToFile(dir + "/in.rtf");
    const std::string soffice = SofficeCommand(dir);
    // The plain text shows the numbers as LibreOffice worked them out, and the HTML is used to
    // find the footnote's text.
    RunCommand(soffice + " --convert-to txt:Text --outdir " + dir + " " + dir + "/in.rtf");
    RunCommand(soffice + " --convert-to html --outdir " + dir + " " + dir + "/in.rtf");
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string text = read(dir + "/in.txt");
    std::string lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Cuts blanks and the three bytes of a UTF-8 byte order mark from the start. A line of
        // nothing else finds no end position and is erased whole, so it is dropped below.
        line.erase(0, line.find_first_not_of(" \t\xef\xbb\xbf"));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines += line + "\n";
        at = end + 1;
    }
    // The list numbers, the sequence numbers and the footnote's anchor.
    EXPECT_EQ(lines, "I. first\nI.a) inner\nII. second\nFigure 1, table IV and a note1\n") << text;
    // The footnote's own text is on the page (HTML breaks its lines).
    std::string html;
    // Runs of white space become one space, so a phrase broken as "The note" and "text." on two
    // lines is still found.
    for (char c : read(dir + "/in.html"))
        if (!std::isspace(static_cast<unsigned char>(c)))
            html += c;
        else if (html.empty() || html.back() != ' ')
            html += ' ';
    const size_t footnote = html.find("<div id=\"sdfootnote1\">");
    ASSERT_NE(footnote, std::string::npos) << html;
    // The search starts at the footnote's block, so the same words earlier on the page would not
    // count.
    EXPECT_NE(html.find("The note text.", footnote), std::string::npos) << html;
    RunCommand("rm -rf " + dir);
}
