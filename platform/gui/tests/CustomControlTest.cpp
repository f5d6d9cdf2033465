// The painted control: events reach the named handlers (mouse with double
// click and leave, keys the control wants, every key that types, timers,
// scroll-bar codes with 32-bit positions, focus with the control before,
// context menus, posted events whose payload dies with the receiver),
// scroll bars show, hide and disable, pixel scrolling leaves children where
// they are, and a failing handler is reported.
#include "platform/gui/CustomControl.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/QtKeys.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/RecordingMessages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace gui;

namespace {

// Stands in for a real control by writing each event it receives as one line of text in Log, so a
// test can compare both order and arguments with plain strings. The other public fields set what
// the handlers paint, return or throw.
class Recorder : public TCustomControl {
public:
    std::vector<std::string> Log;
    // Returned by GetDlgCode whenever the control is asked which keys it wants. Zero asks for
    // nothing extra, so arrows and Tab are not delivered.
    uint32_t DlgCode = 0;
    TColor Fill = clRed;
    // The control FocusIn was last told about; a plain pointer, not owned.
    TWinControl* PreviousFocus = nullptr;
    bool ThrowInPaint = false;
    // The answer MouseWheel gives: true keeps the wheel event, false leaves it unaccepted.
    bool HandleWheel = true;

    void Paint(TCanvas& Canvas, const TRect& ClipRect) override {
        // Throws before anything is drawn, so a test can see what happens to an exception that
        // leaves a paint handler.
        if (ThrowInPaint) throw std::runtime_error("paint failed");
        Canvas.Brush.Color = Fill;
        Canvas.FillRect(ClipRect);
    }
    void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
        Add("down", B, S, X, Y);
    }
    void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
        Add("up", B, S, X, Y);
    }
    void MouseMove(TShiftState, int32_t X, int32_t Y) override {
        Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    }
    void DblClick() override { Log.push_back("dblclick"); }
    void Click() override { Log.push_back("click"); }
    void MouseLeave() override { Log.push_back("leave"); }
    bool MouseWheel(TShiftState, int32_t Delta, TPoint) override {
        Log.push_back("wheel " + std::to_string(Delta));
        return HandleWheel;
    }
    void KeyDown(uint16_t& Key, TShiftState S) override {
        // The key goes into the log as its decimal number, and Ctrl is the one modifier written
        // out: Ctrl+C becomes "key 67 ctrl", while a held Shift leaves no trace in the entry.
        Log.push_back("key " + std::to_string(Key) + (S.Contains(ssCtrl) ? " ctrl" : ""));
    }
    // The character is logged as its UTF-16 code unit in decimal, so U+00E1 reads "char 225".
    void KeyPress(char16_t& Key) override { Log.push_back("char " + std::to_string(Key)); }
    uint32_t GetDlgCode() override { return DlgCode; }
    void Timer(uint32_t Id) override { Log.push_back("timer " + std::to_string(Id)); }
    void Scroll(TScrollBarKind K, TScrollCode C, int32_t Pos) override {
        Log.push_back("scroll " + std::to_string(K) + " " + std::to_string(C) + " " +
                      std::to_string(Pos));
    }
    void FocusIn(TWinControl* Previous) override {
        PreviousFocus = Previous;
        Log.push_back("focusin");
    }
    void FocusOut() override { Log.push_back("focusout"); }
    // The flag is left as the caller set it; the handler only notes the point.
    void ContextPopup(TPoint P, bool&) override {
        Log.push_back("popup " + std::to_string(P.X) + "," + std::to_string(P.Y));
    }
    // The payload arrives by value, so this handler owns it and it is destroyed once the call is
    // over. The Alive checks after delivery depend on that.
    void PostedEvent(uint32_t Message, std::unique_ptr<TPostedPayload> Payload) override {
        Log.push_back("posted " + std::to_string(Message) + (Payload ? " with payload" : ""));
    }

    // Shared format of the button entries: name, button number, position, and a suffix when the
    // shift state holds ssDouble. A left press at 11,21 that ends a double click gives "down 0
    // 11,21 double".
    void Add(const char* what, TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
        Log.push_back(std::string(what) + " " + std::to_string(B) + " " + std::to_string(X) + "," +
                      std::to_string(Y) + (S.Contains(ssDouble) ? " double" : ""));
    }
    QWidget* Client() const { return ClientWidget(); }
    // Looks the bar up among the Qt children by orientation, so a test can drive the real
    // QScrollBar rather than the control's own methods. Gives null when there is no bar of that
    // orientation.
    QScrollBar* Bar(Qt::Orientation o) const {
        for (QScrollBar* b : Widget()->findChildren<QScrollBar*>())
            if (b->orientation() == o) return b;
        return nullptr;
    }
};

