// The editor control's services around editing: Tab navigation refused,
// the read-only flag alone, events taken over from another editor, the
// caret item of a class, styles that follow the keyboard's language,
// OnItemTextEdit on both halves of a split item, searching from the caret,
// the current styles after unused styles were deleted, OnItemResize, the
// misspelled word at the caret and the point a context menu opens at, the
// smart popup button's place and its removal after a change, and the mouse
// move a scroll makes.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/KeyboardLanguage.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RPSmartPopup.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QTest>
#include <QTimer>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditControlServicesTest : public EditorTest {
protected:
    std::string Selection() {
        int32_t a = 0, ao = 0, b = 0, bo = 0;
        editor->GetSelectionBounds(a, ao, b, bo, false);
        return std::to_string(a) + ":" + std::to_string(ao) + "-" + std::to_string(b) + ":" +
               std::to_string(bo);
    }
};

TEST_F(EditControlServicesTest, TabNavigationAndTheReadOnlyFlag) {
    try {
        editor->SetTabNavigation(rptnTab);
        ADD_FAILURE() << "an editor took Tab navigation";
    } catch (const ERichPaneError& e) {
        EXPECT_STREQ(e.what(), "Not supported in editor");
    }
    EXPECT_EQ(editor->GetTabNavigation(), rptnNone);
    editor->SetTabNavigation(rptnNone);
    // The flag alone leaves hyperlink mode as it is; SetReadOnly enters it.
    editor->SetReadOnlyFlag(true);
    EXPECT_TRUE(editor->GetReadOnly());
    EXPECT_FALSE(Data().GetFlags() & rpdfBuildJumps);
    editor->SetReadOnlyFlag(false);
    editor->SetReadOnly(true);
    EXPECT_TRUE(Data().GetFlags() & rpdfBuildJumps);
}

TEST_F(EditControlServicesTest, EditorEventsAreTakenOverButNotTheChangeEvents) {
    std::unique_ptr<TRichPaneEdit> source = MakeEditor();
    // The handlers outlive the test body with the editor.
    auto seen = std::make_shared<std::string>();
    source->OnJump = [seen](TCustomRichPane&, int32_t) { *seen += "jump "; };
    source->OnCaretMove = [seen](TCustomRichPaneEdit&) { *seen += "caret "; };
    source->OnItemResize = [seen](TCustomRichPaneEdit&, TCustomRPFormattedData&, int32_t, int32_t,
                                  int32_t) { *seen += "resize "; };
    source->OnChange = [seen](TCustomRichPaneEdit&) { *seen += "change "; };
    source->OnCaretGetOut = [seen](TCustomRichPaneEdit&, TRPGetOutDirection) { *seen += "out "; };
    editor->AssignEditorEvents(*source);
    ASSERT_TRUE(editor->OnJump && editor->OnCaretMove && editor->OnItemResize);
    EXPECT_FALSE(editor->OnChange);
    EXPECT_FALSE(editor->OnCaretGetOut);
    editor->OnJump(*editor, 0);
    EXPECT_EQ(*seen, "jump ");
    // A plain view gives its view events only.
    TRichPane view;
    view.OnSelect = [seen](TCustomRichPane&) { *seen += "select "; };
    editor->AssignEditorEvents(view);
    ASSERT_TRUE(editor->OnSelect);
    EXPECT_FALSE(editor->OnJump);
    EXPECT_TRUE(editor->OnCaretMove);
}

TEST_F(EditControlServicesTest, TheCaretItemOfAClassAndTheResizeEvent) {
    Start({"ab"}, 0, 2);
    ASSERT_TRUE(editor->InsertPicture("", std::make_unique<gui::TBitmap>(12, 10), rpvaBaseline));
    TCustomRichPaneEdit* holder = nullptr;
    TCustomRPItemInfo* item = nullptr;
    Data().SetCaretAtItem(1, 1);
    ASSERT_TRUE(editor->GetCurrentItemOfClass(TRPGraphicItemInfo::StaticClass(), holder, item));
    EXPECT_EQ(holder, editor.get());
    EXPECT_EQ(item, editor->GetItem(1));
    Data().SetCaretAtItem(0, 1);
    EXPECT_FALSE(editor->GetCurrentItemOfClass(TRPGraphicItemInfo::StaticClass(), holder, item));

    std::vector<int32_t> args;
    editor->OnItemResize = [&](TCustomRichPaneEdit& Sender, TCustomRPFormattedData& RPData,
                               int32_t ItemNo, int32_t Val1, int32_t Val2) {
        EXPECT_EQ(&Sender, editor.get());
        EXPECT_EQ(&RPData, &Data());
        args = {ItemNo, Val1, Val2};
    };
    Data().ResizeItem(1, 20, 30);
    EXPECT_EQ(args, (std::vector<int32_t>{-1, -1, 1}));
}

