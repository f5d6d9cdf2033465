// The action framework: which editor an action works on and when it is
// enabled, the control panel's shared settings and free notifications,
// relabelling from the current language, menus bound to actions, the
// shared routines and the walk over selected items.
#include "richtext/editor/tests/EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/ChildProcess.h"
#include "platform/rtl/InvalidCast.h"
#include "richtext/actions/framework/RPAAction.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAFileFilters.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAWidthSamples.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/table/RPTableItem.h"

#include <QTest>
#include <QWidget>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Shows whether Execute really reached the action and which editor it was given. ExecuteTarget
// resolves its target through GetControl, so Seen reflects the same lookup that a real action
// would use.
class TCountingAction : public TrvAction {
public:
    int Executed = 0;
    // Not owned and only compared; it is not cleared when the editor it points to is destroyed.
    TCustomRichPaneEdit* Seen = nullptr;
    void ExecuteTarget(gui::TWinControl* Target) override {
        ++Executed;
        Seen = GetControl(Target);
    }
};

class ActionFramework : public EditorTest {
protected:
    // The settings and the language are shared by the whole program, so they are put back for the
    // next test. The panel goes first, while the editor it may name as its default still exists.
    void TearDown() override {
        panel.reset();
        RPASettings().ActionsEnabled = true;
        RPASelectLanguage("English (US)");
        EditorTest::TearDown();
    }
    // Held by pointer so that a test can destroy the panel part way through.
    std::unique_ptr<TRPAControlPanel> panel = std::make_unique<TRPAControlPanel>();
    TCountingAction action;
};

TEST_F(ActionFramework, TheSettingsStartAsTheProgramExpectsThem) {
    // These are the shared settings themselves, not a copy, so the values hold only as long as
    // other tests restore what they change, as the next one does with DefaultMargin.
    const TRPASettings& s = RPASettings();
    EXPECT_EQ(s.DefaultFileFormat, ffeRPF);
    EXPECT_EQ(s.DefaultMargin, 5);
    EXPECT_EQ(s.DefaultColor, gui::clWindow);
    EXPECT_EQ(s.DefaultFileName, "Untitled.rpf");
    EXPECT_EQ(s.SearchScope, rpssAskUser);
    EXPECT_EQ(s.TableGridStyle, gui::psDot);
    EXPECT_EQ(s.RPFFilter, "RichPane Files (*.rpf)|*.rpf");
}

// Values written through one panel are read through the other, in both directions, because a panel
// holds no settings of its own.
TEST_F(ActionFramework, TwoPanelsShowTheSameSettings) {
    TRPAControlPanel other;
    panel->Settings().DefaultMargin = 12;
    EXPECT_EQ(other.Settings().DefaultMargin, 12);
    other.SetDefaultControl(editor.get());
    EXPECT_EQ(panel->GetDefaultControl(), editor.get());
    panel->Settings().DefaultMargin = 5;
    // The default editor is shared as well, so clearing it through one panel clears it for both.
    other.SetDefaultControl(nullptr);
}

TEST_F(ActionFramework, TheEditorComesFromControlThenThePanelThenTheFocus) {
    // A control that is no rich text editor, used as the target when the focus is elsewhere.
    gui::TEdit box;
    // No editor named and the focus elsewhere: disabled, and never run.
    action.Update(&box);
    EXPECT_FALSE(action.GetEnabled());
    EXPECT_FALSE(action.Execute(nullptr));
    // The focused editor.
    EXPECT_TRUE(action.Execute(editor.get()));
    EXPECT_EQ(action.Seen, editor.get());
    // The panel's editor, whatever has the focus.
    std::unique_ptr<TRichPaneEdit> other = MakeEditor();
    // From here the target is still the plain edit box, yet the run works on the panel's editor:
    // the default is looked up before the target.
    panel->SetDefaultControl(other.get());
    EXPECT_TRUE(action.Execute(&box));
    EXPECT_EQ(action.Seen, other.get());
    // The action's own editor first.
    action.SetControl(editor.get());
    EXPECT_TRUE(action.Execute(&box));
    EXPECT_EQ(action.Seen, editor.get());
    // A destroyed editor is forgotten by the action and by the panel.
    editor.reset();
    // Editor and action are separate objects, so the action has to be told of the destruction or
    // it would keep a dangling pointer. With its own editor and the panel's default both gone, the
    // last call below falls through to the target and the cast fails.
    EXPECT_EQ(action.GetControl(), nullptr);
    other.reset();
    EXPECT_EQ(panel->GetDefaultControl(), nullptr);
    // A target that is no editor cannot be worked on.
    EXPECT_THROW(action.GetControl(&box), rtl::EInvalidCast);
}

