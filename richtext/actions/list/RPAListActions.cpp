/*
 * Applies and removes paragraph lists, from two toggles and from a gallery dialog. Each toggle
 * keeps a list definition in ListLevels; UpdateTarget compares the selection with it and sets the
 * checked state, which ExecuteTarget reads to choose between removing and applying. Applying means
 * settling on a number in the document's list styles: an existing style, one offered by the
 * panel's event, or a new one reported through DoAddStyle. The gallery command does the same for
 * the dialog's choice, then copies the applied levels into the toggles so that they recognise and
 * repeat that list.
 */
#include "richtext/actions/list/RPAListActions.h"

#include "richtext/actions/dialogs/RPListGalleryForm.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItemSupport.h"
#include "richtext/model/RPStyle.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionCustomParaListSwitcher, TrvAction);
RTL_DEFINE_CLASS(TrvActionParaBullets, TrvActionCustomParaListSwitcher);
RTL_DEFINE_CLASS(TrvActionParaNumbering, TrvActionCustomParaListSwitcher);
RTL_DEFINE_CLASS(TrvActionParaList, TrvAction);

namespace {

constexpr int32_t kDefaultLevelCount = 9;

// Level I of a default list: text 24 pixels right of its marker, each
// level one step of 48 further in.
TRPListLevel& AddDefaultLevel(TRPListLevelCollection& Levels, int32_t I) {
    TRPListLevel& level = *Levels.Add();
    level.FirstIndent = 0;
    // Level 2, for example, has its marker at 96 and its text at 120; level 8, the last of the
    // nine, at 384 and 408.
    level.LeftIndent = 24 + 48 * I;
    level.MarkerIndent = 48 * I;
    return level;
}

// The selection's item range of Edit widened to whole paragraphs; the
// caret's item when nothing is selected.
void SelectedParagraphs(TCustomRichPaneEdit& Edit, int32_t& First, int32_t& Last) {
    int32_t startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    Edit.GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
    // Both ends are replaced together even if only one is negative, so a half-set range never
    // reaches ExpandToParas.
    if (startNo < 0 || endNo < 0) startNo = endNo = Edit.GetCaretItemNo();
    Edit.RPData().ExpandToParas(startNo, endNo, First, Last);
}

// The list style of the paragraph starting at ItemNo; -1 without a marker.
int32_t ParagraphList(const TCustomRPData& Data, int32_t ItemNo) {
    int32_t listNo = -1, level = 0, startFrom = 0;
    bool reset = false;
    // The level, start and reset values are filled only because the call asks for them; callers
    // here need just the list number.
    if (Data.GetItemListInfo(ItemNo, listNo, level, startFrom, reset) < 0) return -1;
    return listNo;
}

} // namespace

// Collects the styles in use, then returns the lowest-numbered free one that matches. A null
// Levels or Style is not tested; with both given, a match on either is enough.
int32_t RPAFindUnusedListStyle(TCustomRichPaneEdit& Edit, const TRPListLevelCollection* Levels,
                               const TRPListInfo* Style) {
    TRPStyle& sheet = *Edit.GetStyle();
    TRPDeleteUnusedStylesData used(false, false, true);
    Edit.FlagUsedStyles(used);
    const TRPListInfos& lists = sheet.GetListStyles();
    for (int32_t i = 0; i < lists.Count(); ++i) {
        // The usage array may be shorter than the style list, and an index past its end counts as
        // unused. Taking a used style would attach the new paragraphs to a list that already
        // exists.
        if (i < used.ListStylesInUse.Count() && used.ListStylesInUse.GetItem(i) != 0) continue;
        const TRPListInfo& list = *lists.GetItem(i);
        if (Levels && list.Levels.IsEqual(*Levels)) return i;
        if (Style && list.IsEqualStyle(*Style, false, true)) return i;
    }
    return -1;
}

// ---- the toggles ----

