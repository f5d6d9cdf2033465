// The list dialogs: the customise dialog's number format (typed text kept
// literally, "%" included, so markers still paint), level count and list
// type changes, bullets from the symbol dialog and picture bullets from
// files; the gallery's places for the document's lists and its
// numbering choices; the paste-format list and Paste Special in each
// format the clipboard offers.
#include "../controls/PictureChoices.h"
#include "ListTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageService.h"
#include "platform/rtl/Streams.h"
#include "richtext/actions/controls/RPFontCombos.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"
#include "richtext/actions/dialogs/RPListGalleryForm.h"
#include "richtext/actions/dialogs/RPListTemplates.h"
#include "richtext/actions/dialogs/RPParaListForm.h"
#include "richtext/actions/dialogs/RPPasteFormatForm.h"
#include "richtext/actions/edit/RPAEditActions.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/list/RPAListActions.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Shared ground for the dialog tests: one helper adds a numbered style to the sheet, the other
// puts a paragraph into a list. The tests work the dialogs without a user: they set a control's
// value, call its handler by hand (SetItemIndex, then lstLevelsClick) and read the outcome through
// GetListStyle or GetResult. Both steps are written out each time, and the handler must come after
// the value it reads.
class ListDialogs : public ListTest {
protected:
    // A numbered list style of the sheet named Name; answers its index.
    int32_t AddNumberedList(const std::string& Name) {
        // The action is never run here; it only lends its numbered levels to the new style.
        TrvActionParaNumbering numbering;
        TRPListInfo& list = *sheet.GetListStyles().Add();
        list.Levels.Assign(numbering.ListLevels);
        list.StyleName = Name;
        list.Standard = false;
        // The style was added at the end, so the last index is its own.
        return ListCount() - 1;
    }
    // The caret goes to the paragraph first, as the list is applied at the caret. With the
    // defaults no start number is forced; the restart case below passes 4 and true.
    void Apply(int32_t Para, int32_t ListNo, int32_t StartFrom = 1, bool UseStartFrom = false) {
        CaretIn(Para);
        editor->ApplyParaList(ListNo, 0, StartFrom, UseStartFrom, false);
    }
};

// Runs the conversion both ways. The stored form counts levels from zero and the shown form from
// one, so "%0:s" appears as "<L1>", and a stored "%%" is one typed "%".
TEST_F(ListDialogs, NumberFormatsReadAndWriteLiterally) {
    struct Case {
        const char* stored;
        // Zero-based: a format of level 2 may use the three numbers <L1> to <L3>.
        int32_t level;
        const char* shown;
    };
    const Case cases[] = {
        {"%0:s.%1:s.%2:s.", 2, "<L1>.<L2>.<L3>."},
        {"(%0:s)", 0, "(<L1>)"},
        {"%0:s.%1:s.", 0, "<L1>.."}, // deeper numbers are left out
        {"50%% %0:s", 0, "50% <L1>"},
        {"<L2>%%", 0, "<L2>%"}, // a placeholder of a deeper level stays text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(RPADecodeNumberFormat(c.stored, c.level), c.shown);
        // This case works one way only: at level 0 the "%1:s" is dropped, and "<L1>.." holds
        // nothing from which to bring it back.
        if (std::string(c.stored) != "%0:s.%1:s.") {
            EXPECT_EQ(RPAEncodeNumberFormat(c.shown, c.level), c.stored);
        }
    }
}

TEST_F(ListDialogs, ATypedPercentSignStillPaintsTheMarker) {
    TfrmRPParaList dialog;
    TrvActionParaNumbering numbering;
    TRPListInfo style;
    style.Levels.Assign(numbering.ListLevels);
    dialog.SetListStyle(style);
    EXPECT_EQ(richtext::testing::BlankPictureChoices(dialog), std::vector<std::string>{});
    dialog.txtNumbers->SetText("50% <L1>");
    // The handler takes the typed text over into the level; "50% <L1>" has its percent sign
    // doubled and its placeholder turned into "%0:s".
    dialog.txtNumbersChange();
    TRPListInfo edited;
    dialog.GetListStyle(edited);
    EXPECT_EQ(edited.Levels.GetItem(0)->FormatString, "50%% %0:s");

    Start({"a", "b"}, 0, 0);
    // The edited style becomes the sheet's last list, and both paragraphs join that same list so
    // that the second one counts on.
    sheet.GetListStyles().Add()->Assign(edited);
    Apply(0, ListCount() - 1);
    Apply(1, ListCount() - 1);
    // The second paragraph tests counting as well as the text: "%%" gives "%", and "%0:s" gives 2.
    EXPECT_EQ(Lists()[1].Marker, "50% 2");
}

