#include "udbTestSupport.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileLocks.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SystemInfo.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace udb;
using namespace udbtest;

namespace {

rtl::THandle OpenShared(const std::string& name) {
    return rtl::FileOpen(name, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
}

// Counts the attempts a blocked request makes.
class TCountingLockMgr : public TBaseLockMgr {
public:
    using TBaseLockMgr::TBaseLockMgr;
    int Attempts = 0;

protected:
    bool LockRange(int64_t, int64_t, int32_t) override {
        ++Attempts;
        return false;
    }
};

class LockFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::string lockName = folder.Path + "db.lck";
    std::string dbName = folder.Path + "db.udb";
    rtl::THandle a = 0, b = 0, parentA = 0, parentB = 0;

    void SetUp() override {
        rtl::FileClose(rtl::FileCreate(lockName));
        rtl::FileClose(rtl::FileCreate(dbName));
        a = OpenShared(lockName);
        b = OpenShared(lockName);
        parentA = OpenShared(dbName);
        parentB = OpenShared(dbName);
    }
    void TearDown() override {
        for (rtl::THandle h : {a, b, parentA, parentB})
            rtl::FileClose(h);
    }
    std::unique_ptr<TWinLockMgr> TableManager(rtl::THandle handle) {
        auto mgr = std::make_unique<TWinLockMgr>(handle, 0x800000, 8192);
        mgr->SetRetryMaximum(3);
        mgr->SetRetryInterval(1);
        mgr->SetReadLockMessage(UdbResString(SUdbReadLockTable));
        mgr->SetWriteLockMessage(UdbResString(SUdbWriteLockTable));
        return mgr;
    }
};

struct TLockedRange {
    int64_t First = -1, Last = -1;
    bool operator==(const TLockedRange&) const = default;
};

// The lock another open file holds over offset, as the kernel reports it for
// handle (first and last byte), or {-1, -1} when the byte is free. Asking
// the kernel directly is exact even while other processes lock and unlock;
// a listing of all locks in the system is not.
TLockedRange HeldRange(rtl::THandle handle, int64_t offset) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    if (fcntl(handle, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return {};
    return {lock.l_start, lock.l_start + lock.l_len - 1};
}

} // namespace

TEST_F(LockFile, BlockedRequestsFailAfterTheRetriesWithTheKindsMessage) {
    TCountingLockMgr mgr(a, 0x800000, 8192);
    mgr.SetRetryMaximum(4);
    mgr.SetRetryInterval(1);
    mgr.SetWriteLockMessage(UdbResString(SUdbWriteLockTable));
    std::string message;
    EXPECT_EQ(ErrorCode([&] { mgr.SetWriteLock(5, 0); }, &message), 10249);
    EXPECT_EQ(mgr.Attempts, 4);
    EXPECT_NE(message.find("A write lock could not be obtained on the table"), std::string::npos);
    EXPECT_EQ(ErrorCode([&] { mgr.SetReadLock(5, 1); }), 10249);
    EXPECT_EQ(mgr.Attempts, 8);
    EXPECT_EQ(mgr.LockState(5), ltNone);
    EXPECT_THROW(mgr.SetReadLock(5, 9000), EAssertionFailed);
    EXPECT_THROW(TWinLockMgr(0, 0, 1), EAssertionFailed);
    EXPECT_THROW(TWinLockMgr(a, 0, 0), EAssertionFailed);
}

// A waiter that has waited longer tries more often, and the retries still
// take the time the retry count and interval give.
TEST(LockRetries, WaitsShortenAsARequestAgesWithinTheRetryBudget) {
    for (auto [maximum, interval] : {std::pair{10, 200}, {20, 80}, {1, 50}, {3, 1000}}) {
        int64_t total = 0;
        for (int32_t attempt = 0; attempt < maximum; ++attempt) {
            int32_t wait = RetryWait(attempt, maximum, interval);
            EXPECT_GE(wait, 0);
            if (attempt > 0) {
                EXPECT_LE(wait, RetryWait(attempt - 1, maximum, interval));
            }
            total += wait;
        }
        EXPECT_LE(total, int64_t(maximum) * interval);
        EXPECT_GE(total, int64_t(maximum) * interval - maximum) << maximum << "/" << interval;
    }
}

TEST_F(LockFile, ReadLocksShareARegionAndWriteLocksExcludeThem) {
    auto first = TableManager(a), second = TableManager(b);
    EXPECT_TRUE(first->SetReadLock(5, 1));
    EXPECT_TRUE(second->SetReadLock(5, 1));
    EXPECT_EQ(first->LockState(5), ltRead);
    std::string message;
    EXPECT_EQ(ErrorCode([&] { second->SetWriteLock(6, 0); }), 0); // another region is free
    // Upgrading fails while the other holds its read byte.
    EXPECT_EQ(ErrorCode([&] { first->SetWriteLock(5, 0); }, &message), 10249);
    EXPECT_NE(message.find("A write lock could not be obtained on the table"), std::string::npos);
    EXPECT_EQ(first->GetLocks().size(), 1u); // the failed upgrade left nothing behind
    second->Unlock(5);
    EXPECT_EQ(first->SetWriteLock(5, 0), ltWrite);
    EXPECT_EQ(first->LockState(5), ltRead); // the oldest lock of the region
    EXPECT_EQ(ErrorCode([&] { second->SetReadLock(5, 1); }), 10249);
    first->Unlock(5);
    EXPECT_EQ(first->LockState(5), ltNone);
    EXPECT_EQ(second->SetWriteLock(5, 0), ltWrite);
    EXPECT_EQ(second->SetWriteLock(5, 0), ltWrite); // already held
    second->UnlockAll();
    EXPECT_TRUE(second->GetLocks().empty());
    EXPECT_TRUE(first->SetReadLock(5, 1));
}

TEST_F(LockFile, UsersOfOneComputerShareASlot) {
    {
        TDBUserMonitor first(parentA, lockName), second(parentB, lockName);
        first.Open("PC1", rtl::Utf8ToAnsi("Jan Novák"));
        second.Open("pc1", rtl::Utf8ToAnsi("JAN NOVÁK"));
        std::string identification = rtl::Utf8ToAnsi("PC1,\"Jan Novák\"");
        EXPECT_EQ(first.GetIdentification(), identification);
        EXPECT_EQ(first.GetPresenceByte(), 4096 + 0x400000);
        EXPECT_EQ(second.GetPresenceByte(), 4096 + 0x400000 + 1);
        std::vector<uint8_t> slot = FileBytes(lockName, 4096, 4096);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.data())), identification);
        first.Close();
        EXPECT_EQ(FileBytes(lockName, 4096, 1)[0], 'P'); // the other one is still there
        EXPECT_TRUE(rtl::FileExists(lockName));
        second.Close();
    }
    EXPECT_FALSE(rtl::FileExists(lockName)); // the last one out deletes it
}

