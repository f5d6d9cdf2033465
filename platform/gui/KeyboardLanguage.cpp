// The keyboard's language from the input method's locale (the system's
// locale when there is no GUI application), and the watches told of its
// changes through the input method's locale signal.
#include "platform/gui/KeyboardLanguage.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace gui {

namespace {

uint16_t LanguageIdOf(const QLocale& locale) {
    struct Entry {
        QLocale::Language language;
        uint16_t id;
    };
    static const Entry kLanguages[] = {
        {QLocale::Czech, 0x0405},      {QLocale::Slovak, 0x041B},
        {QLocale::Polish, 0x0415},     {QLocale::Hungarian, 0x040E},
        {QLocale::Slovenian, 0x0424},  {QLocale::Croatian, 0x041A},
        {QLocale::Romanian, 0x0418},   {QLocale::Albanian, 0x041C},
        {QLocale::German, 0x0407},     {QLocale::French, 0x040C},
        {QLocale::Spanish, 0x0C0A},    {QLocale::Italian, 0x0410},
        {QLocale::Dutch, 0x0413},      {QLocale::Danish, 0x0406},
        {QLocale::Swedish, 0x041D},    {QLocale::NorwegianBokmal, 0x0414},
        {QLocale::Finnish, 0x040B},    {QLocale::Russian, 0x0419},
        {QLocale::Ukrainian, 0x0422},  {QLocale::Bulgarian, 0x0402},
        {QLocale::Belarusian, 0x0423}, {QLocale::Greek, 0x0408},
        {QLocale::Turkish, 0x041F},    {QLocale::Hebrew, 0x040D},
        {QLocale::Arabic, 0x0401},     {QLocale::Estonian, 0x0425},
        {QLocale::Latvian, 0x0426},    {QLocale::Lithuanian, 0x0427},
        {QLocale::Vietnamese, 0x042A}, {QLocale::Thai, 0x041E},
        {QLocale::Japanese, 0x0411},   {QLocale::Korean, 0x0412}};
    switch (locale.language()) {
    case QLocale::English:
        return locale.territory() == QLocale::UnitedKingdom ? 0x0809 : 0x0409;
    case QLocale::Portuguese:
        return locale.territory() == QLocale::Brazil ? 0x0416 : 0x0816;
    case QLocale::Chinese:
        return locale.territory() == QLocale::Taiwan ? 0x0404 : 0x0804;
    default:
        for (const Entry& e : kLanguages)
            if (e.language == locale.language()) return e.id;
        return 0;
    }
}
std::vector<TKeyboardLanguageWatch*>& Watches() {
    static std::vector<TKeyboardLanguageWatch*> watches;
    return watches;
}

// The input method of a GUI application is connected once (again when a
// new application brings a new one).
void ConnectInputMethod() {
    static QPointer<QInputMethod> connected;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QInputMethod* input = QGuiApplication::inputMethod();
    if (!input || connected == input) return;
    connected = input;
    QObject::connect(input, &QInputMethod::localeChanged, input,
                     [] { AnnounceKeyboardLanguage(KeyboardLanguageId()); });
}
} // namespace

TKeyboardLanguageWatch::TKeyboardLanguageWatch(std::function<void(uint16_t)> Handler)
    : handler_(std::move(Handler)) {
    ConnectInputMethod();
    Watches().push_back(this);
}

TKeyboardLanguageWatch::~TKeyboardLanguageWatch() {
    std::erase(Watches(), this);
}

void AnnounceKeyboardLanguage(uint16_t LanguageId) {
    // A handler may end watches (its own among them): each is looked up
    // again before it is called.
    const std::vector<TKeyboardLanguageWatch*> snapshot = Watches();
    for (TKeyboardLanguageWatch* watch : snapshot)
        if (std::find(Watches().begin(), Watches().end(), watch) != Watches().end())
            watch->handler_(LanguageId);
}

uint16_t KeyboardLanguageId() {
    QInputMethod* input = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::inputMethod()
                              : nullptr;
    return LanguageIdOf(input ? input->locale() : QLocale::system());
}

} // namespace gui
