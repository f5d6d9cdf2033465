// The editor control driven through its API and through keys: the change
// protocol, typing, text and file insertion, inserting items at the caret
// and the caret keys. Every edit is checked as a document dump and RPF
// bytes, undone and redone back to the same bytes, with the partial
// reformat equal to a full layout.
#include "EditTestSupport.h"

#include "platform/gui/Beep.h"
#include "platform/gui/Bitmap.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/model/RPBreakItem.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPStyle.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Drives one editor per test and counts its beeps. In the expected dumps P starts a paragraph, L a
// line broken with Shift+Enter, + continues the paragraph, ^ marks a page break, the number is the
// text style, and item-N is a non-text item of style N. Text offsets count from 1, so in 'hello'
// offset 1 is before the h and 6 after the o.
class EditControlTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The handler captures the fixture, so TearDown has to take it away again: left installed,
        // it would count into a fixture that no longer exists.
        gui::SetDefaultBeepHandler([this](uint32_t) { ++beeps; });
        sheet.UseSound = true;
    }
    void TearDown() override { gui::SetDefaultBeepHandler(nullptr); }

    // Gives item number and offset as one string, so a failed comparison shows both at once.
    std::string Caret() {
        return std::to_string(editor->GetCaretItemNo()) + ":" +
               std::to_string(editor->GetCaretOffset());
    }
    // Makes a fresh bitmap on every call, because an insertion takes the unique_ptr with it. The
    // width of 12 is looked for again in ItemPropertyChanges.
    std::unique_ptr<gui::TBitmap> Picture() { return std::make_unique<gui::TBitmap>(12, 10); }

    // Tests that look at this set it to 0 just before the action they measure, so that setup
    // cannot add to the count.
    int beeps = 0;
};

// Three letters make one entry in UndoList, yet Undo takes back only the last: 'helloabc' becomes
// 'helloab'. The Redo after it brings the document back to its final state, which CheckUndoRedo
// starts from.
TEST_F(EditControlTest, TypedCharactersAreOneGroupUndoneOneAtATime) {
    Start({"hello"}, 0, 6);
    const std::string before = Rpf(*editor);
    editor->TypeText(u"abc");
    EXPECT_EQ(DumpLines(Data()), "P0 'helloabc'\n");
    EXPECT_EQ(Caret(), "0:9");
    EXPECT_TRUE(editor->Modified);
    ASSERT_EQ(Data().UndoList.Count(), 1);
    EXPECT_EQ(editor->GetUndoType(), ugtTyping);
    editor->Undo();
    EXPECT_EQ(DumpLines(Data()), "P0 'helloab'\n");
    editor->Redo();
    CheckUndoRedo(before, "typing");
}

TEST_F(EditControlTest, TheApplicationMayRestyleATypedItem) {
    Start({"link"}, 0, 5);
    const std::string before = Rpf(*editor);
    // The handler gets the text as it was before the key and changes tag and style through
    // references. The new style goes to the whole item, 'links', and not just to the typed s, so
    // undo has to bring back the text, the tag and the style together.
    editor->OnItemTextEdit = [](auto&, const std::string& old, TCustomRPData&, int32_t, TRPTag& tag,
                                int32_t& style) {
        EXPECT_EQ(old, "link");
        tag.Number = 9;
        style = 2;
    };
    editor->TypeText(u"s");
    EXPECT_EQ(DumpLines(Data()), "P2 'links'\n");
    EXPECT_EQ(Data().GetItem(0)->Tag.Number, 9);
    CheckUndoRedo(before, "restyled");
}

TEST_F(EditControlTest, RefusedEditsChangeNothingAndBeepOnce) {
    // Holds one way of refusing an edit; the function is applied after Start, since the text must
    // be in place before editing is blocked.
    struct Case {
        const char* name;
        std::function<void(TRichPaneEdit&)> refuse;
    };
    const Case cases[] = {
        {"read-only", [](TRichPaneEdit& e) { e.SetReadOnly(true); }},
        {"OnChanging",
         [](TRichPaneEdit& e) { e.OnChanging = [](auto&, bool& can) { can = false; }; }},
    };
    for (const Case& c : cases) {
        // Read-only mode and the OnChanging handler stay with the editor they were set on, so the
        // next case needs a new one.
        editor = MakeEditor();
        Start({"text"}, 0, 5);
        c.refuse(*editor);
        const std::string before = Rpf(*editor);
        // The count is read right after the typed x, before the two insertions, so the expected 1
        // belongs to that single key.
        beeps = 0;
        editor->TypeText(u"x");
        EXPECT_EQ(Rpf(*editor), before) << c.name;
        EXPECT_EQ(beeps, 1) << c.name;
        EXPECT_FALSE(editor->InsertText("y", false)) << c.name;
        EXPECT_FALSE(editor->InsertPicture("", Picture(), rpvaBaseline)) << c.name;
        EXPECT_EQ(Rpf(*editor), before) << c.name;
        EXPECT_FALSE(editor->Modified) << c.name;
    }
}

