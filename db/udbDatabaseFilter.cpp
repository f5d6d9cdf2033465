// Filters on data sets: the filter built from the framework's Filter,
// FilterOptions and OnFilterRecord, the moves and searches under it, and
// the filter kept in step with the rows: it runs again after every change
// made here, after a range is set or cancelled, and when another process
// changed the table. Moves under a filter are lookups in its result, so a
// filtered table shows only accepted rows, each with its record number in
// the current index.
#include "udbDatabase.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace udb {

// ---- building and dropping ----

void TUdbDataSet::InternalSetFilter() {
    const bool hasText = !GetFilter().empty();
    const bool hasEvent = static_cast<bool>(GetOnFilterRecord());
    if (FilterMgr.Active &&
        (GetFilter() != FilterMgr.FilterText || !(GetFilterOptions() == FilterMgr.FilterOptions) ||
         (!hasText && !hasEvent)))
        FilterMgr.Deactivate();
    if (!hasText && !hasEvent) return;
    if (FilterMgr.Active) {
        // The same filter: only the comparison and the event may differ.
        FilterMgr.RefreshProvider();
        return;
    }
    FilterMgr.FilterText = GetFilter();
    FilterMgr.FilterOptions = GetFilterOptions();
    auto prepare = [this] {
        TTableLock lock(*this, false);
        return FilterMgr.Prepare(*this);
    };
    // The filter only reads, so a quiet table needs no lock for it; but the
    // application's record event must not run twice for one switch.
    const bool prepared = hasEvent ? prepare() : ReadOptimistically(prepare);
    if (!prepared)
        RaiseUdbError(UDBERR_INVALIDFILTER, "TUdbDataSet.InternalSetFilter", FilterMgr.ErrorText);
}

void TUdbDataSet::DropFilter() {
    FilterMgr.Deactivate();
}

void TUdbDataSet::RerunFilter() {
    if (!FilterMgr.Active) return;
    TTableLock lock(*this, false);
    FilterMgr.Rerun();
}

void TUdbDataSet::RerunFilterAfterChange(bool Rebuild) {
    if (!FilterMgr.Active) return;
    try {
        // Emptying gives the indexes new trees: the evaluator is made anew.
        if (Rebuild)
            FilterMgr.Prepare(*this);
        else
            FilterMgr.Rerun();
    } catch (const rtl::Exception& e) {
        // The change itself is done and must not be reported as failed (a
        // second post would store it twice); a filter that cannot be
        // evaluated on the rows as they are now lets no row pass.
        UdbLog.Log(TableName, "Filter not evaluated after a change: " + e.Message);
        FilterMgr.PassNothing();
    }
}

// ---- what the filter reads ----

void TUdbDataSet::GetFilterCandidates(TCompoundList& List, int32_t& FirstRecNo) {
    TTableLock lock(*this, false);
    TIndexItem& index = CurrentIndex("TUdbDataSet.GetFilterCandidates");
    FirstRecNo = 1;
    FilterPlacesChecked = true; // until a run is too long to keep
    uint32_t last = 0;          // to the end of the index
    int32_t lastRecNo = 0;
    if (RangeActive) {
        if (!RangeNotEmpty) return;
        index.SetKeyFromEntry(RangeKey[1].data(), &RangeModes[1]);
        if (index.SearchKey(smLessOrEqual) != 0) return;
        last = index.GetRecordAddress();
        lastRecNo = index.GetRecNo();
        index.SetKeyFromEntry(RangeKey[0].data(), &RangeModes[0]);
        if (index.SearchKey(smGreaterOrEqual) != 0 || !WithinRangeEnd(1)) return;
        FirstRecNo = index.GetRecNo();
    } else {
        std::vector<uint8_t> lowest(static_cast<size_t>(RecBufSize), 0);
        std::memset(lowest.data() + RecordHeaderSize, nfLowest,
                    static_cast<size_t>(RecordMgr.Fields.Count()));
        SetTrailer(lowest.data(), 0, 0, nfLowest);
        SetSearchKey(index, lowest.data());
        if (index.SearchKey(smGreaterOrEqual) != 0) return;
    }
    const size_t first = List.Keys.size();
    bool done;
    TCollectedEntries entries = TCollectedEntries::WorthChecking(index.RecordCount());
    index.CollectRange(1, done, List, false, smGreaterOrEqual, last, &entries);
    // A damaged entry that named the range's last record would end the run
    // before the range does.
    if (last != 0 && List.Keys.size() > first && List.Values.back() != lastRecNo)
        RaiseCorruptIndex(index, uint32_t(List.Keys.back()));
    FilterPlacesChecked = CheckIndexAnswer(index, List, first, entries);
}

