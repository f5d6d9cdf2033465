// The vocabulary every unit of the data-set framework shares: data-set
// states, record buffers and bookmarks, the record-fetch protocol's modes
// and results, data events, and the option sets of searching and filtering.
#pragma once

#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <vector>

namespace data {

// A record buffer of a data set: bytes whose layout only the data set knows.
using TRecordBuffer = uint8_t*;
// A position a data set can return to; its bytes are the data set's.
using TBookmark = std::vector<uint8_t>;

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,       // a search key or range is being filled
    dsCalcFields,   // calculated fields are being computed
    dsFilter,       // a record is handed to a filter
    dsNewValue,     // a field's new value is being read
    dsBlockRead,    // moving without telling the controls
    dsInternalCalc, // internally calculated fields are being computed
};
// The states in which the current record is being changed by the user.
inline bool IsEditMode(TDataSetState s) {
    return s == dsEdit || s == dsInsert || s == dsSetKey;
}
// The states in which field values may be set.
inline bool IsWriteMode(TDataSetState s) {
    return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter ||
           s == dsNewValue || s == dsInternalCalc;
}

// What a data set's GetRecord is asked for, and what it answers.
enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Where a buffer stands: on a record, before the first, after the last, or
// a record being inserted.
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TResyncModeItem { rmExact, rmCenter };
using TResyncMode = rtl::TSet<TResyncModeItem, 2>;

// What a data set tells its data sources and links.
enum TDataEvent {
    deFieldChange,     // a field of the current record was set
    deRecordChange,    // the current record was reloaded or began editing
    deDataSetChange,   // the records in the buffers changed
    deDataSetScroll,   // the cursor moved; the info is the buffers' shift
    deLayoutChange,    // the fields changed
    deUpdateRecord,    // controls write their pending values now
    deUpdateState,     // the state changed
    deCheckBrowseMode, // controls finish their pending edits now
    dePropertyChange,  // a property that defines the data changed
    deFocusControl,    // the control of the given field should take the focus
};

// What an error handler decides.
enum TDataAction { daFail, daAbort, daRetry };

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = rtl::TSet<TLocateOption, 2>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = rtl::TSet<TFilterOption, 2>;

enum TFieldKind { fkData, fkCalculated };

// A component joining or leaving another one's neighbourhood.
using rtl::opInsert;
using rtl::opRemove;
using rtl::TOperation;

} // namespace data