TEST_F(EditControlServicesTest, TheCurrentStyleFollowsTheKeyboardLanguage) {
    Start({"text"}, 0, 1);
    TFontInfos& styles = sheet.GetTextStyles();
    styles.GetItem(0)->Charset = gui::EASTEUROPE_CHARSET;
    const int32_t count = styles.Count();
    // Without the option nothing changes.
    gui::AnnounceKeyboardLanguage(0x0419);
    EXPECT_EQ(editor->GetCurTextStyleNo(), 0);
    editor->EditorOptions.Include(rpoAutoSwitchLang);
    gui::AnnounceKeyboardLanguage(0x0419); // Russian: a Cyrillic twin is made
    ASSERT_EQ(styles.Count(), count + 1);
    EXPECT_EQ(editor->GetCurTextStyleNo(), count);
    EXPECT_EQ(styles.GetItem(count)->Charset, 204);
    EXPECT_FALSE(styles.GetItem(count)->Standard);
    EXPECT_TRUE(styles.GetItem(count)->IsEqualExcept(*styles.GetItem(0), {rpfiCharset}));
    gui::AnnounceKeyboardLanguage(0x0405); // Czech: back to the first style
    EXPECT_EQ(editor->GetCurTextStyleNo(), 0);
    gui::AnnounceKeyboardLanguage(0x0419); // the twin is found again
    EXPECT_EQ(editor->GetCurTextStyleNo(), count);
    EXPECT_EQ(styles.Count(), count + 1);
    // A Unicode current style stays.
    editor->SetCurTextStyle(2);
    gui::AnnounceKeyboardLanguage(0x0405);
    EXPECT_EQ(editor->GetCurTextStyleNo(), 2);
    EXPECT_EQ(styles.Count(), count + 1);
    // The input method's locale signal is what announces a change.
    std::vector<uint16_t> heard;
    gui::TKeyboardLanguageWatch watch([&](uint16_t Id) { heard.push_back(Id); });
    emit QGuiApplication::inputMethod()->localeChanged();
    EXPECT_EQ(heard, std::vector<uint16_t>{gui::KeyboardLanguageId()});
}

TEST_F(EditControlServicesTest, ItemTextEditSeesBothHalvesOfASplitItem) {
    Start({"hello"}, 0, 3);
    const std::string before = Rpf(*editor);
    std::vector<std::pair<std::string, int32_t>> calls;
    editor->OnItemTextEdit = [&](TCustomRichPaneEdit&, const std::string& OldText, TCustomRPData&,
                                 int32_t ItemNo, TRPTag&, int32_t& NewStyleNo) {
        calls.emplace_back(OldText, ItemNo);
        if (ItemNo == 1) NewStyleNo = 1;
    };
    ASSERT_TRUE(editor->InsertPicture("", std::make_unique<gui::TBitmap>(12, 10), rpvaBaseline));
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, int32_t>>{{"hello", 0}, {"hello", 1}}));
    EXPECT_EQ(DumpLines(Data()), "P0 'he'\n+item-3\n+1 'llo'\n");
    // The style the handler asked for is part of the one undo step.
    EXPECT_EQ(Data().UndoList.Count(), 1);
    editor->OnItemTextEdit = nullptr;
    CheckUndoRedo(before, "split");
}

