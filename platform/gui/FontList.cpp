#include "platform/gui/FontList.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <algorithm>
#include <set>

namespace gui {

namespace {

QString ToQ(const std::string& text) {
    return QString::fromStdU16String(rtl::AnsiToUnicode(text));
}

// Each character set with the writing system that holds it and, for the
// Latin sets, letters only that set has: a font covers the set when its
// writing system is supported and it draws those letters.
struct CharsetScript {
    TFontCharset Charset;
    const char* Name;
    QFontDatabase::WritingSystem System;
    const char16_t* Letters;
};
const CharsetScript Scripts[] = {
    {ANSI_CHARSET, "Western", QFontDatabase::Latin, u"\u00E9\u00F1"},
    {EASTEUROPE_CHARSET, "Central European", QFontDatabase::Latin, u"\u0159\u0151"},
    {RUSSIAN_CHARSET, "Cyrillic", QFontDatabase::Cyrillic, u"\u0416"},
    {GREEK_CHARSET, "Greek", QFontDatabase::Greek, u"\u03A9"},
    {TURKISH_CHARSET, "Turkish", QFontDatabase::Latin, u"\u011F\u0131"},
    {HEBREW_CHARSET, "Hebrew", QFontDatabase::Hebrew, u"\u05D0"},
    {ARABIC_CHARSET, "Arabic", QFontDatabase::Arabic, u"\u0639"},
    {BALTIC_CHARSET, "Baltic", QFontDatabase::Latin, u"\u0173\u0117"},
    {VIETNAMESE_CHARSET, "Vietnamese", QFontDatabase::Vietnamese, u"\u01A1\u1EA1"},
    {THAI_CHARSET, "Thai", QFontDatabase::Thai, u"\u0E01"},
    {SHIFTJIS_CHARSET, "Japanese", QFontDatabase::Japanese, u"\u3042"},
    {HANGEUL_CHARSET, "Hangul", QFontDatabase::Korean, u"\uAC00"},
    {GB2312_CHARSET, "Chinese GB2312", QFontDatabase::SimplifiedChinese, u"\u4E2D"},
    {CHINESEBIG5_CHARSET, "Chinese Big5", QFontDatabase::TraditionalChinese, u"\u4E2D"},
    {SYMBOL_CHARSET, "Symbol", QFontDatabase::Symbol, u""},
};

// A family that several foundries make is listed once per foundry, as
// "Family [foundry]"; the user picks the family, so the foundry goes.
QString WithoutFoundry(const QString& family) {
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

// The family the desktop draws for Name: the font itself when it is
// installed, else the one it stands in with (Arial is often missing).
QString DrawnFamily(const std::string& Name) {
    const QString family = ToQ(Name);
    return FontInstalled(Name) ? family : QFontInfo(QFont(family)).family();
}

bool DrawsAll(const QRawFont& font, const char16_t* letters) {
    for (const char16_t* c = letters; *c; ++c)
        if (!font.supportsCharacter(QChar(*c))) return false;
    return true;
}

} // namespace

std::vector<std::string> InstalledFontNames() {
    std::vector<std::string> names;
    std::set<QString> seen;
    for (const QString& family : QFontDatabase::families()) {
        const QString name = WithoutFoundry(family);
        if (seen.insert(name.toCaseFolded()).second)
            names.push_back(rtl::UnicodeToAnsi(name.toStdU16String()));
    }
    return names;
}

bool FontInstalled(const std::string& Name) {
    const QString family = ToQ(Name);
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&](const QString& f) {
        return WithoutFoundry(f).compare(family, Qt::CaseInsensitive) == 0;
    });
}

bool FontIsScalable(const std::string& Name) {
    return QFontDatabase::isSmoothlyScalable(DrawnFamily(Name));
}

std::vector<int32_t> FontBitmapSizes(const std::string& Name) {
    std::vector<int32_t> sizes;
    for (int size : QFontDatabase::pointSizes(DrawnFamily(Name)))
        sizes.push_back(size);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::vector<TFontScript> FontScripts(const std::string& Name) {
    const QString family = ToQ(Name);
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    std::vector<TFontScript> scripts;
    for (const CharsetScript& s : Scripts)
        if (systems.contains(s.System) && (!raw.isValid() || DrawsAll(raw, s.Letters)))
            scripts.push_back({s.Charset, s.Name});
    return scripts;
}

std::string DesktopDialogFontName() {
    return rtl::UnicodeToAnsi(QApplication::font().family().toStdU16String());
}

bool IsClassicDialogFontName(const std::string& Name) {
    for (const char* classic : {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma"})
        if (rtl::SameText(Name, classic)) return true;
    return false;
}

} // namespace gui
