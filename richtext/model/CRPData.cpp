// The document's item list: access to texts, styles, paragraphs and tags,
// appending in every form, freeing, checkpoints, paragraph and line
// navigation, sharing the list, and the settings and events that a
// document asks of its root.
#include "richtext/model/CRPData.h"

#include "platform/gui/Beep.h"

#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPUni.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/TextBoundaries.h"

#include <algorithm>

namespace richtext {

// The fallback of GetDelimiters when a document is its own root. IsAnsiDelimiter searches it byte
// by byte, so each byte stands for one delimiter.
const std::string_view RPDefaultDelimiters = " .;,:(){}\"/\\<>!?[]\x91\x92\x93\x94-+*=\xA0\x84";

// ---- the font table of an RTF export ----

int32_t TRPRTFFontTable::IndexOf(std::string_view FontName, gui::TFontCharset Charset) const {
    // Name and charset must both match, the name without regard to case, so one font used with two
    // charsets takes two entries.
    for (int32_t i = 0; i < Count(); ++i)
        if (items_[i].Charset == Charset && rtl::AnsiSameText(items_[i].FontName, FontName))
            return i;
    return -1;
}

// New fonts go at the end and nothing is reordered, so an index handed out earlier stays valid.
// With two fonts in the table, a third returns 2, and asking for it again returns 2 as well.
int32_t TRPRTFFontTable::AddUnique(std::string_view FontName, gui::TFontCharset Charset) {
    int32_t index = IndexOf(FontName, Charset);
    if (index >= 0) return index;
    items_.push_back({std::string(FontName), Charset});
    return Count() - 1;
}

// ---- the item list ----

int32_t TRPItemList::Check(int32_t Index) const {
    // Returns the index it was given, so a caller can check and use it in one expression.
    if (Index < 0 || Index >= Count()) throw ERichPaneError("Item index is out of bounds");
    return Index;
}

void TRPItemList::Add(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item) {
    entries_.push_back({std::move(Text), std::move(Item)});
}

void TRPItemList::Insert(int32_t Index, std::string Text, std::unique_ptr<TCustomRPItemInfo> Item) {
    // An index equal to the count is accepted and means append; anything else outside the list
    // throws before the entries are touched.
    if (Index != Count()) Check(Index);
    entries_.insert(entries_.begin() + Index, Entry{std::move(Text), std::move(Item)});
}

// Inserts the whole run in one go, so the entries behind it shift once rather than once per item.
// The entries are moved, which passes ownership of the items to the list.
void TRPItemList::InsertRun(int32_t Index, std::vector<TRPItemEntry> Entries) {
    if (Index != Count()) Check(Index);
    entries_.insert(entries_.begin() + Index, std::make_move_iterator(Entries.begin()),
                    std::make_move_iterator(Entries.end()));
}

std::vector<TRPItemEntry> TRPItemList::TakeRun(int32_t First, int32_t Count) {
    if (Count <= 0) return {};
    Check(First);
    // Both ends are checked before anything moves, so a bad range throws and leaves the list
    // whole. For First 2 and Count 3 the checked indexes are 2 and 4.
    Check(First + Count - 1);
    std::vector<TRPItemEntry> taken(std::make_move_iterator(entries_.begin() + First),
                                    std::make_move_iterator(entries_.begin() + First + Count));
    // The moved entries are still in the list as empty shells until this erase closes the gap.
    entries_.erase(entries_.begin() + First, entries_.begin() + First + Count);
    return taken;
}

// Removes entries and destroys whatever items they still hold, with no notification and no
// checkpoint work. DeleteItemRange therefore runs FreeItemNo over the range first.
void TRPItemList::Delete(int32_t First, int32_t Count) {
    if (Count <= 0) return;
    Check(First);
    Check(First + Count - 1);
    entries_.erase(entries_.begin() + First, entries_.begin() + First + Count);
}

// Hands over the items in document order and drops their texts. The list is already empty when the
// caller starts to free them.
std::vector<std::unique_ptr<TCustomRPItemInfo>> TRPItemList::TakeAll() {
    std::vector<std::unique_ptr<TCustomRPItemInfo>> items;
    for (Entry& e : entries_)
        items.push_back(std::move(e.Item));
    entries_.clear();
    return items;
}

int32_t TRPItemList::IndexOf(const TCustomRPItemInfo* Item) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (entries_[i].Item.get() == Item) return i;
    return -1;
}

// ---- construction ----

RTL_DEFINE_CLASS(TCustomRPData, rtl::TPersistent);

// items_ starts on the document's own list, so ownItems_ has to be initialised before it.
// ShareItemsFrom and TakeItemsFrom later point items_ at another document's list, while ownItems_
// stays here.
TCustomRPData::TCustomRPData()
    : ownItems_(std::make_unique<TRPItemList>()), items_(ownItems_.get()) {}

TCustomRPData::~TCustomRPData() {
    // The hook runs first, while the items and the pending checkpoint still exist.
    if (RPDocumentDestroyed) RPDocumentDestroyed(*this);
    // Derived documents clear themselves while they can still answer; what
    // is left goes without notifications.
    if (!SharesItems())
        for (std::unique_ptr<TCustomRPItemInfo>& item : items_->TakeAll())
            if (item) FreeItem(std::move(item), true);
    // A pending checkpoint was never linked to the chain, so it is deleted without unlinking, and
    // the count no longer matters.
    FreeCheckpoint(NotAddedCP, false, false);
}

// Returns null for a document that is its own root. AskRoot and TellRoot depend on this: without
// it such a document would forward a request to itself without end.
TCustomRPData* TCustomRPData::ForwardRoot() const {
    TCustomRPData* root = GetRootData();
    return root != this ? root : nullptr;
}

TCustomRPData* TCustomRPData::ForwardRealRoot() const {
    TCustomRPData* root = GetRealRootData();
    return root != this ? root : nullptr;
}

// ---- texts, styles and paragraphs ----

std::string TCustomRPData::GetItemAnsiText(int32_t ItemNo) const {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    const std::string& text = GetRawItemText(ItemNo);
    // A negative style number marks an item that isn't text. Its string, such as a bullet's name,
    // is returned as stored, like text that is already in ANSI form.
    if (item.StyleNo < 0 || !RPIsUnicodeText(item.ItemOptions)) return text;
    return RPUnicodeToAnsi(GetStyleCodePage(GetItemStyle(ItemNo)), text);
}

std::string TCustomRPData::ItemUnicodeToRaw(int32_t ItemNo, std::u16string_view Text) const {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    std::string raw = RPWideStringToRaw(Text);
    // Only a Unicode text item keeps the two-byte form. Other items get bytes in the code page of
    // their resolved style, and for a negative style that is the style sheet's default code page.
    if (item.StyleNo >= 0 && RPIsUnicodeText(item.ItemOptions)) return raw;
    return RPUnicodeToAnsi(GetStyleCodePage(GetItemStyle(ItemNo)), raw);
}