bool TUdbDataSet::RankFilterMatches(const std::vector<intptr_t>& Records, TCompoundList& Ranked) {
    if (RangeActive) return false;
    TTableLock lock(*this, false);
    TIndexItem& index = CurrentIndex("TUdbDataSet.RankFilterMatches");
    // Places this run already knows, 0 for the rows still to be searched.
    std::vector<std::pair<int32_t, intptr_t>> ranks;
    ranks.reserve(Records.size());
    size_t unknown = 0;
    for (intptr_t address : Records) {
        const int32_t recNo = std::max(FilterRunPlaces.Find(address), 0);
        unknown += recNo == 0;
        ranks.emplace_back(recNo, address);
    }
    if (unknown > 0 && unknown * EntriesPerSearch > size_t(std::max(index.RecordCount(), 0)))
        return false;
    for (auto& [recNo, address] : ranks)
        if (recNo == 0) {
            ReadRecordAt(static_cast<uint32_t>(address), FilterRecBuf.data());
            // A row of an intact table stands in every index under its own key.
            recNo = PlaceOfRecord(index, uint32_t(address), FilterRecBuf.data());
            if (recNo == 0) RaiseCorruptIndex(index, uint32_t(address));
        }
    std::sort(ranks.begin(), ranks.end());
    Ranked.Clear();
    for (const auto& [recNo, address] : ranks)
        Ranked.Add(address, recNo);
    FilterPlacesChecked = true;
    return true;
}

void TUdbDataSet::CheckFilterRun(TIndexItem& Index, const TCompoundList& List, size_t First,
                                 const TCollectedEntries& Entries) {
    // A kept entry's row is held against it before any move shows the row,
    // so the entry's place is the row's place: ranking needs no search for
    // it.
    if (!CheckIndexAnswer(Index, List, First, Entries) ||
        &Index != IndexManager.FindIndex(CurrentIndexName))
        return;
    for (size_t i = First; i < List.Keys.size(); ++i)
        FilterRunPlaces.Add(List.Keys[i], int32_t(List.Values[i]));
}

int32_t TUdbDataSet::PlaceOfRecord(TIndexItem& Index, uint32_t Address, const uint8_t* Record) {
    RecordMgr.PlainAside(Record, 0, RecordHeaderSize);
    if (!IsTableRecord(Record, static_cast<uint16_t>(TableDef.TableID))) return 0;
    PlainKeyFields(Index, Record);
    Index.SetKeyFromRecord(Record, TableDef.RecordSize);
    if (Index.SearchKey(smEqual) != 0 || Index.GetRecordAddress() != Address) return 0;
    return Index.GetRecNo();
}