// The settings outlive the panel, so its destructor must take back the editor it put there.
TEST_F(ActionFramework, ADestroyedPanelForgetsItsEditor) {
    panel->SetDefaultControl(editor.get());
    panel.reset();
    EXPECT_EQ(RPASettings().DefaultControl, nullptr);
}

TEST_F(ActionFramework, TheMasterSwitchAndDisabledTurnActionsOff) {
    action.Update(editor.get());
    EXPECT_TRUE(action.GetEnabled());
    RPASettings().ActionsEnabled = false;
    // Execute looks at the master switch itself: it refuses to run and leaves the action disabled,
    // with no Update call in between.
    EXPECT_FALSE(action.Execute(editor.get()));
    EXPECT_FALSE(action.GetEnabled());
    RPASettings().ActionsEnabled = true;
    // Disabled belongs to the one action and holds even though the master switch is on again.
    action.Disabled = true;
    action.Update(editor.get());
    EXPECT_FALSE(action.GetEnabled());
    EXPECT_EQ(action.Executed, 0);
}

TEST_F(ActionFramework, ActionsAreRelabelledInTheCurrentLanguage) {
    gui::TActionList list;
    auto& undo = list.Add(std::make_unique<TCountingAction>());
    // The message number ties an action to its caption and hint. The second action has none, so
    // relabelling leaves its own caption alone.
    undo.MessageId = 46;
    auto& plain = list.Add(std::make_unique<TCountingAction>());
    plain.SetCaption("mine");
    RPALocalizeActions(list);
    EXPECT_EQ(undo.GetCaption(), "&Undo");
    EXPECT_EQ(undo.GetHint(), "Undo|Reverts the last action");
    EXPECT_EQ(plain.GetCaption(), "mine");
    panel->SetLanguage("Czech");
    EXPECT_EQ(panel->GetLanguage(), "Czech");
    RPALocalizeActions(list);
    EXPECT_EQ(undo.GetCaption(), RPAGetMessage(46));
    // Without this the comparison above would also hold if the language had stayed English.
    EXPECT_NE(undo.GetCaption(), "&Undo");
}

TEST_F(ActionFramework, AMenuItemBoundToAnActionShowsAndRunsIt) {
    action.SetControl(editor.get());
    action.SetCaption("&Run");
    gui::TPopupMenu menu;
    // With no caption given, the item shows that of the action; the second item has its own. Both
    // run the same action, hence a count of 2.
    gui::TMenuItem& item = menu.Items.AddAction(action);
    gui::TMenuItem& renamed = menu.Items.AddAction(action, "Other");
    EXPECT_EQ(item.ShownCaption(), "&Run");
    EXPECT_EQ(renamed.ShownCaption(), "Other");
    item.Click();
    renamed.Click();
    EXPECT_EQ(action.Executed, 2);
    menu.Popup({10, 10});
}

TEST_F(ActionFramework, DialogTitlesAndColourNames) {
    // The title loses the ampersand and a closing "...", so a caption of nothing but dots becomes
    // empty, while two dots are ordinary text and stay.
    const std::pair<const char*, const char*> titles[] = {{"&Open...", "Open"},
                                                          {"Save &As...", "Save As"},
                                                          {"...", ""},
                                                          {"&Undo", "Undo"},
                                                          {"a..", "a.."}};
    for (const auto& [caption, title] : titles)
        EXPECT_EQ(RPACaptionToTitle(caption), title) << caption;
    EXPECT_EQ(RPAGetColorName(gui::clNone), RPAGetMessage(245));
    EXPECT_EQ(RPAGetColorName(gui::clBtnFace), RPAGetMessage(246));
    // Any palette entry would do: a colour of the palette is named by its entry.
    EXPECT_EQ(RPAGetColorName(RPAColors()[3].Color), RPAColors()[3].Name);
    // The lowest byte is red: 0x030201 has red 1, green 2 and blue 3. A colour without a name is
    // written out this way.
    EXPECT_EQ(RPAGetColorName(gui::TColor(0x030201)), "RGB(1,2,3)");
}

