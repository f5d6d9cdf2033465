// Inserting RPF and RTF fragments at the caret: the seams with the text
// around them, paragraph starts, lines filled by one item, empty
// paragraphs, lists, failed and empty reads, and the pictures an inserted
// RTF file may name. Every case checks the document, that its partial
// layout equals a full one, and that one Undo gives back the RPF bytes and
// one Redo the inserted ones.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/PngImage.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

using Fill = std::function<void(TRPEditRPData&)>;

// Fixture for inserting into the inherited editor. SetUp runs the base first, because that fills
// the sheet and makes the editor, then installs the RTF reader and adds a one-level numbered list
// style.
class EditStreamInsertTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        RPInstallRTFReader();
        // The count before Add is the index the new list style will get, so it has to be read
        // first.
        numbered = sheet.GetListStyles().Count();
        TRPListLevel& level = *sheet.GetListStyles().Add()->Levels.Add();
        level.ListType = rplstDecimal;
        level.FormatString = "%0:s.";
        level.MarkerIndent = 10;
        level.LeftIndent = 30;
    }

    int32_t numbered = 0;
    // The RPF bytes of a document Fill makes.
    std::string Fragment(const Fill& Make) {
        // A second editor builds the fragment apart from the document under test. MakeEditor gives
        // it the shared sheet, so text style 1 in the fragment is also text style 1 where it is
        // inserted.
        std::unique_ptr<TRichPaneEdit> source = MakeEditor();
        Make(source->EditData());
        source->FormatDocument();
        return Rpf(*source);
    }

    struct Case {
        const char* what;
        Fill document;
        // Text offsets start at 1 before the first character: in "Hello world" 4 stands after
        // "Hel", and 12 after the last of its 11 characters.
        int32_t caretItem, caretOffs;
        Fill fragment;
        std::string after;
        // Where the caret ends.
        int32_t endItem, endOffs;
    };

    // Builds the fragment, then the document, and inserts at the caret. The type ugtNone tells
    // Recorded to open no group, since the insertion makes its own; at least one undo record must
    // result.
    void Run(const Case& c) {
        SCOPED_TRACE(c.what);
        rtl::TMemoryStream stream(Fragment(c.fragment));
        editor->Clear();
        c.document(Data());
        editor->FormatDocument();
        Data().SetCaretAtItem(c.caretItem, c.caretOffs);
        EXPECT_EQ(Recorded(ugtNone, [&] { EXPECT_TRUE(Data().InsertRPFStreamAtCaret(stream)); }) >
                      0,
                  true);
        // Recorded has already undone and redone once. This second round shows that the records
        // can be replayed, and it means the text here and the caret in the calling test are read
        // after a Redo, not straight after the insertion.
        Data().UndoList.Undo(Data());
        Data().RedoList.Redo(Data());
        EXPECT_EQ(Dump(Data()), c.after);
        CheckLayout("redone");
    }
};

// Takes the paragraph style before the text style, the reverse of AddText. A Para of -1 continues
// the paragraph before it.
void Text(TRPEditRPData& d, const char* Text, int32_t Para = 0, int32_t Style = 0) {
    d.AddText(Text, Style, Para);
}