// One dialog goes through all the steps, and each step builds on the level, type and text the one
// before left behind. Moving a step changes what the later ones expect.
TEST_F(ListDialogs, CustomiseShowsLevelsAndKeepsWhatATypeChangeReplaced) {
    TfrmRPParaList dialog;
    TrvActionParaBullets bullets;
    TRPListInfo style;
    style.Levels.Assign(bullets.ListLevels);
    // Only the third level is numbered, so the same style offers a number format to edit and
    // bullets to convert.
    TRPListLevel& third = *style.Levels.GetItem(2);
    third.ListType = rplstDecimal;
    third.FormatString = "%0:s.%1:s.%2:s.";
    dialog.SetListStyle(style);
    dialog.lstLevels->SetItemIndex(2);
    dialog.lstLevelsClick();
    EXPECT_EQ(dialog.txtNumbers->GetText(), "<L1>.<L2>.<L3>.");
    // For level index 2 the choices are the two levels above it and the level itself, shown as
    // "This level".
    EXPECT_EQ(dialog.cmbLevel->Items().Strings(),
              (std::vector<std::string>{"Level 1", "Level 2", "This level"}));
    // Nothing is picked in cmbLevel yet, so there is no number to insert; the click on an entry
    // below enables the button.
    EXPECT_FALSE(dialog.btnInsert->GetEnabled());

    // A level is picked by a click on its text in the preview; Insert puts
    // a level's number at the caret.
    dialog.rpJump(0);
    // The jump's number is the index of the level whose text was clicked.
    EXPECT_EQ(dialog.ShownLevel(), 0);
    dialog.lstLevels->SetItemIndex(2);
    dialog.lstLevelsClick();
    dialog.cmbLevel->SetItemIndex(0);
    dialog.cmbLevelClick();
    EXPECT_TRUE(dialog.btnInsert->GetEnabled());
    // With the caret at 0 the new "<L1>" lands before the old text, which gives
    // "<L1><L1>.<L2>.<L3>.".
    dialog.txtNumbers->SetSelStart(0);
    dialog.btnInsertClick();
    EXPECT_EQ(dialog.txtNumbers->GetText(), "<L1><L1>.<L2>.<L3>.");
    TRPListInfo inserted;
    dialog.GetListStyle(inserted);
    // A format may use the same level's number twice; each placeholder is stored separately.
    EXPECT_EQ(inserted.Levels.GetItem(2)->FormatString, "%0:s%0:s.%1:s.%2:s.");

    // Bullet to numbers and back: the bullet and its font return.
    dialog.lstLevels->SetItemIndex(1);
    dialog.lstLevelsClick();
    // Entry 1 of cmbNumbers makes the level numbered and entry 0 makes it a bullet again.
    dialog.cmbNumbers->SetItemIndex(1);
    dialog.cmbNumbersClick();
    dialog.cmbNumbers->SetItemIndex(0);
    dialog.cmbNumbersClick();
    TRPListInfo back;
    dialog.GetListStyle(back);
    const TRPListLevel& second = *back.Levels.GetItem(1);
    EXPECT_EQ(second.ListType, rplstBullet);
    EXPECT_EQ(second.FormatString, "o");
    // The font can be absent, so this stops the test before the next line uses the pointer.
    ASSERT_TRUE(second.FindFont());
    EXPECT_EQ(second.FindFont()->GetName(), "Courier New");

    // Another level forgets the bullet remembered on this one: a numbered
    // level turned into a bullet takes the plain dot.
    dialog.cmbNumbers->SetItemIndex(1);
    dialog.cmbNumbersClick();
    dialog.lstLevels->SetItemIndex(2);
    dialog.lstLevelsClick();
    dialog.cmbNumbers->SetItemIndex(0);
    dialog.cmbNumbersClick();
    dialog.GetListStyle(back);
    EXPECT_EQ(back.Levels.GetItem(2)->ListType, rplstBullet);
    EXPECT_EQ(back.Levels.GetItem(2)->FormatString, "\xB7");

    // Fewer levels are only hidden.
    dialog.seLevels->SetValue(3);
    dialog.seLevelsChange();
    EXPECT_EQ(dialog.lstLevels->Items().GetCount(), 3);
    dialog.GetListStyle(back);
    // The spin box limits what the list shows, not what the style holds: three levels are listed
    // and nine come back.
    EXPECT_EQ(back.Levels.Count(), 9);
    // A picture bullet shows its picture.
    TRPStyle templates;
    RPAMakeBulletedTemplates(templates.GetListStyles());
    const int32_t count = templates.GetListStyles().Count();
    // The picture bullet is the last of the bulleted templates, hence count - 1.
    dialog.SetListStyle(*templates.GetListStyles().GetItem(count - 1));
    EXPECT_EQ(dialog.nb->GetActivePage(), &dialog.nb->Pages(2));
    EXPECT_EQ(dialog.cmbNumbers->GetItemIndex(), 6);
    // A style of twelve levels may show them all.
    while (style.Levels.Count() < 12)
        style.Levels.Add();
    dialog.SetListStyle(style);
    // Loading a style sets the limit and the shown count anew, so the 3 entered earlier does not
    // carry over to these twelve levels.
    EXPECT_EQ(dialog.seLevels->MaxValue, 12);
    EXPECT_EQ(dialog.lstLevels->Items().GetCount(), 12);
}

