// Reads without the table lock: a quiet table is walked without lock
// requests, and a walk while another process appends, deletes or dies in
// the middle of a change still sees every row once, whole and in order.
#include "udbTableTestSupport.h"

#include "db/udbDiskMgr.h"
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace udb;
using namespace udbtest;

namespace {

constexpr int BaseRows = 60;

std::string BaseKey(int i) {
    return "m" + std::to_string(100 + i);
}

// Every row carries its key in its nick name and body: a row read from a
// half-written page shows at once.
class UnlockedReads : public ChatDatabase {
protected:
    void SetUp() override {
        ChatDatabase::SetUp();
        db = ChatConnection(path, 400);
        messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < BaseRows; ++i)
            AddRow(*messages, BaseKey(i), 2 + i);
        for (const char* index : {"index1", "index2"}) {
            messages->SetIndexName(index);
            baseOrder[index] = BaseKeysInOrder(*messages);
        }
    }

    static void AddRow(TUdbTable& table, const std::string& key, int minute) {
        AddMessage(table, key, key, rtl::EncodeDate(2024, 5, 1) + minute / 1440.0,
                   "body of " + key + std::string(200, 'x'));
    }

    // The base rows' keys in the current index's order; every row must be
    // whole and no key may come twice.
    static std::vector<std::string> BaseKeysInOrder(TUdbTable& table) {
        std::vector<std::string> keys;
        std::set<std::string> seen;
        for (table.First(); !table.Eof(); table.Next()) {
            std::string key = table.FieldByName("messageKey")->GetAsString();
            EXPECT_EQ(table.FieldByName("nickName")->GetAsString(), key);
            EXPECT_EQ(table.FieldByName("content")->GetAsString(),
                      "body of " + key + std::string(200, 'x'));
            EXPECT_TRUE(seen.insert(key).second) << key << " came twice";
            if (key[0] == 'm') keys.push_back(key);
        }
        return keys;
    }

    // Walks the table by each index until the child ends; each walk sees
    // every base row once in its order. Returns the number of walks.
    int WalkUntilExit(pid_t child, int& status) {
        int walks = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            for (const char* index : {"index1", "index2"}) {
                messages->SetIndexName(index);
                EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]) << "walk " << walks;
                int32_t count = messages->GetRecordCount();
                EXPECT_TRUE(count == BaseRows || count == BaseRows + 1) << count;
            }
            ++walks;
            if (::testing::Test::HasFailure()) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
        }
        return walks;
    }

    // A child that appends one row and deletes it again, rounds times (for
    // ever when rounds is 0), its keys counting up from firstKey.
    pid_t StartWriter(int rounds, int firstKey) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        try {
            auto other = ChatConnection(path, 400);
            auto table = OpenTable(*other, "message", "index1");
            for (int round = 0; rounds == 0 || round < rounds; ++round) {
                std::string key = "z" + std::to_string(firstKey + round);
                AddRow(*table, key, round % 500);
                table->Last();
                if (table->FieldByName("messageKey")->GetAsString() != key) _exit(3);
                table->Delete();
            }
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }

    std::unique_ptr<TUdbDataBase> db;
    std::unique_ptr<TUdbTable> messages;
    std::map<std::string, std::vector<std::string>> baseOrder;
};

TEST_F(UnlockedReads, AQuietTableIsWalkedWithoutALockRequestPerRow) {
    TWinLockMgr& locks = *db->GetDiskMgr()->TableLockMgr;
    for (const char* index : {"index1", "index2"}) {
        messages->SetIndexName(index);
        BaseKeysInOrder(*messages); // the first walk reads under the lock
        int64_t before = locks.RequestCount();
        EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]);
        EXPECT_EQ(messages->GetRecordCount(), BaseRows);
        // First's resynchronisation locks the table once; the rows do not.
        EXPECT_LE(locks.RequestCount() - before, 2) << index;
    }
    // A seek searches without the lock; only its resynchronisation locks.
    messages->SetIndexName("index1");
    int64_t beforeSeeks = locks.RequestCount();
    int seeks = 0;
    for (int i = 0; i < BaseRows; i += 7, ++seeks) {
        ASSERT_TRUE(messages->SeekKey({BaseKey(i)}));
        EXPECT_EQ(messages->FieldByName("nickName")->GetAsString(), BaseKey(i));
    }
    EXPECT_LE(locks.RequestCount() - beforeSeeks, seeks);
    // A change of this connection's own makes the next read take the lock
    // again, and the walk after it sees the change.
    AddRow(*messages, "m999", 1);
    messages->SetIndexName("index1");
    int64_t before = locks.RequestCount();
    EXPECT_EQ(messages->GetRecordCount(), BaseRows + 1);
    EXPECT_GT(locks.RequestCount(), before);
}

TEST_F(UnlockedReads, WalksWhileAnotherProcessAppendsAndDeletesSeeEveryRowOnce) {
    int status = 0;
    pid_t child = StartWriter(150, 100000);
    int walks = WalkUntilExit(child, status);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(walks, 0);
    // Quiet again: the reads go without the lock and agree.
    for (const char* index : {"index1", "index2"}) {
        messages->SetIndexName(index);
        EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]);
    }
    EXPECT_EQ(messages->GetRecordCount(), BaseRows);
}

TEST_F(UnlockedReads, AWriterKilledInTheMiddleOfAChangeLeavesReadersAWholeTable) {
    std::mt19937 random(21);
    for (int round = 0; round < 8; ++round) {
        int status = 0;
        pid_t child = StartWriter(0, 100000 * (round + 1));
        auto killAt =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(20 + random() % 60);
        // Reads go on while the child works, until it is killed.
        while (std::chrono::steady_clock::now() < killAt) {
            messages->SetIndexName(round % 2 ? "index2" : "index1");
            EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[round % 2 ? "index2" : "index1"]);
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        // The table is quiet now: both indexes and the count agree.
        size_t rows[2];
        int i = 0;
        for (const char* index : {"index1", "index2"}) {
            messages->SetIndexName(index);
            std::vector<std::string> keys = Column(*messages, "messageKey");
            rows[i++] = keys.size();
            EXPECT_EQ(BaseKeysInOrder(*messages), baseOrder[index]) << "round " << round;
        }
        EXPECT_EQ(rows[0], rows[1]) << "round " << round;
        EXPECT_EQ(static_cast<size_t>(messages->GetRecordCount()), rows[0]) << "round " << round;
        if (HasFailure()) break;
    }
}

} // namespace