TEST_F(ActionFramework, AHiddenTableGridStaysHidden) {
    // The pen style is a global of the table code and not of the panel, so it is saved here and
    // restored at the end.
    const gui::TPenStyle saved = RPTableGridPenStyle;
    RPTableGridPenStyle = gui::psClear;
    // While the grid is hidden the panel remembers the new style but does not pass it on, or
    // choosing a style would make the hidden grid appear.
    panel->SetTableGridStyle(gui::psDash);
    EXPECT_EQ(RPTableGridPenStyle, gui::psClear);
    EXPECT_EQ(panel->GetTableGridStyle(), gui::psDash);
    RPTableGridPenStyle = gui::psSolid;
    // The grid is visible now, so the style reaches the tables. It is also the starting value of
    // the shared setting, which thus ends as it began.
    panel->SetTableGridStyle(gui::psDot);
    EXPECT_EQ(RPTableGridPenStyle, gui::psDot);
    RPTableGridPenStyle = saved;
}

TEST_F(ActionFramework, ACustomFileOperationThatRaisesHasFailed) {
    TrvFileSaveFilter format = ffeRTF;
    int32_t index = 1;
    // With no handler installed nothing has carried out the operation, so the answer is false.
    EXPECT_FALSE(RPAEvents().DoCustomFileOperation(action, *editor, "f", rpafoSave, format, index));
    RPAEvents().OnCustomFileOperation = [](TrvAction&, TCustomRichPaneEdit&, const std::string& f,
                                           TRPAFileOperation, TrvFileSaveFilter& fmt, int32_t& i,
                                           bool& ok) {
        // The exception must not leave DoCustomFileOperation; the caller sees false, as for any
        // operation that did not succeed.
        if (f == "bad") throw rtl::Exception("no");
        fmt = ffeHTML;
        i = 7;
        ok = true;
    };
    EXPECT_FALSE(
        RPAEvents().DoCustomFileOperation(action, *editor, "bad", rpafoOpen, format, index));
    EXPECT_TRUE(RPAEvents().DoCustomFileOperation(action, *editor, "f", rpafoSave, format, index));
    // The handler set ffeHTML here too, but for a save the format is the caller's choice and is
    // not changed. Only the open below hands the handler's format back.
    EXPECT_EQ(format, ffeRTF);
    EXPECT_TRUE(RPAEvents().DoCustomFileOperation(action, *editor, "f", rpafoOpen, format, index));
    EXPECT_EQ(format, ffeHTML);
    EXPECT_EQ(index, 7);
    // The events are shared by the program, so the handler is removed before other tests run.
    RPAEvents().OnCustomFileOperation = nullptr;
}

// Records the items a walk visits, stopping after Limit.
struct TVisits : TRPAWalkData {
    std::vector<std::string> Texts;
    // More than the longest walk here, which visits seven items, so by default nothing is cut
    // short.
    size_t Limit = 100;
};
// Must be walked with a TVisits, since both methods cast the user data to it without a check.
class TWalker : public TrvAction {
public:
    void VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit&,
                   TRPAWalkData& UserData) override {
        // A negative style number marks an item that is not text, here the table, and it is
        // recorded as "#".
        static_cast<TVisits&>(UserData).Texts.push_back(
            RPData.GetItemStyle(ItemNo) >= 0 ? RPData.GetRawItemText(ItemNo) : "#");
    }
    bool ContinueWalk(TRPAWalkData& UserData) override {
        auto& visits = static_cast<TVisits&>(UserData);
        // With a limit of 2 this is true after the first visit and false after the second, so the
        // walk ends with two texts.
        return visits.Texts.size() < visits.Limit;
    }
};

