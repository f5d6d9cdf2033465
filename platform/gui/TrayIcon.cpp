/*
 * Wraps a Qt tray icon. Clicks from the desktop and clicks passed in by a caller both go through
 * Click to OnClick. The shown state is a flag set by Show and Hide, not read back from Qt, and the
 * availability answer is shared by all icons.
 */
#include "platform/gui/TrayIcon.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/CodePage.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace gui {

namespace {

// The program's icon: the window icon when it has one, else a drawn one.
QIcon ProgramIcon() {
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon;
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 90, 170));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 4, 28, 20, 6, 6);
    // The tail's top edge at y 22 lies inside the body, which ends at 24, so the shapes join
    // without a gap.
    painter.drawPolygon(QPolygon({QPoint(8, 22), QPoint(8, 30), QPoint(16, 22)}));
    return QIcon(picture);
}

// Empty until SetAvailability fills it; a function-local static is built on first use, whatever
// the order of static initialisation.
std::function<bool()>& AvailabilityAnswer() {
    static std::function<bool()> answer;
    return answer;
}

} // namespace

struct TTrayIcon::Impl {
    QSystemTrayIcon icon;
    bool visible = false;
};

TTrayIcon::TTrayIcon() {
    // Must come before Impl: QSystemTrayIcon and QPixmap need the application object.
    EnsureWidgetApplication();
    impl_ = std::make_unique<Impl>();
    impl_->icon.setIcon(ProgramIcon());
    QObject::connect(&impl_->icon, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // The signal carries no position, so the cursor's place at delivery
                         // stands for the click's; reasons other than Trigger and Context are
                         // dropped.
                         const QPoint at = QCursor::pos();
                         if (reason == QSystemTrayIcon::Trigger)
                             Click(tbLeft, TPoint{at.x(), at.y()});
                         else if (reason == QSystemTrayIcon::Context)
                             Click(tbRight, TPoint{at.x(), at.y()});
                     });
}

TTrayIcon::~TTrayIcon() {
    impl_->icon.hide();
}

void TTrayIcon::SetTip(const std::string& Tip) {
    impl_->icon.setToolTip(QString::fromStdU16String(rtl::AnsiToUnicode(Tip, rtl::CP_ANSI)));
}

void TTrayIcon::Show() {
    impl_->visible = true;
    impl_->icon.show();
}

void TTrayIcon::Hide() {
    impl_->visible = false;
    impl_->icon.hide();
}

bool TTrayIcon::GetVisible() const {
    return impl_->visible;
}

bool TTrayIcon::Available() {
    if (const auto& answer = AvailabilityAnswer()) return answer();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::SetAvailability(std::function<bool()> Answer) {
    AvailabilityAnswer() = std::move(Answer);
}

void TTrayIcon::Click(TTrayButton Button, TPoint ScreenPos) {
    if (OnClick) OnClick(Button, ScreenPos);
}

} // namespace gui
