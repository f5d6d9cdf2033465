// The window of record buffers and the moves through it. buffers_[0 ..
// recordCount_ - 1] hold consecutive records, activeRecord_ is the one the
// fields show, currentRecord_ the one the data set's cursor stands on (-1
// when unknown). The next record is always fetched into the spare buffer
// after the window, which then rotates.
#include "DataSet.h"

#include "DataSource.h"

#include <algorithm>
#include <cstdlib>

namespace data {

// Keeps one buffer more than Count, so a window of 5 has 6; a Count of 0 frees them all. Surplus
// buffers leave from the back, so a shrinking caller must first bring the records it keeps to the
// front.
void TDataSet::SetBufListSize(int32_t Count) {
    size_t wanted = Count > 0 ? static_cast<size_t>(Count) + 1 : 0;
    while (buffers_.size() > wanted) {
        FreeRecordBuffer(buffers_.back());
        buffers_.pop_back();
    }
    buffers_.reserve(wanted);
    while (buffers_.size() < wanted)
        buffers_.push_back(AllocRecordBuffer());
    bufferCount_ = Count;
}

void TDataSet::SetBufferCount(int32_t Count) {
    if (Count == bufferCount_ || buffers_.empty()) return;
    if (Count < bufferCount_) {
        // Keep the active record: the records before it leave first.
        int32_t drop = std::max(0, activeRecord_ - (Count - 1));
        // Rotates the leading records behind the window. Shrinking a full window from 10 to 5 rows
        // with row 7 active gives a drop of 3, and the active record ends on row 4, the last one
        // kept.
        for (int32_t i = 0; i < drop; ++i)
            MoveBuffer(0, bufferCount_);
        activeRecord_ -= drop;
        recordCount_ = std::min(recordCount_ - drop, Count);
        if (currentRecord_ >= recordCount_) CursorPosChanged();
        SetBufListSize(Count);
    } else {
        SetBufListSize(Count);
        // New rows are filled at once only while browsing: following records first, then preceding
        // ones if room is left.
        if (state_ == dsBrowse && recordCount_ > 0) {
            GetNextRecords();
            GetPriorRecords();
        }
    }
    DataEvent(deDataSetChange);
}

int32_t TDataSet::DesiredBufferCount() const {
    int32_t count = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_)
            count = std::max(count, link->GetBufferCount());
    return count;
}

void TDataSet::UpdateBufferCount() {
    SetBufferCount(DesiredBufferCount());
}

void TDataSet::ClearBuffers() {
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

// Expects a freshly fetched record in buffers_[0] with the cursor on it. Since it clears bof_ and
// eof_, First and Last set theirs after fetching.
void TDataSet::ActivateBuffers() {
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

// Takes one buffer out and reinserts it at NewIndex: MoveBuffer(0, 3) turns A B C D into B C D A.
// currentRecord_ follows its record, so 2 becomes 1 here, while -1 stays. activeRecord_ is left to
// the callers.
void TDataSet::MoveBuffer(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    int32_t current = currentRecord_;
    if (current == CurIndex)
        current = NewIndex;
    else if (NewIndex < CurIndex && current >= NewIndex && current < CurIndex)
        ++current;
    else if (NewIndex > CurIndex && current > CurIndex && current <= NewIndex)
        --current;
    currentRecord_ = current;
    TRecordBuffer moving = buffers_[static_cast<size_t>(CurIndex)];
    if (NewIndex < CurIndex)
        std::move_backward(buffers_.begin() + NewIndex, buffers_.begin() + CurIndex,
                           buffers_.begin() + CurIndex + 1);
    else
        std::move(buffers_.begin() + CurIndex + 1, buffers_.begin() + NewIndex + 1,
                  buffers_.begin() + CurIndex);
    buffers_[static_cast<size_t>(NewIndex)] = moving;
}

// Does nothing when the index matches, so currentRecord_ must be invalidated whenever the cursor
// moves by other means. It is stored last, so a move that throws does not claim the new row.
void TDataSet::SetCurrentRecord(int32_t Index) {
    if (currentRecord_ == Index) return;
    TRecordBuffer buffer = buffers_[static_cast<size_t>(Index)];
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
        InternalSetToRecord(buffer);
        break;
    case bfBOF:
        InternalFirst();
        break;
    case bfEOF:
        InternalLast();
        break;
    }
    currentRecord_ = Index;
}

void TDataSet::UpdateCursorPos() {
    if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
    TGetMode mode = gmNext;
    if (recordCount_ > 0) {
        SetCurrentRecord(recordCount_ - 1);
        // A record being inserted at the end: the cursor already stands on
        // the record that follows it.
        if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
            GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
            mode = gmCurrent;
    }
    bool ok = GetRecord(buffers_[static_cast<size_t>(recordCount_)], mode, true) == grOK;
    if (!ok) {
        CursorPosChanged();
        return false;
    }
    // In a full window the first record rotates into the spare place and the new one ends on the
    // last row. activeRecord_ keeps its number and so names the following record.
    if (recordCount_ == 0)
        ActivateBuffers();
    else if (recordCount_ < bufferCount_)
        ++recordCount_;
    else
        MoveBuffer(0, recordCount_);
    currentRecord_ = recordCount_ - 1;
    return true;
}

bool TDataSet::GetPriorRecord() {
    if (recordCount_ > 0) SetCurrentRecord(0);
    bool ok = GetRecord(buffers_[static_cast<size_t>(recordCount_)], gmPrior, true) == grOK;
    if (!ok) {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0) {
        ActivateBuffers();
    } else {
        // In a full window this makes the former last record the spare, and an unchanged
        // activeRecord_ then names the record one earlier.
        MoveBuffer(recordCount_, 0);
        // While the window grows the active record keeps its record.
        if (recordCount_ < bufferCount_) {
            ++recordCount_;
            ++activeRecord_;
        }
    }
    currentRecord_ = 0;
    return true;
}

int32_t TDataSet::GetNextRecords() {
    int32_t count = 0;
    while (recordCount_ < bufferCount_ && GetNextRecord())
        ++count;
    return count;
}

int32_t TDataSet::GetPriorRecords() {
    int32_t count = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord())
        ++count;
    return count;
}