// Offsets in the results follow from the seams: "abc" put at offset 4 of "Hello world" merges into
// one item, so the caret ends at 4 + 3 = 7. With another text style it stays an item of its own,
// and the caret ends at 4 in item 1, behind its three characters.
TEST_F(EditStreamInsertTest, FragmentsJoinTheTextAroundThem) {
    const Fill hello = [](TRPEditRPData& d) { Text(d, "Hello world"); };
    const Fill abc = [](TRPEditRPData& d) { Text(d, "abc"); };
    const Case cases[] = {
        {"text of the same style becomes one item", hello, 0, 4, abc, "P'Helabclo world'", 0, 7},
        {"text of another style splits the item", hello, 0, 4,
         [](TRPEditRPData& d) { Text(d, "abc", 0, 1); }, "P'Hel' +'abc's1 +'lo world'", 1, 4},
        {"two paragraphs: the first joins before, the second after the caret", hello, 0, 6,
         [](TRPEditRPData& d) {
             // The last fragment paragraph brings its paragraph style along: "y" has style 2, so
             // the joined "y world" becomes p2 while "Hellox" stays plain.
             Text(d, "x");
             Text(d, "y", 2);
         },
         "P'Hellox' P'y world'p2", 1, 2},
        {"at a paragraph's start the fragment takes over the line",
         [](TRPEditRPData& d) {
             // "two" sits in a paragraph of style 1, but the result carries no p1: the inserted
             // line start brings its own paragraph style 0. The equal text style 1 lets "abc" and
             // "two" merge.
             Text(d, "one");
             Text(d, "two", 1, 1);
         },
         1, 1, [](TRPEditRPData& d) { Text(d, "abc", 0, 1); }, "P'one' P'abctwo's1", 1, 4},
        {"at the document's end", hello, 0, 12, abc, "P'Hello worldabc'", 0, 15},
        {"an empty paragraph gives way to the fragment",
         [](TRPEditRPData& d) {
             // Here the paragraph style goes the other way than at a filled paragraph's start: the
             // empty paragraph's style 1 stays, and "x" takes it over.
             Text(d, "a");
             Text(d, "", 1, 1);
             Text(d, "b");
         },
         1, 1, [](TRPEditRPData& d) { Text(d, "x", 0, 1); }, "P'a' P'x's1p1 P'b'", 1, 2},
        {"a line item at the end starts a paragraph for the text after the caret", hello, 0, 6,
         [](TRPEditRPData& d) {
             // The break fills its line, so " world" cannot continue behind it and gets a
             // paragraph start. The caret stays with the break item, at offset 1.
             Text(d, "x");
             d.AddItem({}, TRPBreakItemInfo::CreateWith(&d, 1, blsSolid, gui::clNone));
         },
         "P'Hellox' P[-1] P' world'", 1, 1},
    };
    for (const Case& c : cases) {
        Run(c);
        // An ASSERT inside Run or its helpers only leaves that helper, so the loop checks for
        // failures itself and stops before the next case reuses the editor.
        ASSERT_FALSE(HasFailure()) << c.what;
        EXPECT_EQ(Data().GetCaretItemNo(), c.endItem) << c.what;
        EXPECT_EQ(Data().GetCaretOffset(), c.endOffs) << c.what;
    }
}

TEST_F(EditStreamInsertTest, NewStylesAndListsLayOutAndRenumber) {
    // Styles the sheet lacks are added: the whole document is laid out.
    std::unique_ptr<TRichPaneEdit> source = MakeEditor();
    // Starts from the same base styles as the shared sheet and adds one text style of size 30,
    // which is therefore the last and the one "BIG" uses.
    TRPStyle other;
    FillLayoutSheet(other);
    other.GetTextStyles().Add()->Size = 30;
    source->SetStyle(&other);
    source->RPFOptions.Include(rpfoSaveTextStyles);
    source->RPFOptions.Include(rpfoSaveParaStyles);
    source->AddText("BIG", other.GetTextStyles().Count() - 1, 0);
    source->FormatDocument();
    rtl::TMemoryStream big(Rpf(*source));
    // The source was declared before its sheet, so at the end of the scope the sheet would be
    // destroyed first. The reset ends the editor while that sheet still exists.
    source.reset();
    Text(Data(), "small");
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 3);
    const int32_t styles = sheet.GetTextStyles().Count();
    Recorded(ugtNone, [&] { EXPECT_TRUE(Data().InsertRPFStreamAtCaret(big)); });
    EXPECT_GT(sheet.GetTextStyles().Count(), styles);

    // A pasted numbered paragraph renumbers the list after it.
    editor->Clear();
    // Numbering a paragraph puts a marker item in front of its text, so the text just added is
    // found at the last index and not at the loop's own count.
    for (const char* text : {"one", "two"}) {
        Text(Data(), text);
        Data().SetItemListInfo(Data().GetItemCount() - 1, numbered, false, 0, 0, 0);
    }
    editor->FormatDocument();
    // The empty first paragraph joins "one" at the caret, which lets "new" start a numbered
    // paragraph of its own instead of running on in that line.
    rtl::TMemoryStream item(Fragment([this](TRPEditRPData& d) {
        Text(d, "");
        Text(d, "new");
        d.SetItemListInfo(1, numbered, false, 0, 0, 0);
    }));
    // Item 0 is the first marker and item 1 the text "one"; offset 4 is behind its last letter.
    Data().SetCaretAtItem(1, 4);
    Recorded(ugtNone, [&] { EXPECT_TRUE(Data().InsertRPFStreamAtCaret(item)); });
    // Joins the marker texts in document order. "1.2.3." means that "new" took 2 and that "two",
    // numbered 2 before, moved on to 3.
    std::string numbers;
    for (int32_t i = 0; i < Data().GetItemCount(); ++i)
        if (auto* marker = dynamic_cast<TRPMarkerItemInfo*>(Data().GetItem(i)))
            numbers += marker->MarkerText;
    EXPECT_EQ(numbers, "1.2.3.");
}