// Counts its living instances, which lets a test see when a payload is freed without holding a
// pointer to it. The count is static, so it must be back at zero before another test relies on it.
struct CountedPayload : TPostedPayload {
    static inline int Alive = 0;
    CountedPayload() { ++Alive; }
    ~CountedPayload() override { --Alive; }
};

class CustomControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The control member is constructed before SetUp runs; the application has to exist by the
        // time Widget() is first used below.
        EnsureWidgetApplication();
        // Pins the resolution so that the pixel sizes and positions in the tests do not depend on
        // the screen they run on.
        SetScreenPixelsPerInch(96);
        control.SetBounds(0, 0, 200, 100);
        control.Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control.Widget()));
        // Showing the window may already have caused events. Dropping them here lets the tests
        // index the log from zero.
        control.Log.clear();
    }
    Recorder control;
};

TEST_F(CustomControlTest, MouseEventsWithDoubleClickAndLeave) {
    QWidget* c = control.Client();
    // A press and release at the same point must give three entries: down, up, and then click.
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(11, 21));
    QTest::mouseMove(c, QPoint(30, 40));
    // The leave event is sent by hand, so the test does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c, &leave);
    QTest::mousePress(c, Qt::RightButton, {}, QPoint(5, 6));
    // The second press of a double click is the double click, then a press
    // that says so.
    const std::vector<std::string> want = {"down 0 10,20", "up 0 10,20",          "click",
                                           "dblclick",     "down 0 11,21 double", "move 30,40",
                                           "leave",        "down 1 5,6"};
    std::vector<std::string> got;
    // Moves to any point other than 30,40 are dropped before comparing, so a stray pointer move
    // cannot break the expected order. All other entries must match exactly.
    for (const std::string& e : control.Log)
        if (e.rfind("move", 0) != 0 || e == "move 30,40") got.push_back(e);
    EXPECT_EQ(got, want);
}

TEST_F(CustomControlTest, KeysReachTheControlOnlyWhenItWantsThem) {
    QWidget* c = control.Client();
    struct Case {
        uint32_t dlgCode;
        Qt::Key key;
        bool delivered;
    } cases[] = {
        {0, Qt::Key_Down, false},
        {dlgcWantArrows, Qt::Key_Down, true},
        {dlgcWantAllKeys, Qt::Key_Left, true},
        {0, Qt::Key_Tab, false},
        {dlgcWantTab, Qt::Key_Tab, true},
        {0, Qt::Key_PageDown, true},
        {0, Qt::Key_F3, true},
    };
    for (const Case& k : cases) {
        control.Log.clear();
        control.DlgCode = k.dlgCode;
        // The event carries no text, so only the key handler is of interest here. A key that was
        // not delivered leaves no "key" entry at the front of the freshly cleared log.
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
        QApplication::sendEvent(c, &press);
        EXPECT_EQ(!control.Log.empty() && control.Log[0].rfind("key", 0) == 0, k.delivered)
            << k.key << " with " << k.dlgCode;
    }
    control.Log.clear();
    QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(c, Qt::Key_A, Qt::NoModifier, 0);
    // The key is A but the text is U+00E1. The key handler must get the number of the key, 65, and
    // the character handler the text, 225; these are the last two entries checked below.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("\u00e1"));
    QApplication::sendEvent(c, &a);
    EXPECT_EQ(control.Log[1], "key 67 ctrl"); // after the Ctrl key itself
    EXPECT_EQ(control.Log.back(), "char 225");
    EXPECT_EQ(control.Log[control.Log.size() - 2], "key 65");
}

