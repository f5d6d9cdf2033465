/*
 * Builds the dialog for editing a multi-level list style and keeps its controls, the edited style
 * and a preview in step. The edited style is item 0 in the lists of rps, and shownLevel_ picks the
 * level that Level() returns to the handlers. ShowLevel loads that level into the controls with
 * updating_ set, so that handlers testing the flag do not write the values straight back. In the
 * other direction a handler changes Level() and calls UpdatePreview, which rebuilds the sample
 * from a copy held in rps2. A caller hands the style in with SetListStyle and takes the result
 * with GetListStyle.
 */
#include "richtext/actions/dialogs/RPParaListForm.h"

#include "platform/gui/FileDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/actions/controls/RPOfficeRadioGroup.h"
#include "richtext/actions/controls/RPSpinEdit.h"
#include "richtext/actions/dialogs/RPChosenPicture.h"
#include "richtext/actions/dialogs/RPInsertSymbolForm.h"
#include "richtext/actions/dialogs/RPListPreview.h"
#include "richtext/actions/dialogs/RPPlaceControl.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/model/RPItemBase.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RichPane.h"

namespace richtext {

using namespace gui;

namespace {

constexpr int MsgCaption = 457, MsgLevels = 458, MsgCount = 459, MsgListProperties = 460;
constexpr int MsgListType = 461, MsgBullet = 462, MsgImage = 463, MsgInsertHint = 464;
constexpr int MsgNumberFormat = 465, MsgNumber = 466, MsgStartAt = 467, MsgFont = 468;
constexpr int MsgImageButton = 469, MsgBulletCharacter = 470, MsgBulletButton = 471;
constexpr int MsgListTextPos = 472, MsgEditBullet = 489;
constexpr int32_t EditBulletHelp = 90501;
constexpr int MsgBulletPos = 473, MsgNumberPos = 474, MsgImagePos = 475, MsgTextPos = 476;
constexpr int MsgAt = 477, MsgLeftIndent = 478, MsgFirstIndent = 479, MsgFromLeft = 480;
constexpr int MsgOneLevelPreview = 481, MsgPreview = 482, MsgSample = 483;
// MsgAlignLeft is the first of three consecutive numbers, 484 to 486, which Localize reaches by
// adding 0 to 2.
constexpr int MsgAlignLeft = 484, MsgLevelN = 487, MsgThisLevel = 488;

// The values are page indexes, so their order must match the AddPage calls in the constructor.
enum TNotebookPage { nbBullet, nbNumber, nbImage, nbOther };

// The list types of the cmbNumbers entries.
constexpr TRPListType kEntryTypes[] = {rplstBullet,     rplstDecimal,    rplstUpperRoman,
                                       rplstLowerRoman, rplstUpperAlpha, rplstLowerAlpha,
                                       rplstPicture};

// The inverse of kEntryTypes, and it must change together with that table and with the order in
// which Localize adds the entries. Both bullet types share entry 0, so the entry alone does not
// tell an 8-bit bullet from a wide one. A type without an entry gives -1, which leaves the combo
// box with nothing selected.
int32_t EntryOfType(TRPListType Type) {
    switch (Type) {
    case rplstBullet:
    case rplstUnicodeBullet:
        return 0;
    case rplstDecimal:
        return 1;
    case rplstUpperRoman:
        return 2;
    case rplstLowerRoman:
        return 3;
    case rplstUpperAlpha:
        return 4;
    case rplstLowerAlpha:
        return 5;
    case rplstPicture:
        return 6;
    default:
        return -1;
    }
}

bool IsBulletType(TRPListType Type) {
    return Type == rplstBullet || Type == rplstUnicodeBullet;
}

// A range test on the enum, so it depends on the declaration order of TRPListType: moving a type
// into or out of this span changes whether ShowLevel opens the Number page for it.
bool IsNumberType(TRPListType Type) {
    return Type >= rplstDecimal && Type <= rplstUpperRoman;
}

// Takes the number counted from 1, while level indexes count from 0: level index 0 is written as
// "<L1>".
std::string Placeholder(int32_t LevelNumber) {
    return "<L" + std::to_string(LevelNumber) + ">";
}

// The search resumes behind the inserted text, so replacing "%" with "%%" does not find its own
// output again. From must not be empty, because an empty string is found at every position and the
// loop would not end.
void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
    for (size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
}

// An 8-bit bullet has a meaning only together with its font's character set, so that set chooses
// the code page for the conversion.
std::u16string BulletText(const TBulletCharacter& Slot) {
    if (Slot.Unicode) return Slot.WideChar;
    return rtl::AnsiToUnicode(Slot.Char,
                              RPResolveCodePage(RPCharsetToCodePage(Slot.Font.GetCharset())));
}

// The Image page's picture: the shown level's marker picture, centred.
class TLevelPicture : public TCustomControl {
public:
    // Borrowed from the shown level and not freed here. ShowPicture has to run again whenever the
    // level or its picture is replaced.
    const TGraphic* Picture = nullptr;

protected:
    void Paint(TCanvas& Canvas, const TRect& ClipRect) override {
        TCustomControl::Paint(Canvas, ClipRect);
        if (!Picture || Picture->Empty()) return;
        const int32_t w = Picture->GetWidth(), h = Picture->GetHeight();
        // In a client area of 226 by 110 a 32 by 32 picture lands at (226 - 32) / 2 = 97 and (110
        // - 32) / 2 = 39. A picture larger than the area gets negative offsets, so it keeps its
        // size and is cut on opposite sides.
        const int32_t left = (ClientWidth() - w) / 2, top = (ClientHeight() - h) / 2;
        Picture->Draw(Canvas, {left, top, left + w, top + h});
    }
};

// Clears the indeterminate state along with setting the number. ShowLevel calls this while
// updating_ is set, so a change event raised by SetValue is dropped in ChangeLevel.
void SetSpin(TRPSpinEdit& Spin, double Value) {
    Spin.SetIndeterminate(false);
    Spin.SetValue(Value);
}

} // namespace

// One table for the whole process, filled on the first call and returned by reference. Changes
// made through a dialog therefore stay in the slots and are met again by the next dialog that
// opens.
std::array<TBulletCharacter, 6>& RPABulletCharacters() {
    static std::array<TBulletCharacter, 6> characters = [] {
        struct Initial {
            const char* Font;
            TFontCharset Charset;
            const char* Char;
        };
        static const Initial kInitial[6] = {
            {"Symbol", SYMBOL_CHARSET, "\xB7"},    {"Courier New", ANSI_CHARSET, "o"},
            {"Wingdings", SYMBOL_CHARSET, "\xA7"}, {"Wingdings", SYMBOL_CHARSET, "q"},
            {"Wingdings", SYMBOL_CHARSET, "v"},    {"Wingdings", SYMBOL_CHARSET, "\xFC"}};
        std::array<TBulletCharacter, 6> made;
        for (size_t i = 0; i < made.size(); ++i) {
            made[i].Font.SetName(kInitial[i].Font);
            made[i].Font.SetCharset(kInitial[i].Charset);
            made[i].Font.SetSize(12);
            made[i].Char = kInitial[i].Char;
            // Fills the wide form as well, so the slot has a character ready if it is later used
            // as a Unicode bullet. Byte B7 becomes U+00B7 here.
            made[i].WideChar = rtl::AnsiToUnicode(made[i].Char, 1252);
        }
        return made;
    }();
    return characters;
}

// Turns a stored format into the text shown for editing by formatting it with placeholders in
// place of numbers. With Level 1, "%0:s.%1:s" becomes "<L1>.<L2>". A format that cannot be applied
// is shown as it is stored.
std::string RPADecodeNumberFormat(const std::string& Format, int32_t Level) {
    // Deeper levels' numbers are left out of the edit.
    std::vector<std::string> texts(std::max<int32_t>(Level + 1, 0));
    for (int32_t k = 0; k <= Level; ++k)
        texts[k] = Placeholder(k + 1);
    // The added entries are empty strings, so a reference to a deeper level, up to index 63,
    // formats to nothing instead of pointing past the list.
    texts.resize(64);
    return RPFormatTexts(Format, texts).value_or(Format);
}

// The way back from the edited text to a stored format: with Level 1, "<L1>.<L2>%" becomes
// "%0:s.%1:s%%". The percent signs must be doubled before the placeholders are replaced, or the
// "%" of each inserted "%0:s" would be doubled too. A placeholder for a deeper level, such as
// "<L3>" here, stays plain text.
std::string RPAEncodeNumberFormat(const std::string& Text, int32_t Level) {
    std::string format = Text;
    // Typed text is shown as it is: the formatter reads "%%" as "%".
    ReplaceAll(format, "%", "%%");
    // The closing ">" is part of the search text, so "<L1>" does not match the start of "<L10>".
    for (int32_t k = 1; k <= Level + 1; ++k)
        ReplaceAll(format, Placeholder(k), "%" + std::to_string(k - 1) + ":s");
    return format;
}

TfrmRPParaList::TfrmRPParaList() {
    SetCaption("Customize List");
    Position = poScreenCenter;
    HelpContext = 91600;
    SetClientSize(616, 392);

    gbLevels = gui::PlaceControl<TGroupBox>(*this, 8, 8, 105, 345);
    lstLevels = gui::PlaceControl<TListBox>(*gbLevels, 8, 20, 89, 260);
    lstLevels->OnClick = [this](TListBox&) { lstLevelsClick(); };
    lblLevelCount = gui::PlaceControl<TLabel>(*gbLevels, 8, 290, 89, 16);
    seLevels = gui::PlaceControl<TRPSpinEdit>(*gbLevels, 8, 308, 89, 21);
    seLevels->MinValue = 1;
    seLevels->MaxValue = 9;
    // Set before OnChange is connected, because seLevelsChange looks up the list style that the
    // constructor adds further down.
    seLevels->SetValue(9);
    seLevels->OnChange = [this](TEdit&) { seLevelsChange(); };

    gbListProperties = gui::PlaceControl<TGroupBox>(*this, 121, 8, 250, 224);
    lblNumber = gui::PlaceControl<TLabel>(*gbListProperties, 8, 22, 80, 16);
    cmbNumbers = gui::PlaceControl<TComboBox>(*gbListProperties, 92, 18, 150, 21);
    cmbNumbers->SetStyle(csDropDownList);
    cmbNumbers->OnClick = [this](TComboBox&) { cmbNumbersClick(); };
    nb = gui::PlaceControl<TPageControl>(*gbListProperties, 4, 46, 242, 174);
    TTabSheet& bulletPage = nb->AddPage("Bullet");
    TTabSheet& numberPage = nb->AddPage("Number");
    TTabSheet& imagePage = nb->AddPage("Image");
    nb->AddPage("Other");
    // The tabs are hidden since the marker type decides the page: ShowLevel activates the one that
    // fits.
    for (int32_t i = 0; i < nb->PageCount(); ++i)
        HideTabSheet(nb->Pages(i));

    rgBullet = gui::PlaceControl<TRPOfficeRadioGroup>(bulletPage, 4, 0, 150, 166);
    rgBullet->SetColumns(2);
    rgBullet->TextAreaHeight = 0;
    for (int32_t i = 0; i < 6; ++i)
        rgBullet->Items().Add().SetCaption("");
    rgBullet->OnClick = [this](TCustomControl&) { rgBulletClick(); };
    // Reads the shared table at each painting, so after a slot has changed an Invalidate is enough
    // to show the new bullet. Clearing DoDefault keeps the group from drawing its own content over
    // it.
    rgBullet->OnCustomDraw = [](TRPOfficeRadioGroup&, int32_t Index, TCanvas& Canvas,
                                const TRect& Rect, bool& DoDefault) {
        const TBulletCharacter& slot = RPABulletCharacters()[Index];
        Canvas.Font.Assign(slot.Font);
        Canvas.Brush.Style = bsClear;
        const std::u16string text = BulletText(slot);
        Canvas.TextOut(Rect.Left + (Rect.Width() - Canvas.TextWidth(text)) / 2,
                       Rect.Top + (Rect.Height() - Canvas.TextHeight(text)) / 2, text);
        DoDefault = false;
    };
    rgBullet->OnDblClickItem = [this](TRPOfficeRadioGroup&) { btnBulletClick(); };
    btnBullet = gui::PlaceControl<TButton>(bulletPage, 160, 0, 75, 25);
    btnBullet->OnClick = [this](TButton&) { btnBulletClick(); };
    btnFont = gui::PlaceControl<TButton>(bulletPage, 160, 31, 75, 25);
    btnFont->OnClick = [this](TButton&) { btnFontClick(); };

    lblNumFormat = gui::PlaceControl<TLabel>(numberPage, 4, 2, 150, 16);
    txtNumbers = gui::PlaceControl<TEdit>(numberPage, 4, 20, 150, 21);
    txtNumbers->OnChange = [this](TEdit&) { txtNumbersChange(); };
    btnNumberFont = gui::PlaceControl<TButton>(numberPage, 160, 18, 75, 25);
    btnNumberFont->OnClick = [this](TButton&) { btnNumberFontClick(); };
    gbNumber = gui::PlaceControl<TGroupBox>(numberPage, 4, 48, 231, 52);
    cmbLevel = gui::PlaceControl<TComboBox>(*gbNumber, 8, 20, 130, 21);
    cmbLevel->SetStyle(csDropDownList);
    cmbLevel->OnClick = [this](TComboBox&) { cmbLevelClick(); };
    btnInsert = gui::PlaceControl<TButton>(*gbNumber, 146, 18, 75, 25);
    btnInsert->SetCaption("+");
    btnInsert->OnClick = [this](TButton&) { btnInsertClick(); };
    lblStartAt = gui::PlaceControl<TLabel>(numberPage, 4, 110, 160, 16);
    seStartAt = gui::PlaceControl<TRPSpinEdit>(numberPage, 170, 106, 60, 21);
    // The spin and alignment handlers pass their assignment to ChangeLevel, which holds the
    // updating_ test and the preview refresh for them.
    seStartAt->OnChange = [this](TEdit&) {
        ChangeLevel([this](TRPListLevel& L) {
            L.StartFrom = static_cast<int32_t>(seStartAt->AsInteger());
        });
    };

    img = gui::PlaceControl<TLevelPicture>(imagePage, 4, 4, 226, 110);
    img->OnDblClick = [this](TCustomControl&) { btnImageClick(); };
    btnImage = gui::PlaceControl<TButton>(imagePage, 155, 118, 75, 25);
    btnImage->OnClick = [this](TButton&) { btnImageClick(); };

    gbListTextPos = gui::PlaceControl<TGroupBox>(*this, 121, 238, 250, 56);
    lblAt = gui::PlaceControl<TLabel>(*gbListTextPos, 8, 26, 30, 16);
    cmbMarkerAlign = gui::PlaceControl<TComboBox>(*gbListTextPos, 40, 22, 110, 21);
    cmbMarkerAlign->SetStyle(csDropDownList);
    cmbMarkerAlign->OnClick = [this](TComboBox&) {
        ChangeLevel([this](TRPListLevel& L) {
            // The entry index is used directly as the enum value, and ShowLevel does the reverse,
            // so the three entries must stay in the order of TRPMarkerAlignment.
            L.MarkerAlignment = static_cast<TRPMarkerAlignment>(cmbMarkerAlign->GetItemIndex());
        });
    };
    seMarkerIndent = gui::PlaceControl<TRPSpinEdit>(*gbListTextPos, 160, 22, 80, 21);
    seMarkerIndent->OnChange = [this](TEdit&) {
        ChangeLevel([this](TRPListLevel& L) {
            L.MarkerIndent = static_cast<int32_t>(seMarkerIndent->AsInteger());
        });
    };

    gbTextPos = gui::PlaceControl<TGroupBox>(*this, 121, 298, 250, 86);
    lblLI = gui::PlaceControl<TLabel>(*gbTextPos, 8, 24, 140, 16);
    seLeftIndent = gui::PlaceControl<TRPSpinEdit>(*gbTextPos, 160, 20, 80, 21);
    seLeftIndent->OnChange = [this](TEdit&) {
        ChangeLevel([this](TRPListLevel& L) {
            L.LeftIndent = static_cast<int32_t>(seLeftIndent->AsInteger());
        });
    };
    lblFI = gui::PlaceControl<TLabel>(*gbTextPos, 8, 52, 94, 16);
    seFirstIndent = gui::PlaceControl<TRPSpinEdit>(*gbTextPos, 104, 48, 46, 21);
    seFirstIndent->OnChange = [this](TEdit&) {
        ChangeLevel([this](TRPListLevel& L) {
            L.FirstIndent = static_cast<int32_t>(seFirstIndent->AsInteger());
        });
    };
    lblFLI = gui::PlaceControl<TLabel>(*gbTextPos, 154, 52, 94, 16);

    gbPreview = gui::PlaceControl<TGroupBox>(*this, 379, 8, 229, 316);
    rp = gui::PlaceControl<TRichPane>(*gbPreview, 8, 20, 213, 288);
    // The pane works from rps2 and not from rps, so the preview can have its own small fonts and
    // reduced indents without touching the edited style.
    rp->SetStyle(&rps2);
    rp->SetVScrollVisible(false);
    rp->SetHScrollVisible(false);
    rp->OnJump = [this](TCustomRichPane&, int32_t JumpNo) { rpJump(JumpNo); };
    cbOneLevelPreview = gui::PlaceControl<TCheckBox>(*this, 379, 332, 229, 17);

    btnOk = gui::PlaceControl<TButton>(*this, 452, 359, 75, 25);
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = gui::PlaceControl<TButton>(*this, 533, 359, 75, 25);
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;

    // The edited style with the texts and paragraphs it may refer to.
    TFontInfos& texts = rps.GetTextStyles();
    texts.Clear();
    texts.Add()->StyleName = "Normal text";
    texts.Add()->StyleName = "CurrentText";
    TParaInfos& paras = rps.GetParaStyles();
    paras.Clear();
    paras.Add()->StyleName = "Paragraph Style";
    TParaInfo& centred = *paras.Add();
    centred.StyleName = "Centered";
    centred.Alignment = rpaCenter;
    rps.GetListStyles().Clear();
    // Level() reads item 0 and one of its levels unchecked, so one style with one level must exist
    // before ShowLevel runs below.
    rps.GetListStyles().Add()->Levels.Add();

    // The preview: small text, the shown level's in bold, each a link
    // that picks its level.
    TFontInfos& previewTexts = rps2.GetTextStyles();
    previewTexts.Clear();
    // The order of the two text styles matters: UpdatePreview passes 0 for an ordinary level and 1
    // for the shown one.
    TFontInfo& normal = *previewTexts.Add();
    normal.StyleName = "Normal text";
    normal.FontName = "Small Fonts";
    normal.Size = 6;
    normal.Jump = true;
    TFontInfo& current = *previewTexts.Add();
    current.StyleName = "CurrentText";
    current.FontName = "Small Fonts";
    current.Size = 6;
    current.Jump = true;
    current.Style = TFontStyles{fsBold};
    current.Color = clInfoText;
    current.BackColor = clInfoBk;
    TParaInfos& previewParas = rps2.GetParaStyles();
    previewParas.Clear();
    previewParas.Add()->Options.Include(rppaoNoWrap);

    FormCreate();
    // The list offers nine levels while the style still has one. Until SetListStyle supplies more,
    // ShowLevel clamps the index to the levels that exist and UpdatePreview takes the smaller
    // count.
    FillLevelList(9);
    ShowLevel(0);
}

TfrmRPParaList::~TfrmRPParaList() = default;

void TfrmRPParaList::Localize() {
    TfrmRPBase::Localize();
    SetCaption(RPAGetMessage(MsgCaption));
    gbLevels->SetCaption(RPAGetPaddedMessage(MsgLevels));
    lblLevelCount->SetCaption(RPAGetMessage(MsgCount));
    gbListProperties->SetCaption(RPAGetPaddedMessage(MsgListProperties));
    lblNumber->SetCaption(RPAGetMessage(MsgListType));
    // Clearing the items loses the selection, so it is kept as an index and put back. This works
    // because the new entries come in the same order in every language.
    const int32_t chosen = cmbNumbers->GetItemIndex();
    cmbNumbers->Items().Clear();
    cmbNumbers->Items().Add(RPAGetMessage(MsgBullet));
    for (const char* entry :
         {"1, 2, 3, ...", "I, II, III, ...", "i, ii, iii, ...", "A, B, C, ...", "a, b, c, ..."})
        cmbNumbers->Items().Add(entry);
    cmbNumbers->Items().Add(RPAGetMessage(MsgImage));
    cmbNumbers->SetItemIndex(chosen);
    rgBullet->SetCaption(RPAGetPaddedMessage(MsgBulletCharacter));
    btnBullet->SetCaption(RPAGetMessage(MsgBulletButton));
    btnFont->SetCaption(RPAGetMessage(MsgFont));
    btnImage->SetCaption(RPAGetMessage(MsgImageButton));
    lblNumFormat->SetCaption(RPAGetMessage(MsgNumberFormat));
    gbNumber->SetCaption(RPAGetPaddedMessage(MsgNumber));
    btnInsert->SetHint(RPAGetMessage(MsgInsertHint));
    lblStartAt->SetCaption(RPAGetMessage(MsgStartAt));
    btnNumberFont->SetCaption(RPAGetMessage(MsgFont));
    // A general caption, which ShowLevel replaces with one for bullets, numbers or images.
    gbListTextPos->SetCaption(RPAGetPaddedMessage(MsgListTextPos));
    lblAt->SetCaption(RPAGetMessage(MsgAt));
    const int32_t align = cmbMarkerAlign->GetItemIndex();
    cmbMarkerAlign->Items().Clear();
    for (int i = 0; i < 3; ++i)
        cmbMarkerAlign->Items().Add(RPAGetMessage(MsgAlignLeft + i));
    cmbMarkerAlign->SetItemIndex(align);
    gbTextPos->SetCaption(RPAGetPaddedMessage(MsgTextPos));
    lblLI->SetCaption(RPAGetMessage(MsgLeftIndent));
    lblFI->SetCaption(RPAGetMessage(MsgFirstIndent));
    lblFLI->SetCaption(RPAGetMessage(MsgFromLeft));
    cbOneLevelPreview->SetCaption(RPAGetMessage(MsgOneLevelPreview));
    gbPreview->SetCaption(RPAGetPaddedMessage(MsgPreview));
    btnOk->SetCaption(RPAGetMessage(MsgOk));
    btnCancel->SetCaption(RPAGetMessage(MsgCancel));
}

// Needs shownLevel_ to be a valid index, which ShowLevel ensures by clamping. The level is looked
// up at each call, so the result follows a change of shownLevel_.
TRPListLevel& TfrmRPParaList::Level() const {
    return *rps.GetListStyles().GetItem(0)->Levels.GetItem(shownLevel_);
}

// Works on a copy of the caller's style. After Assign, shownLevel_ may still point past the end of
// a shorter style, so Level() must not be used before ShowLevel(0) has reset it.
void TfrmRPParaList::SetListStyle(const TRPListInfo& ListStyle) {
    TRPListInfo& edited = *rps.GetListStyles().GetItem(0);
    edited.Assign(ListStyle);
    // The dialog cannot show a style without levels, so an empty one gets a single level.
    if (edited.Levels.Count() == 0) edited.Levels.Add();
    const int32_t count = edited.Levels.Count();
    updating_ = true;
    // The limit is raised before the value is set: a style with 12 levels needs a maximum of 12
    // for its count to be in range, while one with 3 keeps the usual 9.
    seLevels->MaxValue = std::max(count, 9);
    seLevels->SetValue(count);
    cbOneLevelPreview->SetChecked(edited.OneLevelPreview);
    updating_ = false;
    FillLevelList(count);
    // FillLevelList tries to keep the earlier choice, but a newly set style starts at its first
    // level.
    lstLevels->SetItemIndex(0);
    ShowLevel(0);
}

void TfrmRPParaList::GetListStyle(TRPListInfo& Dest) const {
    Dest.Assign(*rps.GetListStyles().GetItem(0));
    // The check box has no handler that writes to the style, so its state is collected here.
    Dest.OneLevelPreview = cbOneLevelPreview->GetChecked();
}

// Count must be at least 1, since std::clamp needs an upper bound that is not below the lower one.
// The selection survives where it can: index 6 with a new Count of 4 becomes 3, and no selection
// (-1) becomes 0. While rebuilding_ is set, lstLevelsClick ignores clicks raised by the refill.
void TfrmRPParaList::FillLevelList(int32_t Count) {
    rebuilding_ = true;
    const int32_t chosen = lstLevels->GetItemIndex();
    lstLevels->Items().Clear();
    for (int32_t i = 1; i <= Count; ++i)
        lstLevels->Items().Add(std::to_string(i));
    lstLevels->SetItemIndex(std::clamp(chosen, 0, Count - 1));
    rebuilding_ = false;
}

// The edit takes the level's font so that the text looks as it will in the list, but at a fixed
// size and colour that suit the box. The level's own size and colour are not changed.
void TfrmRPParaList::ShowNumberFont() {
    TFont& font = GetEditFont(*txtNumbers);
    font.Assign(Level().GetFont());
    font.SetSize(8);
    font.SetColor(clWindowText);
}

void TfrmRPParaList::ShowPicture() {
    const TRPListLevel& level = Level();
    // The cast holds because the constructor creates img as a TLevelPicture. For other marker
    // types the pointer is set to null and the area stays blank.
    static_cast<TLevelPicture*>(img)->Picture =
        level.ListType == rplstPicture ? level.GetPicture() : nullptr;
    img->Invalidate();
}

void TfrmRPParaList::ShowLevel(int32_t Index) {
    TRPListLevelCollection& levels = rps.GetListStyles().GetItem(0)->Levels;
    // Comes first because Level() and the methods called below depend on the new index. An index
    // past the last level shows the last one.
    shownLevel_ = std::clamp(Index, 0, levels.Count() - 1);
    TRPListLevel& level = Level();
    ShowPicture();
    updating_ = true;
    cmbNumbers->SetItemIndex(EntryOfType(level.ListType));
    if (IsBulletType(level.ListType)) {
        TBulletCharacter& slot = RPABulletCharacters()[bulletSlot_];
        // The current slot becomes the display place for this level's bullet, so its earlier font
        // and character are overwritten.
        slot.Font.Assign(level.GetFont());
        const bool wide = level.ListType == rplstUnicodeBullet;
        if (wide) {
            // A bullet is exactly one UTF-16 unit. If the level has one, it goes into the slot; an
            // empty or longer text is replaced in the level by the slot's character. The 8-bit
            // branch below does the same with one byte.
            if (level.FormatStringW.size() == 1)
                slot.WideChar = level.FormatStringW;
            else
                level.FormatStringW = slot.WideChar;
        } else {
            if (level.FormatString.size() == 1)
                slot.Char = level.FormatString;
            else
                level.FormatString = slot.Char;
        }
        slot.Unicode = wide;
        rgBullet->SetItemIndex(bulletSlot_);
        rgBullet->Invalidate();
        nb->SetActivePage(&nb->Pages(nbBullet));
        gbListTextPos->SetCaption(RPAGetPaddedMessage(MsgBulletPos));
    } else if (level.ListType == rplstPicture) {
        nb->SetActivePage(&nb->Pages(nbImage));
        gbListTextPos->SetCaption(RPAGetPaddedMessage(MsgImagePos));
    } else if (IsNumberType(level.ListType)) {
        txtNumbers->SetText(RPADecodeNumberFormat(level.FormatString, shownLevel_));
        ShowNumberFont();
        cmbLevel->Items().Clear();
        // For level index 2 the entries are levels 1 and 2, then "this level" at index 2. Entry
        // index plus 1 is thus the placeholder number, which btnInsertClick relies on.
        for (int32_t k = 1; k <= shownLevel_; ++k)
            cmbLevel->Items().Add(rtl::Format(RPAGetMessage(MsgLevelN), {k}));
        cmbLevel->Items().Add(RPAGetMessage(MsgThisLevel));
        cmbLevel->SetItemIndex(-1);
        btnInsert->SetEnabled(false);
        SetSpin(*seStartAt, level.StartFrom);
        // Visibility is decided here and not on typing, so the controls stay in view if the user
        // enters 1, until the level is shown again.
        seStartAt->SetVisible(level.StartFrom != 1);
        lblStartAt->SetVisible(level.StartFrom != 1);
        nb->SetActivePage(&nb->Pages(nbNumber));
        gbListTextPos->SetCaption(RPAGetPaddedMessage(MsgNumberPos));
    } else {
        // For a type that cmbNumbers does not offer, no marker settings are shown, but alignment
        // and indents below are still loaded.
        nb->SetActivePage(&nb->Pages(nbOther));
    }
    cmbMarkerAlign->SetItemIndex(level.MarkerAlignment);
    SetSpin(*seMarkerIndent, level.MarkerIndent);
    SetSpin(*seLeftIndent, level.LeftIndent);
    SetSpin(*seFirstIndent, level.FirstIndent);
    updating_ = false;
    UpdatePreview();
}

void TfrmRPParaList::UpdatePreview() {
    // The paragraphs go first, because they refer to the list styles that are replaced next.
    rp->Clear();
    TRPListInfos& lists = rps2.GetListStyles();
    lists.Assign(rps.GetListStyles());
    // The indents are changed in the copy, so the edited values stay as typed and repeated updates
    // do not shrink them further.
    for (int32_t i = 0; i < lists.Count(); ++i)
        RPAHalveListIndents(*lists.GetItem(i));
    const TFontCharset charset = RPALanguageCharset();
    for (int32_t i = 0; i < rps2.GetTextStyles().Count(); ++i)
        rps2.GetTextStyles().GetItem(i)->Charset = charset;
    const std::string sample = RPAGetMessage(MsgSample);
    // The two counts can differ either way: a spin at 3 over a style of nine levels shows three,
    // and a spin at 9 over a style of one level shows one.
    const int32_t count =
        std::min<int32_t>(seLevels->AsInteger(), lists.GetItem(0)->Levels.Count());
    for (int32_t q = 0; q < count; ++q)
        RPAAppendListPreviewParagraph(rp->RPData(), q, sample, q == shownLevel_ ? 1 : 0, q);
    rp->FormatDocument();
    rp->Invalidate();
}

void TfrmRPParaList::lstLevelsClick() {
    if (rebuilding_) return;
    const int32_t index = lstLevels->GetItemIndex();
    if (index < 0) return;
    // The bullet remembered on one level must not reach another.
    lastBullet_.clear();
    lastBulletFont_.clear();
    lastBulletWide_ = false;
    // lastBulletCharset_ needs no reset, since cmbNumbersClick reads it only when this flag is
    // set, and sets both together.
    bulletRemembered_ = false;
    // The last of the six slots takes the bullet of the level about to be shown, so that walking
    // through the levels leaves the other five choices as they are.
    bulletSlot_ = 5;
    // The default for a level that gets numbers for the first time: its own number and a dot.
    // Index 2 gives "%2:s.", which the edit shows as "<L3>.".
    lastNumberFormat_ = "%" + std::to_string(index) + ":s.";
    lastNumberFont_ = "Arial";
    lastNumberCharset_ = ANSI_CHARSET;
    ShowLevel(index);
}

void TfrmRPParaList::seLevelsChange() {
    if (updating_) return;
    const int32_t count = static_cast<int32_t>(seLevels->AsInteger());
    TRPListLevelCollection& levels = rps.GetListStyles().GetItem(0)->Levels;
    // A lower count hides levels; it removes none from the style.
    while (levels.Count() < count) {
        TRPListLevel& added = *levels.Add();
        // Count already includes the new level, so Count - 2 is the one before it. Going from 3 to
        // 5 copies the third level into the fourth, then the fourth into the fifth.
        added.Assign(*levels.GetItem(levels.Count() - 2));
    }
    FillLevelList(count);
    ShowLevel(lstLevels->GetItemIndex());
}

// Switches the marker type while remembering the text and font of the type being left. A level
// with a Wingdings "q" that is switched to decimal and back gets "q" and Wingdings again. The old
// values must be saved before anything is overwritten, and ListType is set last because the tests
// in between ask about the old type.
void TfrmRPParaList::cmbNumbersClick() {
    if (updating_) return;
    const int32_t entry = cmbNumbers->GetItemIndex();
    if (entry < 0) return;
    TRPListLevel& level = Level();
    if (level.HasNumbering()) {
        lastNumberFormat_ = level.FormatString;
        lastNumberFont_ = level.GetFont().GetName();
        lastNumberCharset_ = level.GetFont().GetCharset();
    } else if (IsBulletType(level.ListType)) {
        // A wide bullet may have no usable 8-bit character, and an empty string then records that.
        // Its wide character needs no saving, since FormatStringW is not touched by the change to
        // numbers.
        lastBullet_ = level.FormatString.size() == 1 ? level.FormatString : std::string();
        lastBulletFont_ = level.GetFont().GetName();
        lastBulletCharset_ = level.GetFont().GetCharset();
        lastBulletWide_ = level.ListType == rplstUnicodeBullet;
        bulletRemembered_ = true;
    }
    // Applies when numbering is newly turned on. A change from one numbering to another, such as
    // roman to letters, keeps the level's format and font.
    if (!level.HasNumbering() && entry >= 1 && entry <= 5) {
        level.FormatString = lastNumberFormat_;
        level.GetFont().SetName(lastNumberFont_);
        level.GetFont().SetCharset(lastNumberCharset_);
    }
    if (entry == 0) {
        if (!IsBulletType(level.ListType)) {
            if (level.HasNumbering() || level.FormatString.size() != 1) {
                // Without a remembered character the bullet falls back to byte B7, and the font is
                // restored only if a bullet was left earlier on this level.
                level.FormatString = lastBullet_.empty() ? std::string("\xB7") : lastBullet_;
                if (bulletRemembered_) {
                    level.GetFont().SetName(lastBulletFont_);
                    level.GetFont().SetCharset(lastBulletCharset_);
                }
            }
            if (level.FormatStringW.size() != 1) level.FormatStringW = u"\u00B7";
            level.ListType = lastBulletWide_ ? rplstUnicodeBullet : rplstBullet;
        }
    } else {
        level.ListType = kEntryTypes[entry];
    }
    ShowLevel(shownLevel_);
}

void TfrmRPParaList::rgBulletClick() {
    if (updating_) return;
    const int32_t index = rgBullet->GetItemIndex();
    if (index < 0) return;
    // Makes this the slot that btnBulletClick and btnFontClick edit from now on.
    bulletSlot_ = index;
    const TBulletCharacter& slot = RPABulletCharacters()[index];
    TRPListLevel& level = Level();
    level.GetFont().Assign(slot.Font);
    if (slot.Unicode) {
        level.ListType = rplstUnicodeBullet;
        level.FormatStringW = slot.WideChar;
    } else {
        level.ListType = rplstBullet;
        level.FormatString = slot.Char;
    }
    // The controls already show the choice, so the preview is refreshed without a full ShowLevel.
    UpdatePreview();
}

void TfrmRPParaList::btnBulletClick() {
    TBulletCharacter& slot = RPABulletCharacters()[bulletSlot_];
    TfrmRPInsertSymbol dialog;
    dialog.SetFormCaption(RPAGetMessage(MsgEditBullet));
    dialog.btnOk->SetCaption(RPAGetMessage(MsgOk));
    dialog.HelpContext = EditBulletHelp;
    // The Unicode set stands for a wide bullet; an 8-bit one is shown in
    // its font's set, the default set read as ANSI.
    const TFontCharset fontCharset = slot.Font.GetCharset();
    const TFontCharset charset = slot.Unicode                     ? DEFAULT_CHARSET
                                 : fontCharset == DEFAULT_CHARSET ? ANSI_CHARSET
                                                                  : fontCharset;
    uint16_t code = 0;
    if (slot.Unicode && !slot.WideChar.empty()) code = slot.WideChar[0];
    // The cast to uint8_t comes first because char may be signed: B7 would otherwise widen to
    // FFB7.
    if (!slot.Unicode && !slot.Char.empty()) code = static_cast<uint8_t>(slot.Char[0]);
    dialog.SetSymbol(code, slot.Font.GetName(), charset);
    if (dialog.ShowModal() != mrOk) return;
    std::string fontName;
    TFontCharset chosenCharset = DEFAULT_CHARSET;
    dialog.GetSymbol(code, fontName, chosenCharset);
    TRPListLevel& level = Level();
    // Slot and level must agree, as ShowLevel copies between them. Only name and character set are
    // taken over, so size, style and colour stay.
    for (TFont* font : std::initializer_list<TFont*>{&slot.Font, &level.GetFont()}) {
        font->SetName(fontName);
        font->SetCharset(chosenCharset);
    }
    // The same convention as on the way in: DEFAULT_CHARSET coming back means a Unicode character,
    // and another set means an 8-bit one, of which the low byte is kept.
    slot.Unicode = chosenCharset == DEFAULT_CHARSET;
    if (slot.Unicode) {
        slot.WideChar = std::u16string(1, static_cast<char16_t>(code));
        level.FormatStringW = slot.WideChar;
        level.ListType = rplstUnicodeBullet;
    } else {
        slot.Char = std::string(1, static_cast<char>(code & 0xFF));
        level.FormatString = slot.Char;
        level.ListType = rplstBullet;
    }
    rgBullet->Invalidate();
    UpdatePreview();
}

void TfrmRPParaList::btnFontClick() {
    TFontDialog dialog;
    TBulletCharacter& slot = RPABulletCharacters()[bulletSlot_];
    dialog.Font.Assign(slot.Font);
    if (!dialog.Execute()) return;
    // Unlike btnBulletClick this takes the complete font, size and style included, and leaves the
    // character and the list type alone.
    slot.Font.Assign(dialog.Font);
    Level().GetFont().Assign(dialog.Font);
    rgBullet->Invalidate();
    UpdatePreview();
}

void TfrmRPParaList::btnNumberFontClick() {
    TFontDialog dialog;
    dialog.Font.Assign(Level().GetFont());
    if (!dialog.Execute()) return;
    Level().GetFont().Assign(dialog.Font);
    // Puts the new face into the edit but brings it back to the fixed display size.
    ShowNumberFont();
    UpdatePreview();
}

void TfrmRPParaList::txtNumbersChange() {
    // Decoding drops references to deeper levels, so writing the text back while ShowLevel fills
    // the edit would change a format the user has not touched.
    if (updating_) return;
    Level().FormatString = RPAEncodeNumberFormat(txtNumbers->GetText(), shownLevel_);
    UpdatePreview();
}

void TfrmRPParaList::cmbLevelClick() {
    btnInsert->SetEnabled(cmbLevel->GetItemIndex() >= 0);
}

void TfrmRPParaList::btnInsertClick() {
    const int32_t entry = cmbLevel->GetItemIndex();
    if (entry < 0) return;
    const std::string inserted = Placeholder(entry + 1);
    const int32_t at = GetEditSelStart(*txtNumbers);
    SetEditSelText(*txtNumbers, inserted);
    // The focus is taken before the new selection is set, so that the focus change cannot disturb
    // it. The inserted placeholder ends up selected, and its length in bytes equals its length in
    // characters because it is plain ASCII.
    if (txtNumbers->CanFocus()) txtNumbers->SetFocus();
    SetEditSelStart(*txtNumbers, at);
    SetEditSelLength(*txtNumbers, static_cast<int32_t>(inserted.size()));
}

void TfrmRPParaList::btnImageClick() {
    TOpenPictureDialog dialog;
    dialog.Options.Include(ofHideReadOnly);
    dialog.Options.Include(ofPathMustExist);
    dialog.Options.Include(ofFileMustExist);
    dialog.Options.Include(ofEnableSizing);
    if (!dialog.Execute()) return;
    const std::unique_ptr<TGraphic> picture = RPALoadChosenPicture(dialog.FileName);
    // Without a loaded picture the level keeps the one it has.
    if (!picture) return;
    // The local pointer frees its picture when the method ends, so ShowPicture takes the picture
    // from the level and not from here.
    Level().SetPicture(picture.get());
    ShowPicture();
    UpdatePreview();
}

// Runs Change at once on the shown level, so the lambdas passed in may read their control
// directly. Calls made while ShowLevel or SetListStyle fills the controls do nothing.
void TfrmRPParaList::ChangeLevel(const std::function<void(TRPListLevel&)>& Change) {
    if (updating_) return;
    Change(Level());
    UpdatePreview();
}

void TfrmRPParaList::rpJump(int32_t JumpNo) {
    const int32_t itemNo = rp->GetLinkItemNo(JumpNo);
    if (itemNo < 0) return;
    // The item's tag carries the level index, so a click is matched to its level without looking
    // at the text.
    const int32_t level = rp->GetItemTag(itemNo).Number;
    lstLevels->SetItemIndex(level);
    // Goes through the click handler and not straight to ShowLevel, so the remembered bullet and
    // number format are reset just as for a click in the list.
    lstLevelsClick();
}

} // namespace richtext