TrvActionCustomParaListSwitcher::TrvActionCustomParaListSwitcher() : ListLevels(nullptr) {}

void TrvActionCustomParaListSwitcher::SetListLevels(const TRPListLevelCollection& Value) {
    if (&Value != &ListLevels) ListLevels.Assign(Value);
}

// The event takes a whole list style, so the levels are wrapped in a temporary one whose other
// fields keep their defaults. Callers read a negative answer as no style offered and go on to
// other sources.
int32_t TrvActionCustomParaListSwitcher::AskStyleNeeded(TCustomRichPaneEdit& Edit) {
    TRPListInfo wanted;
    wanted.Levels.Assign(ListLevels);
    return RPAEvents().DoStyleNeeded(*this, *Edit.GetStyle(), wanted);
}

// Only the first paragraph's levels are compared with ListLevels; the later ones must carry the
// same list number. Paragraphs in lists 3 and 5 therefore leave the toggle unchecked, even if both
// styles have equal levels. The walk ends at the first mismatch.
void TrvActionCustomParaListSwitcher::UpdateTarget(gui::TWinControl* Target) {
    if (!ActionsAllowed()) {
        SetEnabled(false);
        return;
    }
    try {
        TrvAction::UpdateTarget(Target);
        TCustomRichPaneEdit* root = GetControl(Target);
        if (!root) return;
        TCustomRichPaneEdit& edit = root->GetInnermostEditor();
        const TCustomRPData& data = edit.RPData();
        const TRPListInfos& lists = edit.GetStyle()->GetListStyles();
        int32_t first = 0, last = 0;
        SelectedParagraphs(edit, first, last);
        bool checked = true;
        int32_t firstList = -1;
        for (int32_t i = first; i <= last && checked; ++i) {
            // ParagraphList expects the first item of a paragraph, so the items after it are
            // passed over.
            if (!data.IsParaStart(i)) continue;
            const int32_t listNo = ParagraphList(data, i);
            // The range test guards GetItem below; a number without a style in the sheet counts as
            // no list.
            if (listNo < 0 || listNo >= lists.Count())
                checked = false;
            else if (firstList < 0) {
                firstList = listNo;
                checked = lists.GetItem(listNo)->Levels.IsEqual(ListLevels);
            } else
                checked = listNo == firstList;
        }
        SetChecked(checked);
    } catch (const std::exception&) {
        SetEnabled(false);
    }
}

// The defaults are filled here and not in the base constructor, because during base construction a
// virtual call could not reach this class's FillDefaultLevels.
TrvActionParaBullets::TrvActionParaBullets() {
    MessageId = 68;
    FillDefaultLevels(ListLevels);
}

void TrvActionParaBullets::FillDefaultLevels(TRPListLevelCollection& Levels) const {
    struct Marker {
        const char* Font;
        gui::TFontCharset Charset;
        const char* Text;
    };
    // Font, charset and text belong together: the same byte shows another glyph in another font,
    // so change them as a set.
    static const Marker kMarkers[3] = {{"Symbol", gui::SYMBOL_CHARSET, "\xB7"},
                                       {"Courier New", gui::ANSI_CHARSET, "o"},
                                       {"Wingdings", gui::SYMBOL_CHARSET, "\xA7"}};
    // Add appends, so without this a second fill would leave eighteen levels.
    Levels.Clear();
    for (int32_t i = 0; i < kDefaultLevelCount; ++i) {
        TRPListLevel& level = AddDefaultLevel(Levels, i);
        // The three markers repeat: levels 0, 3 and 6 take the first, 1, 4 and 7 the second, 2, 5
        // and 8 the third.
        const Marker& m = kMarkers[i % 3];
        level.ListType = rplstBullet;
        level.FormatString = m.Text;
        TRPMarkerFont& font = level.GetFont();
        font.SetName(m.Font);
        font.SetCharset(m.Charset);
        font.SetSize(12);
    }
}

