// Word marks of an item: the misspelling marks that live spelling puts on
// words of the item's text, kept in step with insertions and deletions.
// Positions are 1-based characters; a mark covers StartOffset ..
// StartOffset + Length - 1. The list exists only while it holds a mark.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPUni.h"

namespace richtext {

template <class F> bool TCustomRPItemInfo::DropMarks(F drop) {
    if (!wordMarks_) return false;
    bool dropped = false;
    for (int32_t i = wordMarks_->Count() - 1; i >= 0; --i)
        if (drop(*wordMarks_->GetItem(i))) {
            wordMarks_->DeleteAndFree(i);
            dropped = true;
        }
    FreeEmptyMarks();
    return dropped;
}

void TCustomRPItemInfo::FreeEmptyMarks() {
    if (wordMarks_ && wordMarks_->Count() == 0) wordMarks_.reset();
}

void TCustomRPItemInfo::AddMisspelling(int32_t StartOffset, int32_t Length) {
    if (!wordMarks_) wordMarks_ = std::make_unique<TRPWordPainterList>();
    wordMarks_->Add(std::make_unique<TRPWordMisspellPainter>(StartOffset, Length));
}

void TCustomRPItemInfo::ClearMisspellings() {
    ItemState &= ~rpisSpellChecked;
    DropMarks(
        [](TRPWordPainter& m) { return dynamic_cast<TRPWordMisspellPainter*>(&m) != nullptr; });
}

void TCustomRPItemInfo::ClearWordPainters(int32_t Position) {
    ItemState &= ~rpisSpellChecked;
    DropMarks(
        [&](TRPWordPainter& m) { return Position <= 1 || Position < m.StartOffset + m.Length; });
}

bool TCustomRPItemInfo::AdjustWordPaintersOnInsert(int32_t Position, char16_t Ch,
                                                   TCustomRPData& RPData) {
    const bool delimiter = Ch < 256 && RPData.IsAnsiDelimiter(static_cast<char>(Ch));
    const int32_t d = delimiter ? 0 : 1;
    bool dropped = DropMarks([&](TRPWordPainter& m) {
        if (Position >= m.StartOffset + m.Length + d) return false;
        if (m.StartOffset < Position + d) return true;
        ++m.StartOffset;
        return false;
    });
    return delimiter || dropped;
}

bool TCustomRPItemInfo::AdjustWordPaintersOnDelete(int32_t Position, int32_t Count) {
    return DropMarks([&](TRPWordPainter& m) {
        // Marks more than a character before the deletion stay.
        if (Position > m.StartOffset + m.Length) return false;
        // A mark moves only when the deletion ends before the character in
        // front of it; one the deletion reaches or covers is dropped, never
        // moved to an offset before the text.
        if (Position + Count < m.StartOffset) {
            m.StartOffset -= Count;
            return false;
        }
        return true;
    });
}

bool TCustomRPItemInfo::GetMisspellingAt(int32_t Position, int32_t& StartOffset,
                                         int32_t& Length) const {
    if (!wordMarks_) return false;
    for (int32_t i = wordMarks_->Count() - 1; i >= 0; --i) {
        const TRPWordPainter& m = *wordMarks_->GetItem(i);
        if (m.StartOffset <= Position && Position <= m.StartOffset + m.Length) {
            StartOffset = m.StartOffset;
            Length = m.Length;
            return true;
        }
    }
    return false;
}

bool TCustomRPItemInfo::IsMisspelledAt(int32_t Position) const {
    if (!wordMarks_) return false;
    for (int32_t i = 0; i < wordMarks_->Count(); ++i) {
        const TRPWordPainter& m = *wordMarks_->GetItem(i);
        if (m.StartOffset <= Position && Position < m.StartOffset + m.Length) return true;
    }
    return false;
}

bool TCustomRPItemInfo::RemoveMisspelledWord(std::string_view ItemText, std::string_view Word) {
    return DropMarks([&](TRPWordPainter& m) {
        if (!dynamic_cast<TRPWordMisspellPainter*>(&m)) return false;
        // Marks beyond the text cover nothing and match no word.
        const int32_t length = RPTextLength(ItemText, ItemOptions);
        if (m.StartOffset < 1 || m.Length < 0 || m.StartOffset + m.Length - 1 > length)
            return false;
        return RPCopyChars(ItemText, m.StartOffset, m.Length, ItemOptions) == Word;
    });
}

} // namespace richtext
