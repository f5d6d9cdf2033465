// Drops onto the editor through the window's own drag events: a list of
// files goes in as pictures, RTF, RPF and text (a file that does not go in
// is not counted), the drop caret is a dotted line painted while a drag is
// over the editor, in place of the caret, and the editor's own selection
// dragged onto itself moves as one undo step, or is copied with Ctrl, or
// stays when dropped inside itself; a press inside the selection released
// at once is a click.
#include "EditTestSupport.h"

#include "platform/gui/QtDataSource.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/model/tests/RPToolTestSupport.h"
#include "richtext/view/RPDropSource.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

namespace fs = std::filesystem;

class EditDropTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        RPInstallRTFReader();
        folder = TempPath("drop", "files");
        fs::create_directories(folder);
        for (QWidget* w : editor->Widget()->findChildren<QWidget*>())
            if (w->acceptDrops()) client = w;
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        fs::remove_all(folder);
        EditorTest::TearDown();
    }
    std::string WriteFile(const std::string& Name, const std::string& Bytes) {
        const std::string path = folder + "/" + Name;
        std::ofstream(path, std::ios::binary) << Bytes;
        return path;
    }
    // Enters, moves to Point and drops there; the effect taken (none when
    // refused).
    Qt::DropAction DragTo(QMimeData& Mime, QPoint Point, Qt::DropActions Allowed,
                          Qt::KeyboardModifiers Keys = Qt::NoModifier, bool Drop = true) {
        QDragEnterEvent enter(Point, Allowed, &Mime, Qt::LeftButton, Keys);
        QApplication::sendEvent(client, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(Point, Allowed, &Mime, Qt::LeftButton, Keys);
        QApplication::sendEvent(client, &move);
        if (!Drop) return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        QDropEvent drop(Point, Allowed, &Mime, Qt::LeftButton, Keys);
        QApplication::sendEvent(client, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // The client point of an item position.
    QPoint PointOf(int32_t ItemNo, int32_t Offs) {
        Data().SetCaretAtItem(ItemNo, Offs);
        const gui::TRect caret = Data().CustomCaretRect;
        return {caret.Left + 1, (caret.Top + caret.Bottom) / 2};
    }
    void Text(const char* Text) {
        editor->Clear();
        Data().AddText(Text, 0, 0);
        editor->FormatDocument();
    }
    QWidget* client = nullptr;
    std::string folder;
};

TEST_F(EditDropTest, DroppedFilesGoInByTheirKind) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::string png = folder + "/green.png";
    picture.save(QString::fromStdString(png), "PNG");
    const std::string rtf = WriteFile("a.rtf", "{\\rtf1\\ansi RTF}");
    const std::string txt = WriteFile("b.txt", "TXT");
    const std::string doc = WriteFile("c.doc", "DOC");
    Text("[]");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(png)),
                  QUrl::fromLocalFile(QString::fromStdString(rtf)),
                  QUrl::fromLocalFile(QString::fromStdString(txt)),
                  QUrl::fromLocalFile(QString::fromStdString(doc))});
    mime.setText("file names are no text");
    EXPECT_EQ(DragTo(mime, PointOf(0, 2), Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    EXPECT_EQ(Dump(Data()), "P'[' +[-3] +'RTFTXT]'");
    // The dropped content ends up selected, and goes back in one step.
    int32_t start = 0, startOffs = 0, end = 0, endOffs = 0;
    Data().GetSelectionBounds(start, startOffs, end, endOffs, true);
    EXPECT_EQ(std::vector<int32_t>({start, startOffs, end, endOffs}),
              std::vector<int32_t>({0, 2, 2, 7}));
    editor->Undo();
    EXPECT_EQ(Dump(Data()), "P'[]'");
}

TEST_F(EditDropTest, FilesThatDoNotGoInAreNotCounted) {
    const std::string badRtf = WriteFile("bad.rtf", "{\\rtf1\\ansi {\\bin9999 x");
    const std::string doc = WriteFile("c.doc", "DOC");
    Text("[]");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(badRtf)),
                  QUrl::fromLocalFile(QString::fromStdString(doc))});
    EXPECT_EQ(DragTo(mime, PointOf(0, 1), Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_EQ(Dump(Data()), "P'[]'");
    EXPECT_EQ(editor->GetUndoType(), ugtNone);
    // A read-only editor refuses the drag at once.
    editor->SetReadOnly(true);
    QMimeData text;
    text.setText("x");
    EXPECT_EQ(DragTo(text, PointOf(0, 1), Qt::CopyAction), Qt::IgnoreAction);
}

// A dropped web address is plain text unless the program makes links of
// addresses; then its handler gives the link's style, tag and text.
TEST_F(EditDropTest, ADroppedAddressBecomesWhatTheLinkHandlerMakesOfIt) {
    editor->AcceptDragDropFormats = 0xFF;
    Text("[]");
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/a")});
    EXPECT_EQ(DragTo(mime, PointOf(0, 2), Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(Dump(Data()), "P'[https://example.org/a]'");

    Text("[]");
    sheet.GetTextStyles().Add()->Jump = true;
    const int32_t linkStyle = sheet.GetTextStyles().Count() - 1;
    std::vector<std::string> seen;
    editor->OnReadHyperlink = [&](TCustomRichPane&, const std::string& Target,
                                  const std::string& Extras, TRPLoadFormat Format, int32_t& StyleNo,
                                  TRPTag& Tag, std::string& Name) {
        seen = {Target, Extras, Name, Format == rplfURL ? "url" : "other"};
        StyleNo = linkStyle;
        Tag.Text = Target;
        Name = "a link";
    };
    EXPECT_EQ(DragTo(mime, PointOf(0, 2), Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(seen, (std::vector<std::string>{"https://example.org/a", "", "https://example.org/a",
                                              "url"}));
    ASSERT_EQ(Data().GetItemCount(), 3);
    EXPECT_EQ(Data().GetItemAnsiText(1), "a link");
    EXPECT_EQ(Data().GetItemStyle(1), linkStyle);
    EXPECT_EQ(Data().GetItemTag(1).Text, "https://example.org/a");
}

TEST_F(EditDropTest, TheDropCaretIsADottedLineWhileADragIsOver) {
    editor->Widget()->show();
    Text("abcdef");
    QMimeData mime;
    mime.setText("x");
    const QPoint at = PointOf(0, 3);
    const QImage before = client->grab().toImage();
    ASSERT_EQ(DragTo(mime, at, Qt::CopyAction, Qt::NoModifier, false), Qt::CopyAction);
    TRPDragDropCaretInfo* info = Data().IsDropTarget();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ItemNo, 0);
    EXPECT_EQ(info->ItemOffs, 3);
    const QImage shown = client->grab().toImage();
    // Two pixels of every even row of the caret are inverted; the rows
    // between and the pixels beside them are not.
    const auto inverted = [&](int x, int y) {
        return shown.pixel(x, y) == (~before.pixel(x, y) | 0xFF000000u);
    };
    const int x = info->X;
    for (int y = info->Y; y <= info->Y + info->Height; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(inverted(x, y), y % 2 == 0);
        EXPECT_EQ(inverted(x + 1, y), y % 2 == 0);
        EXPECT_FALSE(inverted(x + 2, y));
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(client, &leave);
    EXPECT_EQ(Data().IsDropTarget(), nullptr);
}

// While a drag is over the focused editor only the drop caret shows; the
// caret comes back when the drag leaves or drops.
TEST_F(EditDropTest, TheCaretGivesWayToTheDropCaretWhileADragIsOver) {
    editor->Widget()->show();
    editor->SetFocus();
    QApplication::processEvents();
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "left");
        Text("abcdef");
        const QPoint at = PointOf(0, 3);
        if (!editor->Focused()) GTEST_SKIP() << "no focus offscreen";
        ASSERT_TRUE(editor->CaretShown());
        QMimeData mime;
        mime.setText("x");
        ASSERT_EQ(DragTo(mime, at, Qt::CopyAction, Qt::NoModifier, false), Qt::CopyAction);
        EXPECT_FALSE(editor->CaretShown());
        if (drop) {
            QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(client, &event);
            EXPECT_EQ(Dump(Data()), "P'abxcdef'");
        } else {
            QDragLeaveEvent event;
            QApplication::sendEvent(client, &event);
        }
        EXPECT_TRUE(editor->CaretShown());
    }
}

// In right-to-left text the drop caret stands where the caret would: the
// first offset at the right, each next one further left.
TEST_F(EditDropTest, TheDropCaretFollowsRightToLeftTextAsTheCaretDoes) {
    TFontInfo& hebrew = *sheet.GetTextStyles().Add();
    hebrew.FontName = "DejaVu Sans";
    hebrew.Size = 10;
    hebrew.Unicode = true;
    hebrew.BiDiMode = rpbdRightToLeft;
    editor->Clear();
    Data().AppendUnicodeTextWithTag(u"\u05D0\u05D1\u05D2", sheet.GetTextStyles().Count() - 1, 0,
                                    {});
    editor->FormatDocument();
    QMimeData mime;
    mime.setText("x");
    ASSERT_EQ(DragTo(mime, PointOf(0, 2), Qt::CopyAction, Qt::NoModifier, false), Qt::CopyAction);
    TRPDragDropCaretInfo* info = Data().IsDropTarget();
    ASSERT_NE(info, nullptr);
    std::vector<int32_t> xs;
    for (int32_t offs = 1; offs <= 4; ++offs) {
        Data().SetDragDropCaret(Data(), 0, offs);
        xs.push_back(info->X);
        Data().SetCaretAtItem(0, offs);
        EXPECT_EQ(info->X, Data().CharPositions[Data().CaretOffs].CaretX) << offs;
    }
    EXPECT_TRUE(std::is_sorted(xs.rbegin(), xs.rend()) && xs.front() > xs.back());
    QDragLeaveEvent leave;
    QApplication::sendEvent(client, &leave);
}

// The drag of the editor's own selection, as the platform's drag hands it
// over: the data object renders from the selection when asked.
class OwnDrag {
public:
    explicit OwnDrag(TRichPaneEdit& Editor) : data_(Editor.EditData()) {
        uint32_t allowed = 0;
        std::shared_ptr<TRPDropSource> source;
        data_.InitDragging(source, allowed);
        mime_.reset(gui::NewMimeDataOf(source));
    }
    ~OwnDrag() { data_.DoneDragging(false); }
    QMimeData& Mime() { return *mime_; }

private:
    TRPEditRPData& data_;
    std::unique_ptr<QMimeData> mime_;
};

TEST_F(EditDropTest, ASelectionDraggedOntoItsEditorMovesOrCopies) {
    struct Case {
        const char* what;
        Qt::KeyboardModifiers keys;
        int32_t dropAt;
        const char* after;
        Qt::DropAction effect;
    };
    const Case cases[] = {
        {"moved", Qt::NoModifier, 9, "P'def abc ghi'", Qt::MoveAction},
        {"copied with Ctrl", Qt::ControlModifier, 9, "P'abc def abc ghi'", Qt::CopyAction},
        {"dropped inside itself", Qt::NoModifier, 2, "P'abc def ghi'", Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text("abc def ghi");
        const QPoint at = PointOf(0, c.dropAt);
        Data().SetSelectionBounds(0, 1, 0, 5);
        {
            OwnDrag drag(*editor);
            EXPECT_EQ(DragTo(drag.Mime(), at, Qt::CopyAction | Qt::MoveAction, c.keys), c.effect);
        }
        EXPECT_EQ(Dump(Data()), c.after);
        if (c.effect == Qt::IgnoreAction) continue;
        editor->Undo();
        EXPECT_EQ(Dump(Data()), "P'abc def ghi'");
    }
}

// A press inside the selection released before the drag could begin is a
// click: the caret goes where it was.
TEST_F(EditDropTest, APressInsideTheSelectionReleasedAtOnceIsAClick) {
    editor->Widget()->show();
    Text("abc def ghi");
    const QPoint at = PointOf(0, 3);
    Data().SetSelectionBounds(0, 1, 0, 8);
    // The click is resolved where the pointer is.
    QCursor::setPos(client->mapToGlobal(at));
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    int32_t start = 0, startOffs = 0, end = 0, endOffs = 0;
    Data().GetSelectionBounds(start, startOffs, end, endOffs, true);
    EXPECT_EQ(std::vector<int32_t>({start, startOffs, end, endOffs}),
              std::vector<int32_t>({0, 3, 0, 3}));
    EXPECT_FALSE(Data().IsDragSource());
}

} // namespace