bool TUdbDataSet::CheckIndexAnswer(TIndexItem& Index, const TCompoundList& List, size_t First,
                                   const TCollectedEntries& Entries) {
    // Entries name their records by address alone. Should a damaged one
    // name another row's record, the filter would give that row twice or in
    // place of its own, or one that does not pass it. Over a whole index
    // some record is then named twice; the rows of a shorter run, whose
    // entries were kept, are held against them when they are read: every
    // key is distinct, so the key tells.
    std::vector<intptr_t> named(List.Keys.begin() + std::ptrdiff_t(First), List.Keys.end());
    std::sort(named.begin(), named.end());
    if (std::adjacent_find(named.begin(), named.end()) != named.end()) {
        // The error names the first record met twice in the run.
        std::unordered_set<intptr_t> seen;
        for (size_t i = First; i < List.Keys.size(); ++i)
            if (!seen.insert(List.Keys[i]).second) RaiseCorruptIndex(Index, uint32_t(List.Keys[i]));
    }
    if (!Entries.Whole || Entries.Count() != List.Keys.size() - First) return false;
    // Many runs together keep no more entries than the table has rows; the
    // rows of a run beyond that are read and held now.
    if (FilterKeptEntries.Count() + Entries.Count() <= size_t(std::max(Index.RecordCount(), 0))) {
        FilterKeptEntries.Add(Index, List.Keys, First, Entries);
        return true;
    }
    for (size_t i = First; i < List.Keys.size(); ++i) {
        const auto address = uint32_t(List.Keys[i]);
        ReadRecordAt(address, FilterRecBuf.data());
        if (!RecordHasEntryKey(Index, Entries.At(i - First), FilterRecBuf.data()))
            RaiseCorruptIndex(Index, address);
    }
    return true;
}

void TUdbDataSet::HoldKeptEntries(uint32_t Address, const uint8_t* Record) {
    FilterKeptEntries.ForEachOf(Address, [&](TIndexItem& index, const uint8_t* entry) {
        if (!RecordHasEntryKey(index, entry, Record)) RaiseCorruptIndex(index, Address);
    });
}

void TUdbDataSet::RaiseCorruptIndex(const TIndexItem& Index, uint32_t Address) {
    RaiseUdbError(UDBERR_INDEXCORRUPT, "TUdbDataSet.Filter",
                  "Index " + Index.IndexName + " names the record at " +
                      rtl::IntToStr(int64_t(Address)) + " under another key than the record's");
}

bool TUdbDataSet::FilterRecordPasses(uint32_t Address) {
    ReadRecordAt(Address, FilterRecBuf.data());
    // The event is shown the row: it must be the one its entry named.
    HoldKeptEntries(Address, FilterRecBuf.data());
    SetTrailer(FilterRecBuf.data(), Address, FilterMgr.RecNoOf(Address), 0);
    return AcceptsFilterRecord(FilterRecBuf.data());
}

// ---- moving and searching under a filter ----

bool TUdbDataSet::MoveFiltered(TFilteredMove Move) {
    CheckActive();
    TTableLock lock(*this, false);
    const uint32_t current = TrailerValue(RecBuf.data(), TrailerAddress);
    uint32_t address = 0;
    switch (Move) {
    case fmvFirst:
    case fmvLast:
        address = FilterMgr.FirstOrLast(Move == fmvFirst);
        break;
    case fmvNext:
    case fmvPrior: {
        const bool next = Move == fmvNext;
        const int32_t mode = next ? fmGreaterOrEqual : fmLessOrEqual;
        if (FilterMgr.IsAccepted(current)) {
            address = FilterMgr.MoveInResult(current, next ? 1 : -1);
        } else if (FilterMgr.RecNoOf(current) > 0) {
            // A current record that no longer passes still has a place
            // among the candidates: the move goes on from there.
            address = FilterMgr.FindAccepted(current, 0, mode);
        } else if (InternalFind(next ? fmGreater : fmLess, CurrentIndexName)) {
            // One that is gone (another connection deleted it) still has
            // its key: the move goes on from its neighbour in the index.
            address =
                FilterMgr.FindAccepted(TrailerValue(RecBuf.data(), TrailerAddress),
                                       int32_t(TrailerValue(RecBuf.data(), TrailerRecNo)), mode);
        }
        break;
    }
    }
    if (address == 0) return false;
    RecordMgr.ReadRecord(address, RecBuf.data(), true);
    // The row must stand where the filter's list of the index put it.
    const int32_t recNo = FilterMgr.RecNoOf(address);
    HoldKeptEntries(address, RecBuf.data());
    if (!FilterPlacesChecked) {
        TIndexItem& index = CurrentIndex("TUdbDataSet.MoveFiltered");
        if (PlaceOfRecord(index, address, RecBuf.data()) != recNo)
            RaiseCorruptIndex(index, address);
    }
    SetTrailer(RecBuf.data(), address, recNo, 0);
    RecBufState = 1;
    return true;
}

