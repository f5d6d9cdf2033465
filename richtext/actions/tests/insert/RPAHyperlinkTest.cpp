// The link services on an offscreen editor whose tags are texts: typed
// addresses (quotes and brackets around them, mail addresses, words that
// are no address), plain text after a link, setting and removing links on
// a selection as one undo step, and opening clicked links (only web and
// mail addresses leave the program; "#name" finds checkpoints).
#include "../file/ScriptedBoxes.h"
#include "../formatting/ActionTestSupport.h"

#include "platform/gui/MessageService.h"
#include "platform/gui/UrlOpener.h"
#include "richtext/actions/insert/RPAInsertHyperlink.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/table/RPTableItem.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

// Drives the link action through a real editor and reads the outcome back as one string, so a test
// can state the whole document, link targets included, in a single comparison. The fixture turns
// on text tags and puts recorders in place of the message boxes and the URL opener. Typing tests
// send characters through Type, which calls the link services in front of each blank; the others
// select text or call the action directly. Both recorders live in the fixture, so they are
// registered after the base set-up and withdrawn before the base tear-down.
class HyperlinkTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        editor->Options.Include(rpoTagsArePChars);
        gui::SetMessageService(&boxes);
        // Answering true reports success, so the action sees an opened link while no browser
        // starts; opened then lists exactly what was let through.
        gui::SetUrlOpener([this](const std::string& Url) {
            opened.push_back(Url);
            return true;
        });
    }
    // Both services are global and refer to this fixture, so they must be reset before its members
    // are destroyed, or a later test would call into a dead object.
    void TearDown() override {
        gui::SetUrlOpener(nullptr);
        gui::SetMessageService(nullptr);
        ActionTest::TearDown();
    }
    bool IsLink(int32_t ItemNo) {
        // An item that is not text can have a negative style number, which must not be used as an
        // index into the text styles.
        const int32_t style = StyleOf(ItemNo);
        return style >= 0 && sheet.GetTextStyles().GetItem(style)->Jump;
    }
    // Types Text at the caret as the chat window does: the link services
    // first for a blank, then the key itself.
    void Type(std::u16string_view Text) {
        for (char16_t c : Text) {
            if (c == u' ') {
                link.MarkTypedAddress(*editor);
                link.EndLinkAtCaret(*editor);
            }
            // One character per call keeps the caret right behind the finished word when the next
            // blank arrives.
            editor->TypeText(std::u16string(1, c));
        }
    }
    // Item texts with "[target]" after each link.
    std::string Items() {
        std::string out;
        for (int32_t i = 0; i < Data().GetItemCount(); ++i) {
            if (i) out += "|";
            out += Data().GetItemAnsiText(i);
            // A target is shown for links only, so a tag left behind on plain text stays invisible
            // here and has to be checked separately.
            if (IsLink(i)) out += "[" + Data().GetItemTag(i).Text + "]";
        }
        return out;
    }
    TrvActionInsertHyperlink link;
    ScriptedBoxes boxes;
    std::vector<std::string> opened;
};