TEST_F(EditControlTest, EveryRecordedChangeSetsModified) {
    Start({"text"}, 0, 1);
    // A property change without a change notification.
    ASSERT_TRUE(Data().BeginUndoItem(ugtTag, true));
    // Sets the tag through the document's own undo recording and not through the editor's
    // ChangeItemTag, so Modified has to follow from the recorded step itself.
    Data().UndoableSetTag(0, {7, ""});
    Data().EndUndoItem();
    EXPECT_TRUE(editor->Modified);
}

TEST_F(EditControlTest, TextOutsideTheStylesCodePageKeepsUnicode) {
    // With defUnicodeStyle at -1 the sheet names no Unicode style, and text that does not fit gets
    // a Unicode copy of style 0, expected as number 4. With 2 the sheet's own style 2 is used and
    // no copy is needed.
    struct Case {
        const char* name;
        int32_t defUnicodeStyle;
        std::u16string typed;
        const char* dump;
    };
    // Style 0 is one-byte (windows-1250): "ř" fits, Cyrillic and a
    // character beyond U+FFFF do not.
    const Case cases[] = {
        {"fits the code page", -1, u"ř", "P0 'helloř'\n"},
        {"a Unicode copy of the style", -1, u"жы", "P0 'hello'\n+4 'жы'\n"},
        {"DefUnicodeStyle", 2, u"жы", "P0 'hello'\n+2 'жы'\n"},
        {"beyond U+FFFF", -1, u"\U0001F600", "P0 'hello'\n+4 '\U0001F600'\n"},
    };
    for (const Case& c : cases) {
        // A case may add a style to the sheet. Filling it again lets the next case start from the
        // same styles, which the fixed number 4 in the dumps depends on.
        FillLayoutSheet(sheet);
        sheet.DefUnicodeStyle = c.defUnicodeStyle;
        Start({"hello"}, 0, 6);
        const std::string before = Rpf(*editor);
        editor->TypeText(c.typed);
        EXPECT_EQ(DumpLines(Data()), c.dump) << c.name;
        CheckUndoRedo(before, c.name);
    }
    // On an empty line of its own (Shift+Enter), the Unicode text starts
    // the line as the empty text did.
    FillLayoutSheet(sheet);
    Start({"hello"}, 0, 6);
    const std::string before = Rpf(*editor);
    // Shift+Enter leaves an empty text on the new line. The Unicode item takes its place along
    // with its line start, hence L4 and not an empty L0 followed by +4.
    editor->DoEnter(true);
    editor->TypeText(u"\u0436");
    EXPECT_EQ(DumpLines(Data()), "P0 'hello'\nL4 '\u0436'\n");
    CheckUndoRedo(before, "a new line");
    // Inserted text does the same.
    FillLayoutSheet(sheet);
    Start({"hello"}, 0, 6);
    // The text is not divided by what fits: 'ab' would fit style 0, but goes into the Unicode item
    // together with the Cyrillic letter.
    EXPECT_TRUE(editor->InsertUnicodeText(u"ab\u0436", false));
    EXPECT_EQ(DumpLines(Data()), "P0 'hello'\n+4 'ab\u0436'\n");
}

TEST_F(EditControlTest, OneByteTextIsReadInTheCurrentStylesCodePage) {
    struct Case {
        const char* name;
        bool unicode;
        std::string raw;
    };
    // 0xC0 is Cyrillic "А" in windows-1251, "Ŕ" in the sheet's windows-1250.
    const Case cases[] = {
        {"kept as one byte", false, "\xC0"},
        {"read into a Unicode style", true, RPWideStringToRaw(u"\u0410")},
    };
    for (const Case& c : cases) {
        FillLayoutSheet(sheet);
        TFontInfo& cyrillic = *sheet.GetTextStyles().Add();
        // Copies style 0 first, so the new style differs from it only in the charset and, in the
        // second case, in being Unicode.
        cyrillic.Assign(*sheet.GetTextStyles().GetItem(0));
        cyrillic.Charset = 204;
        cyrillic.Unicode = c.unicode;
        const int32_t styleNo = sheet.GetTextStyles().Count() - 1;
        Start({"hello"}, 0, 6);
        // The caret stands at the end of a style 0 text, so without this the byte would be read in
        // the code page of that style. The differing style also makes the insertion an item of its
        // own, number 1.
        editor->SetCurTextStyle(styleNo);
        const std::string before = Rpf(*editor);
        EXPECT_TRUE(editor->InsertText("\xC0", false)) << c.name;
        ASSERT_EQ(Data().GetItemCount(), 2) << c.name;
        EXPECT_EQ(Data().GetItemStyle(1), styleNo) << c.name;
        EXPECT_EQ(RPIsUnicodeText(Data().GetItemOptions(1)), c.unicode) << c.name;
        // Compares the stored bytes, since a dump shows the readable letter and could not tell
        // one-byte storage from Unicode storage.
        EXPECT_EQ(Data().GetRawItemText(1), c.raw) << c.name;
        CheckUndoRedo(before, c.name);
    }
}