bool TUdbDataSet::MapToAccepted(int32_t Mode) {
    TTableLock lock(*this, false);
    const uint32_t found = TrailerValue(RecBuf.data(), TrailerAddress);
    const uint32_t accepted =
        FilterMgr.FindAccepted(found, int32_t(TrailerValue(RecBuf.data(), TrailerRecNo)), Mode);
    if (accepted == 0) return false;
    if (accepted != found) return SetToRecord(accepted, nullptr, true, true);
    // Found through its own key, the row may still be accepted through a
    // damaged entry that names it.
    HoldKeptEntries(found, RecBuf.data());
    return true;
}

// ---- the framework's filter properties on tables ----

void TUdbBaseTable::SetFiltered(bool Value) {
    if (!GetActive()) {
        StoreFiltered(Value);
        return;
    }
    CheckBrowseMode();
    if (Value != GetFiltered()) {
        if (Value)
            InternalSetFilter();
        else
            DropFilter();
        StoreFiltered(Value);
    } else if (!Value) {
        DropFilter();
    }
    First();
}

void TUdbBaseTable::SetFilterText(const std::string& Value) {
    if (!GetActive() || !GetFiltered()) {
        StoreFilterText(Value);
        return;
    }
    CheckBrowseMode();
    if (Value == GetFilter()) return;
    const std::string previous = GetFilter();
    StoreFilterText(Value);
    try {
        InternalSetFilter();
    } catch (...) {
        // The filter in force before stays in force.
        StoreFilterText(previous);
        InternalSetFilter();
        throw;
    }
    First();
}

void TUdbBaseTable::SetFilterOptions(data::TFilterOptions Value) {
    if (!GetActive() || !GetFiltered()) {
        StoreFilterOptions(Value);
        return;
    }
    CheckBrowseMode();
    if (Value == GetFilterOptions()) return;
    StoreFilterOptions(Value);
    InternalSetFilter();
    First();
}

void TUdbBaseTable::SetOnFilterRecord(const data::TFilterRecordEvent& Value) {
    if (!GetActive()) {
        StoreOnFilterRecord(Value);
        return;
    }
    CheckBrowseMode();
    StoreOnFilterRecord(Value);
    if (!GetFiltered()) return;
    InternalSetFilter();
    First();
}

bool TUdbBaseTable::AcceptsFilterRecord(const uint8_t* Record) {
    const data::TFilterRecordEvent& event = GetOnFilterRecord();
    if (!event) return true;
    TTempStateScope filterState(*this, data::dsFilter);
    // The fields read the filter state's buffer. A search by values may be
    // holding its values there: they are put back afterwards.
    uint8_t* buffer = GetActiveRecBuf();
    const std::vector<uint8_t> held(buffer, buffer + FilterBuffer.size());
    struct PutBack {
        uint8_t* buffer;
        const std::vector<uint8_t>& held;
        ~PutBack() { std::memcpy(buffer, held.data(), held.size()); }
    } putBack{buffer, held};
    std::memcpy(buffer, Record, static_cast<size_t>(RecBufSize));
    GetCalcFields(buffer);
    bool accept = true;
    try {
        event(*this, accept);
    } catch (const std::exception&) {
        // The handler's failure is the application's to report; the record
        // is decided as the handler left it.
        InternalHandleException();
    }
    return accept;
}

} // namespace udb