// In a dialog, Enter and Escape reach a control's key handlers and then
// press the default or cancel button, unless the control asks for every
// key (an editor's Enter starts a paragraph).
TEST_F(CustomControlTest, EnterAndEscapeGoOnToTheDialogUnlessTheControlWantsEveryKey) {
    TForm dialog;
    auto made = std::make_unique<Recorder>();
    // InsertControl takes over the unique_ptr, so this reference is kept to reach the field
    // afterwards. It is valid as long as the dialog owns it.
    Recorder& field = *made;
    dialog.InsertControl(std::move(made));
    for (TModalResult result : {mrOk, mrCancel}) {
        auto button = std::make_unique<TButton>();
        button->ModalResult = result;
        button->SetDefault(result == mrOk);
        button->Cancel = result == mrCancel;
        dialog.InsertControl(std::move(button));
    }
    dialog.ActiveControl = &field;
    const struct {
        uint32_t DlgCode;
        Qt::Key Key;
        int32_t Result;
    } cases[] = {
        {0, Qt::Key_Return, mrOk},
        {dlgcWantArrows, Qt::Key_Enter, mrOk},
        {0, Qt::Key_Escape, mrCancel},
        {dlgcWantAllKeys, Qt::Key_Return, 0},
        {dlgcWantAllKeys, Qt::Key_Escape, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        field.DlgCode = c.DlgCode;
        field.Log.clear();
        int32_t closedWith = 0;
        // ShowModal does not return until the dialog closes, so the key press is queued first and
        // runs inside the modal loop. The locals captured by reference are still alive then.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(field.Client(), c.Key);
            // Read before the forced close below, so 0 means the key left the dialog open and the
            // -1 never gets into the comparison.
            closedWith = dialog.GetModalResult();
            if (closedWith == 0) dialog.SetModalResult(-1); // never hang
        });
        dialog.ShowModal();
        EXPECT_EQ(closedWith, c.Result);
        // Focus and other entries are left out, because showing the dialog again for each case can
        // add them.
        std::vector<std::string> keys;
        for (const std::string& entry : field.Log)
            if (entry.starts_with("key") || entry.starts_with("char")) keys.push_back(entry);
        const std::string key =
            "key " + std::to_string(c.Key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN);
        // The control sees the key first; a key the dialog took types nothing.
        EXPECT_EQ(keys.size(), c.Result ? 1u : 2u);
        EXPECT_EQ(keys.at(0), key);
    }
}

// A key that types reaches the key-down handler before its character,
// punctuation under its key's number, any other character (the Czech
// letters, a key without a Qt name) as VK_PACKET.
TEST_F(CustomControlTest, EveryKeyThatTypesComesDownFirst) {
    // Slash and question mark share VK_OEM_2, so several Qt keys can map to one number. 0x10C and
    // 0x16E are the code points of the capital letters, while the text typed is the small one.
    const struct {
        int key;
        const char16_t* text;
        uint16_t vk;
    } cases[] = {
        {Qt::Key_Period, u".", VK_OEM_PERIOD},
        {Qt::Key_Comma, u",", VK_OEM_COMMA},
        {Qt::Key_Minus, u"-", VK_OEM_MINUS},
        {Qt::Key_Slash, u"/", VK_OEM_2},
        {Qt::Key_Semicolon, u";", VK_OEM_1},
        {Qt::Key_BracketRight, u"]", VK_OEM_6},
        {Qt::Key_Question, u"?", VK_OEM_2},
        {0x10C, u"\u010D", VK_PACKET},
        {Qt::Key_Eacute, u"\u00E9", VK_PACKET},
        {0x16E, u"\u016F", VK_PACKET},
        {0, u"\u0159", VK_PACKET}, // a key Qt has no name for
    };
    for (const auto& c : cases) {
        control.Log.clear();
        const QString text = QString::fromUtf16(c.text);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, text);
        QApplication::sendEvent(control.Client(), &press);
        // Comparing the whole log proves both the order and that nothing else was sent. For U+010D
        // the second entry must be "char 269".
        EXPECT_EQ(control.Log, (std::vector<std::string>{"key " + std::to_string(c.vk),
                                                         "char " + std::to_string(static_cast<int>(
                                                                       text.at(0).unicode()))}))
            << text.toStdString();
    }
    EXPECT_EQ(QtKey(VK_OEM_PERIOD), Qt::Key_Period); // the unshifted key names the number
    // Without any text to type, a key that has no number gives 0 rather than VK_PACKET.
    EXPECT_EQ(VirtualKey(Qt::Key_MediaPlay), 0);
}

