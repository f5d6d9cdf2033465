/*
 * Sets the language of Qt's own texts, of dates and numbers, and of a small built-in table of
 * dialog texts. SetDesktopLanguage drops the translators of the call before, sets the default
 * locale and installs up to two new translators, which a static object keeps because Qt does not
 * own them. DesktopText then looks a text up through the application and gets the English back
 * when no translator knows it.
 */
#include "platform/gui/DesktopLanguage.h"

#include "platform/gui/Controls.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <memory>
#include <span>

namespace gui {

namespace {

// The context of the platform's own texts among the application's
// translations.
constexpr const char* TextContext = "gui";

struct TextPair {
    const char* English;
    const char* Translated; // UTF-8
};

// The English side is the lookup key and must match the requested text exactly, ampersand
// included.
const TextPair CzechTexts[] = {
    {"Find", "Najít"},
    {"Replace", "Nahradit"},
    {"Fi&nd what:", "&Najít:"},
    {"Re&place with:", "Nahradit &čím:"},
    {"Match &whole word only", "Pouze &celá slova"},
    {"Match &case", "Rozlišovat &malá a velká"},
    {"Direction", "Směr"},
    {"&Up", "Na&horu"},
    {"&Down", "&Dolů"},
    {"&Find Next", "Na&jít další"},
    {"&Replace", "Nah&radit"},
    {"Replace &All", "Nahradit &vše"},
    {"Cancel", "Storno"},
};

// The platform's own texts in one language, answered like a catalogue.
class TextTranslator : public QTranslator {
public:
    // The span copies nothing, so the table must outlive the translator.
    explicit TextTranslator(std::span<const TextPair> Texts) : texts_(Texts) {}
    // A null string tells Qt to ask the next translator.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (!context || std::strcmp(context, TextContext) != 0) return {};
        for (const TextPair& text : texts_)
            if (std::strcmp(text.English, source) == 0) return QString::fromUtf8(text.Translated);
        return {};
    }
    // The base knows only loaded catalogues, so without this the table would count as empty.
    bool isEmpty() const override { return texts_.empty(); }

private:
    std::span<const TextPair> texts_;
};

struct Installed {
    std::unique_ptr<QTranslator> Qt;
    std::unique_ptr<QTranslator> Platform;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

} // namespace

bool SetDesktopLanguage(const std::string& Language) {
    EnsureWidgetApplication();
    Installed& installed = Current();
    installed = {}; // a translator leaves the application as it goes
    const bool english = Language.empty() || Language == "en";
    // Dates and numbers in the dialogs (a file's time, a margin) follow too.
    const QLocale locale = english ? QLocale::system() : QLocale(QString::fromStdString(Language));
    QLocale::setDefault(locale);
    // The source texts are English already, so no translator is needed.
    if (english) return true;
    auto qt = std::make_unique<QTranslator>();
    const bool found =
        qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Without a catalogue the locale still changes and the Czech table still goes in; only the
    // answer is false.
    if (found) {
        QCoreApplication::installTranslator(qt.get());
        installed.Qt = std::move(qt);
    }
    // Only the exact "cs" brings the table; "cs_CZ" would get just Qt's catalogue.
    if (Language == "cs") {
        installed.Platform = std::make_unique<TextTranslator>(CzechTexts);
        QCoreApplication::installTranslator(installed.Platform.get());
    }
    return found;
}

std::u16string DesktopText(const char* English) {
    return QCoreApplication::translate(TextContext, English).toStdU16String();
}

} // namespace gui
