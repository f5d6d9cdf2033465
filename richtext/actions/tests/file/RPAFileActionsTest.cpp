// The file actions on an offscreen editor, with the file dialogs and the
// message boxes answered by the test: a document saved and exported in
// every format and opened back (LibreOffice and xmllint read what was
// written, where installed), the questions before discarding changes and
// about formats that lose formatting, a file that cannot be read, Save As
// of a web page, and the picture folder of an HTML export.
#include "../formatting/ActionTestSupport.h"
#include "ScriptedBoxes.h"

#include "platform/gui/Action.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BusyCursor.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageService.h"
#include "richtext/actions/file/RPAFileIOActions.h"
#include "richtext/actions/file/RPANewOpenActions.h"
#include "richtext/actions/file/RPASaveAction.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/framework/RPAFileFilters.h"
#include "richtext/interchange/RPOfficeConverter.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <deque>
#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and encoded bytes as written. A file that cannot be opened reads as
// an empty string, so a missing file shows up in the comparison of contents.
std::string ReadFile(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets up one editor and the four file actions, and answers their dialogs from queues. A test
// pushes its file choices first, executes an action, then looks at the folder, the boxes shown and
// the document's record. Message boxes answer Yes unless a test scripts otherwise, and a file
// dialog with nothing queued is cancelled.
class FileActionsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        RPInstallRTFReader();
        RPInstallWriters();
        folder = TempPath("fileact", "docs");
        // Files left by an interrupted run would let the existence checks pass without anything
        // having been written.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The message service and the dialog handler are global and point into this fixture, so
        // TearDown has to unset both before the fixture goes.
        gui::SetMessageService(&boxes);
        gui::SetFileDialogHandler([this](gui::TOpenDialog& Dialog) {
            // The title is noted before the choice is looked at, so a cancelled dialog counts too.
            dialogs.push_back(Dialog.Title);
            // An empty queue means the user cancelled. An action that opens a dialog the test did
            // not expect therefore writes nothing instead of reusing an earlier choice.
            if (choices.empty()) return false;
            const auto [file, format] = choices.front();
            choices.pop_front();
            Dialog.FileName = file;
            Dialog.FilterIndex = format;
            return true;
        });
        // The list owns the actions; the raw pointers stay good only while the list holds them.
        save = &actions.Add(std::make_unique<TrvActionSave>());
        saveAs = &actions.Add(std::make_unique<TrvActionSaveAs>());
        open = &actions.Add(std::make_unique<TrvActionOpen>());
        exporter = &actions.Add(std::make_unique<TrvActionExport>());
        for (TrvAction* action : std::initializer_list<TrvAction*>{save, saveAs, open, exporter})
            action->SetControl(editor.get());
        // Letters outside ASCII reveal a wrong code page in each format, which plain English text
        // would pass unnoticed.
        Data().AddText(Ansi("Žluťoučký kůň"), 0, 0);
        editor->FormatDocument();
        // The document starts out changed, so New and closing have something to ask about, and a
        // test that wants no such question clears the flag first.
        editor->Modified = true;
    }
    void TearDown() override {
        gui::SetFileDialogHandler(nullptr);
        gui::SetMessageService(nullptr);
        fs::remove_all(folder);
        ActionTest::TearDown();
    }
    static std::string Ansi(const char* Utf8) { return rtl::Utf8ToAnsi(Utf8); }
    std::string Path(const std::string& Name) const { return folder + "/" + Name; }
    // The dialog's filter index (from 1) of Format among those Make lists.
    template <class Set, class Format>
    static int32_t FilterIndex(void (*Make)(Set, std::vector<int32_t>&, const std::string&,
                                            const std::string&, TRPOfficeConverter*, std::string&),
                               Set Filter, Format Chosen) {
        // Make fills the list in the order of the dialog's entries, and only that order matters
        // here; the filter text it also builds is dropped.
        std::vector<int32_t> list;
        std::string text;
        Make(Filter, list, RPASettings().RPFFilter, "", nullptr, text);
        const auto found = std::find(list.begin(), list.end(), Chosen);
        // A format at position 2 of the list gives 3. One that the filter set does not hold gives
        // -1, so a test must first include a format that the action does not offer by itself.
        return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin()) + 1;
    }
    // Filter has to be the set of the action that will open the dialog, because the same format
    // can have another index in another action's list.
    static int32_t SaveIndex(TrvFileSaveFilterSet Filter, TrvFileSaveFilter Format) {
        return FilterIndex(&RPAMakeSaveFilter, Filter, Format);
    }
    static int32_t OpenIndex(TrvFileOpenFilterSet Filter, TrvFileOpenFilter Format) {
        return FilterIndex(&RPAMakeOpenFilter, Filter, Format);
    }
    // The paragraphs' texts, one line each.
    std::string Text() {
        std::string out;
        for (int32_t i = 0; i < Data().GetItemCount(); ++i) {
            // Items within one paragraph are joined without a break, and the first item gets no
            // newline in front: "a", "b" and a new paragraph "c" give "ab\nc". An empty document
            // gives "".
            if (i && Data().IsParaStart(i)) out += "\n";
            // The text comes back in the ANSI code page, so expected values with accents must go
            // through Ansi() before they are compared.
            out += Data().GetItemAnsiText(i);
        }
        return out;
    }
    const TrvaDocumentInfo& Record() {
        // The record is looked up through the save action even when Open made it, so the tests
        // also check that the actions share what they know of a document.
        const int32_t index = save->FindDocument(editor.get());
        EXPECT_GE(index, 0);
        return save->GetDocument(index);
    }

    std::string folder;
    ScriptedBoxes boxes;
    // File name and filter index, counted from 1, for the dialogs to come. Each dialog takes one
    // entry from the front, so entries are pushed in the order in which the dialogs will open.
    std::deque<std::pair<std::string, int32_t>> choices;
    std::vector<std::string> dialogs;
    gui::TActionList actions;
    TrvActionSave* save = nullptr;
    TrvActionSaveAs* saveAs = nullptr;
    TrvActionOpen* open = nullptr;
    TrvActionExport* exporter = nullptr;
};

