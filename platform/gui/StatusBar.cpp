#include "platform/gui/StatusBar.h"

#include "platform/gui/QtFont.h"

#include <QHBoxLayout>
#include <QLabel>

namespace gui {

namespace {
QLabel* NewPanel(QWidget* bar) {
    auto* label = new QLabel(bar);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A panel may show what a server sent; Qt would take markup in it for
    // rich text and fetch the pictures it names.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

TStatusBar::TStatusBar() : TWinControl(NewWidget<QWidget>(), false) {
    auto* layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(1, 2, 1, 1);
    layout->setSpacing(2);
    simple_ = NewPanel(Widget());
    layout->addWidget(simple_, 1);
    simple_->hide();
    Font.OnChange = [this] {
        // The labels carry the font themselves: a form's font reaches them
        // one by one, so this one must too.
        Widget()->setFont(QtFontOf(Font));
        for (QLabel* label : Widget()->findChildren<QLabel*>())
            label->setFont(QtFontOf(Font));
    };
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetPanels(const std::vector<int32_t>& Widths) {
    auto* layout = static_cast<QHBoxLayout*>(Widget()->layout());
    for (QLabel* panel : panels_)
        delete panel; // leaves the layout
    panels_.clear();
    texts_.assign(Widths.size(), std::string());
    for (size_t i = 0; i < Widths.size(); ++i) {
        QLabel* label = NewPanel(Widget());
        const bool last = i + 1 == Widths.size();
        if (!last) label->setFixedWidth(Widths[i]);
        layout->insertWidget(static_cast<int>(i), label, last ? 1 : 0);
        panels_.push_back(label);
    }
    ShowPanelsOrText();
}

int32_t TStatusBar::PanelCount() const {
    return static_cast<int32_t>(texts_.size());
}

std::string TStatusBar::GetPanelText(int32_t Index) const {
    return texts_.at(Index);
}

void TStatusBar::SetPanelText(int32_t Index, const std::string& Text) {
    texts_.at(Index) = Text;
    panels_[Index]->setText(QString::fromStdU16String(ToUnicode(Text)));
}

void TStatusBar::SetSimpleText(const std::string& Text) {
    simpleText_ = Text;
    simple_->setText(QString::fromStdU16String(ToUnicode(Text)));
    ShowPanelsOrText();
}

void TStatusBar::ShowPanelsOrText() {
    const bool simple = !simpleText_.empty();
    simple_->setVisible(simple);
    for (QLabel* panel : panels_)
        panel->setVisible(!simple);
}

int32_t TStatusBar::PreferredHeight() const {
    return Widget()->sizeHint().height();
}

} // namespace gui