TEST_F(EditStreamInsertTest, AFailedReadInsertsNothing) {
    std::string bytes = Fragment([](TRPEditRPData& d) {
        for (const char* text : {"first", "second", "third"})
            Text(d, text);
    });
    Text(Data(), "Hello world");
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 4);
    const std::string before = Rpf(*editor);
    // A style index beyond the sheet after items that were read already.
    rtl::TMemoryStream cut(bytes + "99 1 0 0 0 0\r\nbad\r\n");
    EXPECT_FALSE(Data().InsertRPFStreamAtCaret(cut));
    EXPECT_EQ(Rpf(*editor), before);
    // Not even an empty group may remain, or the user's next Undo would do nothing.
    EXPECT_EQ(Data().UndoList.Count(), 0);
    CheckLayout("failed RPF");
    EXPECT_EQ(Data().GetCaretItemNo(), 0);
    EXPECT_EQ(Data().GetCaretOffset(), 4);

    // The outer group is never closed, so the read fails although "abc" and "def" came before the
    // end.
    rtl::TMemoryStream badRtf(std::string("{\\rtf1 abc\\par def"));
    EXPECT_FALSE(Data().InsertRTFStreamAtCaret(badRtf));
    EXPECT_EQ(Rpf(*editor), before);
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

TEST_F(EditStreamInsertTest, RtfGoesInAtTheCaret) {
    Text(Data(), "Hello world");
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 6);
    // An empty stream counts as success, not as a failed read, but leaves no undo group behind.
    rtl::TMemoryStream empty;
    EXPECT_TRUE(Data().InsertRTFStreamAtCaret(empty));
    EXPECT_EQ(Data().UndoList.Count(), 0);
    rtl::TMemoryStream rtf(std::string("{\\rtf1\\ansi abc\\par def}"));
    Recorded(ugtNone, [&] { EXPECT_TRUE(Data().InsertRTFStreamAtCaret(rtf)); });
    std::string text;
    // Puts "|" before each paragraph start. Offset 6 lies between "Hello" and " world", so "abc"
    // ends the first paragraph and "def" opens the second, the same seams as with RPF.
    for (int32_t i = 0; i < Data().GetItemCount(); ++i)
        text += (Data().GetItem(i)->IsParaStart() ? "|" : "") + Data().GetRawItemText(i);
    EXPECT_EQ(text, "|Helloabc|def world");
    EXPECT_EQ(Data().UndoList.Count(), 1);

    // Inside a caller's group (the group depth raised) both insertions
    // join it: one Undo takes both out.
    const std::string before = Rpf(*editor);
    Data().BeginUndoItem(ugtInsert, false);
    Data().ChangeUndoGroupDepth(true);
    for (const char* text : {"{\\rtf1 one}", "{\\rtf1 two}"}) {
        // The braces matter: with parentheses this line would declare a function taking a string
        // named text.
        rtl::TMemoryStream more{std::string(text)};
        EXPECT_TRUE(Data().InsertRTFStreamAtCaret(more));
    }
    Data().ChangeUndoGroupDepth(false);
    Data().EndUndoItem();
    // One group from the insertion above and one for the caller's pair.
    EXPECT_EQ(Data().UndoList.Count(), 2);
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Rpf(*editor), before);
    CheckLayout("caller's group undone");
}