TEST_F(EditControlTest, UnicodeInsertionTakesTheSheetsUnicodeStyle) {
    // mkstemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal. It also opens the file; only the name is wanted here, so the
    // descriptor is closed at once.
    char path[] = "/tmp/qv_edit_unicodeXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The length of 4 is given because the text holds zero bytes; without it the string would end
    // after the a. The bytes are 'ab' as little-endian UTF-16 with no byte-order mark.
    std::ofstream(path, std::ios::binary) << std::string("a\0b\0", 4);
    // The insertion is kept as a function because it must run inside the loop, after Start has set
    // the text and the caret.
    struct Case {
        const char* name;
        std::function<bool()> insert;
        const char* dump;
    };
    // Style 2 is the sheet's Unicode style; one-byte text keeps style 0.
    const Case cases[] = {
        {"InsertUnicodeText", [&] { return editor->InsertUnicodeText(u"ab", false); },
         "P0 'hello'\n+2 'ab'\n"},
        {"InsertRawUnicodeText", [&] { return editor->InsertRawUnicodeText(u"ab"); },
         "P0 'hello'\n+2 'ab'\n"},
        {"InsertUnicodeTextFile", [&] { return editor->InsertUnicodeTextFile(path); },
         "P0 'hello'\n+2 'ab'\n"},
        {"InsertText", [&] { return editor->InsertText("ab", false); }, "P0 'helloab'\n"},
    };
    for (const Case& c : cases) {
        sheet.DefUnicodeStyle = 2;
        Start({"hello"}, 0, 6);
        const std::string before = Rpf(*editor);
        EXPECT_TRUE(c.insert()) << c.name;
        EXPECT_EQ(DumpLines(Data()), c.dump) << c.name;
        CheckUndoRedo(before, c.name);
    }
    std::remove(path);
}

TEST_F(EditControlTest, ACharacterBeyondTheBasicPlaneIsOneTypedCharacter) {
    editor->Clear();
    // Builds the text directly in Unicode style 2, so the typed characters join the same item. The
    // document is laid out before the caret is set in it.
    Data().AppendUnicodeTextWithTag(u"ab", 2, 0, {});
    editor->FormatDocument();
    Data().SetCaretAtItem(0, 3);
    const std::string before = Rpf(*editor);
    editor->TypeCodePoint(0x1F600);
    editor->TypeCodePoint('c');
    EXPECT_EQ(DumpLines(Data()), "P2 'ab\U0001F600c'\n");
    // Offsets count UTF-16 units: the caret goes from 3 to 5 over the surrogate pair and to 6
    // after the c.
    EXPECT_EQ(Caret(), "0:6");
    // Two undos are enough for the two characters. If the pair were recorded as two steps, half of
    // it would be left here.
    editor->Undo();
    editor->Undo();
    EXPECT_EQ(DumpLines(Data()), "P2 'ab'\n");
    editor->Redo();
    EXPECT_EQ(DumpLines(Data()), "P2 'ab\U0001F600'\n");
    editor->Redo();
    CheckUndoRedo(before, "pair");
}