TEST_F(ListDialogs, TheGalleryPlacesTheDocumentsListsAndOffersTheirNumbering) {
    // Nine paragraphs: eight will get lists of their own and the last stays without one.
    Start({"a", "b", "c", "d", "e", "f", "g", "h", "i"}, 0, 0);
    // The style's name decides its place: "3" goes to the third slot, index 2, while "x" is no
    // number and goes to the last, index 6.
    const int32_t three = AddNumberedList("3");
    const int32_t named = AddNumberedList("x");
    Apply(0, three);
    Apply(1, named);
    {
        CaretIn(0);
        TfrmRPListGallery gallery;
        gallery.InitFromEditor(*editor);
        EXPECT_EQ(gallery.ActivePage(), 1);
        // The radio group's index is one more than the slot's: slot 2 is item 3.
        EXPECT_EQ(gallery.rg2->GetItemIndex(), 3);
        EXPECT_EQ(gallery.SlotList(1, 2), three);
        EXPECT_EQ(gallery.SlotList(1, 6), named) << "a name that is no number takes the last";
        EXPECT_EQ(gallery.cmbNumbering->GetItemIndex(), 0);
        // Each entry carries a code as its object, so what a choice means is read from the code
        // and not from its position.
        EXPECT_EQ(gallery.cmbNumbering->Items().GetObject(0), rpgnContinue);
        EXPECT_FALSE(gallery.seStartFrom->GetEnabled());
        TRPListInfo* style = nullptr;
        // The starting values differ from the expected results, so the checks fail if GetResult
        // leaves listNo or use unwritten.
        int32_t listNo = -1, start = 0;
        bool use = true;
        gallery.GetResult(style, listNo, use, start);
        EXPECT_EQ(listNo, three);
        EXPECT_FALSE(use);

        gallery.cmbNumbering->SetItemIndex(2); // a new list
        gallery.cmbNumberingClick();
        EXPECT_TRUE(gallery.seStartFrom->GetEnabled());
        gallery.GetResult(style, listNo, use, start);
        // A new list has no index in the sheet yet, so -1 is answered. The start box is enabled
        // now, but at 1 no start number is forced.
        EXPECT_EQ(listNo, -1);
        EXPECT_FALSE(use);
        EXPECT_EQ(start, 1);
    }
    // A list restarted at the caret offers its number.
    Apply(0, three, 4, true);
    {
        CaretIn(0);
        TfrmRPListGallery gallery;
        gallery.InitFromEditor(*editor);
        // The code is looked up at whichever entry is selected, so the check does not depend on
        // where the restart entry stands.
        EXPECT_EQ(gallery.cmbNumbering->Items().GetObject(gallery.cmbNumbering->GetItemIndex()),
                  rpgnReset);
        EXPECT_EQ(gallery.seStartFrom->AsInteger(), 4);
    }
    // Eight numbered lists in the selection: seven places.
    for (int32_t p = 2; p < 8; ++p)
        Apply(p, AddNumberedList("n" + std::to_string(p)));
    SelectParas(0, 7);
    TfrmRPListGallery gallery;
    gallery.InitFromEditor(*editor);
    std::vector<int32_t> shown;
    for (int32_t s = 0; s < TfrmRPListGallery::SlotCount; ++s)
        shown.push_back(gallery.SlotList(1, s));
    // A slot answers -1 when it holds no list of the document, so no -1 means that all seven are
    // taken.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), -1), 0);
    int32_t missing = 0;
    // Each listed paragraph has a list of its own here, so counting paragraphs counts lists: 8
    // lists less 7 slots leaves 1. The test for ListNo skips the ninth paragraph.
    for (const ParaList& p : Lists())
        if (p.ListNo >= 0 && std::count(shown.begin(), shown.end(), p.ListNo) == 0) ++missing;
    EXPECT_EQ(missing, 1) << "one list finds no place";
    // Bullet lists go to the other page.
    TfrmRPListGallery none;
    // This gallery was never filled from an editor, so its first bullet slot holds no list.
    EXPECT_EQ(none.SlotList(0, 0), -1);
}