void TrvActionParaBullets::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (GetChecked()) {
        edit->RemoveParaLists(false);
        return;
    }
    int32_t listNo = AskStyleNeeded(*edit);
    if (listNo < 0) {
        TRPListInfos& lists = edit->GetStyle()->GetListStyles();
        const int32_t before = lists.Count();
        listNo = lists.FindListStyleByLevels(ListLevels, "2", true);
        // A grown count shows that the search added a style instead of finding one; only an added
        // style is reported.
        if (lists.Count() > before) RPAEvents().DoAddStyle(*this, *lists.GetItem(listNo));
    }
    // The start number 1 goes with a false use flag; the gallery command passes the user's choice
    // in the same two places.
    edit->ApplyParaList(listNo, -1, 1, false, false);
}

TrvActionParaNumbering::TrvActionParaNumbering() {
    MessageId = 70;
    FillDefaultLevels(ListLevels);
}

void TrvActionParaNumbering::FillDefaultLevels(TRPListLevelCollection& Levels) const {
    Levels.Clear();
    for (int32_t i = 0; i < kDefaultLevelCount; ++i) {
        TRPListLevel& level = AddDefaultLevel(Levels, i);
        level.ListType = rplstDecimal;
        // The placeholder index equals the level: level 2 gets "%2:s.", with no reference to
        // levels 0 and 1.
        level.FormatString = "%" + std::to_string(i) + ":s.";
        level.GetFont().SetSize(10);
    }
}

// Tries four sources in order, each only while listNo is still negative: a matching list in or
// beside the selection, an unused style with equal levels, the panel's event, and finally a new
// style.
void TrvActionParaNumbering::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (GetChecked()) {
        edit->RemoveParaLists(false);
        return;
    }
    TRPListInfos& lists = edit->GetStyle()->GetListStyles();
    int32_t listNo = -1;
    // A list of this definition just above or below goes on.
    TCustomRichPaneEdit& inner = edit->GetInnermostEditor();
    const TCustomRPData& data = inner.RPData();
    int32_t first = 0, last = 0;
    SelectedParagraphs(inner, first, last);
    // One item further on each side reaches into the neighbouring paragraphs, and the second
    // expansion takes them in whole. With paragraphs at items 0-2, 3-5 and 6-9 and the middle one
    // selected, 3-5 becomes 2-6 and then 0-9. At either end of the document that side stays put.
    if (first > 0) --first;
    if (last < data.GetItemCount() - 1) ++last;
    data.ExpandToParas(first, last, first, last);
    // The first match in document order wins, so between matching lists above and below, the upper
    // one is continued.
    for (int32_t i = first; i <= last && listNo < 0; ++i) {
        if (!data.IsParaStart(i)) continue;
        const int32_t found = ParagraphList(data, i);
        if (found >= 0 && found < lists.Count() && lists.GetItem(found)->Levels.IsEqual(ListLevels))
            listNo = found;
    }
    if (listNo < 0) listNo = RPAFindUnusedListStyle(*edit, &ListLevels, nullptr);
    if (listNo < 0) listNo = AskStyleNeeded(*edit);
    if (listNo < 0) {
        // Add appends, so the new style's number is Count - 1. The event comes after the fields
        // are set, so that its handler sees the finished style.
        TRPListInfo& added = *lists.Add();
        added.Levels.Assign(ListLevels);
        added.StyleName = "2";
        added.Standard = false;
        added.OneLevelPreview = true;
        listNo = lists.Count() - 1;
        RPAEvents().DoAddStyle(*this, added);
    }
    edit->ApplyParaList(listNo, -1, 1, false, false);
}

// ---- the gallery command ----

TrvActionParaList::TrvActionParaList() {
    MessageId = 66;
}

// Clearing both links withdraws the free notifications, so a toggle that outlives this action does
// not notify a destroyed object.
TrvActionParaList::~TrvActionParaList() {
    SetBullets(nullptr);
    SetNumbering(nullptr);
}

