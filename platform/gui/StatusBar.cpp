#include "platform/gui/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace gui {

TStatusBar::TStatusBar() : TWinControl(NewWidget<QWidget>(), false) {
    auto* layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(1, 2, 1, 1);
    layout->setSpacing(2);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetPanels(const std::vector<int32_t>& Widths) {
    auto* layout = static_cast<QHBoxLayout*>(Widget()->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    texts_.assign(Widths.size(), std::string());
    for (size_t i = 0; i < Widths.size(); ++i) {
        auto* label = new QLabel(Widget());
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const bool last = i + 1 == Widths.size();
        if (!last) label->setFixedWidth(Widths[i]);
        layout->addWidget(label, last ? 1 : 0);
    }
}

int32_t TStatusBar::PanelCount() const {
    return static_cast<int32_t>(texts_.size());
}

std::string TStatusBar::GetPanelText(int32_t Index) const {
    return texts_.at(Index);
}

void TStatusBar::SetPanelText(int32_t Index, const std::string& Text) {
    texts_.at(Index) = Text;
    auto* label = static_cast<QLabel*>(Widget()->layout()->itemAt(Index)->widget());
    label->setText(QString::fromStdU16String(ToUnicode(Text)));
}

int32_t TStatusBar::PreferredHeight() const {
    return Widget()->sizeHint().height();
}

} // namespace gui
