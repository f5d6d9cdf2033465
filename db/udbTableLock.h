// A table lock of a data set held for the length of one operation.
#pragma once

#include "udbDataSet.h"

namespace udb {

// Holds a table lock of a data set for one operation: taken only when the
// data set holds none of that kind, released at the end only by its taker.
class TTableLock {
public:
    TTableLock(TUdbDataSet& DataSet, bool Write);
    ~TTableLock();
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;
    // Keeps the lock after the operation (a post keeps its write lock
    // until the framework's resynchronisation).
    void Keep() { taken_ = false; }
    // Releases it now, reporting a failure to write the table header (the
    // destructor, on the way out of a failure, reports nothing).
    void Release();

private:
    TUdbDataSet& dataSet_;
    bool taken_ = false;
};

} // namespace udb