TEST_F(CustomControlTest, TimersByIdRunUntilKilled) {
    control.SetTimer(2, 5);
    EXPECT_TRUE(control.TimerActive(2));
    // Waiting for two entries shows that the timer repeats instead of firing once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.Log.size() >= 2; }, 2000));
    EXPECT_EQ(control.Log[0], "timer 2");
    control.KillTimer(2);
    EXPECT_FALSE(control.TimerActive(2));
    control.Log.clear();
    // The log was emptied after the kill, so a tick still arriving during this wait would show up
    // in it.
    QTest::qWait(30);
    EXPECT_TRUE(control.Log.empty());
}

TEST_F(CustomControlTest, ScrollBarsShowHideAndDisable) {
    const int fullWidth = control.ClientWidth();
    EXPECT_FALSE(control.ScrollBarVisible(sbVertical));
    // The values are minimum, maximum, page and position, with the maximum included in the range.
    // Position 95 is therefore cut back to 99 - 10 + 1 = 90. The last argument chooses what
    // happens when there is nothing to scroll: false hides the bar, true shows it disabled.
    control.SetScrollInfo(sbVertical, {0, 99, 10, 95}, false);
    EXPECT_TRUE(control.ScrollBarVisible(sbVertical));
    EXPECT_TRUE(control.ScrollBarEnabled(sbVertical));
    EXPECT_EQ(control.GetScrollPos(sbVertical), 90); // the last page starts at 90
    EXPECT_LT(control.ClientWidth(), fullWidth);
    // The return value is the position really set, here -5 raised to the minimum.
    EXPECT_EQ(control.SetScrollPos(sbVertical, -5), 0);

    // A page larger than the range: hidden, or shown disabled.
    control.SetScrollInfo(sbVertical, {0, 1, 2, 0}, false);
    EXPECT_FALSE(control.ScrollBarVisible(sbVertical));
    EXPECT_EQ(control.ClientWidth(), fullWidth);
    control.SetScrollInfo(sbVertical, {0, 1, 2, 0}, true);
    EXPECT_TRUE(control.ScrollBarVisible(sbVertical));
    EXPECT_FALSE(control.ScrollBarEnabled(sbVertical));

    // Right to left: the bar moves to the left of the client area.
    control.SetScrollInfo(sbVertical, {0, 99, 10, 0}, false);
    EXPECT_EQ(control.Client()->x(), 0);
    control.SetScrollBarsLeft(true);
    EXPECT_EQ(control.Client()->x(), control.Bar(Qt::Vertical)->width());
    EXPECT_EQ(control.Bar(Qt::Vertical)->x(), 0);
}

TEST_F(CustomControlTest, ScrollBarActionsBecomeCodesWith32BitPositions) {
    control.SetScrollInfo(sbHorizontal, {0, 99999, 100, 0}, false);
    QScrollBar* bar = control.Bar(Qt::Horizontal);
    // Each action gives its own code with the position it asks for, then the closing code 8. One
    // step from 0 asks for 1; a page of 100 back from 0 is held at 0.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // The bar waits for the handler: it did not set a position.
    EXPECT_EQ(control.GetScrollPos(sbHorizontal), 0);
    EXPECT_EQ(bar->value(), 0);
    bar->setSliderDown(true);
    // 70000 does not fit into 16 bits, so a position cut to that size would show in the log.
    // Moving the held slider gives code 5, and letting go gives code 4 followed by 8.
    bar->setSliderPosition(70000);
    bar->setSliderDown(false);
    const std::vector<std::string> want = {
        "scroll 0 1 1",     "scroll 0 8 1",     "scroll 0 2 0",    "scroll 0 8 0",
        "scroll 0 5 70000", "scroll 0 4 70000", "scroll 0 8 70000"};
    std::vector<std::string> got;
    for (const std::string& e : control.Log)
        if (e.rfind("scroll", 0) == 0) got.push_back(e);
    EXPECT_EQ(got, want);
    // Recorder only logs the request and never calls SetScrollPos, so even a finished drag leaves
    // the bar where it was.
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CustomControlTest, PixelScrollingLeavesChildrenAlone) {
    TButton child;
    child.SetBounds(10, 10, 30, 20);
    child.SetParent(&control);
    control.Refresh();
    control.Fill = clBlue;
    // QWidget::scroll without a rectangle would move child widgets too. Here the child must stay
    // at y = 10 instead of going to -10.
    control.ScrollClient(0, -20);
    EXPECT_EQ(child.Widget()->geometry(), QRect(10, 10, 30, 20));
    EXPECT_EQ(child.Widget()->parentWidget(), control.Client());
    // The child is a local and dies before the fixture's control, so it is taken out of its parent
    // first.
    child.SetParent(nullptr);
}