void TCustomRPData::SetItemUnicodeText(int32_t ItemNo, std::u16string_view Text) {
    SetRawItemText(ItemNo, ItemUnicodeToRaw(ItemNo, Text));
}

int32_t TCustomRPData::GetItemLength(int32_t ItemNo) const {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    // An item that isn't text counts as one character, whatever string it carries.
    if (item.StyleNo < 0) return 1;
    return RPTextLength(GetRawItemText(ItemNo), item.ItemOptions);
}

// Text offsets count from 1 and lie between characters, while other items have only 0 (before) and
// 1 (after). The text "abc" thus runs from offset 1 to 4, as GetItemEndOffset computes it.
int32_t TCustomRPData::GetItemStartOffset(int32_t ItemNo) const {
    return GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int32_t TCustomRPData::GetItemEndOffset(int32_t ItemNo) const {
    return GetItem(ItemNo)->StyleNo >= 0 ? GetItemLength(ItemNo) + 1 : 1;
}

int32_t TCustomRPData::GetItemStyle(int32_t ItemNo) const {
    return GetEffectiveStyle(*GetItem(ItemNo));
}

int32_t TCustomRPData::GetEffectiveStyle(const TCustomRPItemInfo& Item) const {
    return ResolveStyleNo(Item.StyleNo, Item.ParaNo);
}

int32_t TCustomRPData::ResolveStyleNo(int32_t StyleNo, int32_t ParaNo) const {
    // Only the placeholder rpsDefStyleNo is replaced; other numbers, negative item kinds included,
    // pass through. The placeholder becomes the default style of the paragraph, or 0 when the
    // paragraph names none or there is no style sheet. Resolve a number here before using it to
    // index the text styles.
    if (StyleNo != rpsDefStyleNo) return StyleNo;
    const TRPStyle* style = GetRPStyle();
    if (!style) return 0;
    const int32_t def = style->GetParaStyles().GetItem(ParaNo)->DefStyleNo;
    return def < 0 ? 0 : def;
}

void TCustomRPData::SetItemTag(int32_t ItemNo, const TRPTag& Tag) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    if (!(item.Tag == Tag)) item.Tag = Tag;
}

bool TCustomRPData::StartsNewLine(int32_t ItemNo) const {
    // True for a paragraph start and also for a line break inside a paragraph, because AppendItem
    // clears rpioSameAsPrev for both and tells them apart by rpioBR.
    return (GetItemOptions(ItemNo) & rpioSameAsPrev) == 0;
}

bool TCustomRPData::IsParaStart(int32_t ItemNo) const {
    return GetItem(ItemNo)->IsParaStart();
}

bool TCustomRPData::GetPageBreakBefore(int32_t ItemNo) const {
    if (ItemNo < 0 || ItemNo >= GetItemCount()) throw ERichPaneError("Item index is out of bounds");
    if (GetItem(ItemNo)->GetPageBreakBefore()) return true;
    // A list marker carries the break of the paragraph it starts; item 0
    // has nothing before it.
    return ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == rpsListMarker &&
           GetItem(ItemNo - 1)->GetPageBreakBefore();
}

void TCustomRPData::SetPageBreakBefore(int32_t ItemNo, bool Value) {
    if (ItemNo < 0 || ItemNo >= GetItemCount()) throw ERichPaneError("Item index is out of bounds");
    GetItem(ItemNo)->SetPageBreakBefore(Value);
}

// Stops at item 0 even when that item isn't marked as a start, so the result is a usable index for
// any valid ItemNo.
int32_t TCustomRPData::GetFirstParaItem(int32_t ItemNo) const {
    while (ItemNo > 0 && !IsParaStart(ItemNo))
        --ItemNo;
    return ItemNo;
}

int32_t TCustomRPData::GetFirstLineItem(int32_t ItemNo) const {
    while (ItemNo > 0 && !StartsNewLine(ItemNo))
        --ItemNo;
    return ItemNo;
}

void TCustomRPData::ExpandToParas(int32_t First, int32_t Last, int32_t& NewFirst,
                                  int32_t& NewLast) const {
    // Widens the range in both directions to whole paragraphs. With eight items and paragraphs
    // starting at 0, 3 and 6, the range 4 to 4 becomes 3 to 5: back to the start at 3, then
    // forward until the next item is the start at 6.
    NewFirst = GetFirstParaItem(First);
    NewLast = Last;
    while (NewLast + 1 < GetItemCount() && !IsParaStart(NewLast + 1))
        ++NewLast;
}

// Works like ExpandToParas but stops at line breaks as well, so the range can be smaller than the
// paragraph.
void TCustomRPData::ExpandToLines(int32_t First, int32_t Last, int32_t& NewFirst,
                                  int32_t& NewLast) const {
    NewFirst = GetFirstLineItem(First);
    NewLast = Last;
    while (NewLast + 1 < GetItemCount() && !StartsNewLine(NewLast + 1))
        ++NewLast;
}

void TCustomRPData::ClampItemNo(int32_t& ItemNo) const {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With five items 9 becomes 4 and -2 becomes 0. In an empty document the result is
    // 0, which is not an item, so the caller must still check the count.
    ItemNo = std::clamp(ItemNo, 0, std::max(GetItemCount() - 1, 0));
}

void TCustomRPData::CheckItemClass(int32_t ItemNo, rtl::TPersistentClass ItemClass) const {
    if (!GetItem(ItemNo)->InheritsFrom(ItemClass))
        throw ERichPaneError("Can't get or set this kind of information for this item");
}

int32_t TCustomRPData::FindControlItemNo(const rtl::TComponent* Control) const {
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->OwnsControl(Control)) return i;
    return -1;
}

void TCustomRPData::GetBulletProps(int32_t ItemNo, std::string& Name,
                                   gui::TCustomImageList*& ImageList, int32_t& ImageIndex,
                                   TRPTag& Tag) const {
    // The class is checked first because the static_cast below does no check of its own; an item
    // of another class throws here.
    CheckItemClass(ItemNo, TRPBulletItemInfo::StaticClass());
    const auto& bullet = static_cast<const TRPBulletItemInfo&>(*GetItem(ItemNo));
    Name = GetRawItemText(ItemNo);
    ImageList = bullet.ImageList;
    ImageIndex = bullet.ImageIndex;
    Tag = bullet.Tag;
}

void TCustomRPData::SetBulletProps(int32_t ItemNo, const std::string& Name,
                                   gui::TCustomImageList* ImageList, int32_t ImageIndex,
                                   const TRPTag& Tag) {
    // The check precedes every assignment, so an item of the wrong class is left unchanged. The
    // name is stored as the item's text, where GetBulletProps reads it.
    CheckItemClass(ItemNo, TRPBulletItemInfo::StaticClass());
    auto& bullet = static_cast<TRPBulletItemInfo&>(*GetItem(ItemNo));
    SetRawItemText(ItemNo, Name);
    bullet.ImageList = ImageList;
    bullet.ImageIndex = ImageIndex;
    SetItemTag(ItemNo, Tag);
}