// Each format is exported, opened back and saved again. The editor goes on with what it has just
// read, so a loss in one format would also show in the formats after it.
TEST_F(FileActionsTest, SavedExportedAndOpenedInEveryFormat) {
    const std::string shown = Ansi("hello world\nnext\nŽluťoučký kůň");
    struct Case {
        const char* file;
        TrvFileSaveFilter saveFormat;
        TrvFileOpenFilter openFormat;
        // The format the record must hold after opening. Both text files are opened with
        // ffiTextAuto, so this shows whether the encoding was recognised: a later Save has to
        // write UTF-16 back as UTF-16.
        TrvFileSaveFilter recorded;
    };
    const Case cases[] = {
        {"doc.rpf", ffeRPF, ffiRPF, ffeRPF},
        {"doc.rtf", ffeRTF, ffiRTF, ffeRTF},
        {"doc.txt", ffeTextANSI, ffiTextAuto, ffeTextANSI},
        {"doc.utf16.txt", ffeTextUnicode, ffiTextAuto, ffeTextUnicode},
    };
    // Taken before the first round, because opening the files replaces the document. The native
    // file is compared with it at the end.
    const std::string original = Rpf(*editor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        editor->Modified = true;
        choices.push_back({Path(c.file), SaveIndex(exporter->Filter, c.saveFormat)});
        exporter->Execute(editor.get());
        ASSERT_TRUE(fs::exists(Path(c.file)));
        EXPECT_TRUE(editor->Modified) << "an export leaves the document as it was";

        // Cleared so that Open does not ask about unsaved changes; another box would upset the
        // count of questions after the loop.
        editor->Modified = false;
        choices.push_back({Path(c.file), OpenIndex(open->Filter, c.openFormat)});
        open->Execute(editor.get());
        EXPECT_EQ(Text(), shown);
        EXPECT_EQ(Record().FileName, Path(c.file));
        EXPECT_EQ(Record().FileFormat, c.recorded);
        EXPECT_TRUE(Record().HasFileName);
        EXPECT_FALSE(editor->Modified);

        // Saved again under its own name, in its own format.
        fs::remove(Path(c.file));
        editor->Modified = true;
        // No choice is queued here. If Save opened a dialog it would be cancelled, and the file
        // removed just before would stay missing.
        save->Execute(editor.get());
        EXPECT_TRUE(fs::exists(Path(c.file)));
        EXPECT_FALSE(editor->Modified);
    }
    // Four formats but three questions: RPF asks nothing, and each of the other three asks once
    // although it is written twice, by the export and by Save.
    EXPECT_TRUE(boxes.Texts.size() == 3u) << "one lost-format question per format";
    choices.push_back({Path("doc.rpf"), OpenIndex(open->Filter, ffiRPF)});
    open->Execute(editor.get());
    EXPECT_EQ(Rpf(*editor), original);

    for (const char* page : {"page.html", "page.css.html"}) {
        choices.push_back(
            {Path(page),
             SaveIndex(exporter->Filter, std::string(page) == "page.html" ? ffeHTML : ffeHTMLCSS)});
        exporter->Execute(editor.get());
        // The page is searched for the ANSI bytes of the whole text directly between two tags, so
        // neither character entities nor a text split over several tags would match.
        EXPECT_NE(ReadFile(Path(page)).find(Ansi(">Žluťoučký kůň</")), std::string::npos)
            << ReadFile(Path(page));
    }
    if (HasProgram("xmllint")) {
        // With --noout the parsed page is not printed, so whatever does come out is a complaint.
        EXPECT_EQ(RunCommand("xmllint --html --noout '" + Path("page.html") + "' '" +
                             Path("page.css.html") + "'"),
                  "");
    }
    // Leaves the test as passed, not skipped, since the checks above have already run.
    if (!HasProgram("soffice")) return;
    TRPOfficeConverter office;
    // The converter is found by its name because ExportFile wants its position, which depends on
    // the list the installed program offers; -1 means it is not there.
    int32_t docx = -1;
    for (int32_t i = 0; i < office.GetExportConverters().Count(); ++i)
        if (office.GetExportConverters().GetItem(i)->Name == "Microsoft Word 2007-365") docx = i;
    ASSERT_GE(docx, 0);
    ASSERT_TRUE(
        exporter->ExportFile(*editor, Path("word.docx"), ffeOfficeConverters, docx, &office));
    // One run converts both files to UTF-8 text: doc.rtf becomes read/doc.txt and word.docx
    // becomes read/word.txt. What comes back is compared with the plain literals, without Ansi().
    RunCommand(SofficeCommand(folder) + " --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
               folder + "/read' '" + Path("doc.rtf") + "' '" + Path("word.docx") + "'");
    for (const char* text : {"read/doc.txt", "read/word.txt"}) {
        const std::string read = ReadFile(Path(text));
        EXPECT_NE(read.find("Žluťoučký kůň"), std::string::npos) << read;
        EXPECT_NE(read.find("hello world"), std::string::npos) << read;
    }
}