TEST_F(EditControlTest, InsertedTextIsSplitIntoParagraphsAndTabs) {
    // Each text goes between the x and the y of 'xy', so its first piece joins the x and its last
    // piece the y. In the first case \r\n and \n\r count as one line end each, which makes four
    // ends and five paragraphs, with the caret after the e in item 4. Four spaces for the tab give
    // x, a, 4 spaces and b, 7 characters, so the caret is at 8.
    struct Case {
        const char* name;
        int32_t spacesInTab;
        const char* text;
        const char* dump;
        const char* caret;
    };
    const Case cases[] = {
        {"four kinds of line ends", 0, "a\r\nb\n\rc\rd\ne",
         "P0 'xa'\nP0 'b'\nP0 'c'\nP0 'd'\nP0 'ey'\n", "4:2"},
        {"a tab item", 0, "a\tb", "P0 'xa'\n+item-12\n+0 'by'\n", "2:2"},
        {"tab as spaces", 4, "a\tb", "P0 'xa    by'\n", "0:8"},
        {"a page break", 0, "a\fb", "P0 'xa'\nP^0 'by'\n", "1:2"},
        {"one line", 0, "mid", "P0 'xmidy'\n", "0:5"},
    };
    for (const Case& c : cases) {
        sheet.SpacesInTab = c.spacesInTab;
        Start({"xy"}, 0, 2);
        const std::string before = Rpf(*editor);
        EXPECT_TRUE(editor->InsertText(c.text, false)) << c.name;
        EXPECT_EQ(DumpLines(Data()), c.dump) << c.name;
        EXPECT_EQ(Caret(), c.caret) << c.name;
        // However many paragraphs or items the text is split into, the insertion is a single undo
        // step.
        EXPECT_EQ(Data().UndoList.Count(), 1) << c.name;
        CheckUndoRedo(before, c.name);
    }
    Start({"xy"}, 0, 2);
    // With true the caret stays in front of the inserted text: still at 2, after the x, where
    // false would leave it at 4.
    EXPECT_TRUE(editor->InsertText("ab", true));
    EXPECT_EQ(Caret(), "0:2");
}

TEST_F(EditControlTest, TextFilesAndStreams) {
    char path[] = "/tmp/qv_edit_textXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the editor opens the file. Opening it again drops what an earlier call wrote.
    auto write = [&](const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };

    Start({"xy"}, 0, 2);
    write("");
    // An empty file counts as success although nothing is inserted; a missing file below is a
    // failure.
    EXPECT_TRUE(editor->InsertTextFile(path, false));
    EXPECT_EQ(DumpLines(Data()), "P0 'xy'\n");
    EXPECT_FALSE(editor->InsertTextFile("/nonexistent/file.txt", false));

    // OEM text: 0xA0 is "á" in code page 852.
    write("a\xA0\r\nb");
    EXPECT_TRUE(editor->InsertTextFile(path, true));
    EXPECT_EQ(DumpLines(Data()), "P0 'xaá'\nP0 'by'\n");

    // UTF-16 with a byte-order mark, either byte order.
    for (const std::string& bytes : {std::string("\xFF\xFE"
                                                 "6\x04",
                                                 4),
                                     std::string("\xFE\xFF\x04"
                                                 "6",
                                                 4)}) {
        // Both byte strings hold U+0436: 36 04 after one mark, 04 36 after the other, where the
        // character 6 is the byte 36. The mark chooses the byte order and is not inserted. The
        // literals are split because a hex escape followed directly by a 6 would take it in as
        // another digit.
        Start({"xy"}, 0, 2);
        write(bytes);
        EXPECT_TRUE(editor->InsertUnicodeTextFile(path));
        EXPECT_EQ(DumpLines(Data()), "P0 'x'\n+4 'ж'\n+0 'y'\n");
    }
    write("odd");
    // Three bytes are no whole number of UTF-16 units, so the file is refused.
    EXPECT_FALSE(editor->InsertUnicodeTextFile(path));

    // A refused edit is no success.
    Start({"xy"}, 0, 2);
    write("text");
    editor->SetReadOnly(true);
    EXPECT_FALSE(editor->InsertTextFile(path, false));
    EXPECT_EQ(DumpLines(Data()), "P0 'xy'\n");
    std::remove(path);
}

TEST_F(EditControlTest, FragmentStreamsAndFilesAreOneStepAtTheCaret) {
    Start({"XY"}, 0, 1);
    rtl::TMemoryStream fragment;
    ASSERT_TRUE(editor->SaveRPFToStream(fragment, false));

    Start({"abcd"}, 0, 3);
    std::string before = Rpf(*editor);
    // Saving leaves the stream at its end, so it has to be rewound before it is read.
    fragment.SetPosition(0);
    EXPECT_TRUE(editor->InsertDocStream(fragment));
    EXPECT_EQ(DumpLines(Data()), "P0 'abXYcd'\n");
    EXPECT_EQ(Data().UndoList.Count(), 1);
    EXPECT_TRUE(editor->Modified);
    CheckUndoRedo(before, "RPF fragment");

    char path[] = "/tmp/qv_edit_rtfXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::binary) << "{\\rtf1\\ansi Hi}";
    // Comes before the first InsertRTFFile call, which needs a reader installed to turn the file
    // into a document.
    RPInstallRTFReader();
    Start({"abcd"}, 0, 3);
    before = Rpf(*editor);
    EXPECT_TRUE(editor->InsertRTFFile(path));
    // Looks only for the text, because the styles that come with the RTF are not what this test
    // settles.
    EXPECT_NE(DumpLines(Data()).find("Hi"), std::string::npos) << DumpLines(Data());
    // Reading a file must leave no base path behind in the editor's reading properties.
    EXPECT_TRUE(editor->GetRTFReadProperties().BasePath.empty());
    CheckUndoRedo(before, "RTF file");

    // A file that cannot be opened, and a refused edit, insert nothing.
    Start({"abcd"}, 0, 3);
    EXPECT_FALSE(editor->InsertRTFFile("/nonexistent/file.rtf"));
    EXPECT_EQ(editor->GetRTFReadProperties().ErrorCode, 8);
    EXPECT_FALSE(editor->InsertDocFile("/nonexistent/file.rpf"));
    editor->SetReadOnly(true);
    // Rewound again, so that the refusal comes from read-only mode and not from a stream with
    // nothing left to read.
    fragment.SetPosition(0);
    EXPECT_FALSE(editor->InsertDocStream(fragment));
    EXPECT_EQ(DumpLines(Data()), "P0 'abcd'\n");
    EXPECT_EQ(Data().UndoList.Count(), 0);
    std::remove(path);
}