bool TCustomRPData::GetItemExtraIntProperty(int32_t ItemNo, TRPExtraItemProperty Prop,
                                            int32_t& Value) const {
    return GetItem(ItemNo)->GetExtraIntProperty(Prop, Value);
}

bool TCustomRPData::GetItemExtraStrProperty(int32_t ItemNo, TRPExtraItemStrProperty Prop,
                                            std::string& Value) const {
    return GetItem(ItemNo)->GetExtraStrProperty(Prop, Value);
}

TRPBiDiMode TCustomRPData::GetItemBiDiMode(int32_t ItemNo) const {
    const TCustomRPItemInfo& item = *GetItem(ItemNo);
    const TRPStyle* style = GetRPStyle();
    // Direction is looked up from the narrowest scope outwards: the text style, then the paragraph
    // style, then the document. The first one that isn't rpbdUnspecified wins, so a right-to-left
    // paragraph is overridden only by a text style that sets a direction. Items that aren't text
    // start at the paragraph.
    if (style && item.StyleNo >= 0) {
        TRPBiDiMode mode = style->GetTextStyles().GetItem(GetItemStyle(ItemNo))->BiDiMode;
        if (mode != rpbdUnspecified) return mode;
    }
    return GetParaBiDiMode(item.ParaNo);
}

TRPBiDiMode TCustomRPData::GetParaBiDiMode(int32_t ParaNo) const {
    if (const TRPStyle* style = GetRPStyle()) {
        TRPBiDiMode mode = style->GetParaStyles().GetItem(ParaNo)->BiDiMode;
        if (mode != rpbdUnspecified) return mode;
    }
    return GetBiDiMode();
}

int32_t TCustomRPData::GetStyleCodePage(int32_t StyleNo) const {
    const TRPStyle* style = GetRPStyle();
    if (!style) return 0;
    // StyleNo must already be resolved, since a number that isn't negative indexes the text styles
    // directly. Negative numbers have no style and take the default code page.
    if (StyleNo < 0) return style->DefCodePage;
    const gui::TFontCharset charset = style->GetTextStyles().GetItem(StyleNo)->Charset;
    // The default charset doesn't name a script, so the style sheet's code page decides for it.
    return charset == gui::DEFAULT_CHARSET ? style->DefCodePage : RPCharsetToCodePage(charset);
}

uint32_t TCustomRPData::GetStyleLocale(int32_t StyleNo) const {
    const TRPStyle* style = GetRPStyle();
    if (!style || StyleNo < 0) return RPMakeLocale(0);
    return RPMakeLocale(RPCharsetToLanguage(style->GetTextStyles().GetItem(StyleNo)->Charset));
}

int32_t TCustomRPData::GetDefaultCodePage() const {
    const TRPStyle* style = GetRPStyle();
    return style ? style->DefCodePage : 0;
}

bool TCustomRPData::IsAnsiDelimiter(char Ch) const {
    return GetDelimiters().find(Ch) != std::string::npos;
}

bool TCustomRPData::IsDelimiter(std::string_view Text, int32_t Position,
                                uint8_t ItemOptions) const {
    // Position counts characters from 1. A position outside the text is answered with false rather
    // than an error, so callers may probe one step past either end.
    if (Position < 1) return false;
    if (RPIsUnicodeText(ItemOptions)) {
        // Two bytes per character, low byte first: position 3 reads bytes 4 and 5, and 2C 00 gives
        // 44, the comma.
        const size_t at = 2 * static_cast<size_t>(Position - 1);
        if (at + 1 >= Text.size()) return false;
        const unsigned unit = static_cast<uint8_t>(Text[at]) | static_cast<uint8_t>(Text[at + 1])
                                                                   << 8;
        // The delimiters are single bytes, so a unit above 255 can't be one. Without this test the
        // cast would cut it down to its low byte and could match by accident.
        return unit <= 255 && IsAnsiDelimiter(static_cast<char>(unit));
    }
    if (static_cast<size_t>(Position) > Text.size()) return false;
    return IsAnsiDelimiter(Text[Position - 1]);
}

namespace {
bool IsUnicodeTextItem(const TCustomRPItemInfo& item) {
    return item.StyleNo >= 0 && RPIsUnicodeText(item.ItemOptions);
}

// The character boundary after (or before) unit Unit of UTF-16LE raw text,
// -1 for none. A boundary depends on the few characters around it, so only
// a window of the text around the unit is read, widened while the boundary
// found is the window's own edge: time independent of the item's length.
int32_t RawCharacterBoundary(std::string_view Raw, int32_t Unit, bool Forward) {
    const auto length = static_cast<int32_t>(Raw.size() / 2);
    auto at = [&](int32_t i) {
        return static_cast<char16_t>(static_cast<uint8_t>(Raw[2 * i]) |
                                     static_cast<uint8_t>(Raw[2 * i + 1]) << 8);
    };
    // The nearest possible boundary, when it is one whatever the context.
    const int32_t nearest = Forward ? Unit + 1 : Unit - 1;
    // The two ends of the text are boundaries without asking the library, provided Unit itself
    // lies in the text. In a text of five units, going forward from 4 gives 5 and going back from
    // 1 gives 0.
    if (nearest == 0 || nearest == length) {
        // Between two units that break whatever surrounds them, as with plain letters, the answer
        // is one step away and no window has to be copied.
        if (Unit >= 0 && Unit <= length) return nearest;
    } else if (nearest > 0 && nearest < length && Unit >= 0 && Unit <= length &&
               rtl::IsBoundaryBetween(at(nearest - 1), at(nearest))) {
        return nearest;
    }
    // With 1000 units and Unit 100, the first window covers 68 to 133. If the boundary found is
    // 133, the cut itself may have caused it, so reach doubles and the window becomes 36 to 165.
    // The loop ends at the latest when the window reaches the end of the text on the searched
    // side, because an edge there is a real boundary.
    for (int32_t reach = 32;; reach *= 2) {
        const int32_t from = std::clamp(Unit - reach, 0, length);
        const int32_t to = std::min(length, Unit + 1 + reach);
        const std::u16string text = RPRawToWideString(Raw.substr(2 * from, 2 * (to - from)));
        const int32_t found = Forward ? rtl::NextCharacterBoundary(text, Unit - from)
                                      : rtl::PreviousCharacterBoundary(text, Unit - from);
        if (found < 0) return -1;
        const bool atEdge = Forward ? found == to - from && to < length : found == 0 && from > 0;
        // The library counts from the start of the window, so from is added to get back to units
        // of the whole text.
        if (!atEdge) return from + found;
    }
}
} // namespace

int32_t TCustomRPData::GetNextCharPos(std::string_view Text, int32_t ItemNo, int32_t Offset) const {
    if (!IsUnicodeTextItem(*GetItem(ItemNo))) return Offset + 1;
    // Offsets count from 1 and units from 0, hence the -1 here and the +1 below. For a surrogate
    // pair at the start of the text, offset 1 becomes unit 0, the boundary is 2 and the result is
    // offset 3, so the pair is never split. When no boundary is found the step is a single unit.
    const int32_t boundary = RawCharacterBoundary(Text, Offset - 1, true);
    return boundary < 0 ? Offset + 1 : boundary + 1;
}