TEST_F(HyperlinkTest, TypedAddressesBecomeLinks) {
    struct Case {
        std::u16string typed;
        std::string items;
    };
    const Case cases[] = {
        {u"see www.example.com x", "see |www.example.com[www.example.com]| x"},
        {u"(http://a.cz/b) x", "(|http://a.cz/b[http://a.cz/b]|) x"},
        {u"\"ftp.x.cz\" x", "\"|ftp.x.cz[ftp.x.cz]|\" x"},
        {u"mail jan@seznam.cz x", "mail |jan@seznam.cz[mailto:jan@seznam.cz]| x"},
        {u"mailto:jan@x.cz. x", "mailto:jan@x.cz.[mailto:jan@x.cz.]| x"},
        {u"plain words x", "plain words x"},
        {u"www. x", "www. x"},
        {u"a@b x", "a@b x"},
        // Nothing is left once the brackets are dropped.
        {u"( x", "( x"},
        {u"() x", "() x"},
        {u"\"\" x", "\"\" x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items));
        Start({""}, 0, 1);
        Type(c.typed);
        EXPECT_EQ(Items(), c.items);
        // Splitting the typed text must leave the pieces around the link in style 0, the style
        // they were typed in.
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (!IsLink(i)) {
                EXPECT_EQ(StyleOf(i), 0);
            }
    }
}

TEST_F(HyperlinkTest, TypedAddressNeedsTextTags) {
    editor->Options.Exclude(rpoTagsArePChars);
    Start({""}, 0, 1);
    Type(u"www.example.com x");
    EXPECT_EQ(Items(), "www.example.com x");
}

TEST_F(HyperlinkTest, SpaceAtTheEndOfALinkContinuesPlain) {
    Start({""}, 0, 1);
    Type(u"www.a.cz ");
    Data().SetCaretAtItem(1, Data().GetItemEndOffset(1)); // behind the blank, then back
    Data().SetCaretAtItem(0, Data().GetItemEndOffset(0));
    // Makes the link's style current by hand, so that the typed text would extend the link if
    // EndLinkAtCaret did not switch to a plain style. The new " y" then joins the blank already
    // there, giving " y ".
    editor->SetCurTextStyle(StyleOf(0));
    Type(u" y");
    EXPECT_EQ(Items(), "www.a.cz[www.a.cz]| y ");
}

TEST_F(HyperlinkTest, LinkStylesRoundTrip) {
    const int32_t texts = TextStyleCount();
    const int32_t linked = link.FindLinkTextStyle(*editor, 1);
    EXPECT_EQ(TextStyleCount(), texts + 1);
    const TFontInfo& style = *sheet.GetTextStyles().GetItem(linked);
    EXPECT_TRUE(style.Jump);
    EXPECT_EQ(style.Color, gui::clBlue);
    EXPECT_TRUE(style.Style.Contains(gui::fsUnderline));
    // This number is the way back: FindNonLinkTextStyle reads it to return to style 1 below.
    EXPECT_EQ(style.NextStyleNo, 1);
    EXPECT_EQ(link.FindLinkTextStyle(*editor, 1), linked) << "found again, not appended";
    EXPECT_EQ(link.FindLinkTextStyle(*editor, linked), linked) << "a link stays itself";
    EXPECT_EQ(link.FindNonLinkTextStyle(*editor, linked), 1);
    // A link without a plain style of its own gets one from text style 0.
    const int32_t plain = link.FindNonLinkTextStyle(*editor, 3);
    EXPECT_FALSE(sheet.GetTextStyles().GetItem(plain)->Jump);
    EXPECT_EQ(sheet.GetTextStyles().GetItem(plain)->NextStyleNo, -1);
    // Made a link again (blue), it still names no plain style, so the
    // text typed after it is plain too.
    const int32_t relinked = link.FindLinkTextStyle(*editor, 3);
    EXPECT_EQ(sheet.GetTextStyles().GetItem(relinked)->NextStyleNo, -1);
    // With no plain style named, the search must still end at a style that is not a link, or
    // removing the link would leave it in place.
    EXPECT_FALSE(sheet.GetTextStyles().GetItem(link.FindNonLinkTextStyle(*editor, relinked))->Jump);
}

TEST_F(HyperlinkTest, ApplyAndRemoveLinkAsOneUndoStep) {
    const std::string before = Rpf(*editor);
    // Offsets in a text item count from 1, so 1 to 6 covers the five letters of "hello".
    Select(0, 1, 0, 6);
    const int32_t steps = Data().UndoList.Count();
    link.ApplyLink(*editor, "http://x.cz");
    EXPECT_EQ(Data().UndoList.Count(), steps + 1);
    EXPECT_EQ(Items(), "hello[http://x.cz]| |world|next");
    // The caret inside the link selects it, with its target.
    Data().SetCaretAtItem(0, 3);
    // Both ends are equal, so nothing is selected yet. GetSelectedLinkTarget widens this to the
    // whole link, which is why the ApplyLink below clears all of "hello" and not a part of it.
    Data().SetSelectionBounds(0, 3, 0, 3);
    std::string target;
    EXPECT_TRUE(link.GetSelectedLinkTarget(*editor, target));
    EXPECT_EQ(target, "http://x.cz");
    // An empty target means removal: the item loses its link style and its tag.
    link.ApplyLink(*editor, "");
    EXPECT_FALSE(IsLink(0));
    EXPECT_EQ(Data().GetItemTag(0).Text, "");
    // One undo for the removal and one for the setting; the caret moves and style searches in
    // between must not have added steps of their own.
    editor->Undo();
    editor->Undo();
    EXPECT_EQ(Rpf(*editor), before);
}

TEST_F(HyperlinkTest, InsertHyperlinkThroughTheFormEvent) {
    Start({"ab"}, 0, 2);
    bool askedNew = false;
    // The handler takes the place of the dialog: it supplies text and target, and Proceed lets the
    // action go on. InsertNew is true because the caret stands in plain text with nothing
    // selected.
    link.OnHyperlinkForm = [&](TrvAction&, bool InsertNew, std::string& Text, std::string& Target,
                               bool& Proceed) {
        askedNew = InsertNew;
        Text = "web";
        Target = "http://a b.cz\r\n";
        Proceed = true;
    };
    link.SpaceFiller = "%20";
    EXPECT_EQ(Run(link), 1);
    EXPECT_TRUE(askedNew);
    EXPECT_EQ(Items(), "a|web[http://a%20b.cz]|b");
    EXPECT_EQ(StyleOf(2), 0) << "the current style is put back";
}

TEST_F(HyperlinkTest, LinkTargetsToText) {
    // Line breaks are dropped whatever the filler is; the filler replaces blanks only, and by
    // default it leaves them as they are.
    EXPECT_EQ(link.LinkTargetToText("a b\r\nc"), "a bc");
    link.SpaceFiller = "";
    EXPECT_EQ(link.LinkTargetToText("a b c"), "abc");
    link.SpaceFiller = "+";
    EXPECT_EQ(link.LinkTargetToText("a b"), "a+b");
}

TEST_F(HyperlinkTest, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* target;
        const char* address; // nullptr: refused
    };
    // The scheme is matched without regard to case, but the address keeps its spelling. Even with
    // a scheme from the list, an address is refused when nothing follows the scheme, or when it
    // holds a blank or a control character.
    const Case cases[] = {
        {"http://a.cz", "http://a.cz"},
        {"HTTPS://a.cz/x?y", "HTTPS://a.cz/x?y"},
        {"ftp://f.cz", "ftp://f.cz"},
        {"mailto:a@b.cz", "mailto:a@b.cz"},
        {"news:comp.lang", "news:comp.lang"},
        {"www.seznam.cz", "http://www.seznam.cz"},
        {"ftp.x.cz", "ftp://ftp.x.cz"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
        {"telnet:host", nullptr},
        {"http://", nullptr},
        {"http://a.cz/ -e", nullptr},
        {"http://a.cz/\x7f", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::string address;
        EXPECT_EQ(RPAOpenableLinkAddress(c.target, address), c.address != nullptr);
        // After a refusal the content of address is left open, so it is compared only on success.
        if (c.address) {
            EXPECT_EQ(address, c.address);
        }
    }
}

TEST_F(HyperlinkTest, ClickedLinksOpenOrNavigate) {
    editor->Clear();
    // A checkpoint belongs to the item added after it, so "far" marks item 0. The cell below
    // follows the same order.
    Data().AddNamedCheckpoint("far", false, {});
    Data().AddText("start", 0, 0);
    auto table = TRPTableItemInfo::CreateWith(2, 2, &Data());
    table->Rows->ForEachCell([](TRPTableCellData& Cell, int32_t Row, int32_t Col) {
        Cell.Clear();
        if (Row == 1 && Col == 1) Cell.AddNamedCheckpoint("cell", false, {});
        Cell.AddText("c", 0, 0);
    });
    Data().AddItem({}, std::move(table));
    const char* targets[] = {"http://a.cz", "file:///etc/passwd", "#far", "#missing", "#cell"};
    for (const char* target : targets) {
        // Style 3 is a link style in this sheet; the target goes into the tag of the item just
        // added, which is the last one.
        Data().AddText("x", 3, 0);
        Data().GetItem(Data().GetItemCount() - 1)->Tag.Text = target;
    }
    editor->SetReadOnly(true); // a viewer: its links take clicks
    editor->FormatDocument();
    // Links are numbered in document order from FirstJumpNo, so first + 2 is "#far". The number is
    // read after formatting.
    const int32_t first = Data().FirstJumpNo;
    link.OpenLinkTarget(*editor, first);
    EXPECT_EQ(opened, std::vector<std::string>{"http://a.cz"});
    link.OpenLinkTarget(*editor, first + 1);
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], "Cannot navigate to \"file:///etc/passwd\"");
    // Moves the caret away from item 0, so that finding it there afterwards proves the jump.
    Data().SetCaretAtItem(4, 1);
    link.OpenLinkTarget(*editor, first + 2);
    EXPECT_EQ(editor->GetCaretItemNo(), 0);
    link.OpenLinkTarget(*editor, first + 3);
    ASSERT_EQ(boxes.Texts.size(), 2u);
    EXPECT_EQ(boxes.Texts[1], "Cannot navigate to \"#missing\"");
    // In an editor, the table cell that holds the checkpoint is opened.
    editor->SetReadOnly(false);
    // The name is passed without the "#" that marks it in a link target.
    ASSERT_TRUE(RPAGoToCheckpoint(*editor, "cell"));
    TCustomRichPaneEdit* cell = editor->GetInplaceEditor();
    ASSERT_NE(cell, nullptr);
    // The cell's editor has its own document, so the caret's item number is only valid in that
    // one.
    EXPECT_EQ(cell->RPData().GetItemCheckpoint(cell->GetCaretItemNo())->Name, "cell");
}

} // namespace