TEST_F(LockFile, SlotsOfProcessesThatDiedAreCleared) {
    TDBUserMonitor own(parentA, lockName);
    own.Open("pc1", "jan");
    ChildProcess child([&](ChildProcess&) -> int {
        rtl::THandle parent = OpenShared(dbName);
        TDBUserMonitor other(parent, lockName);
        other.Open("pc2", "eva");
        _exit(other.GetPresenceByte() == 8192 + 0x400000 ? 0 : 1); // ends without closing
    });
    ASSERT_EQ(child.Wait(), 0);
    EXPECT_EQ(FileBytes(lockName, 8192, 1)[0], 'p'); // the dead process's slot is still written
    own.Close();
    EXPECT_FALSE(rtl::FileExists(lockName));
}

TEST_F(LockFile, OversizedLockFileIsRefused) {
    ASSERT_EQ(truncate(lockName.c_str(), 0x400000), 0);
    TDBUserMonitor monitor(parentA, lockName);
    std::string message;
    EXPECT_EQ(ErrorCode([&] { monitor.Open("pc", "user"); }, &message), 9486);
    EXPECT_NE(message.find("The lock file has grown too large"), std::string::npos);
    EXPECT_EQ(monitor.GetHandle(), 0);
}

TEST_F(LockFile, AFileDeletedWhileWaitingForItIsNotUsed) {
    // Someone holds byte 0 and then deletes the file, as the last process
    // out does; the monitor must end up on a file that still has the name.
    ASSERT_TRUE(rtl::LockFile(b, 0, 1));
    std::thread lastOut([&] {
        rtl::Sleep(150);
        rtl::DeleteFile(lockName);
        rtl::UnlockFile(b, 0, 1);
    });
    TDBUserMonitor monitor(parentA, lockName);
    monitor.Open("pc", "user");
    lastOut.join();
    EXPECT_TRUE(rtl::FileHandleMatchesName(monitor.GetHandle(), lockName));
    monitor.Close();
    EXPECT_FALSE(rtl::FileExists(lockName));
}

class TwoProcesses : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder.Path + "shared.udb";
    std::string lockName = folder.Path + "shared.lck";
    void SetUp() override { CreateDatabaseFile(path, {}); }
};