int32_t TCustomRPData::GetPrevCharPos(std::string_view Text, int32_t ItemNo, int32_t Offset) const {
    if (!IsUnicodeTextItem(*GetItem(ItemNo))) return Offset - 1;
    // The mirror of GetNextCharPos: behind a leading surrogate pair, offset 3 is unit 2, the
    // boundary before it is 0 and the result is offset 1.
    const int32_t boundary = RawCharacterBoundary(Text, Offset - 1, false);
    return boundary < 0 ? Offset - 1 : boundary + 1;
}

void TCustomRPData::Beep() const {
    const TRPStyle* style = GetRPStyle();
    if (style && style->UseSound) gui::MessageBeep(0);
}

// ---- appending ----

void TCustomRPData::AddItem(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item) {
    AppendItem(std::move(Text), std::move(Item), false);
}

void TCustomRPData::AppendItemUnchanged(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item) {
    AppendItem(std::move(Text), std::move(Item), true);
}

// Ties the checkpoint to the end of the chain and to its item in both directions. It leaves
// CPCount alone, because a pending checkpoint was counted when it was created; a caller linking
// any other one must count it.
void TCustomRPData::LinkCheckpointAfterLast(TRPCPInfo& CP, TCustomRPItemInfo& Item) {
    CP.Prev = LastCP;
    CP.Next = nullptr;
    if (LastCP)
        LastCP->Next = &CP;
    else
        FirstCP = &CP;
    LastCP = &CP;
    CP.ItemInfo = &Item;
    Item.Checkpoint = &CP;
}

void TCustomRPData::AppendItem(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item,
                               bool Unchanged) {
    if (!Item) return;
    if (!Unchanged) {
        const int32_t count = GetItemCount();
        // A paragraph number of -1 asks to go on in the last paragraph. That needs a previous item
        // that doesn't fill its line; otherwise the item starts a new line below, and the -1 turns
        // into paragraph 0.
        if (Item->ParaNo == -1 && count > 0 &&
            !GetItem(count - 1)->GetBoolProperty(iqOccupiesLine)) {
            Item->SetContinuesPrevItem(true);
            Item->ParaNo = GetItem(count - 1)->ParaNo;
        } else {
            // A marker never ends the list: it gets an empty text first.
            if (count > 0 && GetItem(count - 1)->StyleNo == rpsListMarker) AddText({}, 0, -1);
            Item->ItemOptions &= ~rpioSameAsPrev;
            // A line break inside the paragraph takes the place of a new paragraph when the item
            // asks for it or the document forbids new paragraphs. The first item and items that
            // fill their line are excepted. The flag is then set or cleared explicitly, so a value
            // the item brought along doesn't survive.
            const bool lineBreak = (Item->GetBR() || !AllowNewPara) &&
                                   !Item->GetBoolProperty(iqOccupiesLine) && GetItemCount() > 0;
            if (lineBreak)
                Item->ItemOptions |= rpioBR;
            else
                Item->ItemOptions &= ~rpioBR;
            if (Item->ParaNo == -1) Item->ParaNo = 0;
        }
    }
    if (TRPCPInfo* own = Item->Checkpoint) {
        // The item keeps its own checkpoint (a copy, or one moved from
        // another document); a pending one waits for the next item rather
        // than being lost.
        Item->Checkpoint = nullptr;
        // This checkpoint is new to the document's count, unlike the pending one below, which
        // AddNamedCheckpoint has already counted.
        ++CPCount;
        LinkCheckpointAfterLast(*own, *Item);
    } else if (NotAddedCP) {
        LinkCheckpointAfterLast(*NotAddedCP, *Item);
        NotAddedCP = nullptr;
    }
    Item->UpdatePaletteInfo(GetDoInPaletteMode(), false, GetPaletteHandle(), GetLogicalPalette());
    // Gets the text before it is stored, so that a change the item makes to it ends up in the
    // list.
    Item->BeforeInsert(this, Text, false);
    // The unique_ptr is empty after the move, so the plain pointer is kept for AfterInsert. That
    // call comes last because it passes the item's index, which exists only once the item is in
    // the list.
    TCustomRPItemInfo* item = Item.get();
    items_->Add(std::move(Text), std::move(Item));
    item->AfterInsert(this, GetItemCount() - 1);
}

void TCustomRPData::InsertItemAt(int32_t Index, std::string Text,
                                 std::unique_ptr<TCustomRPItemInfo> Item) {
    std::vector<TRPItemEntry> one;
    one.push_back({std::move(Text), std::move(Item)});
    InsertItemsAt(Index, std::move(one));
}

// Inserts a prepared run. Unlike AppendItem, it doesn't work out paragraph flags or link
// checkpoints; the items must arrive with the flags they need. Entries must hold an item, as each
// is used without a null test.
void TCustomRPData::InsertItemsAt(int32_t Index, std::vector<TRPItemEntry> Items) {
    for (TRPItemEntry& entry : Items)
        entry.Item->BeforeInsert(this, entry.Text, false);
    const int32_t count = static_cast<int32_t>(Items.size());
    items_->InsertRun(Index, std::move(Items));
    // In document order, so that each item finds the ones before it done.
    for (int32_t i = Index; i < Index + count; ++i) {
        // AfterInsert and both registrations take the item's final index, so they wait until the
        // whole run is in the list.
        GetItem(i)->AfterInsert(this, i);
        AddSeqToList(i);
        AddMarkerToList(i);
    }
}

int32_t TCustomRPData::ParaForLookup(int32_t ParaNo) const {
    // Finds the paragraph whose default style applies before the item exists: -1 stands for the
    // paragraph of the last item, or 0 in an empty document.
    if (ParaNo != -1) return ParaNo;
    return GetItemCount() > 0 ? GetItem(GetItemCount() - 1)->ParaNo : 0;
}

namespace {
// Without a style sheet nothing counts as Unicode, so text is then stored in ANSI form.
bool IsUnicodeStyle(const TRPStyle* style, int32_t styleNo) {
    return style && styleNo >= 0 && style->GetTextStyles().GetItem(styleNo)->Unicode;
}
} // namespace

void TCustomRPData::AppendRawText(std::string Text, int32_t StyleNo, int32_t ParaNo,
                                  const TRPTag& Tag) {
    std::unique_ptr<TCustomRPItemInfo> item = RPCreateItemOfClass(RPTextItemClass, this);
    item->StyleNo = StyleNo < 0 ? rpsDefStyleNo : StyleNo;
    item->ParaNo = ParaNo;
    item->Tag = Tag;
    // The text is flagged here, not converted: its bytes must already have the form that the
    // resolved style calls for. The other append methods do that conversion before they get here.
    if (IsUnicodeStyle(GetRPStyle(), ResolveStyleNo(item->StyleNo, ParaForLookup(ParaNo)))) {
        RPCheckUnicodeLength(static_cast<int64_t>(Text.size()));
        item->ItemOptions |= rpioUnicode;
    }
    AddItem(std::move(Text), std::move(item));
}