TEST_F(EditControlServicesTest, SearchGoesOnFromTheCaret) {
    struct Case {
        int32_t caret;
        uint32_t options;
        const char* selection;
    } cases[] = {
        {4, 2, "0:5-0:8"}, // down from after the first word
        {5, 2, "0:5-0:8"}, // down from the second word's start
        {8, 0, "0:8-0:5"}, // up from the end finds the last word, selected backwards
        {4, 0, "0:4-0:1"}, // up from after the first word
    };
    for (const Case& c : cases) {
        Start({"abc abc"}, 0, c.caret);
        ASSERT_TRUE(editor->SearchText("abc", c.options)) << c.caret;
        EXPECT_EQ(Selection(), c.selection) << c.caret << " " << c.options;
    }
    // Down from the end of an item goes on in the next one.
    Start({"abc", "abc"}, 0, 4);
    ASSERT_TRUE(editor->SearchText("abc", 2));
    EXPECT_EQ(Selection(), "1:1-1:4");
}

TEST_F(EditControlServicesTest, CurrentStylesAreRenumberedWhenUnusedStylesGo) {
    TFontInfos& styles = sheet.GetTextStyles();
    styles.GetItem(1)->Standard = false;
    styles.GetItem(2)->Standard = false;
    Start({"text"}, 0, 1);
    editor->SetCurTextStyle(3);
    int32_t announced = 0;
    editor->OnCurTextStyleChanged = [&](TCustomRichPaneEdit&) { ++announced; };
    Data().DeleteUnusedStyles(true, true, true);
    ASSERT_EQ(styles.Count(), 2);
    EXPECT_EQ(editor->GetCurTextStyleNo(), 1);
    EXPECT_TRUE(styles.GetItem(1)->Jump);
    EXPECT_EQ(announced, 1);
}

TEST_F(EditControlServicesTest, TheCaretFollowsTheSelectionsMovingEnd) {
    Start({"abc def", "ghi"}, 0, 1);
    editor->SetSelectionBounds(0, 2, 0, 5);
    EXPECT_EQ(editor->GetCaretItemNo(), 0);
    EXPECT_EQ(editor->GetCaretOffset(), 5);
    // Shift+Right goes on from there.
    QTest::keyClick(editor->ClientWidget(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor->GetSelText(), "bc d");
    Data().SelectRangeInItem(1, 1, 2, true);
    EXPECT_EQ(editor->GetCaretItemNo(), 1);
    EXPECT_EQ(editor->GetCaretOffset(), 1);
    // A click puts the caret where it points.
    int32_t left = 0, top = 0;
    ASSERT_TRUE(editor->GetItemCoords(1, left, top));
    QTest::mouseClick(editor->ClientWidget(), Qt::LeftButton, {}, QPoint(left + 1, top + 5));
    EXPECT_EQ(editor->GetCaretItemNo(), 1);
    EXPECT_EQ(editor->GetCaretOffset(), 1);
    EXPECT_FALSE(editor->SelectionExists());
}

TEST_F(EditControlServicesTest, AContextMenuOpensBelowAMisspelledWordAtTheCaret) {
    // "first" / "abc wrongg" / a picture followed by "wrongg".
    Data().AddText("first", 0, 0);
    Data().AddText("abc wrongg", 0, 0);
    Data().AddItem({}, TRPGraphicItemInfo::CreateWith(
                           &Data(), std::make_unique<gui::TBitmap>(20, 40), rpvaBaseline));
    Data().AppendRawText("wrongg", 0, -1, {});
    Data().GetItem(1)->AddMisspelling(5, 6);
    Data().GetItem(3)->AddMisspelling(1, 6);
    editor->Widget()->show();
    editor->FormatDocument();
    auto bottom = [&](int32_t ItemNo) {
        int32_t d = -1;
        Data().ItemToFirstDrawItem(ItemNo, d);
        return Data().DrawLines.GetItem(d)->Top + Data().DrawLines.GetItem(d)->Height;
    };
    struct Case {
        int32_t ItemNo, Offset;
        gui::TPoint Given, Expected;
    };
    const Case cases[] = {
        {1, 7, {30, 2}, {30, bottom(1)}},   // inside the marked word
        {1, 2, {30, 2}, {30, 2}},           // in an unmarked word
        {2, 0, {30, 2}, {30, bottom(3)}},   // on the picture: the text after it
        {0, 2, {-1, -1}, {-1, bottom(0)}},  // the keyboard: below the caret
        {1, 11, {-1, -1}, {-1, bottom(1)}}, // at the marked word's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ItemNo) + ":" + std::to_string(c.Offset));
        Data().SetCaretAtItem(c.ItemNo, c.Offset);
        gui::TPoint point = c.Given;
        editor->AdjustKeyboardPopupPoint(point);
        EXPECT_EQ(point.X, c.Expected.X == -1 ? Data().GetCaretClientPoint().X : c.Expected.X);
        EXPECT_EQ(point.Y, c.Expected.Y);
    }
    // A menu opened from the keyboard reaches OnContextPopup at that point.
    gui::TPoint shown{-5, -5};
    editor->OnContextPopup = [&](gui::TCustomControl&, gui::TPoint P, bool&) { shown = P; };
    Data().SetCaretAtItem(1, 7);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, {0, 0}, {0, 0}, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->ClientWidget(), &event);
    EXPECT_EQ(shown.X, Data().GetCaretClientPoint().X);
    EXPECT_EQ(shown.Y, bottom(1));
}