TEST_F(FileActionsTest, InsertFileAtTheCaret) {
    // Both parts are saved from the fixture's document now, since the loop below replaces it with
    // "XY".
    ASSERT_TRUE(editor->SaveRPF(Path("part.rpf"), false));
    ASSERT_TRUE(editor->SaveRTF(Path("part.rtf"), false));
    std::ofstream(Path("part.txt")) << "one\ntwo";
    std::ofstream(Path("bad.rpf")) << "no document";
    TrvActionInsertFile insert;
    insert.SetControl(editor.get());
    struct Case {
        const char* file;
        TrvFileOpenFilter format;
        const char* text; // nullptr: refused
    };
    const Case cases[] = {
        {"part.txt", ffiTextAuto, "Xone\ntwoY"},
        {"part.rpf", ffiRPF, "Xhello world\nnext\nŽluťoučký kůňY"},
        {"part.rtf", ffiRTF, "Xhello world\nnext\nŽluťoučký kůňY"},
        {"bad.rpf", ffiRPF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Offsets in a text item count from 1, so offset 2 puts the caret between "X" and "Y" and
        // the inserted text must end up between them: "one\ntwo" gives "Xone\ntwoY". Starting anew
        // for each file keeps one insertion out of the next.
        Start({"XY"}, 0, 2);
        boxes.Texts.clear();
        choices.push_back({Path(c.file), OpenIndex(insert.Filter, c.format)});
        insert.Execute(editor.get());
        EXPECT_EQ(Text(), c.text ? Ansi(c.text) : "XY");
        // A refused file leaves "XY" untouched and shows exactly one box; a good one shows none.
        EXPECT_EQ(boxes.Texts.size(), c.text ? 0u : 1u);
    }
}

// Pictures an RTF file links to: Open and Insert File read them through
// the program's loader, which stands a placeholder in for one that cannot
// be had and is taken away afterwards; an editor's own loader is kept.
TEST_F(FileActionsTest, LinkedPicturesComeThroughTheProgramsLoader) {
    // The width tells later where a picture came from: 5 is this file, 3 the editor's own loader,
    // and the placeholder has the width its style gives it.
    gui::TBitmap(5, 4).SaveToFile(Path("pic.bmp"));
    const auto linking = [this](const std::string& Name, const std::string& Picture) {
        // The field's result is left empty, so the file holds no picture of its own and one can
        // only come from the link. The name has no folder, so it must be looked up beside the RTF
        // file.
        std::ofstream(Path(Name)) << "{\\rtf1 a{\\field{\\*\\fldinst INCLUDEPICTURE \"" << Picture
                                  << "\"}{\\fldrslt }}b}";
        return Path(Name);
    };
    const std::string present = linking("present.rtf", "pic.bmp");
    const std::string missing = linking("missing.rtf", "none.bmp");
    const auto picture = [this]() -> const TRPGraphicItemInfo* {
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (auto* item = dynamic_cast<const TRPGraphicItemInfo*>(Data().GetItem(i)))
                return item;
        return nullptr;
    };
    const gui::TGraphic& placeholder = editor->GetStyle()->GetInvalidPicture();
    struct Case {
        const std::string& file;
        int32_t width; // 0: no picture
    } cases[] = {{present, 5}, {missing, placeholder.GetWidth()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(open->LoadFile(*editor, c.file, ffiRTF, 0));
        const TRPGraphicItemInfo* item = picture();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Image->GetWidth(), c.width);
        EXPECT_FALSE(editor->OnImportPicture);
        TrvActionInsertFile insert;
        // Replaces the opened document, so that the picture found below can only have come from
        // the insertion.
        Start({"XY"}, 0, 1);
        ASSERT_TRUE(insert.InsertFile(*editor, c.file, ffiRTF, 0, nullptr));
        ASSERT_NE(picture(), nullptr);
        EXPECT_EQ(picture()->Image->GetWidth(), c.width);
        EXPECT_FALSE(editor->OnImportPicture);
    }
    // The editor's own loader answers instead and stays.
    std::vector<std::string> asked;
    editor->OnImportPicture = [&asked](TCustomRichPane&, const std::string& Location, int32_t,
                                       int32_t, std::unique_ptr<gui::TGraphic>& Graphic) {
        // Only the file name is kept, because the location handed over may include the folder.
        asked.push_back(fs::path(Location).filename().string());
        Graphic = std::make_unique<gui::TBitmap>(3, 3);
    };
    ASSERT_TRUE(open->LoadFile(*editor, missing, ffiRTF, 0));
    EXPECT_EQ(asked, std::vector<std::string>{"none.bmp"});
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(picture()->Image->GetWidth(), 3);
    EXPECT_TRUE(editor->OnImportPicture);
    // The handler refers to the local list, so it must not stay on the editor after the test
    // returns.
    editor->OnImportPicture = nullptr;
}

TEST_F(FileActionsTest, FailedOpenKeepsTheDefaultNameAndNoChanges) {
    const std::string broken = Path("broken.rpf");
    std::ofstream(broken) << "not a document at all";
    // With unsaved changes Open would ask first, and the single box counted below would no longer
    // have to be the error.
    editor->Modified = false;
    choices.push_back({broken, OpenIndex(open->Filter, ffiRPF)});
    open->Execute(editor.get());
    ASSERT_EQ(boxes.Texts.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so whatever follows the message
    // is free to differ.
    EXPECT_EQ(boxes.Texts[0].rfind("Error loading file.", 0), 0u);
    EXPECT_EQ(Record().FileName, RPASettings().DefaultFileName);
    EXPECT_FALSE(Record().HasFileName);
    EXPECT_FALSE(editor->Modified);
    // Saving asks for a name instead of writing over the unreadable file.
    dialogs.clear();
    save->Execute(editor.get());
    // The dialog is cancelled for want of a queued choice, which is why the broken file still has
    // its old content.
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(ReadFile(broken), "not a document at all");
}

// File work shows the hourglass, also when it fails by an exception; the
// error box that follows is shown with the normal cursor.
TEST_F(FileActionsTest, TheHourglassShowsWhileAFileIsReadOrWrittenOnly) {
    // Notes the cursor at the moment a box opens, then answers as the scripted boxes do.
    struct BusyNotingBoxes : ScriptedBoxes {
        std::vector<bool> Busy;
        gui::TModalResult MessageDlg(const std::string& Text, const std::string& Caption,
                                     gui::TMsgDlgType Type, uint32_t Buttons) override {
            Busy.push_back(gui::TBusyCursor::Showing());
            return ScriptedBoxes::MessageDlg(Text, Caption, Type, Buttons);
        }
    } noting;
    gui::SetMessageService(&noting);
    std::vector<bool> busyInside;
    RPAEvents().OnCustomFileOperation = [&](TrvAction&, TCustomRichPaneEdit&, const std::string&,
                                            TRPAFileOperation Operation, TrvFileSaveFilter&,
                                            int32_t&, bool& Success) {
        busyInside.push_back(gui::TBusyCursor::Showing());
        // The two ways to fail: the export throws, the load reports no success. Both calls must
        // still return false, so the exception may not leave ExportFile.
        if (Operation == rpafoExport) throw rtl::Exception("disk gone");
        Success = false;
    };
    EXPECT_FALSE(open->LoadFile(*editor, Path("a.own"), ffiCustom, 0));
    EXPECT_FALSE(exporter->ExportFile(*editor, Path("b.own"), ffeCustom, 0, nullptr));
    // The events object is shared by the whole program and the handler refers to locals of this
    // test.
    RPAEvents().OnCustomFileOperation = nullptr;
    EXPECT_EQ(busyInside, (std::vector<bool>{true, true}));
    EXPECT_EQ(noting.Busy, (std::vector<bool>{false, false}));
    EXPECT_FALSE(gui::TBusyCursor::Showing());
}

TEST_F(FileActionsTest, SaveAsAWebPageExportsIt) {
    // The format has to be in the set before SaveIndex looks for it.
    saveAs->Filter.Include(ffeHTML);
    choices.push_back({Path("page.html"), SaveIndex(saveAs->Filter, ffeHTML)});
    saveAs->Execute(editor.get());
    // Texts[0] is read only when the check fails, and then there is at least one text.
    EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
    EXPECT_NE(ReadFile(Path("page.html")).find("<html"), std::string::npos);
    EXPECT_EQ(save->FindDocument(editor.get()), -1) << "the document keeps no web page name";
    EXPECT_TRUE(editor->Modified);
}

TEST_F(FileActionsTest, QuestionsBeforeDiscardingAndAboutLostFormatting) {
    // Never seen: Save goes to Save As; cancelling it saves nothing.
    save->Execute(editor.get());
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(save->FindDocument(editor.get()), -1);

    // Close: Yes with Save As cancelled keeps the window; No lets it go.
    boxes.Answers = {gui::mrYes};
    // Yes leads to Save As, since the document has no name yet; with no choice queued that is
    // cancelled, and so the close is refused too.
    EXPECT_FALSE(save->CheckCanClose(*editor));
    EXPECT_EQ(boxes.Texts.back(), "Save changes to Untitled.rpf?");
    boxes.Answers = {gui::mrCancel};
    EXPECT_FALSE(save->CheckCanClose(*editor));
    boxes.Answers = {gui::mrNo};
    EXPECT_TRUE(save->AskSaveBeforeClose(*editor));
    // No discards nothing by itself: the document is still marked as changed after the close was
    // allowed.
    EXPECT_TRUE(editor->Modified);

    // Saving as RTF asks once; saying No to the text format saves nothing.
    choices.push_back({Path("a.rtf"), SaveIndex(saveAs->Filter, ffeRTF)});
    boxes.Texts.clear();
    saveAs->Execute(editor.get());
    // The script has run out, so the question about RTF is answered Yes and the file is written.
    EXPECT_EQ(boxes.Texts.size(), 1u);
    EXPECT_FALSE(editor->Modified);
    editor->Modified = true;
    save->Execute(editor.get());
    // The count stays at 1 because this Save goes to the same name and format as before.
    EXPECT_EQ(boxes.Texts.size(), 1u) << "answered for this format already";
    choices.push_back({Path("a.txt"), SaveIndex(saveAs->Filter, ffeTextANSI)});
    boxes.Answers = {gui::mrNo};
    editor->Modified = true;
    saveAs->Execute(editor.get());
    EXPECT_EQ(boxes.Texts.size(), 2u);
    EXPECT_FALSE(fs::exists(Path("a.txt")));
    EXPECT_TRUE(editor->Modified);
    // The engine's own format never asks; an unmodified document closes.
    choices.push_back({Path("a.rpf"), SaveIndex(saveAs->Filter, ffeRPF)});
    saveAs->Execute(editor.get());
    EXPECT_EQ(boxes.Texts.size(), 2u);
    // The save as RPF has cleared the flag set for the refused text file, so closing needs no
    // question.
    EXPECT_TRUE(save->CheckCanClose(*editor));
    EXPECT_EQ(boxes.Texts.size(), 2u);
    // A failed save reports it and asks for a name next time.
    fs::create_directories(Path("a.rpf.dir"));
    // A folder stands under the name to be written, so the file cannot be created. The error box
    // is expected from this call itself, without a separate Save.
    save->SetDocumentInfo(*editor, Path("a.rpf.dir"), ffeRPF, 0, true, true, false, false);
    EXPECT_EQ(boxes.Texts.back().rfind("Error saving file.", 0), 0u);
    EXPECT_FALSE(Record().HasFileName);
}

TEST_F(FileActionsTest, NewResetsTheEditorAfterAsking) {
    // A value unlike the default, so that the reset below can be seen.
    editor->LeftMargin = 40;
    boxes.Answers = {gui::mrCancel};
    TrvActionNew& blank = actions.Add(std::make_unique<TrvActionNew>());
    blank.SetControl(editor.get());
    blank.Execute(editor.get());
    EXPECT_EQ(Data().GetItemCount(), 4) << "cancelled: nothing cleared";
    std::vector<bool> told;
    // Set only after the cancelled attempt, so the single entry expected comes from the New that
    // went through. The event is set on the save action although another action causes the change.
    save->OnDocumentFileChange = [&](TrvAction&, TCustomRichPaneEdit&, const std::string&,
                                     TrvFileSaveFilter, bool IsNew) { told.push_back(IsNew); };
    boxes.Answers = {gui::mrNo};
    blank.Execute(editor.get());
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(editor->LeftMargin, RPASettings().DefaultMargin);
    EXPECT_FALSE(editor->Modified);
    EXPECT_EQ(told, std::vector<bool>{true});
    // A destroyed editor takes its record with it.
    std::unique_ptr<TRichPaneEdit> other = MakeEditor();
    // Asking whether it can close is enough to give the second editor a record, as the lookup
    // below shows.
    EXPECT_TRUE(save->CheckCanClose(*other));
    // After the reset this address serves only as a key for the lookup; the editor behind it is
    // gone.
    const TCustomRichPaneEdit* gone = other.get();
    EXPECT_GE(save->FindDocument(gone), 0);
    other.reset();
    EXPECT_EQ(save->FindDocument(gone), -1);
}

TEST_F(FileActionsTest, PictureFolderOfAWebPage) {
    // A file holds the folder's name: a numbered folder is used, and
    // removed again when no picture went into it.
    std::ofstream(Path("page.files")) << "x";
    bool created = false;
    // The folder comes back as a bare name relative to the page, which is why Path() is put around
    // it before it is removed.
    const std::string numbered = RPAMakeImageFolder(Path("page.html"), created);
    EXPECT_TRUE(created);
    EXPECT_EQ(numbered.rfind("page.files", 0), 0u);
    // "page.files" is taken by a plain file, so the name must begin with it and go on with
    // something more.
    EXPECT_GT(numbered.size(), std::string("page.files").size());
    // Otherwise this folder would turn up in the listing below and hide whether the export removed
    // its own.
    fs::remove(Path(numbered));
    exporter->ExportFile(*editor, Path("page.html"), ffeHTML, 0, nullptr);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename().string());
    // The order in which a folder is listed is not defined, so the names are sorted before they
    // are compared.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"page.files", "page.html"}));
    // An existing folder is used as it is.
    fs::remove(Path("page.files"));
    fs::create_directories(Path("page.files"));
    EXPECT_EQ(RPAMakeImageFolder(Path("page.html"), created), "page.files");
    // False tells the caller that the folder was there before and is not its own to remove, even
    // if no picture goes into it.
    EXPECT_FALSE(created);
}

} // namespace