TEST_F(ListDialogs, PasteSpecialOffersAndPastesEachFormat) {
    Start({"x"}, 0, 1);
    TrvActionPasteSpecial paste;
    int32_t shown = 0;
    std::vector<std::string> offered;
    int32_t wanted = 0;
    // The answer captures the variables by reference: setting wanted before a run steers which
    // entry is picked, and shown counts how often the dialog opened.
    AnswerDialogs<TfrmRPList>([&](TfrmRPList& list) {
        ++shown;
        offered = list.lst->Items().Strings();
        // Entries are matched by format code. If none matches, the selection the dialog opened
        // with stays.
        for (int32_t i = 0; i < list.lst->Items().GetCount(); ++i)
            if (list.lst->Items().GetObject(i) == wanted) list.lst->SetItemIndex(i);
        return gui::mrOk;
    });
    {
        gui::TClipboardWriter writer;
        // A format the editor cannot paste leaves nothing to offer, so the action must end without
        // opening the dialog.
        writer.AddBytes("application/x-qvchat-nothing", "x");
        writer.Commit();
    }
    Run(paste);
    EXPECT_EQ(shown, 0) << "an empty list shows nothing";

    {
        gui::TClipboardWriter writer;
        writer.AddText(u"plain");
        writer.Commit();
    }
    TfrmRPList list;
    list.Init("RichPane Format");
    // One piece of text on the clipboard is offered in two ways, and the plain one is selected at
    // first.
    EXPECT_EQ(list.lst->Items().Strings(), (std::vector<std::string>{"Text", "Unicode text"}));
    EXPECT_EQ(list.SelectedFormat(), rppfText);

    // The engine's format and RTF, written as the editor copies them.
    auto copyDocument = [&](const char* Text) {
        // A separate editor does the copying, so the document under test does not change. Its text
        // is laid out before it is selected and copied.
        auto source = MakeEditor();
        source->EditData().AddText(Text, 0, 0);
        source->FormatDocument();
        source->SelectAll();
        // ASSERT_TRUE leaves only this lambda on failure, not the whole test.
        ASSERT_TRUE(source->CopySelection());
    };
    struct Case {
        int32_t format;
        std::function<void()> fill;
        const char16_t* expected; // the pasted text, or nothing for a picture
    };
    const Case cases[] = {
        {rppfDocument, [&] { copyDocument("doc"); }, u"doc"},
        {rppfRTF, [&] { copyDocument("rich"); }, u"rich"},
        {rppfText,
         [] {
             gui::TClipboardWriter w;
             w.AddText(u"text");
             w.Commit();
         },
         u"text"},
        {rppfUnicodeText,
         [] {
             gui::TClipboardWriter w;
             // These letters lie outside Latin-1, so a paste that narrowed the text to it would
             // lose them.
             w.AddText(u"\u017elu\u0165");
             w.Commit();
         },
         u"\u017elu\u0165"},
        {rppfBitmap,
         [] {
             gui::TBitmap picture(4, 3);
             gui::TClipboardWriter w;
             w.AddImage(picture);
             w.Commit();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Every case begins again with "x", so what an earlier case pasted cannot satisfy the
        // checks.
        Start({"x"}, 0, 1);
        c.fill();
        wanted = c.format;
        EXPECT_GE(Run(paste), 1);
        // A second dialog reads the same clipboard to prove that the format was offered. Without
        // this, a missing format would leave another entry selected, and its paste might still
        // look right.
        TfrmRPList offer;
        offer.Init("RichPane Format");
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < offer.lst->Items().GetCount(); ++i)
            codes.push_back(offer.lst->Items().GetObject(i));
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.format), codes.end());
        if (c.expected) {
            editor->SelectAll();
            const std::u16string all = editor->GetSelUnicodeText();
            // The pasted text stands beside the "x" already there, so it is searched for and not
            // compared whole.
            EXPECT_NE(all.find(c.expected), std::u16string::npos);
        } else {
            bool picture = false;
            // The cast gives null for items that are not graphics, so one picture among them is
            // enough.
            for (int32_t i = 0; i < Data().GetItemCount(); ++i)
                picture = picture || dynamic_cast<TRPGraphicItemInfo*>(Data().GetItem(i));
            EXPECT_TRUE(picture);
        }
    }
}