TEST_F(EditControlTest, ItemsGoWhereTheCaretIs) {
    // For a picture or a line, offset 1 is the place behind it, so 1:1 puts the caret just after
    // the inserted item 1. A picture sits in the running paragraph; a line takes a paragraph of
    // its own, so the text after it starts a new one: P0 'cd' where a picture would give +0 'cde'.
    // An empty text at the caret is replaced and does not stay beside the item.
    struct Case {
        const char* name;
        std::vector<const char*> paragraphs;
        int32_t item, offset;
        bool hline;
        const char* dump;
        const char* caret;
    };
    const Case cases[] = {
        {"splits a text", {"abcde"}, 0, 3, false, "P0 'ab'\n+item-3\n+0 'cde'\n", "1:1"},
        {"starts a paragraph", {"one", "two"}, 1, 1, false, "P0 'one'\nPitem-3\n+0 'two'\n", "1:1"},
        {"ends a paragraph", {"one", "two"}, 0, 4, false, "P0 'one'\n+item-3\nP0 'two'\n", "1:1"},
        {"replaces an empty text", {"one", ""}, 1, 1, false, "P0 'one'\nPitem-3\n", "1:1"},
        {"a line in the middle", {"abcd"}, 0, 3, true, "P0 'ab'\nPitem-1\nP0 'cd'\n", "1:1"},
    };
    for (const Case& c : cases) {
        editor->Clear();
        for (const char* p : c.paragraphs)
            Data().AddText(p, 0, 0);
        editor->FormatDocument();
        Data().SetCaretAtItem(c.item, c.offset);
        const std::string before = Rpf(*editor);
        const bool done = c.hline ? editor->InsertHLine(1, blsSolid, gui::clNone)
                                  : editor->InsertPicture("", Picture(), rpvaBaseline);
        EXPECT_TRUE(done) << c.name;
        EXPECT_EQ(DumpLines(Data()), c.dump) << c.name;
        EXPECT_EQ(Caret(), c.caret) << c.name;
        CheckUndoRedo(before, c.name);
    }
}

TEST_F(EditControlTest, AnItemAtTheStartOfATextTakesItsPageBreak) {
    Start({"one", "two"}, 1, 1);
    // Set before the bytes are saved, so the break is part of the state that undo has to restore.
    // After the insertion the picture starts the paragraph and carries the break, and 'two' merely
    // continues it; a break left on the text would separate the two.
    Data().GetItem(1)->SetPageBreakBefore(true);
    const std::string before = Rpf(*editor);
    ASSERT_TRUE(editor->InsertPicture("", Picture(), rpvaBaseline));
    EXPECT_EQ(DumpLines(Data()), "P0 'one'\nP^item-3\n+0 'two'\n");
    CheckUndoRedo(before, "page break");
}

TEST_F(EditControlTest, TheSplitHalfIsItsOwnObjectWithACopyOfTheTag) {
    Start({"abcde"}, 0, 3);
    Data().GetItem(0)->Tag = {5, ""};
    ASSERT_TRUE(editor->InsertPicture("", Picture(), rpvaBaseline));
    ASSERT_EQ(Data().GetItemCount(), 3);
    EXPECT_NE(Data().GetItem(0), Data().GetItem(2));
    EXPECT_EQ(Data().GetItem(2)->Tag, Data().GetItem(0)->Tag);
    // Changes one tag and reads the other: 6 in the first half must leave 5 in the second, which
    // equal values alone would not show.
    Data().GetItem(0)->Tag.Number = 6;
    EXPECT_EQ(Data().GetItem(2)->Tag.Number, 5);
}