TEST_F(ActionFramework, TheWalkVisitsCellsBeforeTheirTableAndOnlySelectedCells) {
    Data().AddText("a", 0, 0);
    auto made = TRPTableItemInfo::CreateWith(2, 2, &Data());
    // The table moves into the document below; this pointer stays usable for as long as the
    // document keeps the item.
    TRPTableItemInfo* table = made.get();
    table->Rows->ForEachCell([](TRPTableCellData& cell, int32_t r, int32_t c) {
        cell.Clear();
        // The text of a cell is its row and then its column, so "10" is the first cell of the
        // second row.
        cell.AddText(std::to_string(r) + std::to_string(c), 0, 0);
    });
    Data().AddItem({}, std::move(made));
    Data().AddText("b", 0, 0);
    editor->FormatDocument();
    TWalker walker;
    TVisits all;
    walker.WalkItems(Data(), *editor, 0, 2, all);
    // The cells come row by row, then the table that holds them, between the text before it and
    // the text after it.
    EXPECT_EQ(all.Texts, (std::vector<std::string>{"a", "00", "01", "10", "11", "#", "b"}));
    TVisits stopped;
    stopped.Limit = 2;
    walker.WalkItems(Data(), *editor, 0, 2, stopped);
    EXPECT_EQ(stopped.Texts.size(), 2u);
    // A cell selection: only its cells, nothing else of the document.
    table->Select(0, 1, 1, 0);
    TVisits cells;
    walker.WalkItems(Data(), *editor, 0, 2, cells);
    // The last two arguments of Select are offsets from the starting cell: from row 0, column 1,
    // one row further and no column further, which gives "01" and "11".
    EXPECT_EQ(cells.Texts, (std::vector<std::string>{"01", "11"}));
}

TEST_F(ActionFramework, SelectedCellsShareAColourAndAreColouredInOneStep) {
    auto made = TRPTableItemInfo::CreateWith(2, 2, &Data());
    TRPTableItemInfo* table = made.get();
    Data().AddItem({}, std::move(made));
    editor->FormatDocument();
    gui::TColor color = 0;
    // With no cell selected there is no common colour to report.
    EXPECT_FALSE(RPAGetSelectedCellsColor(*table, color));
    table->Select(0, 0, 1, 1);
    EXPECT_TRUE(RPAGetSelectedCellsColor(*table, color));
    EXPECT_EQ(color, gui::clNone);
    const int32_t steps = Data().UndoList.Count();
    RPASetSelectedCellsColor(*editor, *table, gui::clRed);
    // Four cells were coloured, yet one undo takes them all back.
    EXPECT_EQ(Data().UndoList.Count(), steps + 1);
    EXPECT_TRUE(RPAGetSelectedCellsColor(*table, color));
    EXPECT_EQ(color, gui::clRed);
    // The first column alone: its upper cell is red and its lower one is made blue, so the
    // selection has no single colour.
    table->Select(0, 0, 1, 0);
    table->GetCell(1, 0)->Color = gui::clBlue;
    EXPECT_FALSE(RPAGetSelectedCellsColor(*table, color));
    EXPECT_FALSE(RPASelectionHasColSpan(*table));
    // Joins the two cells of the first row. A selection of that row then has a column span but no
    // row span.
    table->Rows->MergeCells({0, 0, 1, 2}, true, false);
    table->Select(0, 0, 0, 1);
    EXPECT_TRUE(RPASelectionHasColSpan(*table));
    EXPECT_FALSE(RPASelectionHasRowSpan(*table));
}