TEST_F(CustomControlTest, PaintsTheClientAndSurvivesAFailingPaint) {
    const QImage before = control.Widget()->grab().toImage();
    EXPECT_EQ(before.pixelColor(50, 50), QColor(Qt::red));
    // Must exist before the failing paint, since it collects the text that gets reported.
    RecordingMessages messages;
    control.ThrowInPaint = true;
    control.Refresh(); // reported, not raised
    // Reset before the next grab, which paints again and would otherwise throw once more.
    control.ThrowInPaint = false;
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"paint failed"});
    control.Fill = clLime;
    EXPECT_EQ(control.Widget()->grab().toImage().pixelColor(50, 50), QColor(Qt::green));
}

TEST_F(CustomControlTest, WheelIsPassedOnUnlessHandled) {
    // An angle delta of 120 is one notch of an ordinary wheel. The same event object is sent
    // twice, so its accepted flag shows the handler's latest answer.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control.Client(), &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    control.HandleWheel = false;
    QApplication::sendEvent(control.Client(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(control.Log[0], "wheel -120");
}

TEST_F(CustomControlTest, ContextMenuFromMouseAndKeyboard) {
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(7, 8), QPoint(7, 8));
    // The event carries the point 0,0, yet the handler must see -1,-1, which tells a menu opened
    // from the keyboard from one opened with the mouse.
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(control.Client(), &mouse);
    QApplication::sendEvent(control.Client(), &keyboard);
    // Shift+F10 as the menu key; F10 alone is only a key.
    QTest::keyClick(control.Client(), Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(control.Client(), Qt::Key_F10);
    // QTest presses Shift as a key of its own, which gives "key 16". F10 then comes down as 121
    // before the popup follows, and the last F10, without Shift, gives its key entry alone.
    EXPECT_EQ(control.Log, (std::vector<std::string>{"popup 7,8", "popup -1,-1", "key 16",
                                                     "key 121", "popup -1,-1", "key 121"}));
}

TEST_F(CustomControlTest, PostedEventsOwnTheirPayload) {
    TCustomControl::PostEvent(control, 1039, std::make_unique<CountedPayload>());
    // PostEvent only queues: the payload is alive and the handler has not run yet.
    EXPECT_EQ(CountedPayload::Alive, 1);
    // Delivers the queue at once, without an event loop. Afterwards the handler has run and its
    // payload is gone.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(control.Log, (std::vector<std::string>{"posted 1039 with payload"}));
    EXPECT_EQ(CountedPayload::Alive, 0);

    // The receiver goes first: the payload goes with the queued event.
    auto doomed = std::make_unique<Recorder>();
    TCustomControl::PostEvent(*doomed, 1039, std::make_unique<CountedPayload>());
    doomed.reset();
    EXPECT_EQ(CountedPayload::Alive, 0);
    // Nothing may be delivered to the destroyed receiver; Qt drops the events still queued for an
    // object when that object is destroyed.
    QCoreApplication::sendPostedEvents();
}

TEST_F(CustomControlTest, FocusInNamesThePreviousControl) {
    TPanel form;
    form.SetBounds(0, 0, 300, 300);
    // Declared after the form and so destroyed before it; both are also detached from it at the
    // end of the test.
    Recorder first, second;
    first.SetParent(&form);
    second.SetParent(&form);
    second.SetTop(120);
    form.Widget()->show();
    QApplication::setActiveWindow(form.Widget());
    // Qt gives keyboard focus only to widgets in the active window, and activation may come later
    // than the request, so the test waits for it before asking for focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    first.SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.Focused(); }));
    second.SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Focused(); }));
    EXPECT_EQ(second.PreviousFocus, &first);
    // The control losing focus is told as well, and that is the last thing it hears.
    EXPECT_EQ(first.Log.back(), "focusout");
    first.SetParent(nullptr);
    second.SetParent(nullptr);
}