void TCustomRPData::AppendTextWithTag(std::string Text, int32_t StyleNo, int32_t ParaNo,
                                      const TRPTag& Tag) {
    // Tabs become blanks only when the style sheet asks for it.
    const TRPStyle* style = GetRPStyle();
    // Without a style sheet this branch runs too, and ReplaceTabs then uses its own count of 8.
    // Tabs are kept only when a style sheet has SpacesInTab at 0 or less.
    if (!style || style->SpacesInTab > 0) {
        const int32_t resolved =
            ResolveStyleNo(StyleNo < 0 ? rpsDefStyleNo : StyleNo, ParaForLookup(ParaNo));
        Text = ReplaceTabs(Text, resolved, IsUnicodeStyle(style, resolved));
    }
    AppendRawText(std::move(Text), StyleNo, ParaNo, Tag);
}

void TCustomRPData::AddText(std::string Text, int32_t StyleNo, int32_t ParaNo) {
    AppendTextWithTag(std::move(Text), StyleNo, ParaNo, {});
}

void TCustomRPData::AppendRawAnsiText(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                                      const TRPTag& Tag) {
    if (StyleNo < 0) StyleNo = rpsDefStyleNo;
    const int32_t resolved = ResolveStyleNo(StyleNo, ParaForLookup(ParaNo));
    std::string text(Text);
    // Converts to the storage form of the style and goes straight to AppendRawText, so tabs stay
    // in the text. AppendAnsiTextWithTag does the same conversion but expands tabs.
    if (IsUnicodeStyle(GetRPStyle(), resolved))
        text = RPAnsiToUnicode(GetStyleCodePage(resolved), text);
    AppendRawText(std::move(text), StyleNo, ParaNo, Tag);
}

void TCustomRPData::AppendAnsiTextWithTag(std::string_view Text, int32_t StyleNo, int32_t ParaNo,
                                          const TRPTag& Tag) {
    if (StyleNo < 0) StyleNo = rpsDefStyleNo;
    const int32_t resolved = ResolveStyleNo(StyleNo, ParaForLookup(ParaNo));
    std::string text(Text);
    if (IsUnicodeStyle(GetRPStyle(), resolved))
        text = RPAnsiToUnicode(GetStyleCodePage(resolved), text);
    // Conversion comes before the tabs are replaced, because AppendTextWithTag picks the one-byte
    // or two-byte replacement by the style and expects the text in that form.
    AppendTextWithTag(std::move(text), StyleNo, ParaNo, Tag);
}

void TCustomRPData::AppendUnicodeTextWithTag(std::u16string_view Text, int32_t StyleNo,
                                             int32_t ParaNo, const TRPTag& Tag) {
    if (StyleNo < 0) StyleNo = rpsDefStyleNo;
    const int32_t resolved = ResolveStyleNo(StyleNo, ParaForLookup(ParaNo));
    std::string text = RPWideStringToRaw(Text);
    // The wide text is already in raw two-byte form. Only a style that isn't Unicode needs the
    // step down to its code page, where characters outside that page can't be kept.
    if (!IsUnicodeStyle(GetRPStyle(), resolved))
        text = RPUnicodeToAnsi(GetStyleCodePage(resolved), text);
    AppendTextWithTag(std::move(text), StyleNo, ParaNo, Tag);
}

int32_t TCustomRPData::AddNamedCheckpoint(const std::string& Name, bool RaiseEvent,
                                          const TRPTag& Tag) {
    // Only one checkpoint can wait at a time. With three counted, the first call returns 3 and
    // raises the count to 4; a second call before the next append returns 3 again and ignores its
    // arguments. AppendItem links the waiting checkpoint to the next item that brings none of its
    // own.
    if (NotAddedCP) return CPCount - 1;
    NotAddedCP = new TRPCPInfo;
    NotAddedCP->Name = Name;
    NotAddedCP->RaiseEvent = RaiseEvent;
    NotAddedCP->Tag = Tag;
    return CPCount++;
}

std::string TCustomRPData::ReplaceTabs(std::string_view Text, int32_t StyleNo, bool Unicode) const {
    const TRPStyle* style = GetRPStyle();
    int32_t count = 8;
    if (style) {
        count = style->SpacesInTab;
        // The style decides the encoding whenever there is a style sheet; the Unicode argument
        // counts only without one.
        Unicode = IsUnicodeStyle(style, StyleNo);
    }
    return Unicode ? RPReplaceUnicodeTabs(Text, count) : RPReplaceTabs(Text, count);
}

// ---- freeing ----

void TCustomRPData::FreeItem(std::unique_ptr<TCustomRPItemInfo> Item, bool Clearing) {
    if (!Item) return;
    // Deregisters the item while it is still alive. The item itself is destroyed when the
    // parameter goes out of scope, after its checkpoint has been dealt with.
    RemoveFromLists(*Item, Clearing);
    if (TRPCPInfo* cp = Item->Checkpoint) {
        Item->Checkpoint = nullptr;
        // A linked checkpoint points back at its item. One that doesn't was never in the chain or
        // the count, so unlinking it would make CPCount too low.
        if (cp->ItemInfo == Item.get())
            FreeCheckpoint(cp, true, true);
        else
            delete cp; // a copy the item carried, never linked
    }
}

void TCustomRPData::FreeItemNo(int32_t ItemNo, bool Clearing) {
    TCustomRPItemInfo* item = GetItem(ItemNo);
    if (!item) return;
    // The notifications run while the item is still in the list, so their handlers can look it up
    // by number. The text is a copy, and what a handler does to it isn't stored.
    std::string text = GetRawItemText(ItemNo);
    DoItemAction(rpiaDestroying, item, text, this);
    ControlAction(rpcaDestroy, ItemNo, *item);
    // Takes the item but leaves its entry in place, empty, so the numbers of the items behind it
    // don't shift. DeleteItemRange relies on that and erases the entries in one step afterwards.
    FreeItem(items_->TakeItem(ItemNo), Clearing);
}

std::unique_ptr<TCustomRPItemInfo> TCustomRPData::ExtractItem(int32_t ItemNo) {
    // A bad index throws inside ExtractItems, so front is never called on an empty result.
    return std::move(ExtractItems(ItemNo, 1).front().Item);
}

std::vector<TRPItemEntry> TCustomRPData::ExtractItems(int32_t First, int32_t Count) {
    std::vector<TRPItemEntry> entries = items_->TakeRun(First, Count);
    for (TRPItemEntry& entry : entries)
        if (entry.Item) {
            // The item lives on with the caller, so only its entries in the sequence and marker
            // lists are removed. No destroy notification is sent, and a checkpoint on the item
            // stays as it is.
            RemoveSeqFromList(*entry.Item, false);
            RemoveMarkerFromList(*entry.Item, false);
        }
    return entries;
}

void TCustomRPData::DeleteItemRange(int32_t First, int32_t Count, bool Clearing) {
    for (int32_t i = First; i < First + Count; ++i)
        FreeItemNo(i, Clearing);
    items_->Delete(First, Count);
}