TEST_F(ActionFramework, TheTrimmedSelectionDropsItemsWithNothingSelected) {
    Data().AddText("ab", 0, 0);
    Data().AddText("cd", 1, -1);
    Data().AddText("ef", 0, -1);
    editor->FormatDocument();
    int32_t first = -1, last = -1;
    // Starts behind the last character of "ab" and ends before the first of "ef". Both end items
    // contribute nothing, which leaves item 1 as first and last.
    editor->SetSelectionBounds(0, 3, 2, 1);
    RPAGetTrimmedSelection(*editor, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(RPAGetSingleSelectedItem(*editor), editor->GetItem(1));
    // Takes all of "ab" and the "c" of the next item. Two items remain after trimming, so there is
    // no single one.
    editor->SetSelectionBounds(0, 1, 1, 2);
    EXPECT_EQ(RPAGetSingleSelectedItem(*editor), nullptr);
    // An empty selection is not trimmed away: both ends give the item of the caret.
    editor->SetSelectionBounds(1, 2, 1, 2);
    RPAGetTrimmedSelection(*editor, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

} // namespace

namespace {

// Pictures named by documents, asked through the view's event with the
// program's loader installed: local regular files load; anything else is
// the invalid picture, in a placeholder of a capped size, and marks the
// picture as failed.
TEST_F(ActionFramework, ImportedPicturesAreLocalFilesAndPlaceholdersAreCapped) {
    const auto import = [this](const std::string& Location, int32_t Width, int32_t Height,
                               bool& Invalid) {
        std::unique_ptr<gui::TGraphic> graphic;
        // Cleared before the call, so a true afterwards comes from this import.
        Invalid = false;
        RPAWithPictureLoader(*editor, [&] {
            graphic = editor->RPData().DoImportPicture(Location, Width, Height, Invalid);
            return true;
        });
        // The loader is installed for the length of the callback only: afterwards neither the
        // event nor the mark of a failed picture may stay on the editor.
        EXPECT_FALSE(editor->OnImportPicture);
        EXPECT_FALSE(editor->ImportedPictureInvalid);
        return graphic;
    };
    const rtl::TTempFolder temp("import_picture");
    const std::string folder = temp.Path() + "/";
    const std::string file = folder + "import_picture.bmp";
    gui::TBitmap(5, 4).SaveToFile(file);
    bool invalid = true;
    std::unique_ptr<gui::TGraphic> loaded = import(file, 10, 10, invalid);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(invalid);
    // The 10 by 10 passed in does not scale a picture that loads; it keeps its own width of 5.
    EXPECT_EQ(loaded->GetWidth(), 5);
    const std::string notPicture = folder + "import_picture.txt";
    // The stream is a temporary, destroyed at the end of this statement, so the file is closed
    // before the import opens it.
    rtl::TFileStream(notPicture, rtl::fmCreate).WriteBuffer("text", 4);
    const gui::TGraphic& placeholder = sheet.GetInvalidPicture();
    // In turn a web address, a URL naming the very file that loaded above, a folder, a file that
    // is no picture, and a name that does not exist.
    for (const std::string& location :
         std::vector<std::string>{"http://example.org/a.png", "file://" + file, folder, notPicture,
                                  folder + "none.png"}) {
        // With a width of 0 there is no frame to fill, so the placeholder comes in its own size.
        std::unique_ptr<gui::TGraphic> copy = import(location, 0, 7, invalid);
        EXPECT_TRUE(invalid) << location;
        ASSERT_TRUE(copy) << location;
        EXPECT_EQ(copy->ClassType(), placeholder.ClassType());
        EXPECT_EQ(copy->GetWidth(), placeholder.GetWidth());
    }
    std::unique_ptr<gui::TGraphic> framed = import("missing", 100000, 30, invalid);
    // The width of 100000 is cut to 2048, while the height of 30 lies within the limit and is
    // kept.
    EXPECT_EQ(framed->GetWidth(), 2048);
    EXPECT_EQ(framed->GetHeight(), 30);
    // Without a loader the view has no picture to give.
    EXPECT_FALSE(editor->RPData().DoImportPicture(file, 0, 0, invalid));
}

} // namespace

namespace {

// The dialogs' filter lines and the formats their indexes map back to.
TEST_F(ActionFramework, FileFiltersMapEveryLineBackToItsFormat) {
    std::vector<int32_t> list;
    std::string text;
    RPAMakeOpenFilter({ffiRPF, ffiRTF, ffiTextAuto, ffiTextANSI, ffiCustom}, list, "Own|*.own",
                      "A|*.a|B|*.b", nullptr, text);
    // A standard format is listed by its own number. The custom text "A|*.a|B|*.b" holds two
    // lines, listed as -1 and -2, so the line within it can be told from the entry.
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1, 4, 2, -1, -2}));
    EXPECT_EQ(text, "RichPane Files (*.rpf)|*.rpf|RTF Files (*.rtf)|*.rtf|Text Files - "
                    "Autodetect (*.txt)|*.txt|Text Files (*.txt)|*.txt|A|*.a|B|*.b");
    int32_t sub = -1;
    // Indexes count from 0: entry 2 is 4, the autodetected text, and entry 5 is -2, the second
    // custom line.
    EXPECT_EQ(RPADecodeOpenFilterIndex(list, 2, sub), ffiTextAuto);
    EXPECT_EQ(RPADecodeOpenFilterIndex(list, 5, sub), ffiCustom);
    EXPECT_EQ(sub, 2);
    // The list has six entries, 0 to 5. An index past them belongs to the office converters, and 8
    // - 6 = 2 is the converter's number.
    EXPECT_EQ(RPADecodeOpenFilterIndex(list, 8, sub), ffiOfficeConverters);
    EXPECT_EQ(sub, 2);
    // Three custom lines (five bars); the panel's own line for the engine's
    // format when it is not translated.
    RPASettings().RPFLocalizable = false;
    RPAMakeSaveFilter({ffeRPF, ffeHTML, ffeCustom}, list, "Own|*.own", "A|*.a|B|*.b|C|*.c", nullptr,
                      text);
    // The setting is shared, so it is turned back on as soon as the filter text has been made.
    RPASettings().RPFLocalizable = true;
    EXPECT_EQ(list, (std::vector<int32_t>{0, 6, -1, -2, -3}));
    EXPECT_TRUE(text.starts_with("Own|*.own|HTML - Simplified"));
    EXPECT_EQ(RPADecodeSaveFilterIndex(list, 1, sub), ffeHTML);
    // Entry 4 is -3, the third custom line.
    EXPECT_EQ(RPADecodeSaveFilterIndex(list, 4, sub), ffeCustom);
    EXPECT_EQ(sub, 3);
}

} // namespace

