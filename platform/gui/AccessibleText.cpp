/*
 * Answers Qt's accessibility queries for a widget from a text object that the source function
 * looks up afresh on each call. Text() hands that object out only while its text is on offer, so
 * role, states, value and text queries otherwise fall back to the plain widget's answers or to
 * empty ones. The edit commands take a second path: Commands() casts the same object to
 * IEditCommands whether or not the text is on offer, and they appear as named actions. Positions
 * pass through unconverted, since QString counts UTF-16 units too.
 */
#include "platform/gui/QtAccessibleText.h"

#include "platform/gui/EditCommands.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>

namespace gui {

namespace {

// The length is passed explicitly, so a zero character inside the text does not cut it short.
QString ToQString(const std::u16string& Text) {
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
}

class TAccessibleTextWidget : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    TAccessibleTextWidget(QWidget* Widget, std::function<IAccessibleText*()> Source)
        : QAccessibleWidget(Widget, QAccessible::Client), source_(std::move(Source)) {}

    void* interface_cast(QAccessible::InterfaceType Type) override {
        // The cast to the text base matters: the class has two bases, and a void pointer cannot be
        // adjusted to the right one later.
        if (Type == QAccessible::TextInterface && Text())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    QAccessible::Role role() const override {
        IAccessibleText* text = Text();
        if (!text) return QAccessibleWidget::role();
        return text->AccessibleTextReadOnly() ? QAccessible::StaticText : QAccessible::EditableText;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (IAccessibleText* text = Text()) {
            s.multiLine = true;
            s.readOnly = text->AccessibleTextReadOnly();
            s.editable = !s.readOnly;
            s.selectableText = true;
        }
        return s;
    }
    QString text(QAccessible::Text Kind) const override {
        IAccessibleText* text = Text();
        // A count of -1 is below 1, which asks the source for everything from position 0.
        if (Kind == QAccessible::Value && text) return ToQString(text->AccessibleTextRange(0, -1));
        return QAccessibleWidget::text(Kind);
    }
    void setText(QAccessible::Text Kind, const QString& Value) override {
        IAccessibleText* text = Text();
        if (Kind != QAccessible::Value || !text || text->AccessibleTextReadOnly()) return;
        // The view points into Value's own buffer, so it holds only for the duration of this call.
        text->SetAccessibleText(std::u16string_view(
            reinterpret_cast<const char16_t*>(Value.utf16()), static_cast<size_t>(Value.size())));
    }

    // ---- the edit commands, as actions while they can run ----
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        IEditCommands* commands = Commands();
        if (!commands) return names;
        // Asks source_ directly, because Text() would give null while the text is not on offer.
        // Commands() has just found an object, so source_ is set, and the source is relied on to
        // give that object again.
        IAccessibleText* text = source_();
        // Cut and clear depend on the read-only state alone, not on whether anything is selected.
        if (!text->AccessibleTextReadOnly()) names << CutAction() << ClearAction();
        if (commands->EditCanPaste()) names << PasteAction();
        if (commands->EditCanUndo()) names << UndoAction();
        if (commands->EditCanRedo()) names << RedoAction();
        return names;
    }
    void doAction(const QString& Name) override {
        IEditCommands* commands = Commands();
        // Checking against the current list keeps a command from running once it has become
        // unavailable. The list also holds the base widget's own actions, which pass this test and
        // reach the last branch below.
        if (!commands || !actionNames().contains(Name)) return QAccessibleWidget::doAction(Name);
        if (Name == CutAction())
            commands->EditCut();
        else if (Name == ClearAction())
            commands->EditClear();
        else if (Name == PasteAction())
            commands->EditPaste();
        else if (Name == UndoAction())
            commands->EditUndo();
        else if (Name == RedoAction())
            commands->EditRedo();
        else
            QAccessibleWidget::doAction(Name);
    }

    // ---- the text interface ----
    void selection(int Index, int* Start, int* End) const override {
        // Zeros are the answer when there is no text or when Index is not 0, the one selection
        // there can be.
        int32_t start = 0, end = 0;
        if (IAccessibleText* text = Text(); text && Index == 0)
            text->GetAccessibleSelection(start, end);
        *Start = start;
        *End = end;
    }
    int selectionCount() const override {
        IAccessibleText* text = Text();
        if (!text) return 0;
        int32_t start = 0, end = 0;
        text->GetAccessibleSelection(start, end);
        // A bare caret reports equal ends: 5 and 5 count as no selection, 5 and 8 as one.
        return start != end ? 1 : 0;
    }
    // There is a single selection, so adding one replaces it.
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int Index) override {
        // IAccessibleText has no call to drop a selection; setting the caret to where it already
        // stands serves for that.
        if (IAccessibleText* text = Text(); text && Index == 0)
            text->SetAccessibleCaret(text->GetAccessibleCaret());
    }
    void setSelection(int Index, int Start, int End) override {
        if (IAccessibleText* text = Text(); text && Index == 0)
            text->SetAccessibleSelection(Start, End);
    }
    int cursorPosition() const override {
        IAccessibleText* text = Text();
        return text ? text->GetAccessibleCaret() : 0;
    }
    void setCursorPosition(int Position) override {
        if (IAccessibleText* text = Text()) text->SetAccessibleCaret(Position);
    }
    QString text(int Start, int End) const override {
        IAccessibleText* text = Text();
        if (!text || End <= Start) return {};
        // Qt passes an exclusive end while the source wants a count: 2 and 5 become start 2, count
        // 3.
        return ToQString(text->AccessibleTextRange(std::max(Start, 0), End - std::max(Start, 0)));
    }
    int characterCount() const override {
        IAccessibleText* text = Text();
        return text ? text->AccessibleTextLength() : 0;
    }
    // The control places no characters for the tools.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

private:
    static QString CutAction() { return QStringLiteral("cut"); }
    static QString ClearAction() { return QStringLiteral("clear"); }
    static QString PasteAction() { return QStringLiteral("paste"); }
    static QString UndoAction() { return QStringLiteral("undo"); }
    static QString RedoAction() { return QStringLiteral("redo"); }
    // Offered whether or not the text is.
    IEditCommands* Commands() const {
        // A null object, or one that does not implement the commands, gives null here.
        return dynamic_cast<IEditCommands*>(source_ ? source_() : nullptr);
    }
    IAccessibleText* Text() const {
        // Nothing is cached, so a source may change its answer or withdraw the text between two
        // queries.
        IAccessibleText* text = source_ ? source_() : nullptr;
        return text && text->AccessibleTextEnabled() ? text : nullptr;
    }
    // May be empty; both lookups test it first, because calling an empty std::function throws.
    std::function<IAccessibleText*()> source_;
};

} // namespace

QAccessibleInterface* NewAccessibleText(QWidget* Widget, std::function<IAccessibleText*()> Source) {
    return new TAccessibleTextWidget(Widget, std::move(Source));
}

} // namespace gui
