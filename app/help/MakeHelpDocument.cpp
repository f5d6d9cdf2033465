// Writes the client's help document "help.rpf": a short Czech description
// of the client as a user meets it, in the rich-text engine's own format.
// The build runs it and puts the file beside the program.
#include "platform/gui/Application.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPStyle.h"
#include "richtext/view/RichPane.h"

#include <cstdio>

using namespace richtext;

namespace {

// These numbers are positions in the sheet's text styles, so they must keep the order in which
// FillSheet adds them.
enum { Normal, Heading, Link };
// Positions in the sheet's paragraph styles, bound to the order in FillSheet in the same way.
enum { Body, Title };

void FillSheet(TRPStyle& Sheet) {
    TFontInfos& texts = Sheet.GetTextStyles();
    // Emptying the list first makes the next style added number 0, which the enumerations rely on.
    texts.Clear();
    auto text = [&](const char* Name, int32_t Size) -> TFontInfo& {
        TFontInfo& style = *texts.Add();
        style.StyleName = Name;
        style.FontName = "Arial";
        style.Size = Size;
        style.Unicode = true;
        return style;
    };
    text("Normal", 10);
    text("Heading", 13).Style = gui::TFontStyles{gui::fsBold};
    TFontInfo& link = text("Link", 10);
    // Jump is what makes text of this style a link; colour and underline only make it look like
    // one.
    link.Jump = true;
    link.Color = gui::clBlue;
    link.Style = gui::TFontStyles{gui::fsUnderline};
    TParaInfos& paras = Sheet.GetParaStyles();
    paras.Clear();
    paras.Add()->SpaceAfter = 4;
    TParaInfo& title = *paras.Add();
    title.SpaceBefore = 10;
    title.SpaceAfter = 4;
}

// Paragraphs of the document: a heading, or body text whose "[text|address]"
// parts are links.
void AddParagraph(TCustomRPData& Doc, int32_t Para, int32_t Style, const std::string& Utf8) {
    size_t at = 0;
    // The first part added opens a paragraph with the style Para; after it the value is -1, which
    // makes later parts continue the same paragraph.
    int32_t paraNo = Para;
    auto add = [&](const std::string& Part, int32_t StyleNo, const std::string& Target) {
        // An empty part returns before paraNo changes, so when a text begins with a link, the link
        // itself opens the paragraph.
        if (Part.empty()) return;
        Doc.AppendUnicodeTextWithTag(rtl::Utf8ToUtf16(Part), StyleNo, paraNo, {0, Target});
        paraNo = -1;
    };
    while (at < Utf8.size()) {
        // Each search starts where the one before it succeeded, so the three marks are found in
        // the order '[', '|', ']'. If one is missing, the rest is added as plain text, brackets
        // included.
        const size_t open = Utf8.find('[', at);
        const size_t bar = Utf8.find('|', open == std::string::npos ? at : open);
        const size_t close = Utf8.find(']', bar == std::string::npos ? at : bar);
        if (open == std::string::npos || bar == std::string::npos || close == std::string::npos) {
            add(Utf8.substr(at), Style, {});
            break;
        }
        add(Utf8.substr(at, open - at), Style, {});
        // In "viz [web|adresa]." the marks stand at 4, 8 and 15: the link text is "web", its
        // target "adresa", and the scan goes on at 16 with the full stop.
        add(Utf8.substr(open + 1, bar - open - 1), Link, Utf8.substr(bar + 1, close - bar - 1));
        at = close + 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Wrong usage ends with 2 and a failed write with 1, so the calling build can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.rpf\n", argv[0]);
        return 2;
    }
    // Qt wants its application object to exist before any widget, so this comes before the pane.
    gui::EnsureWidgetApplication();
    // Declared before the pane, the sheet is destroyed after it, so the pointer handed to SetStyle
    // stays valid as long as the pane lives.
    TRPStyle sheet;
    FillSheet(sheet);
    TRichPane pane;
    pane.SetStyle(&sheet);
    // Tags are kept as strings, which the link targets are.
    pane.Options.Include(rpoTagsArePChars);
    // The styles are saved with the text, because the style numbers in the document mean nothing
    // without them.
    pane.RPFOptions.Include(rpfoSaveTextStyles);
    pane.RPFOptions.Include(rpfoSaveParaStyles);
    TCustomRPData& doc = pane.RPData();
    // The document follows the order of this list. A text must not use '[', '|' and ']' in that
    // order except for a link, and a ']' within the product page's address would end its link
    // early.
    const std::pair<int32_t, const char*> paragraphs[] = {
        {Heading, "Chat klient qvChat"},
        {Normal, "Klient se připojuje k chatovacímu serveru, přihlásí vás do domény a vstoupí "
                 "do místnosti. Zprávy píšete v editoru ve spodní části okna a posíláte je "
                 "všem v místnosti nebo jednomu vybranému uživateli."},
        {Heading, "Jak začít"},
        {Normal, "1. Otevřete okno Nastavení (tlačítko Nastavení nebo menu Chat). V části "
                 "Server vyplňte adresu serveru (Host), port, své jméno, doménu s heslem a "
                 "místnost s heslem. Tlačítkem Konec nastavení uložíte."},
        {Normal, "2. Tlačítkem Přihlásit se připojíte k serveru. Ve stavovém řádku uvidíte, "
                 "zda přihlášení proběhlo."},
        {Normal, "3. Napište zprávu do editoru a stiskněte Odeslat. V rozbalovacím seznamu "
                 "vedle tlačítek zvolíte, komu zpráva půjde: celé místnosti, nebo jednomu "
                 "uživateli."},
        {Heading, "Doručené zprávy"},
        {Normal, "Doručené zprávy jsou v seznamu na boku okna, nejnovější nahoře. "
                 "Vybraná zpráva se ukáže pod editorem. Pravým "
                 "tlačítkem myši nad seznamem zprávu smažete, zkopírujete do editoru nebo "
                 "otevřete profil odesílatele, kde mu zvolíte obrázek a napíšete poznámku."},
        {Heading, "Šifrování"},
        {Normal, "Zaškrtnete-li Šifrovat zprávy, zpráva odejde zašifrovaná heslem pro "
                 "šifrovanou komunikaci z Nastavení. Přečte ji jen ten, kdo má stejné heslo."},
        {Heading, "Okno v oznamovací oblasti"},
        {Normal, "Zavřením okna se chat jen skryje do oznamovací oblasti a dál přijímá "
                 "zprávy; každá nová zpráva okno zase ukáže. Ukončíte jej v menu Soubor, "
                 "položkou Konec, nebo v nabídce ikony položkou Ukončit chat. Nemá-li "
                 "pracovní plocha oznamovací oblast, zavřením okna chat skončí."},
        {Heading, "Další informace"},
        {Normal, "Odkazy ve zprávách se otevírají jen jako webové a e-mailové adresy. O "
                 "projektu více na [stránkách qvChat|" QVCHAT_PRODUCT_PAGE "]."},
    };
    // The paragraph style follows from the text style: headings get the Title spacing, everything
    // else Body.
    for (const auto& [style, text] : paragraphs)
        AddParagraph(doc, style == Heading ? Title : Body, style, text);
    // The false asks for the whole document, not just a selection.
    if (!pane.SaveRPF(argv[1], false)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