TEST_F(EditControlTest, CaretKeysAndTheirEdges) {
    std::vector<TRPGetOutDirection> outs;
    editor->OnCaretGetOut = [&](auto&, TRPGetOutDirection d) { outs.push_back(d); };
    // Sends a real key press and release to the client widget. A code that is not among the five
    // tested ones is sent as Down, so another key needs its own branch here.
    auto key = [&](uint16_t k, gui::TShiftState shift = {}) {
        QTest::keyClick(editor->ClientWidget(),
                        k == gui::VK_LEFT    ? Qt::Key_Left
                        : k == gui::VK_RIGHT ? Qt::Key_Right
                        : k == gui::VK_HOME  ? Qt::Key_Home
                        : k == gui::VK_END   ? Qt::Key_End
                        : k == gui::VK_UP    ? Qt::Key_Up
                                             : Qt::Key_Down,
                        (shift.Contains(gui::ssCtrl) ? Qt::ControlModifier : Qt::NoModifier) |
                            (shift.Contains(gui::ssShift) ? Qt::ShiftModifier : Qt::NoModifier));
    };
    const gui::TShiftState ctrl = gui::TShiftState{gui::ssCtrl};
    Start({"one two  three", "second"}, 0, 1);
    key(gui::VK_LEFT);
    EXPECT_EQ(Caret(), "0:1");
    key(gui::VK_HOME, ctrl);
    EXPECT_EQ(Caret(), "0:1");
    key(gui::VK_END, ctrl);
    EXPECT_EQ(Caret(), "1:7");
    key(gui::VK_RIGHT);
    EXPECT_EQ(Caret(), "1:7");
    // Four keys give four reports. Ctrl+End reports the bottom even though it moved the caret from
    // 0:1 to 1:7, while the other three left it where it was.
    EXPECT_EQ(outs, (std::vector{rpdLeft, rpdTop, rpdBottom, rpdRight}));

    // The steps form one walk, each starting where the one before it ended, so their order
    // matters.
    struct Step {
        uint16_t key;
        gui::TShiftState shift;
        const char* caret;
    };
    Data().SetCaretAtItem(0, 6); // inside "two"
    // In 'one two  three' the words start at 1, 5 and 10 and the text ends at 15. From 6,
    // Ctrl+Left stops first at the start of 'two', and Ctrl+Right from 5 passes both spaces to
    // reach 10. Down from 0:15 ends at 1:7, the end of the shorter paragraph.
    const Step steps[] = {
        {gui::VK_LEFT, ctrl, "0:5"},   {gui::VK_LEFT, ctrl, "0:1"}, {gui::VK_RIGHT, ctrl, "0:5"},
        {gui::VK_RIGHT, ctrl, "0:10"}, {gui::VK_RIGHT, {}, "0:11"}, {gui::VK_END, {}, "0:15"},
        {gui::VK_RIGHT, {}, "1:1"},    {gui::VK_LEFT, {}, "0:15"},  {gui::VK_DOWN, {}, "1:7"},
        {gui::VK_HOME, {}, "1:1"},     {gui::VK_UP, {}, "0:1"},
    };
    for (const Step& s : steps) {
        key(s.key, s.shift);
        EXPECT_EQ(Caret(), s.caret) << "after key " << s.key;
    }
    // Shift extends a selection from the caret.
    key(gui::VK_RIGHT, gui::TShiftState{gui::ssShift});
    key(gui::VK_RIGHT, gui::TShiftState{gui::ssShift});
    EXPECT_EQ(editor->GetSelText(), "on");
    key(gui::VK_RIGHT);
    EXPECT_FALSE(editor->SelectionExists());
}

TEST_F(EditControlTest, PageKeysEndOnAViewOfNoHeight) {
    std::vector<const char*> many(40, "line");
    // A view 0 or 1 pixel high holds no full line, so a page measured by the view alone would not
    // move the caret. It must still leave item 0 on the way down and come back to the start on the
    // way up.
    for (int32_t height : {0, 1, 300}) {
        editor->SetBounds(0, 0, 260, height);
        editor->Clear();
        for (const char* p : many)
            Data().AddText(p, 0, 0);
        editor->FormatDocument();
        Data().SetCaretAtItem(0, 1);
        Data().CaretPageDown();
        EXPECT_GT(editor->GetCaretItemNo(), 0) << height;
        Data().CaretPageUp();
        EXPECT_EQ(Caret(), "0:1") << height;
    }
}