// Rebuilds the window around the record the cursor stands on, so callers must position the cursor
// first.
void TDataSet::Resync(TResyncMode Mode) {
    TRecordBuffer spare = buffers_[static_cast<size_t>(recordCount_)];
    // With rmExact a missing record is an error. Otherwise a neighbour will do: the next record,
    // then the prior one, and if neither can be fetched the window becomes empty.
    if (Mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
    } else if (GetRecord(spare, gmCurrent, false) != grOK &&
               GetRecord(spare, gmNext, false) != grOK &&
               GetRecord(spare, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange);
        return;
    }
    // The number of rows wanted above the record: its former row, or with rmCenter half the
    // window, which is 4 of 9.
    int32_t before = Mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    try {
        while (before > 0 && GetPriorRecord())
            --before;
        // Where too few records lie on one side, the other side fills the remaining rows.
        GetNextRecords();
        GetPriorRecords();
    } catch (...) {
        DataEvent(deDataSetChange);
        throw;
    }
    DataEvent(deDataSetChange);
}

void TDataSet::First() {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    ClearBuffers();
    InternalFirst();
    GetNextRecords();
    // Fetching the first record cleared bof_ through ActivateBuffers, so it has to be set
    // afterwards.
    bof_ = true;
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    ClearBuffers();
    InternalLast();
    // Each prior record added raises activeRecord_ by one, so the last record stays active on the
    // bottom row.
    GetPriorRecords();
    eof_ = true;
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

// Returns the signed number of records moved, which falls short of Distance at either end. Landing
// on the last record leaves eof_ false; only a failed step beyond it sets the flag.
int32_t TDataSet::MoveBy(int32_t Distance) {
    CheckBrowseMode();
    if (Distance == 0 || (Distance > 0 && eof_) || (Distance < 0 && bof_)) return 0;
    DoEvent(BeforeScroll);
    bof_ = false;
    eof_ = false;
    int32_t oldRecordCount = recordCount_;
    int32_t moved = 0;
    int32_t shift = 0; // how far the buffers' contents moved
    while (Distance > 0) {
        if (activeRecord_ < recordCount_ - 1) {
            ++activeRecord_;
        } else {
            bool full = recordCount_ == bufferCount_;
            if (!GetNextRecord()) {
                eof_ = true;
                break;
            }
            // With 5 full rows, row 4 active and a Distance of 2, activeRecord_ stays 4 and shift
            // ends at -2.
            if (full)
                --shift;
            else
                ++activeRecord_;
        }
        --Distance;
        ++moved;
    }
    while (Distance < 0) {
        if (activeRecord_ > 0) {
            --activeRecord_;
        } else {
            bool full = recordCount_ == bufferCount_;
            if (!GetPriorRecord()) {
                bof_ = true;
                break;
            }
            if (full) ++shift;
            activeRecord_ = 0;
        }
        ++Distance;
        --moved;
    }
    // A scroll event can describe only a rotation that leaves some old rows in the window; a
    // changed row count or a larger shift is reported as new contents.
    if (recordCount_ != oldRecordCount || std::abs(shift) >= bufferCount_)
        DataEvent(deDataSetChange);
    else
        DataEvent(deDataSetScroll, nullptr, shift);
    DoEvent(AfterScroll);
    return moved;
}

void TDataSet::Refresh() {
    DoEvent(BeforeRefresh);
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoEvent(AfterRefresh);
}

// The result is empty when there is no stored record to return to, as on a row flagged bfInserted.
TBookmark TDataSet::GetBookmark() {
    if (!GetActive() || IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return {};
    TBookmark bookmark(static_cast<size_t>(BookmarkSize));
    GetBookmarkData(ActiveBuffer(), bookmark.data());
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    if (Bookmark.empty()) return;
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    InternalGotoBookmark(Bookmark.data());
    // rmExact raises an error if the bookmarked record cannot be fetched, rather than settling on
    // a neighbour.
    Resync({rmExact, rmCenter});
    DoEvent(AfterScroll);
}

} // namespace data