// An inserted RTF file is a file's RTF: its fields may name pictures in
// its own folder, and only there.
TEST_F(EditStreamInsertTest, AnInsertedRTFFileReadsPicturesOnlyFromItsOwnFolder) {
    const std::string folder = TempPath("insert_rtf", "files");
    std::filesystem::create_directories(folder + "/docs");
    gui::TPngImage png;
    png.Assign(gui::TBitmap(4, 3));
    // Both pictures exist on disk, so the second field can stay empty only because of where its
    // file lies.
    png.SaveToFile(folder + "/docs/pic.png");
    png.SaveToFile(folder + "/secret.png");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is read.
    std::ofstream(folder + "/docs/doc.rtf")
        << "{\\rtf1\\ansi a{\\field{\\*\\fldinst INCLUDEPICTURE \"pic.png\"}{\\fldrslt }}"
           "{\\field{\\*\\fldinst INCLUDEPICTURE \"../secret.png\"}{\\fldrslt }}b}";
    editor->FormatDocument();
    EXPECT_TRUE(editor->InsertRTFFile(folder + "/docs/doc.rtf"));
    const std::string inserted = Dump(Data());
    // Dump writes a non-text item in brackets and the text has none, so a single "[" means one of
    // the two fields gave a picture.
    EXPECT_EQ(std::count(inserted.begin(), inserted.end(), '['), 1) << inserted;
    EXPECT_NE(inserted.find("[-3]"), std::string::npos) << inserted;
    // The folder and the permission hold for that one insertion and must be gone afterwards.
    EXPECT_TRUE(editor->GetRTFReadProperties().BasePath.empty());
    EXPECT_FALSE(editor->GetRTFReadProperties().LinkedFiles);
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

TEST_F(EditStreamInsertTest, SavingLeavesHyperlinkModeAsItWas) {
    RPInstallWriters();
    const int32_t link = sheet.GetTextStyles().Count();
    sheet.GetTextStyles().Add()->Jump = true;
    Text(Data(), "see ");
    Text(Data(), "here", -1, link);
    editor->FormatDocument();
    // The order matters, as nothing switches the mode off again: the first pass saves with it off,
    // the second turns it on and saves with it on.
    for (bool mode : {false, true}) {
        if (mode) Data().ActivateJumps(false);
        rtl::TMemoryStream rtf;
        EXPECT_TRUE(editor->SaveRTFToStream(rtf, false));
        EXPECT_EQ((Data().GetFlags() & rpdfBuildJumps) != 0, mode);
        EXPECT_NE(rtf.DataString().find("here"), std::string::npos);
    }
}

} // namespace

namespace {

TEST_F(EditStreamInsertTest, IntoAnEmptyEditor) {
    editor->FormatDocument();
    // Goes into the failure message only; however many items the empty editor began with, just the
    // inserted paragraph may be left.
    const int32_t items = Data().GetItemCount();
    rtl::TMemoryStream stream(Fragment([](TRPEditRPData& d) { Text(d, "abc"); }));
    EXPECT_TRUE(Data().InsertRPFStreamAtCaret(stream));
    EXPECT_EQ(Dump(Data()), "P'abc'") << items;
    CheckLayout("empty editor");
}

} // namespace