// Stands in for message boxes: it keeps each as "caption: text" and answers OK at once, so nothing
// waits for a user.
struct RecordedBoxes : gui::TMessageService {
    std::vector<std::string> Texts;
    gui::TModalResult MessageDlg(const std::string& Text, const std::string& Caption,
                                 gui::TMsgDlgType, uint32_t) override {
        Texts.push_back(Caption + ": " + Text);
        return gui::mrOk;
    }
};

TEST_F(ListDialogs, CustomiseTakesBulletsFromTheSymbolDialogAndPicturesFromFiles) {
    // The bullet slots outlive the dialog: put back what this test changes.
    TBulletCharacter& slot = RPABulletCharacters()[5];
    gui::TFont keptFont;
    keptFont.Assign(slot.Font);
    const std::string keptChar = slot.Char;
    const std::u16string keptWide = slot.WideChar;
    const bool keptUnicode = slot.Unicode;
    // Runs however the test ends, also when an ASSERT leaves it early, so later tests find the old
    // slot and no handlers of this one. Being declared before the dialog, it runs after the dialog
    // is destroyed.
    TRPFinally restore([&] {
        slot.Font.Assign(keptFont);
        slot.Char = keptChar;
        slot.WideChar = keptWide;
        slot.Unicode = keptUnicode;
        gui::SetFileDialogHandler(nullptr);
        gui::SetMessageService(nullptr);
    });
    TfrmRPParaList dialog;
    TrvActionParaBullets bullets;
    TRPListInfo style;
    style.Levels.Assign(bullets.ListLevels);
    dialog.SetListStyle(style);

    // Cancel changes nothing; OK gives the level the chosen wide
    // character in the chosen font.
    std::string symbolFont;
    bool confirm = false;
    AnswerDialogs<TfrmRPInsertSymbol>([&](TfrmRPInsertSymbol& d) {
        EXPECT_EQ(d.GetCaption(), RPAGetMessage(489));
        EXPECT_EQ(d.btnOk->GetCaption(), RPAGetMessage(208));
        EXPECT_EQ(d.HelpContext, 90501);
        // The first font listed is taken, whatever it is, and its name is kept to compare with the
        // level's font later.
        symbolFont = d.cmbFont->Items().GetString(0);
        // The symbol is set on both runs, so the cancelled one has a real choice to throw away.
        d.SetSymbol(0x2022, symbolFont, gui::DEFAULT_CHARSET);
        return int32_t(confirm ? gui::mrOk : gui::mrCancel);
    });
    dialog.btnBulletClick();
    TRPListInfo edited;
    dialog.GetListStyle(edited);
    EXPECT_EQ(edited.Levels.GetItem(0)->ListType, rplstBullet);
    EXPECT_EQ(edited.Levels.GetItem(0)->FormatString, "\xB7");
    confirm = true;
    dialog.btnBulletClick();
    dialog.GetListStyle(edited);
    const TRPListLevel& bullet = *edited.Levels.GetItem(0);
    EXPECT_EQ(bullet.ListType, rplstUnicodeBullet);
    // A Unicode bullet keeps its character in the wide string, not in FormatString as the plain
    // bullet above does.
    EXPECT_EQ(bullet.FormatStringW, u"\u2022");
    ASSERT_TRUE(bullet.FindFont());
    EXPECT_EQ(bullet.FindFont()->GetName(), symbolFont);
    EXPECT_TRUE(slot.Unicode) << "the slot keeps the bullet for later dialogs";
    EXPECT_EQ(slot.WideChar, u"\u2022");
    EXPECT_EQ(edited.Levels.GetItem(1)->FormatString, "o") << "other levels keep theirs";

    // A picture bullet from a file; a file without a picture is reported
    // and changes nothing.
    RecordedBoxes boxes;
    gui::SetMessageService(&boxes);
    const std::string folder = TempPath("rpparalist", "files");
    std::filesystem::create_directories(folder);
    const std::string good = folder + "/bullet.bmp", bad = folder + "/bad.bmp";
    // Width and height differ, so the size checks at the end would notice the two being swapped.
    gui::TBitmap(9, 7).SaveToFile(good);
    // The name says bitmap but the content is text, so the file can be chosen and then fails to
    // load. The temporary stream closes with the statement, so the text is written before the
    // dialog reads it.
    std::ofstream(bad) << "no picture here";
    std::string answer = bad;
    // The file name is read from answer at each call, so assigning to it chooses the file for the
    // next click.
    gui::SetFileDialogHandler([&](gui::TOpenDialog& Dialog) {
        EXPECT_EQ(Dialog.Kind(), gui::fdkOpenPicture);
        Dialog.FileName = answer;
        return true;
    });
    dialog.lstLevels->SetItemIndex(1);
    dialog.lstLevelsClick();
    // Entry 6 makes this level a picture bullet before a file is asked for.
    dialog.cmbNumbers->SetItemIndex(6);
    dialog.cmbNumbersClick();
    dialog.btnImageClick();
    // The next line reads the first message, so the test must stop here if there is none.
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], RPAGetMessage(226) + ": " + RPAGetMessage(228));
    dialog.GetListStyle(edited);
    EXPECT_EQ(edited.Levels.GetItem(1)->GetPicture(), nullptr);
    answer = good;
    dialog.btnImageClick();
    // Still the one message from the bad file: loading the good one reports nothing.
    EXPECT_EQ(boxes.Texts.size(), 1u);
    dialog.GetListStyle(edited);
    const TRPListLevel& picture = *edited.Levels.GetItem(1);
    EXPECT_EQ(picture.ListType, rplstPicture);
    ASSERT_NE(picture.GetPicture(), nullptr);
    EXPECT_EQ(picture.GetPicture()->GetWidth(), 9);
    EXPECT_EQ(picture.GetPicture()->GetHeight(), 7);
}

} // namespace
