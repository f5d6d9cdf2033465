// The message list and the scroll bars as they stand on the screen after a
// stream of additions: what the window shows (its own picture, not a fresh
// rendering) matches a full repaint, with the list scrolled or not, and a
// scroll bar whose look changes is repainted while one that keeps its look
// is not asked to.
#include "platform/gui/CustomControl.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TreeView.h"
#include "platform/rtl/CodePage.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace gui;

namespace {

class ListPaint : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWidgetApplication();
        SetScreenPixelsPerInch(96);
        // The mouse away from the windows, as while messages come in.
        QCursor::setPos(2000, 2000);
        for (TColor colour : {clRed, clBlue, clGreen}) {
            TBitmap square(16, 16);
            square.Canvas().Brush.Color = colour;
            square.Canvas().FillRect(TRect{0, 0, 16, 16});
            pictures.Add(square);
        }
    }
    TImageList pictures;
};

// Lets queued layouts and repaints run, as the event loop would between
// two messages.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The widget's pixels as its window holds them now.
QImage Shown(QWidget& widget) {
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The widget painted afresh.
QImage Repainted(QWidget& widget) {
    widget.repaint();
    return Shown(widget);
}

// The list's rows painted afresh: with the mouse over the list no row is
// copied from an earlier paint.
QImage Repainted(QAbstractScrollArea& tree) {
    QWidget& rows = *tree.viewport();
    rows.setAttribute(Qt::WA_UnderMouse, true);
    rows.repaint();
    rows.setAttribute(Qt::WA_UnderMouse, false);
    return Shown(rows);
}

const std::string Names[] = {"alice", "bob", "carol", "dave", rtl::Utf8ToAnsi("Šárka"), "eve"};

} // namespace

TEST_F(ListPaint, NodesAddedOnTopShowWhatAFullRepaintShows) {
    struct Case {
        const char* name;
        int scrolledBy; // rows scrolled down before the additions
        bool focused;
    };
    for (const Case& c :
         {Case{"at the top", 0, false}, Case{"scrolled", 7, false}, Case{"focused", 0, true}}) {
        SCOPED_TRACE(c.name);
        TTreeView list;
        list.SetBounds(0, 0, 140, 180);
        list.SetImages(&pictures);
        for (int i = 0; i < 30; ++i)
            list.Add(Names[i % 6]).ImageIndex = i % 3;
        auto& tree = *static_cast<QTreeView*>(list.Widget());
        tree.show();
        if (c.focused) {
            QApplication::setActiveWindow(&tree);
            tree.setFocus();
        }
        Settle();
        tree.verticalScrollBar()->setValue(c.scrolledBy);
        Settle();
        for (int i = 0; i < 12; ++i) {
            TTreeNode& node = list.AddFirst(Names[(i * 5) % 6]);
            node.ImageIndex = i % 3;
            list.SetSelected(&node);
            Settle();
        }
        // A renamed node and a changed picture show at the next repaint.
        list.Item(1)->SetText("renamed");
        list.Item(2)->ImageIndex = (list.Item(2)->ImageIndex + 1) % 3;
        tree.viewport()->update();
        Settle();
        const QImage shown = Shown(*tree.viewport());
        EXPECT_EQ(shown, Repainted(tree));
    }
}

TEST_F(ListPaint, AGrowingListsScrollBarShowsItsRangeAfterEveryAddition) {
    TTreeView list;
    list.SetBounds(0, 0, 140, 180);
    list.SetImages(&pictures);
    auto& tree = *static_cast<QTreeView*>(list.Widget());
    tree.show();
    Settle();
    QScrollBar& bar = *tree.verticalScrollBar();
    int checked = 0;
    // The thumb shrinks with every row at first, then keeps its smallest
    // size; with the list scrolled down it moves up at each addition.
    for (int i = 0; i < 400; ++i) {
        list.AddFirst(Names[i % 6]);
        if (i == 200) bar.setValue(bar.maximum() / 2);
        Settle();
        if (i % 20 != 19 || !bar.isVisible()) continue;
        SCOPED_TRACE(i);
        const QImage shown = Shown(bar);
        EXPECT_EQ(shown, Repainted(bar));
        ++checked;
    }
    EXPECT_GT(checked, 15);
}

TEST_F(ListPaint, APaintedControlsScrollBarFollowsEveryChangeOfItsLook) {
    TCustomControl control;
    control.SetBounds(0, 0, 200, 150);
    control.Widget()->show();
    Settle();
    QScrollBar* bar = nullptr;
    const auto check = [&](TScrollInfo info) {
        control.SetScrollInfo(sbVertical, info, false);
        Settle();
        if (!bar)
            for (QScrollBar* b : control.Widget()->findChildren<QScrollBar*>())
                if (b->orientation() == Qt::Vertical) bar = b;
        ASSERT_TRUE(bar && bar->isVisible());
        const QImage shown = Shown(*bar);
        EXPECT_EQ(shown, Repainted(*bar)) << info.Max << " " << info.Page << " " << info.Pos;
    };
    // Range, page and position each alone, reaching both ends, and
    // changes too small to move the thumb by a pixel.
    for (TScrollInfo info :
         {TScrollInfo{0, 1000, 100, 0}, TScrollInfo{0, 1001, 100, 0}, TScrollInfo{0, 1001, 100, 1},
          TScrollInfo{0, 1001, 100, 450}, TScrollInfo{0, 1001, 100, 902},
          TScrollInfo{0, 1001, 100, 901}, TScrollInfo{0, 1001, 300, 901},
          TScrollInfo{0, 5000, 300, 0}, TScrollInfo{0, 200, 150, 51}})
        check(info);
}