// The toggle is referenced, not owned; the free notification lets Notification clear the pointer
// if the toggle is destroyed first. The old registration is withdrawn before the new one is made,
// so setting the same toggle again is harmless.
void TrvActionParaList::SetBullets(TrvActionParaBullets* Value) {
    if (bullets_) bullets_->RemoveFreeNotification(this);
    bullets_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TrvActionParaList::SetNumbering(TrvActionParaNumbering* Value) {
    if (numbering_) numbering_->RemoveFreeNotification(this);
    numbering_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TrvActionParaList::Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) {
    TrvAction::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    if (&AComponent == static_cast<rtl::TComponent*>(bullets_)) bullets_ = nullptr;
    if (&AComponent == static_cast<rtl::TComponent*>(numbering_)) numbering_ = nullptr;
}

// The type Switcher selects the kind, so numbering levels do not reach bullet toggles. Named is
// updated even when it sits in another action list, and is skipped in the loop because it already
// has the levels.
template <class Switcher>
void TrvActionParaList::UpdateSwitchers(Switcher* Named, const TRPListLevelCollection& Levels) {
    if (Named) Named->SetListLevels(Levels);
    if (!UpdateAllSwitchers || !GetActionList()) return;
    const gui::TActionList& owner = *GetActionList();
    for (int32_t i = 0; i < owner.Count(); ++i)
        if (auto* other = dynamic_cast<Switcher*>(&owner.GetAction(i)); other && other != Named)
            other->SetListLevels(Levels);
}

void TrvActionParaList::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    TfrmRPListGallery gallery;
    gallery.InitFromEditor(*edit);
    if (gallery.ShowModal() != gui::mrOk) return;
    TRPListInfo* chosen = nullptr;
    int32_t listNo = -1, startFrom = 1;
    bool useStartFrom = false;
    gallery.GetResult(chosen, listNo, useStartFrom, startFrom);
    // OK with no chosen style means that the lists are to go; cancelling has already returned
    // without a change.
    if (!chosen) {
        edit->RemoveParaLists(false);
        return;
    }
    TRPListInfos& lists = edit->GetStyle()->GetListStyles();
    // A number past the end names no style of this document, so the search below starts afresh.
    if (listNo >= lists.Count()) listNo = -1;
    // A numbered choice without a list number looks for an unused style, so that it does not join
    // an existing list. Bullets, further down, have no count to keep apart and may share an equal
    // style.
    if (chosen->HasNumbering()) {
        if (listNo < 0) listNo = RPAFindUnusedListStyle(*edit, nullptr, chosen);
        if (listNo < 0) listNo = RPAEvents().DoStyleNeeded(*this, *edit->GetStyle(), *chosen);
        if (listNo < 0) {
            TRPListInfo& added = *lists.Add();
            added.Assign(*chosen);
            added.Standard = false;
            listNo = lists.Count() - 1;
            RPAEvents().DoAddStyle(*this, added);
        }
        edit->ApplyParaList(listNo, -1, startFrom, useStartFrom, false);
        // A list numbered on only some of its levels is applied but not handed to the toggles.
        if (lists.GetItem(listNo)->AllNumbered())
            UpdateSwitchers(numbering_, lists.GetItem(listNo)->Levels);
        return;
    }
    if (listNo < 0) listNo = RPAEvents().DoStyleNeeded(*this, *edit->GetStyle(), *chosen);
    if (listNo < 0) {
        const int32_t before = lists.Count();
        listNo = lists.FindEqualStyle(*chosen, true);
        if (lists.Count() > before) RPAEvents().DoAddStyle(*this, *lists.GetItem(listNo));
    }
    edit->ApplyParaList(listNo, -1, 1, false, false);
    // The levels come from the style actually applied, which the event may have supplied, so the
    // toggles match what the document now holds.
    UpdateSwitchers(bullets_, lists.GetItem(listNo)->Levels);
}

} // namespace richtext