TEST_F(EditControlServicesTest, TheMisspellingAtTheCaretStaysInTheCaretsLine) {
    // "abc wrongg" / a picture, then "wrongg" in its line / a picture, then
    // "wrongg" after a line break.
    Data().AddText("abc wrongg", 0, 0);
    for (bool lineBreak : {false, true}) {
        Data().AddItem({}, TRPGraphicItemInfo::CreateWith(
                               &Data(), std::make_unique<gui::TBitmap>(20, 40), rpvaBaseline));
        Data().AppendRawText("wrongg", 0, -1, {});
        Data().GetItem(Data().GetItemCount() - 1)->SetBR(lineBreak);
    }
    for (int32_t i : {0, 2, 4})
        Data().GetItem(i)->AddMisspelling(i == 0 ? 5 : 1, 6);
    editor->FormatDocument();
    struct Case {
        int32_t ItemNo, Offset;
        bool Found;
        const char* Selection;
    };
    const Case cases[] = {
        {0, 7, true, "0:5-0:11"}, // inside the marked word
        {0, 2, false, "0:2-0:2"}, // in an unmarked word
        {1, 1, true, "2:1-2:7"},  // after a picture: the word right after it
        {3, 1, false, "3:1-3:1"}, // the word after it is on the next line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ItemNo) + ":" + std::to_string(c.Offset));
        Data().SetCaretAtItem(c.ItemNo, c.Offset);
        std::string word;
        int32_t style = -1;
        EXPECT_EQ(editor->GetMisspellingAtCaret(true, word, style), c.Found);
        EXPECT_EQ(word, c.Found ? "wrongg" : "");
        EXPECT_EQ(Selection(), c.Selection);
    }
}

TEST_F(EditControlServicesTest, TheSmartPopupButtonStaysBesideTheCaretItem) {
    Data().AddText("first", 0, 0);
    Data().AddText("second line", 0, 0);
    editor->Widget()->show();
    editor->FormatDocument();
    TRPSmartPopupProperties& properties = editor->GetSmartPopupProperties();
    auto made = std::make_unique<TRPSmartPopupButton>(*editor);
    made->SetBounds(0, 0, 16, 12);
    TRPSmartPopupButton& button = *made;
    EXPECT_EQ(properties.Button, &button);
    Data().SmartPopupButton = std::move(made);
    Data().SetCaretAtItem(1, 3);
    editor->AdjustSmartPopup();
    EXPECT_EQ(button.ItemNo, 1);
    EXPECT_EQ(button.Item, Data().GetItem(1));
    int32_t last = -1, offset = 0, x = 0, y = 0;
    Data().ItemToDrawItem(1, Data().GetItemEndOffset(1), last, offset);
    const TRPDrawLineInfo& d = *Data().DrawLines.GetItem(last);
    Data().GetContentOrigin(x, y);
    x += d.Left;
    y += d.Top;
    const struct {
        TRPSmartPopupPosition Position;
        int32_t Left, Top;
    } places[] = {
        {rpsppTopLeft, x - 16, y - 12},
        {rpsppTopRight, x + d.Width, y - 12},
        {rpsppBottomRight, x + d.Width, y + d.Height},
        {rpsppBottomLeft, x - 16, y + d.Height},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.Position);
        properties.Position = place.Position;
        Data().UpdateSmartPopupPosition();
        EXPECT_EQ(button.GetLeft(), place.Left);
        EXPECT_EQ(editor->GetControlTop(button), place.Top);
    }
    // Its shortcut (Ctrl+Shift+Down) clicks it.
    int clicks = 0;
    editor->OnSmartPopupClick = [&](TCustomRichPane&, TRPSmartPopupButton& Clicked) {
        EXPECT_EQ(&Clicked, &button);
        ++clicks;
    };
    QTest::keyClick(editor->ClientWidget(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clicks, 1);
    // Its item gone, the next placing lets it go.
    Data().DeleteItems(1, 1);
    Data().UpdateSmartPopupPosition();
    EXPECT_EQ(Data().SmartPopupButton, nullptr);
    EXPECT_EQ(properties.Button, nullptr);
    EXPECT_FALSE(button.GetVisible());
}