void TCustomRPData::DeleteItems(int32_t First, int32_t Count) {
    // Does nothing on a shared list or a range that starts outside the document. A range that is
    // too long is cut: with ten items, First 8 and Count 5 delete two.
    if (SharesItems() || First < 0 || First >= GetItemCount() || Count <= 0) return;
    DeleteItemRange(First, std::min(Count, GetItemCount() - First), false);
}

void TCustomRPData::Clear() {
    // The earlier value of the flag is kept and put back at the end, so a Clear called while
    // another is running doesn't end the outer one's clearing state.
    const uint32_t clearing = State & rpstClearing;
    State |= rpstClearing;
    State &= ~(rpstFirstParaAborted | rpstLastParaAborted);
    FirstParaListNo = FirstParaLevel = -1;
    // A shared list belongs to another document and is left alone; the rest of the state here is
    // still reset.
    if (!SharesItems() && GetItemCount() > 0) DeleteItemRange(0, GetItemCount(), true);
    FreeCheckpoint(NotAddedCP, false, false);
    FirstCP = LastCP = nullptr;
    // Nothing is left to count (the pending checkpoint included).
    CPCount = 0;
    if (rtl::TStringList* properties = GetDocProperties()) properties->Clear();
    State = (State & ~rpstClearing) | clearing;
}

// ---- checkpoints ----

void TCustomRPData::CreateCheckpoint(int32_t ItemNo, const TRPTag& Tag, const std::string& Name,
                                     bool RaiseEvent) {
    TCustomRPItemInfo& item = *GetItem(ItemNo);
    // An item holds at most one checkpoint. SetCheckpointProps is the call that changes an
    // existing one.
    if (item.Checkpoint) throw ERichPaneError("Checkpoint already exists");
    auto* cp = new TRPCPInfo;
    cp->Name = Name;
    cp->Tag = Tag;
    cp->RaiseEvent = RaiseEvent;
    cp->ItemInfo = &item;
    item.Checkpoint = cp;
    // InsertCheckpoint stores the item number itself, so it doesn't matter that the renumbering
    // inside returns early while the count is still 0.
    InsertCheckpoint(*cp, ItemNo);
    ++CPCount;
}

void TCustomRPData::InsertCheckpoint(TRPCPInfo& CP, int32_t ItemNo) {
    if (ItemNo == -1) return;
    // The chain is kept in document order, but stored numbers go stale as items come and go, so
    // they are refreshed before being compared.
    UpdateCPItemNumbers();
    CP.ItemNo = ItemNo;
    CP.Next = CP.Prev = nullptr;
    if (!FirstCP) {
        FirstCP = LastCP = &CP;
        return;
    }
    if (ItemNo < FirstCP->ItemNo) {
        CP.Next = FirstCP;
        FirstCP->Prev = &CP;
        FirstCP = &CP;
        return;
    }
    if (ItemNo >= LastCP->ItemNo) {
        CP.Prev = LastCP;
        LastCP->Next = &CP;
        LastCP = &CP;
        return;
    }
    // Reached only when the number lies between the first and the last, so the walk is sure to
    // meet a larger one. With checkpoints at items 2, 5 and 9, a new one at 7 stops at 9 and is
    // linked between 5 and 9.
    TRPCPInfo* after = FirstCP;
    while (after->ItemNo <= ItemNo)
        after = after->Next;
    CP.Next = after;
    CP.Prev = after->Prev;
    after->Prev->Next = &CP;
    after->Prev = &CP;
}

void TCustomRPData::SetCheckpointProps(int32_t ItemNo, const TRPTag& Tag, const std::string& Name,
                                       bool RaiseEvent) {
    TRPCPInfo* cp = GetItem(ItemNo)->Checkpoint;
    if (!cp) {
        CreateCheckpoint(ItemNo, Tag, Name, RaiseEvent);
        return;
    }
    cp->Tag = Tag;
    cp->Name = Name;
    cp->RaiseEvent = RaiseEvent;
}

void TCustomRPData::GetCheckpointProps(const TRPCPInfo* CP, TRPTag& Tag, std::string& Name,
                                       bool& RaiseEvent) const {
    if (!CP) throw ERichPaneError("Parameter can't be NIL");
    Tag = CP->Tag;
    Name = CP->Name;
    RaiseEvent = CP->RaiseEvent;
}

TRPCPInfo* TCustomRPData::FindCheckpointBefore(int32_t ItemNo) {
    UpdateCPItemNumbers();
    // Going backwards through a chain in document order makes the first match the nearest. With
    // checkpoints at 2, 5 and 9, asking for item 5 returns the one at 2, since the item itself
    // doesn't count.
    for (TRPCPInfo* cp = LastCP; cp; cp = cp->Prev)
        if (cp->ItemNo < ItemNo) return cp;
    return nullptr;
}

void TCustomRPData::UnlinkCheckpoint(TRPCPInfo& CP, bool DecCPCount) {
    CP.ItemInfo = nullptr;
    // A checkpoint without a predecessor is the head only if FirstCP says so. The test, like its
    // twin for LastCP, keeps an unlinked checkpoint from emptying the chain.
    if (CP.Prev)
        CP.Prev->Next = CP.Next;
    else if (FirstCP == &CP)
        FirstCP = CP.Next;
    if (CP.Next)
        CP.Next->Prev = CP.Prev;
    else if (LastCP == &CP)
        LastCP = CP.Prev;
    CP.Next = CP.Prev = nullptr;
    if (DecCPCount) --CPCount;
}

// Unlink is for a checkpoint in the chain; a pending one is freed without it, as it has no
// neighbours. The caller's pointer is set to null, so NotAddedCP can be passed directly and a
// second call does nothing.
void TCustomRPData::FreeCheckpoint(TRPCPInfo*& CP, bool Unlink, bool DecCPCount) {
    if (!CP) return;
    if (Unlink)
        UnlinkCheckpoint(*CP, DecCPCount);
    else if (DecCPCount)
        --CPCount;
    delete CP;
    CP = nullptr;
}

void TCustomRPData::UpdateCPItemNumbers() {
    if (CPCount == 0) return;
    // Every item is visited: the count includes a pending checkpoint and a
    // checkpoint just being linked, so it cannot tell when to stop.
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        TCustomRPItemInfo* item = GetItem(i);
        // Items may be null here while a range is being deleted. A checkpoint that doesn't point
        // back at its item is a carried copy and gets no number.
        if (item && item->Checkpoint && item->Checkpoint->ItemInfo == item)
            item->Checkpoint->ItemNo = i;
    }
}

// ---- sharing ----

void TCustomRPData::ShareItemsFrom(TCustomRPData& Source) {
    if (!ShareItems()) return;
    // Clearing comes before the switch, so that it works on the document's present list and not on
    // the one about to be shared.
    Clear();
    items_ = Source.items_;
}

