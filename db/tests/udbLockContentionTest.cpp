// Two processes that append to one table as fast as they can: each gets
// the table's write lock within its retry budget every time, and their
// rows interleave, so neither waits until the other is done.
#include "udbTableTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <atomic>
#include <map>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace udb;
using namespace udbtest;

namespace {

class LockContention : public ChatDatabase {
protected:
    static constexpr int Rows = 150;

    // Shared by both processes: how far the parent was when the child
    // began to append. A machine too busy to run the child until the
    // parent was nearly done gives no contention to judge.
    struct TProgress {
        std::atomic<int> parentRows{0};
        std::atomic<int> parentRowsAtChildStart{-1};
    };

    // Appends Rows rows whose keys start with prefix; a lock request that
    // runs out of retries ends the appends with an engine error. Both
    // processes open their tables first and then start together (ready
    // says so, go waits for the other): a fast process would otherwise
    // be done before the other had opened its database.
    void AppendRows(const std::string& prefix, int ready, int go, TProgress& progress,
                    bool parent) {
        auto db = ChatConnection(path, 100);
        auto messages = OpenTable(*db, "message", "index1");
        char byte = 1;
        if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1)
            throw std::runtime_error("sync");
        if (!parent) progress.parentRowsAtChildStart = progress.parentRows.load();
        for (int i = 0; i < Rows; ++i) {
            AddMessage(*messages, prefix + std::to_string(1000 + i), prefix,
                       rtl::EncodeDate(2024, 5, 1) + i / 1440.0, std::string(300, 'b'));
            if (parent) ++progress.parentRows;
        }
    }
};

TEST_F(LockContention, TwoAppendingProcessesBothGetTheLockInTurn) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    void* shared =
        mmap(nullptr, sizeof(TProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* progress = new (shared) TProgress;
    pid_t child = fork();
    if (child == 0) {
        try {
            AppendRows("c", toParent[1], toChild[0], *progress, false);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    EXPECT_NO_THROW(AppendRows("p", toChild[1], toParent[0], *progress, true));
    for (int end : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(end);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child ran out of lock retries";
    // In the order of the auto-increment id: how often the writer changes.
    auto db = ChatConnection(path);
    auto messages = OpenTable(*db, "message");
    std::map<int32_t, std::string> writers;
    for (messages->First(); !messages->Eof(); messages->Next())
        writers[messages->FieldByName("id")->GetAsInteger()] =
            messages->FieldByName("nickName")->GetAsString();
    ASSERT_EQ(writers.size(), 2u * Rows);
    int turns = 0;
    std::string last;
    for (const auto& [id, writer] : writers) {
        turns += !last.empty() && writer != last;
        last = writer;
    }
    const int parentRowsLeft = Rows - progress->parentRowsAtChildStart;
    munmap(shared, sizeof(TProgress));
    // One process starving the other shows one or two changes of writer;
    // a quiet machine shows fifty to seventy, a busy one (processes taken
    // off their processors while queued) as few as seven.
    if (parentRowsLeft < 20)
        GTEST_SKIP() << "the child began with " << parentRowsLeft << " parent rows left";
    EXPECT_GE(turns, 4);
}

} // namespace