// Every change takes the button away. Its own click usually makes that
// change, and may run an event loop meanwhile (a menu): the button is
// hidden at once and freed only once its click has returned.
TEST_F(EditControlServicesTest, AChangeTakesTheSmartPopupButtonAwayEvenFromItsOwnClick) {
    Data().AddText("first", 0, 0);
    editor->Widget()->show();
    editor->FormatDocument();
    enum ClickWay { Mouse, Shortcut, MouseWithAMenuLoop };
    for (ClickWay way : {Mouse, Shortcut, MouseWithAMenuLoop}) {
        SCOPED_TRACE(way);
        auto made = std::make_unique<TRPSmartPopupButton>(*editor);
        made->SetBounds(0, 0, 16, 12);
        TRPSmartPopupButton* button = made.get();
        Data().SmartPopupButton = std::move(made);
        Data().SetCaretAtItem(0, Data().GetItemEndOffset(0));
        editor->AdjustSmartPopup();
        const size_t controls = editor->Controls().size();
        editor->OnSmartPopupClick = [&](TCustomRichPane&, TRPSmartPopupButton&) {
            if (way != MouseWithAMenuLoop) {
                editor->InsertText("!", false);
                return;
            }
            QEventLoop menu;
            QTimer::singleShot(0, [&] {
                editor->InsertText("?", false);
                QTimer::singleShot(0, &menu, &QEventLoop::quit);
            });
            menu.exec();
            EXPECT_EQ(editor->Controls().size(), controls) << "freed inside its click";
        };
        if (way == Shortcut)
            QTest::keyClick(editor->ClientWidget(), Qt::Key_Down,
                            Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::mouseClick(button->Widget(), Qt::LeftButton);
        EXPECT_EQ(Data().SmartPopupButton, nullptr);
        EXPECT_EQ(editor->GetSmartPopupProperties().Button, nullptr);
        ASSERT_EQ(editor->Controls().size(), controls);
        EXPECT_FALSE(button->GetVisible());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(editor->Controls().size(), controls - 1);
    }
    EXPECT_EQ(Data().GetItemAnsiText(0), "first!!?");
}

// A mouse move that scrolls makes the scroll's own mouse move, and that one
// none again: a drag at the window's edge scrolls one step per move, never
// on within itself to the document's end.
TEST_F(EditControlServicesTest, AMoveMadeByAScrollMakesNoMoveOfItsOwn) {
    TParaInfo& wide = *sheet.GetParaStyles().Add();
    wide.LeftIndent = 5000;
    Start({"wide"}, 0, 1);
    Data().GetItem(0)->ParaNo = sheet.GetParaStyles().Count() - 1;
    editor->FormatDocument();
    ASSERT_GT(editor->HScrollMax, 100);
    QWidget* w = editor->ClientWidget();
    QCursor::setPos(w->mapToGlobal(QPoint(100, 10)));
    int depth = 0, deepest = 0;
    editor->OnMouseMove = [&](gui::TCustomControl&, gui::TShiftState, int32_t, int32_t) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (editor->HScrollPos < editor->HScrollMax) editor->SetHScrollPos(editor->HScrollPos + 1);
        --depth;
    };
    editor->SetHScrollPos(1);
    EXPECT_EQ(deepest, 1);
}

} // namespace
