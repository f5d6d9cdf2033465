// TUdbDataSet's positioning: index searches with RecBuf as the key, moves
// limited by a range, positioning on a record address, bookmarks, the
// read-ahead window and record counts. Every move first takes the table's
// read lock, whose header refresh empties the read-ahead window when
// another process changed the table, so no move is served from rows older
// than the last change; a fetch, a search, a move to a record or bookmark
// and a count of a quiet table go without the lock, filtered or not
// (TUdbDataSet::ReadOptimistically).
#include "udbDatabase.h"

#include "platform/rtl/SystemInfo.h"

#include <algorithm>
#include <cstring>

namespace udb {

namespace {
// The most rows a walk's window grows to; an index leaf of all but the
// shortest keys holds fewer.
constexpr int32_t MaxWalkWindow = 160;
} // namespace

void TUdbDataSet::PlainKeyFields(TIndexItem& Index, const uint8_t* Buffer) {
    // Only the key's fields: a walk searches from its last row read ahead.
    for (int32_t i = 0; i < Index.KeyFields.Count(); ++i) {
        const TKeyFieldItem& key = *Index.KeyFields.Items(i);
        if (key.NullFlagOffset != 0) RecordMgr.PlainAside(Buffer, key.NullFlagOffset, 1);
        int32_t size = CoreDataSize(key.DataType);
        if (key.IsText()) {
            RecordMgr.PlainAside(Buffer, key.SizeMarkerOffset, 2);
            size = std::min<int32_t>(LoadBlockWord(Buffer + key.SizeMarkerOffset), key.FieldSize);
        }
        RecordMgr.PlainAside(Buffer, key.RecBufOffset, size);
    }
}

bool TUdbDataSet::RecordHasEntryKey(TIndexItem& Index, const uint8_t* Entry,
                                    const uint8_t* Record) {
    RecordMgr.PlainAside(Record, 0, RecordHeaderSize);
    if (!IsTableRecord(Record, static_cast<uint16_t>(TableDef.TableID))) return false;
    PlainKeyFields(Index, Record);
    Index.BuildEntryFromRecord(Index.KeyScratch.data(), Record, TableDef.RecordSize);
    // The same bytes are the same key, whatever the collation; only keys
    // whose bytes differ are compared field by field.
    const auto valueBytes = size_t(Index.MaximumKeySize - EntryBitmapOffset);
    if (std::memcmp(Index.KeyScratch.data() + EntryBitmapOffset, Entry + EntryBitmapOffset,
                    valueBytes) == 0)
        return true;
    return Index.CompareKeys(Index.KeyScratch.data(), Entry, nullptr, nullptr) == 0;
}

void TUdbDataSet::CheckEntryNamesRecord(TIndexItem& Index, const uint8_t* Entry, bool Whole) {
    // An entry names its record by address alone. Should a damaged one name
    // another row's record, a walk would give that row twice or in place of
    // its own, and a search from the row's key would come back to the same
    // entry without end; every key is distinct, so the key tells.
    const int32_t last = Index.KeyFields.Count() - 1;
    const TKeyFieldItem& id = *Index.KeyFields.Items(last);
    bool same;
    if (!Whole && !MatchWholeKeys && id.Hidden) {
        // The record identifier that keeps a non-unique index's keys apart
        // tells alone, and leaves enciphered the fields a walk never reads.
        RecordMgr.PlainAside(RecBuf.data(), id.RecBufOffset, 4);
        const TKeyValue value = Index.EntryValue(Entry, last);
        same = value.Present && value.Size == 4 &&
               std::memcmp(value.Data, RecBuf.data() + id.RecBufOffset, 4) == 0;
    } else {
        same = RecordHasEntryKey(Index, Entry, RecBuf.data());
    }
    if (same) return;
    const uint32_t address = LoadBlockInt(Entry + EntryAddressOffset);
    // Nor may a later move step through the window around that entry.
    ResetReadAhead();
    RaiseUdbError(UDBERR_INDEXCORRUPT, "TUdbDataSet.InternalFind",
                  "Index " + Index.IndexName + " names the record at " +
                      rtl::IntToStr(int64_t(address)) + " under another key than the record's");
}

void TUdbDataSet::SetSearchKey(TIndexItem& Index, const uint8_t* Buffer) {
    PlainKeyFields(Index, Buffer);
    uint32_t keyMode = TrailerValue(Buffer, TrailerKeyMode);
    if (keyMode == 0) {
        Index.SetKeyFromRecord(Buffer, TableDef.RecordSize);
        return;
    }
    TForceList force(static_cast<size_t>(Index.KeyFields.Count()));
    for (int32_t i = 0; i < Index.KeyFields.Count(); ++i) {
        const TKeyFieldItem& key = *Index.KeyFields.Items(i);
        uint32_t flag = key.LinkedFieldIndex >= 0 && key.NullFlagOffset != 0
                            ? Buffer[key.NullFlagOffset]
                            : keyMode;
        force[static_cast<size_t>(i)] = flag == nfLowest ? 0 : flag == nfHighest ? 2 : 1;
    }
    Index.SetKeyFromRecord(Buffer, TableDef.RecordSize, &force);
}

bool TUdbDataSet::Stepping() const {
    // Record numbers tell where to step only while nobody else changed the
    // table since the last look.
    return ScanState == 2 && HeaderCounter == PreviousHeaderCounter;
}

void TUdbDataSet::ReadCurrent(TIndexItem& Index, uint32_t Address) {
    TIndexItem& current = CurrentIndex("TUdbDataSet.InternalFind");
    auto countRecords = [&] {
        if (ReadAhead.RecordCountValid) return;
        ReadAhead.RecordCount = current.RecordCount();
        ReadAhead.RecordCountValid = true;
    };
    // The window holds the row only when it was read through the entry the
    // current index stands on: a damaged index may name the same record
    // from an entry elsewhere, whose window is not this row's neighbourhood.
    auto windowHolds = [&] {
        const TReadAheadBufferItem* item = ReadAhead.FindByAddress(Address);
        return item && std::memcmp(item->KeyBuffer, current.GetCurrentKeyBuf(),
                                   size_t(current.MaximumKeySize)) == 0;
    };
    // The window read now holds the record as the file holds it, under the
    // same lock: a walk deciphers of it only what it reads, once.
    const bool windowFirst = &Index == &current && ReadAheadEnabled && !windowHolds();
    if (windowFirst) {
        countRecords();
        FillReadAhead(ReadAheadCount, LastMove);
    }
    const TReadAheadBufferItem* fresh = windowFirst ? ReadAhead.FindByAddress(Address) : nullptr;
    if (fresh)
        TakeFromReadAhead(*fresh);
    else
        RecordMgr.ReadRecord(Address, RecBuf.data(), true);
    RecordMgr.PlainAside(RecBuf.data(), 0, RecordHeaderSize);
    if (!IsTableRecord(RecBuf.data(), static_cast<uint16_t>(TableDef.TableID))) {
        // Nor may a later move step through the window around that block.
        ResetReadAhead();
        RaiseUdbError(UDBERR_INDEXCORRUPT, "TUdbDataSet.InternalFind",
                      "Index " + Index.IndexName + " names a block that is not a record of " +
                          TableName);
    }
    CheckEntryNamesRecord(Index, Index.GetCurrentKeyBuf(), true);
    if (&Index != &current) {
        current.SetKeyFromRecord(RecBuf.data(), TableDef.RecordSize);
        UDB_ASSERT(current.SearchKey(smEqual) == 0, "Key found but not in current index");
    }
    SetTrailer(RecBuf.data(), Address, current.GetRecNo(), 0);
    RecBufState = 1;
    countRecords();
    if (!windowFirst && ReadAheadEnabled && !windowHolds()) FillReadAhead(ReadAheadCount, LastMove);
    LastMove = 3;
}

bool TUdbDataSet::InternalFind(int32_t Mode, const std::string& IndexName,
                               const TSearchModifier* Modifier) {
    const char* caller = "TUdbDataSet.InternalFind";
    CheckActive();
    TTableLock lock(*this, false);
    TIndexItem& index = IndexNamed(IndexName, caller);
    int32_t cursorRecNo = Stepping() && &index == &CurrentIndex(caller) ? index.GetRecNo() : 0;
    bool found;
    if (cursorRecNo > 0) {
        // Within one batch of fetches: step from the current record.
        int32_t recNo = static_cast<int32_t>(TrailerValue(RecBuf.data(), TrailerRecNo));
        found = index.MoveBy(recNo - cursorRecNo);
        if (Mode == fmLess)
            found = found && index.Prior();
        else if (Mode == fmGreater)
            found = found && index.Next();
        else
            UDB_ASSERT(Mode == fmEqual, "Unexpected seek type in Internal Find");
    } else {
        SetSearchKey(index, RecBuf.data());
        if (Mode == fmNearest)
            found = index.SearchKey(smGreaterOrEqual, Modifier) == 0 ||
                    index.SearchKey(smLessOrEqual, Modifier) == 0;
        else
            found = index.SearchKey(Mode, Modifier) == 0;
    }
    if (!found) return false;
    uint32_t address = index.GetRecordAddress();
    if (address == 0) return false;
    ReadCurrent(index, address);
    return true;
}

bool TUdbDataSet::Search(int32_t Mode, const std::string& IndexName,
                         const TSearchModifier* Modifier) {
    if (!InternalFind(Mode, IndexName, Modifier)) return false;
    if (RangeActive) {
        if (!RangeNotEmpty) return false;
        if (!WithinRangeEnd(1)) {
            if (!(Mode == fmLess || Mode == fmLessOrEqual || Mode == fmNearest) ||
                !MoveToRangeEnd(1))
                return false;
        } else if (!WithinRangeEnd(0)) {
            if (!(Mode == fmGreaterOrEqual || Mode == fmGreater || Mode == fmNearest) ||
                !MoveToRangeEnd(0))
                return false;
        }
    }
    return !FilterMgr.Active || MapToAccepted(Mode);
}

bool TUdbDataSet::SearchKey(const uint8_t* KeyBuffer, int32_t Mode, bool Restore,
                            const TSearchModifier* Modifier, const std::string& IndexName) {
    return ReadOptimistically([&] {
        std::memcpy(RecBuf.data(), KeyBuffer, static_cast<size_t>(RecBufSize));
        RecBufState = 2;
        bool found = Search(Mode, IndexName, Modifier);
        if (!found && Restore) PositionNear(fmNearest);
        return found;
    });
}

void TUdbDataSet::PositionNear(int32_t) {
    TTableLock lock(*this, false);
    TIndexItem& index = CurrentIndex("TUdbDataSet.PositionNear");
    RecordMgr.CopyCurrentRecord(FilterRecBuf.data());
    index.SetKeyFromRecord(FilterRecBuf.data(), TableDef.RecordSize);
    if (index.SearchKey(smGreaterOrEqual) != 0 && index.SearchKey(smLessOrEqual) != 0) return;
    uint32_t address = index.GetRecordAddress();
    if (address == 0) return;
    ReadCurrent(index, address);
    RangeKnown = {false, false};
    TestRange();
}

// ---- moves ----

namespace {
// Every null flag of a record buffer.
void SetNullFlags(uint8_t* buffer, int32_t fieldCount, uint8_t flag) {
    std::memset(buffer + RecordHeaderSize, flag, static_cast<size_t>(fieldCount));
}
} // namespace

void TUdbDataSet::SetEndKey(uint8_t Flag) {
    // The row read last may have bytes still enciphered, which the plain
    // flags written over them must not leave marked so.
    RecordMgr.PlainRecord(RecBuf.data());
    SetNullFlags(RecBuf.data(), RecordMgr.Fields.Count(), Flag);
    SetTrailer(RecBuf.data(), 0, 0, Flag);
    RecBufState = 2;
}

bool TUdbDataSet::MoveFirst() {
    CheckActive();
    if (FilterMgr.Active) return MoveFiltered(fmvFirst);
    TTableLock lock(*this, false);
    bool found;
    if (!RangeActive) {
        SetEndKey(nfLowest);
        found = Search(fmGreaterOrEqual, CurrentIndexName);
    } else {
        found = RangeNotEmpty && MoveToRangeEnd(0) && WithinRangeEnd(1);
    }
    if (ScanState == 2) ScanState = 1;
    return found;
}

bool TUdbDataSet::MoveLast() {
    CheckActive();
    if (FilterMgr.Active) return MoveFiltered(fmvLast);
    TTableLock lock(*this, false);
    bool found;
    if (!RangeActive) {
        SetEndKey(nfHighest);
        found = Search(fmLessOrEqual, CurrentIndexName);
    } else {
        found = RangeNotEmpty && MoveToRangeEnd(1) && WithinRangeEnd(0);
    }
    if (ScanState == 2) ScanState = 1;
    return found;
}

bool TUdbDataSet::MoveNext() {
    CheckActive();
    if (FilterMgr.Active) return MoveFiltered(fmvNext);
    TTableLock lock(*this, false);
    bool found = UseReadAhead(2);
    if (!found) {
        LastMove = 2;
        found = InternalFind(fmGreater, CurrentIndexName) && (!RangeActive || InsideRange());
    }
    if (found && ScanState == 1) ScanState = 2;
    return found;
}

bool TUdbDataSet::MovePrior() {
    CheckActive();
    if (FilterMgr.Active) return MoveFiltered(fmvPrior);
    TTableLock lock(*this, false);
    bool found = UseReadAhead(1);
    if (!found) {
        LastMove = 1;
        found = InternalFind(fmLess, CurrentIndexName) && (!RangeActive || InsideRange());
    }
    if (found && ScanState == 1) ScanState = 2;
    return found;
}

bool TUdbDataSet::SetToRecord(uint32_t Address, const uint8_t* Data, bool UpdatePosition,
                              bool Verify) {
    const char* caller = "TUdbDataSet.SetToRecord";
    CheckActive();
    UDB_ASSERT(Address != 0, "Invalid address of 0 for SetToRecord");
    if (Data) RecordMgr.PlainRecord(Data);
    TTableLock lock(*this, false);
    RecordMgr.ReadRecord(Address, RecBuf.data(), false);
    bool live = IsTableRecord(RecBuf.data(), static_cast<uint16_t>(TableDef.TableID));
    if (live) {
        if (UpdatePosition) RecordMgr.ReadRecord(Address, RecBuf.data(), true);
        if (Verify && Data && !SameRecord(RecBuf.data(), Data))
            RaiseUdbError(UDBERR_RECORDDELETED, caller, TableName);
    } else {
        // A record verified against Data must still be there: its block may
        // hold another row or nothing now.
        if (Verify) RaiseUdbError(UDBERR_RECORDDELETED, caller, TableName);
        if (Data) {
            std::memcpy(RecBuf.data(), Data, static_cast<size_t>(TableDef.RecordSize));
            RecordMgr.MarkPlain(RecBuf.data());
        } else
            RecordMgr.CopyCurrentRecord(RecBuf.data());
    }
    SetTrailer(RecBuf.data(), live ? Address : 0, 0, 0);
    if (!UpdatePosition) return true;
    TIndexItem& index = CurrentIndex(caller);
    index.SetKeyFromRecord(RecBuf.data(), TableDef.RecordSize);
    bool found =
        live ? index.SearchKey(smEqual) == 0
             : index.SearchKey(smGreaterOrEqual) == 0 || index.SearchKey(smLessOrEqual) == 0;
    if (!found) {
        if (index.RecordCount() > 0) RaiseUdbError(UDBERR_RECORDDELETED, caller, TableName);
        return false;
    }
    if (live) index.CheckFoundNames(Address, caller);
    uint32_t address = live ? Address : index.GetRecordAddress();
    UDB_ASSERT(address != 0, "The record cannot be found - the address is invalid");
    if (!live) RecordMgr.ReadRecord(address, RecBuf.data(), true);
    RecBufState = 1;
    SetTrailer(RecBuf.data(), address, index.GetRecNo(), 0);
    if (!FilterMgr.Active) return true;
    if (!FilterMgr.IsAccepted(address)) return false;
    HoldKeptEntries(address, RecBuf.data());
    return true;
}

// ---- bookmarks: the record address and the record identifier ----

bool TUdbDataSet::BookmarkValid(const data::TBookmark& Bookmark) {
    if (!IsOpen || Bookmark.size() < size_t(BookmarkBytes)) return false;
    uint32_t address = LoadBlockInt(Bookmark.data());
    if (address == 0) return false;
    try {
        std::vector<uint8_t> record(static_cast<size_t>(RecBufSize));
        TTableLock lock(*this, false);
        RecordMgr.ReadRecord(address, record.data(), false);
        // A freed block's chain link may hold the same four bytes: the
        // block must also still be a live record of this table.
        return IsTableRecord(record.data(), static_cast<uint16_t>(TableDef.TableID)) &&
               ReadRecordInt(record.data(), RecordIdOffset) == LoadBlockInt(Bookmark.data() + 4);
    } catch (const rtl::Exception&) {
        return false;
    }
}

bool TUdbDataSet::GotoBookmark(const uint8_t* Bookmark) {
    data::TBookmark bookmark(Bookmark, Bookmark + BookmarkBytes);
    return ReadOptimistically([&] {
        if (!BookmarkValid(bookmark)) return false;
        try {
            return SetToRecord(LoadBlockInt(Bookmark), nullptr, true, false);
        } catch (const rtl::Exception&) {
            return false;
        }
    });
}

// ---- read-ahead ----

void TUdbDataSet::ResetReadAhead() {
    ReadAhead.Reset();
    ReadAhead.RecordCountValid = false;
}

int32_t TUdbDataSet::WindowRowsAfter(int32_t Count, int32_t Direction) const {
    // An enciphered window is deciphered in one go: a long one keeps the
    // cipher's tables warm for longer and the worker threads can share it. A
    // walk that left the window before at its far end, going on the same
    // way, reads one twice as long (the index leaf bounds it still), so a
    // cursor that stops early reads at most as much again as it read. A
    // wrong guess costs bytes, never a value.
    if (RecordMgr.LazySize() == 0 || ReadAhead.Count() == 0 || (Direction != 1 && Direction != 2))
        return Count;
    const TReadAheadBufferItem& edge = Direction == 2 ? *ReadAhead.LastItem() : *ReadAhead.Items(0);
    if (edge.RecordAddress != TrailerValue(RecBuf.data(), TrailerAddress)) return Count;
    return std::clamp(WindowRows * 2, Count, std::max(Count, MaxWalkWindow));
}

void TUdbDataSet::FillReadAhead(int32_t Count, int32_t Direction) {
    if (LastMove == 0 || Count <= 1) return;
    Count = WindowRowsAfter(Count, Direction);
    WindowRows = Count;
    ReadAhead.Reset();
    try {
        ReadWindow(Count, Direction);
    } catch (const EUdbDatabaseError&) {
        // A window is the engine's own guess, and its buffers may still hold
        // the window before: drop it whole. The move that asked for it has
        // its record; a row that cannot be read reports so when a move
        // reads it.
        ReadAhead.Reset();
    }
}

void TUdbDataSet::ReadWindow(int32_t Count, int32_t Direction) {
    TIndexItem* index = IndexManager.FindIndex(CurrentIndexName);
    UDB_ASSERT(index != nullptr, "Current Index item is not assigned");
    index->FillReadAhead(Direction, Count, ReadAhead);
    ReadAhead.FillTime = rtl::GetTickCount64();
    if (RangeActive && ReadAhead.Count() > 0) {
        auto inside = [&](const uint8_t* key) {
            return index->CompareKeys(RangeKey[0].data(), key, nullptr, &RangeModes[0]) <= 0 &&
                   index->CompareKeys(RangeKey[1].data(), key, nullptr, &RangeModes[1]) >= 0;
        };
        if (!inside(ReadAhead.Items(0)->KeyBuffer) || !inside(ReadAhead.LastItem()->KeyBuffer)) {
            for (int32_t i = ReadAhead.Count() - 1; i >= 0; --i)
                if (!inside(ReadAhead.Items(i)->KeyBuffer)) ReadAhead.Delete(i);
            for (int32_t i = 1; i < ReadAhead.Count(); ++i)
                UDB_ASSERT(ReadAhead.Items(i)->RecNo == ReadAhead.Items(i - 1)->RecNo + 1,
                           "Read ahead buffer recno's are out of sync");
        }
    }
    // The window's records are read together: an enciphered table's pages
    // are deciphered side by side.
    ReadAheadReads.clear();
    for (int32_t i = 0; i < ReadAhead.Count(); ++i) {
        const TReadAheadBufferItem& item = *ReadAhead.Items(i);
        ReadAheadReads.push_back({item.RecordAddress, RecordMgr.GetRecordSize(), item.RecordBuffer,
                                  RecordMgr.LazySize() > 0});
    }
    RecordMgr.ReadRecords(ReadAheadReads.data(), static_cast<int32_t>(ReadAheadReads.size()));
    for (int32_t i = 0; i < ReadAhead.Count(); ++i) {
        const TReadAheadBufferItem& item = *ReadAhead.Items(i);
        SetTrailer(item.RecordBuffer, item.RecordAddress, item.RecNo, 0);
    }
}

bool TUdbDataSet::UseReadAhead(int32_t Which) {
    if (!ReadAheadEnabled) return false;
    TIndexItem& index = CurrentIndex("TUdbDataSet.UseReadAhead");
    const uint32_t address = TrailerValue(RecBuf.data(), TrailerAddress);
    const bool fresh = ReadAhead.IsFresh(rtl::GetTickCount64());
    TReadAheadBufferItem* item = !fresh       ? nullptr
                                 : Which == 1 ? ReadAhead.PriorBefore(address)
                                              : ReadAhead.NextAfter(address);
    if (!item) {
        // The move goes on with a search from this row's own key. A window's
        // row was matched to its entry by the record identifier alone, and a
        // key field damaged in the record would send that search elsewhere,
        // back over rows already given and round again: the whole key must
        // agree first.
        const TReadAheadBufferItem* row =
            RecBufState == 1 ? ReadAhead.FindByAddress(address) : nullptr;
        if (row) CheckEntryNamesRecord(index, row->KeyBuffer, true);
        if (!fresh) ReadAhead.Reset();
        return false;
    }
    TakeFromReadAhead(*item);
    RecBufState = 1;
    CheckEntryNamesRecord(index, item->KeyBuffer, false);
    return true;
}

void TUdbDataSet::TakeFromReadAhead(const TReadAheadBufferItem& Item) {
    std::memcpy(RecBuf.data(), Item.RecordBuffer, static_cast<size_t>(RecBufSize));
    std::memcpy(RecordMgr.RecordBuffer.data(), Item.RecordBuffer, RecordMgr.RecordBuffer.size());
    RecordMgr.Blobs.MarkAllStale();
}

// ---- ranges ----

bool TUdbDataSet::WithinRangeEnd(int32_t End) {
    TIndexItem& index = CurrentIndex("TUdbDataSet.TestRange");
    int sign = index.CompareKeys(RangeKey[End].data(), index.GetCurrentKeyBuf(), nullptr,
                                 &RangeModes[End]);
    return End == 0 ? sign <= 0 : sign >= 0;
}

bool TUdbDataSet::InsideRange() {
    return RangeNotEmpty && WithinRangeEnd(0) && WithinRangeEnd(1);
}

void TUdbDataSet::ApplyRange(bool On) {
    if (On) {
        TIndexItem& index = CurrentIndex("TUdbDataSet.ApplyRange");
        for (int32_t end = 0; end < 2; ++end) {
            TForceList& modes = RangeModes[end];
            modes.assign(static_cast<size_t>(index.KeyFields.Count()), 0);
            for (int32_t i = 0; i < index.KeyFields.Count(); ++i) {
                const TKeyFieldItem& key = *index.KeyFields.Items(i);
                int32_t mode = end == 0 ? 0 : 2;
                if (key.LinkedFieldIndex >= 0 && key.NullFlagOffset != 0) {
                    uint8_t flag = RangeBuf[end][key.NullFlagOffset];
                    mode = flag == nfLowest ? 0 : flag == nfHighest ? 2 : 1;
                }
                modes[static_cast<size_t>(i)] = mode;
            }
            index.BuildEntryFromRecord(RangeKey[end].data(), RangeBuf[end].data(),
                                       TableDef.RecordSize);
        }
        RangeNotEmpty = index.CompareKeys(RangeKey[0].data(), RangeKey[1].data(), &RangeModes[1],
                                          &RangeModes[0]) <= 0;
        RangeActive = true;
    } else {
        RangeActive = RangeNotEmpty = false;
        SetNullFlags(RangeBuf[0].data(), RecordMgr.Fields.Count(), nfLowest);
        SetNullFlags(RangeBuf[1].data(), RecordMgr.Fields.Count(), nfHighest);
    }
    RangeKnown = {false, false};
    ResetReadAhead();
    RerunFilter();
}

bool TUdbDataSet::MoveToRangeEnd(int32_t End) {
    TIndexItem& index = CurrentIndex("TUdbDataSet.MoveToRangeEnd");
    TTableLock lock(*this, false);
    index.SetKeyFromEntry(RangeKey[End].data(), &RangeModes[End]);
    if (index.SearchKey(End == 0 ? smGreaterOrEqual : smLessOrEqual) != 0) return false;
    uint32_t address = index.GetRecordAddress();
    if (address == 0) return false;
    ReadCurrent(index, address);
    SetTrailer(RangeBuf[End].data(), address, index.GetRecNo(),
               TrailerValue(RangeBuf[End].data(), TrailerKeyMode));
    RangeKnown[End] = true;
    return true;
}

bool TUdbDataSet::TestRange() {
    if (!RangeActive || !RangeNotEmpty) return true;
    for (int32_t end = 0; end < 2; ++end)
        if (!WithinRangeEnd(end)) {
            MoveToRangeEnd(end);
            return false;
        }
    return true;
}

int32_t TUdbDataSet::GetRangeEndRecNo(int32_t End) {
    if (!RangeActive || !RangeNotEmpty) return 0;
    if (RangeKnown[End])
        return static_cast<int32_t>(TrailerValue(RangeBuf[End].data(), TrailerRecNo));
    TIndexItem& index = CurrentIndex("TUdbDataSet.GetRangeEndRecNo");
    TTableLock lock(*this, false);
    index.SetKeyFromEntry(RangeKey[End].data(), &RangeModes[End]);
    if (index.SearchKey(End == 0 ? smGreaterOrEqual : smLessOrEqual) != 0) return 0;
    int32_t recNo = index.GetRecNo();
    SetTrailer(RangeBuf[End].data(), index.GetRecordAddress(), recNo,
               TrailerValue(RangeBuf[End].data(), TrailerKeyMode));
    RangeKnown[End] = true;
    // Back to the record the cursor stood on.
    if (RecBufState == 1) InternalFind(fmEqual, CurrentIndexName);
    return recNo;
}

// ---- counting ----

int32_t TUdbDataSet::GetRecordCount() {
    if (!IsOpen) return 0;
    return ReadOptimistically([this] { return CountRecords(); });
}

int32_t TUdbDataSet::CountRecords() {
    TTableLock lock(*this, false);
    if (FilterMgr.Active) return FilterMgr.AcceptedCount();
    int32_t count;
    if (!RangeActive) {
        if (!ReadAhead.RecordCountValid) {
            ReadAhead.RecordCount = CurrentIndex("TUdbDataSet.GetRecordCount").RecordCount();
            ReadAhead.RecordCountValid = true;
        }
        count = ReadAhead.RecordCount;
    } else if (!RangeNotEmpty) {
        count = 0;
    } else {
        int32_t first = GetRangeEndRecNo(0), last = GetRangeEndRecNo(1);
        count = first > 0 && last > 0 ? std::max(last - first + 1, 0) : 0;
    }
    if (count > 0 && TrailerValue(RecBuf.data(), TrailerRecNo) == 0)
        UdbLog.Log(TableName, "Invalid recno/count. Resetting to range start");
    return count;
}

int32_t TUdbDataSet::GetRecNoOf(const uint8_t* Buffer) {
    int32_t recNo = static_cast<int32_t>(TrailerValue(Buffer, TrailerRecNo));
    if (RangeActive) {
        int32_t first = FilterMgr.Active ? FilterMgr.FirstCandidateRecNo() : GetRangeEndRecNo(0);
        if (first > 0) recNo = recNo - first + 1;
    }
    return recNo;
}

int32_t TUdbDataSet::SetRecNoTo(int32_t N) {
    if (N <= 0) return -1;
    TTableLock lock(*this, false);
    int32_t limit;
    if (RangeActive) {
        N += GetRangeEndRecNo(0) - 1;
        limit = GetRangeEndRecNo(1);
    } else {
        // Under a filter record numbers stay index positions.
        limit = FilterMgr.Active ? CurrentIndex("TUdbDataSet.SetRecNo").RecordCount()
                                 : GetRecordCount();
    }
    if (N > limit) return -1;
    uint32_t address = CurrentIndex("TUdbDataSet.SetRecNo").GetAddressOfRecNo(N);
    if (address == 0) return -1;
    // A record the filter rejects has no number to go to.
    if (FilterMgr.Active && !FilterMgr.IsAccepted(address)) return -1;
    SetToRecord(address, nullptr, true, false);
    return N;
}

} // namespace udb