TEST_F(EditControlTest, KeysTypeEditAndUndo) {
    // With 0 the Tab key makes a tab item; a positive number would type that many spaces.
    sheet.SpacesInTab = 0;
    Start({"ab"}, 0, 3);
    const std::string before = Rpf(*editor);
    QWidget* w = editor->ClientWidget();
    QTest::keyClicks(w, "cd");
    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClicks(w, "x");
    EXPECT_EQ(DumpLines(Data()), "P0 'abcxd'\n");
    // Tab types a tab item; Shift+Tab keeps the focus too.
    QTest::keyClick(w, Qt::Key_Tab);
    EXPECT_EQ(DumpLines(Data()), "P0 'abcx'\n+item-12\n+0 'd'\n");
    // Undoing the tab also has to join 'abcx' and 'd' into one text again, as the split was part
    // of that step.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'abcxd'\n");
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'abcx'\n+item-12\n+0 'd'\n");
    CheckUndoRedo(before, "keys");
    // A key that types nothing leaves a selection alone.
    Start({"select me"}, 0, 1);
    // Offsets 1 to 7 enclose the six letters of 'select'.
    editor->SetSelectionBounds(0, 1, 0, 7);
    QTest::keyClick(w, Qt::Key_F5);
    QTest::keyClick(w, Qt::Key_Shift);
    QTest::keyClick(w, Qt::Key_CapsLock);
    EXPECT_EQ(editor->GetSelText(), "select");
    EXPECT_EQ(DumpLines(Data()), "P0 'select me'\n");
    // Enter replaces it with a new paragraph, and styles reach the text
    // the caret is in after it.
    const std::string selected = Rpf(*editor);
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(DumpLines(Data()), "P0 ''\nP0 ' me'\n");
    EXPECT_FALSE(Data().SelectionExists(false, false));
    // After Enter the caret is at the start of the second paragraph, so Shift+End selects ' me'
    // and style 1 goes there, leaving the empty first paragraph in style 0.
    QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
    editor->ApplyTextStyle(1);
    EXPECT_EQ(DumpLines(Data()), "P0 ''\nP1 ' me'\n");
    CheckUndoRedo(selected, "enter over a selection");
}

// Without a menu whose commands take the keys first, the editor's own
// clipboard shortcuts copy, cut and paste, one undo step each.
TEST_F(EditControlTest, ClipboardShortcutsWorkWithoutAMenu) {
    Start({"ab"}, 0, 3);
    const std::string before = Rpf(*editor);
    QWidget* w = editor->ClientWidget();
    QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    // Drops the selection and puts the caret behind 'ab'; otherwise the paste would replace the
    // selected text and the result would still be 'ab'.
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'abab'\n");
    QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'ababab'\n");
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'abab'\n");
    // Selects the first letter only, so the cut leaves 'bab' and the clipboard now holds 'a'.
    editor->SetSelectionBounds(0, 1, 0, 2);
    QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'bab'\n");
    CheckUndoRedo(before, "clipboard shortcuts");
    // A read-only editor pastes nothing.
    editor->SetReadOnly(true);
    // The clipboard still has text from the cut, so a paste that got through would show in the
    // dump.
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'bab'\n");
}

TEST_F(EditControlTest, EditingKeysGoThroughTheDocumentsRoutines) {
    sheet.SpacesInTab = 0;
    Start({"abc"}, 0, 4);
    const std::string before = Rpf(*editor);
    QWidget* w = editor->ClientWidget();
    QTest::keyClick(w, Qt::Key_Backspace);
    EXPECT_EQ(DumpLines(Data()), "P0 'ab'\n");
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClicks(w, "d");
    QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w, "e");
    EXPECT_EQ(DumpLines(Data()), "P0 'ab'\nP0 'd'\nL0 'e'\n");
    // Back at the start, Delete removes the a and Ctrl+Tab puts a tab item before the b. That item
    // now starts the paragraph, which is why 'b' turns from P0 into +0.
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(DumpLines(Data()), "Pitem-12\n+0 'b'\nP0 'd'\nL0 'e'\n");
    CheckUndoRedo(before, "editing keys");

    // A typed letter replaces the selection; Delete removes one.
    Start({"replace this"}, 0, 1);
    editor->SetSelectionBounds(0, 1, 0, 8);
    QTest::keyClicks(w, "X");
    EXPECT_EQ(DumpLines(Data()), "P0 'X this'\n");
    editor->SetSelectionBounds(0, 2, 0, 7);
    QTest::keyClick(w, Qt::Key_Delete);
    EXPECT_EQ(DumpLines(Data()), "P0 'X'\n");
    // Enter is refused where the editor does not want it.
    editor->EditorOptions.Include(rpoDoNotWantShiftReturns);
    QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(DumpLines(Data()), "P0 'X'\n");
}