namespace {

// The width samples: the line through the middle in its colour and width,
// nested frames with their two colours, the highlight frame when selected.
TEST_F(ActionFramework, WidthSamplesDrawTheirLinesAndFrames) {
    const auto rgb = [](gui::TColor c) {
        // System colours such as clWindow are no RGB values, so they are resolved before being
        // split into the parts a Qt pixel is made of.
        const gui::TColor v = gui::ColorToRGB(c);
        return qRgb(gui::GetRValue(v), gui::GetGValue(v), gui::GetBValue(v));
    };
    ImageCanvas line(40, 12);
    RPADrawLineWidthItem(*line.canvas, {0, 0, 40, 12}, 2, gui::clRed, false);
    // The canvas is released first, so that painting on the image has ended before its pixels are
    // read.
    line.canvas.reset();
    // The middle of a height of 12 is row 6, and a line of width 2 covers rows 5 and 6. Row 1 is
    // far enough away to show the background.
    EXPECT_EQ(line.image.pixel(20, 6), rgb(gui::clRed));
    EXPECT_EQ(line.image.pixel(20, 5), rgb(gui::clRed));
    EXPECT_EQ(line.image.pixel(20, 1), rgb(gui::clWindow));
    ImageCanvas border(40, 20);
    RPADrawBorderWidthItem(*border.canvas, {0, 0, 40, 20}, 1, gui::clBlue, gui::clRed, true);
    border.canvas.reset();
    // The last argument drew the sample as selected, which puts the highlight frame at the outer
    // edge.
    EXPECT_EQ(border.image.pixel(0, 0), rgb(gui::clHighlight));
    // Two nested frames, each one pixel wide, lie on neighbouring rows: 4 and 5 at the top in the
    // first colour, 14 and 15 at the bottom in the second. Row 10 lies inside both and shows the
    // background.
    EXPECT_EQ(border.image.pixel(10, 4), rgb(gui::clBlue));
    EXPECT_EQ(border.image.pixel(10, 5), rgb(gui::clBlue));
    EXPECT_EQ(border.image.pixel(10, 15), rgb(gui::clRed));
    EXPECT_EQ(border.image.pixel(10, 14), rgb(gui::clRed));
    EXPECT_EQ(border.image.pixel(10, 10), rgb(gui::clWindow));
}

} // namespace

namespace {

// Every view on the screen is repainted, also one inside a panel.
TEST_F(ActionFramework, EveryRichPaneOnTheScreenIsRepainted) {
    gui::TPanel window;
    auto inner = std::make_unique<gui::TPanel>();
    std::unique_ptr<TRichPaneEdit> nested = MakeEditor();
    // The panel takes over the editor below, so a plain pointer is kept to reach it.
    TRichPaneEdit* pane = nested.get();
    inner->InsertControl(std::move(nested));
    window.InsertControl(std::move(inner));
    window.SetBounds(0, 0, 300, 300);
    window.Widget()->show();
    // A window that is not on the screen gets no paint events, so the count would mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.Widget()));
    int paints = 0;
    pane->OnPaint = [&](TCustomRichPane&, gui::TCanvas&, bool) { ++paints; };
    QTest::qWait(20);
    // Paints caused by showing the window have had their time and are dropped from the count.
    paints = 0;
    QTest::qWait(20);
    // A quiet interval first: it shows that the paints counted below come from the call and not
    // from the window itself.
    EXPECT_EQ(paints, 0);
    RPAInvalidateAllRichPanes();
    QTest::qWait(20);
    // At least one, since how many paint events the window system sends for a request is not
    // fixed.
    EXPECT_GT(paints, 0);
}

} // namespace
