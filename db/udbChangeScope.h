// One change of the file (see TDiskMgr::BeginChange) held for the length of
// a block: committed by Commit, handed on by Keep, abandoned when left
// without either. Without a disk manager it does nothing.
#pragma once

namespace udb {

class TDiskMgr;

class TChangeScope {
public:
    explicit TChangeScope(TDiskMgr* disk);
    ~TChangeScope();
    TChangeScope(const TChangeScope&) = delete;
    TChangeScope& operator=(const TChangeScope&) = delete;
    void Commit();
    // Leaves the change open for a later EndChange or AbandonChange.
    void Keep() { disk_ = nullptr; }

private:
    TDiskMgr* disk_;
};

} // namespace udb