TEST_F(TwoProcesses, ShareOneFileThroughTheLockManagers) {
    auto disk = OpenDatabase(path);
    ChildProcess child([&](ChildProcess& self) {
        try {
            auto own = OpenDatabase(path);
            own->LockTable(5, ltWrite);
            own->LockRecord(1234, 5);
            own->LockHeaderForRead();
            self.Signal();
            self.AwaitParent();
            own->UnlockAll();
            own->Close();
            return 0;
        } catch (...) {
            self.Signal();
            return 1;
        }
    });
    ASSERT_TRUE(child.AwaitChild());

    // Both connections are of this computer and user: one slot, two bytes.
    int64_t presence = 4096 + 0x400000;
    EXPECT_EQ(disk->UserMonitor->GetPresenceByte(), presence);
    rtl::THandle probe = rtl::FileOpen(lockName, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
    EXPECT_EQ(HeldRange(probe, presence), (TLockedRange{presence, presence}));
    EXPECT_EQ(HeldRange(probe, presence + 1), (TLockedRange{presence + 1, presence + 1}));
    EXPECT_EQ(HeldRange(probe, presence + 2), TLockedRange{});
    // The child's table write lock covers the table's whole region, its
    // record lock one byte per record.
    int64_t table5 = 0x800000 + 5 * 8192;
    EXPECT_EQ(HeldRange(probe, table5 + 4000), (TLockedRange{table5, table5 + 8191}));
    EXPECT_EQ(HeldRange(probe, 0x2000000 + 1234),
              (TLockedRange{0x2000000 + 1234, 0x2000000 + 1234}));
    rtl::FileClose(probe);

    std::string message;
    EXPECT_EQ(ErrorCode([&] { disk->LockTable(5, ltWrite); }, &message), 10249);
    EXPECT_NE(message.find("A write lock could not be obtained on the table"), std::string::npos);
    EXPECT_EQ(ErrorCode([&] { disk->LockTable(5, ltRead); }, &message), 10249);
    EXPECT_NE(message.find("A read lock could not be obtained on the table"), std::string::npos);
    EXPECT_EQ(ErrorCode([&] { disk->LockRecord(1234, 5); }, &message), 10249);
    EXPECT_NE(message.find("A lock could not be obtained on the record"), std::string::npos);
    EXPECT_EQ(disk->LockRecord(1235, 5), ltWrite);
    // Header read locks are shared; the header write lock waits for them.
    EXPECT_NO_THROW(disk->LockHeaderForRead());
    disk->UnlockHeader();
    std::vector<uint8_t> data(DefaultPageSize, 1);
    EXPECT_EQ(ErrorCode([&] { disk->AllocatePages(5, pfCached, data.data(), 1, 9); }), 10249);
    EXPECT_FALSE(disk->HeaderLocked);

    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(disk->LockTable(5, ltWrite), ltWrite);
    EXPECT_NE(disk->AllocatePages(5, pfCached, data.data(), 1, 9), 0);
    EXPECT_TRUE(rtl::FileExists(lockName)); // this process is still present
    disk.reset();
    EXPECT_FALSE(rtl::FileExists(lockName));
}

TEST_F(TwoProcesses, AllocationsOfBothProcessesNeverCollide) {
    // Each process allocates pages under the header lock; every page ends up
    // owned exactly once because the header and maps are re-read under it.
    // Opening and allocating wait for the other process's header lock, which
    // a loaded machine may hold for a long time: the budget is ten seconds.
    auto allocate = [&](int32_t table) {
        auto disk = OpenDatabase(path, 2 | 0x40, 1000);
        std::vector<uint8_t> data(DefaultPageSize, static_cast<uint8_t>(table));
        for (int i = 0; i < 40; ++i)
            disk->AllocatePages(table, pfCached, data.data(), 1, 9);
    };
    ChildProcess child([&](ChildProcess&) {
        try {
            allocate(7);
            return 0;
        } catch (...) {
            return 1;
        }
    });
    allocate(6);
    ASSERT_EQ(child.Wait(), 0);
    auto disk = OpenDatabase(path);
    std::vector<int64_t> six, seven;
    disk->MapPageMgr->ListPagesOfOwner(6, 9, six, true);
    disk->MapPageMgr->ListPagesOfOwner(7, 9, seven, true);
    EXPECT_EQ(six.size(), 40u);
    EXPECT_EQ(seven.size(), 40u);
    for (int64_t page : six) {
        EXPECT_EQ(std::find(seven.begin(), seven.end(), page), seven.end());
        EXPECT_EQ(FileBytes(path, page, 1)[0], 6);
    }
    EXPECT_EQ(disk->UdbFile->FileSize(), (FirstMapPageNumber + 1 + 80) * DefaultPageSize);
}