void TCustomRPData::TakeItemsFrom(TCustomRPData& Source) {
    // Only repoints: nothing is cleared, no permission is asked, and the list stays owned by its
    // present owner, which must outlive this use.
    items_ = Source.items_;
}

void TCustomRPData::UpdateItemsPaletteInfo() {
    // Items of a shared list are left to the document that owns them.
    if (SharesItems()) return;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->UpdatePaletteInfo(GetDoInPaletteMode(), false, GetPaletteHandle(),
                                      GetLogicalPalette());
}

void TCustomRPData::UpdateItemsForData(TCustomRPData* RPData, bool) {
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        // BeforeInsert works on a copy that is then written back, so changes it makes to the text
        // are kept.
        std::string text = GetRawItemText(i);
        GetItem(i)->BeforeInsert(RPData, text, false);
        SetRawItemText(i, std::move(text));
    }
}

void TCustomRPData::GetStoreRange(int32_t, TRPStoreRange& Range) {
    Range.SelectedPartOf = nullptr;
    Range.StartPart = Range.EndPart = nullptr;
    // An empty document has no item to point at, so -1 marks the range. Otherwise the range covers
    // the whole document: a single text "abc" gives item 0 from offset 1 to 4.
    if (GetItemCount() == 0) {
        Range.StartItemNo = Range.EndItemNo = -1;
        Range.StartOffs = Range.EndOffs = 0;
        return;
    }
    Range.StartItemNo = 0;
    Range.StartOffs = GetItemStartOffset(0);
    Range.EndItemNo = GetItemCount() - 1;
    Range.EndOffs = GetItemEndOffset(Range.EndItemNo);
}

// ---- the document's place in its tree ----

TRPStyle* TCustomRPData::GetRPStyle() const {
    // Climbs through the parents until a document answers with its own style sheet. At the top the
    // result is null, and for that reason callers in this file test it before use.
    TCustomRPData* parent = GetParentData();
    return parent && parent != this ? parent->GetRPStyle() : nullptr;
}

int32_t TCustomRPData::GetParentInfo(std::unique_ptr<TRPStoreSubRPData>& Store) const {
    Store.reset();
    return -1;
}

namespace {
// What a document asks or tells its root (or real root): nothing happens
// and the fallback answers when the document is its own root.
template <class TMember, class TFallback, class... TArgs>
auto AskRoot(TCustomRPData* Root, TMember Member, TFallback Fallback, TArgs&&... Args)
    -> decltype((Root->*Member)(std::forward<TArgs>(Args)...)) {
    // The return type is that of the member, so a fallback such as nullptr or 0 converts to it.
    // Arguments are forwarded as they come, which lets reference parameters carry results back
    // from the root; with no root to ask they stay untouched.
    if (!Root) return Fallback;
    return (Root->*Member)(std::forward<TArgs>(Args)...);
}

template <class TMember, class... TArgs>
void TellRoot(TCustomRPData* Root, TMember Member, TArgs&&... Args) {
    if (Root) (Root->*Member)(std::forward<TArgs>(Args)...);
}
} // namespace

// ---- settings of the root: forwarded, or the model's defaults ----

bool TCustomRPData::GetWordWrap() const {
    // Whether a method asks the root or the real root is chosen for each one separately; keep that
    // choice when changing the fallback.
    return AskRoot(ForwardRealRoot(), &TCustomRPData::GetWordWrap, true);
}

TRPOptions TCustomRPData::GetOptions() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetOptions, TRPOptions{});
}

void TCustomRPData::SetOptions(TRPOptions Value) {
    // A document that is its own root stores nothing here, so a root that has options must
    // override both the getter and this setter.
    TellRoot(ForwardRoot(), &TCustomRPData::SetOptions, Value);
}

TRPFOptions TCustomRPData::GetRPFOptions() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetRPFOptions, TRPFOptions{});
}

void TCustomRPData::SetRPFOptions(TRPFOptions Value) {
    TellRoot(ForwardRoot(), &TCustomRPData::SetRPFOptions, Value);
}

TRPRTFOptions TCustomRPData::GetRTFOptions() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetRTFOptions, TRPRTFOptions{});
}

void TCustomRPData::SetRTFOptions(TRPRTFOptions Value) {
    TellRoot(ForwardRoot(), &TCustomRPData::SetRTFOptions, Value);
}

TRPFWarnings TCustomRPData::GetRPFWarnings() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetRPFWarnings, TRPFWarnings{});
}

void TCustomRPData::SetRPFWarnings(TRPFWarnings Value) {
    TellRoot(ForwardRoot(), &TCustomRPData::SetRPFWarnings, Value);
}

TRPFReaderStyleMode TCustomRPData::GetRPFTextStylesReadMode() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetRPFTextStylesReadMode, rpf_sInsertMerge);
}

TRPFReaderStyleMode TCustomRPData::GetRPFParaStylesReadMode() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetRPFParaStylesReadMode, rpf_sInsertMerge);
}

int32_t TCustomRPData::GetMaxLength() const {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::GetMaxLength, 0);
}

intptr_t TCustomRPData::GetPaletteHandle() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetPaletteHandle, 0);
}

const gui::TLogPalette* TCustomRPData::GetLogicalPalette() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetLogicalPalette, nullptr);
}

TRPPaletteAction TCustomRPData::GetDoInPaletteMode() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetDoInPaletteMode, rppaDoNothing);
}

TRPBiDiMode TCustomRPData::GetBiDiMode() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetBiDiMode, rpbdUnspecified);
}

std::string TCustomRPData::GetDelimiters() const {
    // The fallback is built as a string on every call, even when the root answers, and the result
    // is returned by value.
    return AskRoot(ForwardRoot(), &TCustomRPData::GetDelimiters, std::string(RPDefaultDelimiters));
}

TRPRTFReaderProperties* TCustomRPData::GetRTFReadProperties() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetRTFReadProperties, nullptr);
}

rtl::TComponent* TCustomRPData::GetParentControl() const {
    return AskRoot(ForwardRoot(), &TCustomRPData::GetParentControl, nullptr);
}

TRPDocParameters* TCustomRPData::GetDocParameters(bool AllowCreate) {
    // The first value after the member is the fallback; AllowCreate behind it is the argument
    // passed on to the root.
    return AskRoot(ForwardRoot(), &TCustomRPData::GetDocParameters, nullptr, AllowCreate);
}

// ---- events of the view ----

void TCustomRPData::ControlAction(TRPControlAction Action, int32_t ItemNo,
                                  TCustomRPItemInfo& Item) {
    // Items that aren't controls are ignored. The call goes directly to the real root, not through
    // TellRoot, so a document that is its own real root still gets its DoControlAction.
    if (auto* control = dynamic_cast<TRPControlItemInfo*>(&Item))
        GetRealRootData()->DoControlAction(Action, ItemNo, control->Control.get());
}

