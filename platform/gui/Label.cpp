/*
 * Shows a caption through a QLabel, keeping the text as given and handing the widget its Unicode
 * form.
 */
#include "Label.h"

#include <QLabel>

namespace gui {

rtl::TPersistentClass TLabel::StaticClass() {
    return rtl::DefineClass<TLabel, TWinControl>("TLabel");
}

TLabel::TLabel() : TWinControl(NewWidget<QLabel>(), false) {
    SetBounds(0, 0, 65, 13);
    Font.OnChange = [this] { Widget()->setFont(Font.GetQFont()); };
    // OnChange covers later changes only; the starting font is applied here.
    Widget()->setFont(Font.GetQFont());
}

void TLabel::SetCaption(const std::string& Value) {
    caption_ = Value;
    static_cast<QLabel*>(Widget())->setText(QString::fromStdU16String(ToUnicode(Value)));
}

} // namespace gui