TEST_F(CustomControlTest, CursorsStandardAndCustom) {
    control.SetCursor(crHandPoint);
    EXPECT_EQ(control.Client()->cursor().shape(), Qt::PointingHandCursor);
    TBitmap arrow(16, 16);
    // The number 104 becomes usable in SetCursor through this call, with the hot spot at 8,0. Qt
    // reports any cursor made from a picture as BitmapCursor, so the shape shows only that a
    // custom one is in use.
    RegisterCursor(104, arrow, {8, 0});
    EXPECT_TRUE(IsCursorKnown(104));
    EXPECT_FALSE(IsCursorKnown(105));
    control.SetCursor(104);
    EXPECT_EQ(control.Client()->cursor().shape(), Qt::BitmapCursor);
    // The number -3 is refused with an exception instead of being registered.
    EXPECT_THROW(RegisterCursor(-3, arrow, {0, 0}), rtl::Exception);
}

// A hint may be what another user wrote (an item's hint in a received
// message): its tip shows it as written, never as markup that Qt would
// render, fetching the pictures it names.
TEST_F(CustomControlTest, TipsShowTheirHintsAsWritten) {
    // How a tip reads on the screen: Qt renders a text that looks like markup.
    const auto reads = [](const QString& Tip) {
        return (Qt::mightBeRichText(Tip) ? QTextDocumentFragment::fromHtml(Tip).toPlainText() : Tip)
            .toStdString();
    };
    TPanel panel;
    // The samples cover plain words, a bare ampersand, real tags, entities that must not be
    // decoded, and a document type. Escaping too little changes the tagged ones; escaping text
    // that Qt then shows as plain would add visible entities to "Tom & Jerry".
    for (const char* hint : {"Bold", "Tom & Jerry", "<img src=\"/etc/x.png\"> & <b>x</b>",
                             "see &lt;here&gt;", "<!DOCTYPE x>"}) {
        control.SetHint(hint);
        const QPoint at(5, 5);
        // The control is tested through the help event and the tip that Qt then shows, the panel
        // further down through the toolTip property of its widget.
        QHelpEvent help(QEvent::ToolTip, at, control.Client()->mapToGlobal(at));
        QApplication::sendEvent(control.Client(), &help);
        EXPECT_EQ(reads(QToolTip::text()), hint);
        panel.SetHint(hint);
        EXPECT_EQ(reads(panel.Widget()->toolTip()), hint);
    }
    // The tip belongs to the whole application, so it is closed here rather than left for the next
    // test.
    QToolTip::hideText();
}

} // namespace

namespace {

// A message box goes to the service a test installs.
TEST(MessageServiceTest, AnInstalledServiceAnswers) {
    // Answers in place of a real box, so the call returns at once with mrYes and keeps the
    // question for the check.
    struct Recording : TMessageService {
        std::string asked;
        TModalResult MessageDlg(const std::string& Text, const std::string&, TMsgDlgType,
                                uint32_t) override {
            asked = Text;
            return mrYes;
        }
    } recording;
    SetMessageService(&recording);
    EXPECT_EQ(MessageService().MessageDlg("Save?", "", mtConfirmation, mbYes | mbNo), mrYes);
    // The service is a local installed by pointer, so it has to be removed before it goes out of
    // scope. After null, MessageService() must still give a service, and a different one.
    SetMessageService(nullptr);
    EXPECT_EQ(recording.asked, "Save?");
    EXPECT_NE(&MessageService(), &recording);
}

} // namespace