TEST_F(EditControlTest, StyleAndListOperationsAreOneUndoStepEach) {
    sheet.GetTextStyles().GetItem(1)->Protection.Include(rpprStyleProtect);
    editor->Clear();
    Data().AddText("plain ", 0, 0);
    // Paragraph -1 continues the paragraph of the item before it, so the protected text lies in
    // the middle of the first paragraph.
    Data().AddText("kept", 1, -1);
    Data().AddText("second", 0, 0);
    editor->FormatDocument();
    const std::string before = Rpf(*editor);
    // Covers the document from the start of item 0 to the end of 'second', offset 7 in item 2.
    editor->SetSelectionBounds(0, 1, 2, 7);
    editor->ApplyTextStyle(3);
    // The protected style keeps its number.
    EXPECT_EQ(DumpLines(Data()), "P3 'plain '\n+1 'kept'\nP3 'second'\n");
    editor->ApplyParaStyle(2);
    editor->ApplyParaList(0, 0, 1, false, false);
    EXPECT_EQ(Data().GetItemStyle(0), rpsListMarker);
    // The list marker comes in as item 0 and moves 'plain ' to item 1, which must still have the
    // paragraph style 2 applied before.
    EXPECT_EQ(Data().GetItemPara(1), 2);
    editor->RemoveParaLists(false);
    EXPECT_NE(Data().GetItemStyle(0), rpsListMarker);
    // Text style, paragraph style, adding the list and removing it: four steps.
    EXPECT_EQ(Data().UndoList.Count(), 4);
    CheckUndoRedo(before, "styles and lists");
    // Without OnStyleConversion nothing converts.
    const std::string now = Rpf(*editor);
    editor->ConvertTextStyles(1);
    EXPECT_EQ(Rpf(*editor), now);
}

TEST_F(EditControlTest, ItemPropertyChanges) {
    Start({"text"}, 0, 5);
    editor->SetReadOnly(true);
    beeps = 0;
    // Nothing to convert: no permission asked, no beep.
    editor->ConvertToHotGraphic(-1);
    EXPECT_EQ(beeps, 0);
    editor->SetReadOnly(false);
    editor->ChangeItemTag(0, {});
    // The text already has an empty tag, so setting the same one records nothing.
    EXPECT_EQ(Data().UndoList.Count(), 0);
    // The caret is in a text and not on a line, so there is no break to change and the call
    // throws.
    EXPECT_THROW(editor->ChangeCurrentBreakInfo(2, blsDotted, gui::clRed, {}), ERichPaneError);

    const std::string before = Rpf(*editor);
    ASSERT_TRUE(editor->InsertPicture("", Picture(), rpvaBaseline));
    ASSERT_TRUE(editor->InsertHLine(1, blsSolid, gui::clNone));
    editor->ConvertToHotGraphic(1);
    EXPECT_EQ(Data().GetItemStyle(1), rpsHotPicture);
    Data().SetCaretAtItem(2, 1);
    editor->ChangeCurrentBreakInfo(3, blsDotted, gui::clRed, {4, ""});
    auto* line = dynamic_cast<TRPBreakItemInfo*>(Data().GetItem(2));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LineWidth, 3);
    EXPECT_EQ(line->Tag.Number, 4);
    editor->ChangeItemTag(0, {8, ""});
    EXPECT_EQ(editor->GetUndoType(), ugtTag);
    // The picture's own image: a copy is shown, the old one kept for undo.
    Data().SetCaretAtItem(1, 1);
    editor->ChangeCurrentPictureInfo("renamed", nullptr, rpvaMiddle, {3, ""});
    auto* picture = dynamic_cast<TRPGraphicItemInfo*>(Data().GetItem(1));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->StyleNo, rpsHotPicture);
    EXPECT_EQ(picture->VAlign, rpvaMiddle);
    ASSERT_NE(picture->Image, nullptr);
    EXPECT_EQ(picture->Image->GetWidth(), 12);
    // Picture, line, hot conversion, line properties, tag and picture properties make the six
    // steps. The refused or empty calls at the top added none.
    EXPECT_EQ(Data().UndoList.Count(), 6);
    CheckUndoRedo(before, "item properties");
}

TEST_F(EditControlTest, AnInputMethodCommitsAtTheCaret) {
    Start({"ab"}, 0, 2);
    // Text from an input method arrives as a commit event and not as key presses, so it takes its
    // own way into the document. Both letters go between a and b and move the caret from 2 to 4.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("čř"));
    QApplication::sendEvent(editor->ClientWidget(), &commit);
    EXPECT_EQ(DumpLines(Data()), "P0 'ačřb'\n");
    EXPECT_EQ(Caret(), "0:4");
    gui::TFont font;
    editor->GetInputMethodFont(font);
    EXPECT_EQ(font.GetName(), "Liberation Sans");
}

} // namespace