bool TCustomRPData::DoSaveItemToFile(const std::string& Path, TCustomRPData& RPData, int32_t ItemNo,
                                     TRPSaveFormat SaveFormat, bool Unicode, std::string& Output) {
    // RPData travels along because ItemNo counts within that document, which need not be the root.
    // The answer false means nobody handled the item, and Output is then unchanged.
    return AskRoot(ForwardRealRoot(), &TCustomRPData::DoSaveItemToFile, false, Path, RPData, ItemNo,
                   SaveFormat, Unicode, Output);
}

std::string TCustomRPData::DoSaveComponentToFile(const std::string& Path, rtl::TComponent& Control,
                                                 TRPSaveFormat SaveFormat) {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::DoSaveComponentToFile, std::string(), Path,
                   Control, SaveFormat);
}

bool TCustomRPData::GetPrintComponentImage(rtl::TComponent& Control,
                                           std::unique_ptr<gui::TBitmap>& Image) {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::GetPrintComponentImage, false, Control,
                   Image);
}

std::string TCustomRPData::GetNoteText() const {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::GetNoteText, std::string());
}

bool TCustomRPData::HasProgressHandler() const {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::HasProgressHandler, false);
}

void TCustomRPData::DoProgress(TRPLongOperation Operation, TRPProgressStage Stage,
                               uint8_t PercentDone) {
    TellRoot(ForwardRealRoot(), &TCustomRPData::DoProgress, Operation, Stage, PercentDone);
}

std::string TCustomRPData::DoSaveRTFExtra(TRPRTFSaveArea Area, rtl::TPersistent* Object,
                                          int32_t Row, int32_t Column, bool InStyleSheet) {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::DoSaveRTFExtra, std::string(), Area, Object,
                   Row, Column, InStyleSheet);
}

std::string TCustomRPData::DoSaveHTMLExtra(TRPHTMLSaveArea Area, bool CSSVersion) {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::DoSaveHTMLExtra, std::string(), Area,
                   CSSVersion);
}

std::string TCustomRPData::DoSaveParaToHTML(int32_t ParaNo, bool ParaStart, bool CSSVersion) {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::DoSaveParaToHTML, std::string(), ParaNo,
                   ParaStart, CSSVersion);
}

void TCustomRPData::DoReadHyperlink(const std::string& Target, const std::string& Extras,
                                    TRPLoadFormat DocFormat, int32_t& StyleNo, TRPTag& ItemTag,
                                    std::string& ItemName) {
    // StyleNo, ItemTag and ItemName are references that the root may change; without a root they
    // keep the values the caller set beforehand.
    TellRoot(ForwardRoot(), &TCustomRPData::DoReadHyperlink, Target, Extras, DocFormat, StyleNo,
             ItemTag, ItemName);
}

void TCustomRPData::DoWriteHyperlink(int32_t Id, TCustomRPData& RPData, int32_t ItemNo,
                                     TRPSaveFormat SaveFormat, std::string& Target,
                                     std::string& Extras) {
    TellRoot(ForwardRealRoot(), &TCustomRPData::DoWriteHyperlink, Id, RPData, ItemNo, SaveFormat,
             Target, Extras);
}

std::unique_ptr<gui::TGraphic> TCustomRPData::DoImportPicture(const std::string& Location,
                                                              int32_t Width, int32_t Height,
                                                              bool& Invalid) {
    return AskRoot(ForwardRealRoot(), &TCustomRPData::DoImportPicture, nullptr, Location, Width,
                   Height, Invalid);
}

void TCustomRPData::DoItemHint(TCustomRPData& RPData, int32_t ItemNo, std::string& Hint,
                               const std::string& DefaultHint) {
    // Goes up one parent at a time instead of jumping to the root, so a document on the way can
    // override this and change the hint. The topmost one settles for the default.
    TCustomRPData* parent = GetRealParentData();
    if (parent && parent != this)
        parent->DoItemHint(RPData, ItemNo, Hint, DefaultHint);
    else
        Hint = DefaultHint;
}

std::unique_ptr<gui::TGraphic> TCustomRPData::DoRPFPictureNeeded(const std::string& Name,
                                                                 const TRPTag& Tag) {
    return AskRoot(ForwardRoot(), &TCustomRPData::DoRPFPictureNeeded, nullptr, Name, Tag);
}

std::unique_ptr<rtl::TComponent> TCustomRPData::DoRPFControlNeeded(const std::string& Name,
                                                                   const TRPTag& Tag) {
    return AskRoot(ForwardRoot(), &TCustomRPData::DoRPFControlNeeded, nullptr, Name, Tag);
}

gui::TCustomImageList* TCustomRPData::DoRPFImageListNeeded(int64_t ImageListTag) {
    return AskRoot(ForwardRoot(), &TCustomRPData::DoRPFImageListNeeded, nullptr, ImageListTag);
}

void TCustomRPData::DoHTMLSaveImage(TCustomRPData& RPData, int32_t ItemNo, const std::string& Path,
                                    gui::TColor BackgroundColor, std::string& Location,
                                    bool& DoDefault) {
    // Location and DoDefault must be set before the call, since without a root neither is touched
    // and the caller goes on with its own values.
    TellRoot(ForwardRealRoot(), &TCustomRPData::DoHTMLSaveImage, RPData, ItemNo, Path,
             BackgroundColor, Location, DoDefault);
}

void TCustomRPData::DoSaveImage2(const gui::TGraphic& Graphic, TRPSaveFormat SaveFormat,
                                 const std::string& Path, const std::string& ImagePrefix,
                                 int32_t& ImageSaveNo, std::string& Location, bool& DoDefault) {
    TellRoot(ForwardRealRoot(), &TCustomRPData::DoSaveImage2, Graphic, SaveFormat, Path,
             ImagePrefix, ImageSaveNo, Location, DoDefault);
}

// ---- writers of interchange ----

std::function<bool(TCustomRPData&, rtl::TStream&, const TRPRTFSaveArgs&)> RPRTFWriter;
// These hooks are global, so one assignment serves all documents in the program. They let the
// model start an export without depending on the writers.
std::function<bool(TCustomRPData&, rtl::TStream&, const TRPHTMLSaveArgs&)> RPHTMLWriter;
std::function<bool(TCustomRPData&, rtl::TStream&, const TRPHTMLSaveArgs&)> RPCSSHTMLWriter;
std::function<void(rtl::TStream&, const gui::TFont&, const TRPColorList&, const TRPStyle&,
                   TRPRTFFontTable&)>
    RPWriteRTFFontAttributes;

bool TCustomRPData::SaveRTFToStream(rtl::TStream& Stream, const TRPRTFSaveArgs& Args) {
    // An empty hook gives false before anything is written to the stream, so false can mean a
    // missing writer as well as a failed save. The two HTML methods follow the same rule.
    return RPRTFWriter && RPRTFWriter(*this, Stream, Args);
}

bool TCustomRPData::SaveHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) {
    return RPHTMLWriter && RPHTMLWriter(*this, Stream, Args);
}

bool TCustomRPData::SaveCSSHTMLToStream(rtl::TStream& Stream, const TRPHTMLSaveArgs& Args) {
    return RPCSSHTMLWriter && RPCSSHTMLWriter(*this, Stream, Args);
}

} // namespace richtext
