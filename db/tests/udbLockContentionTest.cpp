// Two processes that append to one table as fast as they can: each gets
// the table's write lock within its retry budget every time, and their
// rows interleave, so neither waits until the other is done.
#include "udbTableTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <atomic>
#include <map>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <sys/mman.h>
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
        // The other process may never come (see WaitForChild).
        pollfd other{go, POLLIN, 0};
        if (write(ready, &byte, 1) != 1 || poll(&other, 1, 120'000) != 1 || read(go, &byte, 1) != 1)
            throw std::runtime_error("sync");
        if (!parent) progress.parentRowsAtChildStart = progress.parentRows.load();
        for (int i = 0; i < Rows; ++i) {
            AddMessage(*messages, prefix + std::to_string(1000 + i), prefix,
                       rtl::EncodeDate(2024, 5, 1) + i / 1440.0, std::string(300, 'b'));
            if (parent) ++progress.parentRows;
        }
    }

    struct TRun {
        bool BothAppended = true;
        int Turns = -1;
    };
    TRun Run(int run);
};

// One run of both processes appending under the prefixes p<run> and
// c<run>: whether both appended all their rows, and how often the writer
// changes among that run's rows (-1 when the machine ran the child only
// after the parent was nearly done).
LockContention::TRun LockContention::Run(int run) {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) throw std::runtime_error("pipe");
    void* shared =
        mmap(nullptr, sizeof(TProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::runtime_error("mmap");
    auto* progress = new (shared) TProgress;
    const std::string parentPrefix = "p" + std::to_string(run),
                      childPrefix = "c" + std::to_string(run);
    pid_t child = fork();
    if (child == 0) {
        try {
            AppendRows(childPrefix, toParent[1], toChild[0], *progress, false);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    TRun result;
    try {
        AppendRows(parentPrefix, toChild[1], toParent[0], *progress, true);
    } catch (const EUdbDatabaseError&) {
        result.BothAppended = false;
    } catch (const std::runtime_error&) { // the child never came
        result.BothAppended = false;
    }
    for (int end : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(end);
    result.BothAppended = result.BothAppended && WaitForChild(child) == 0;
    const int parentRowsLeft = Rows - progress->parentRowsAtChildStart;
    munmap(shared, sizeof(TProgress));
    if (!result.BothAppended) return result;
    // In the order of the auto-increment id: how often the writer changes.
    auto db = ChatConnection(path);
    auto messages = OpenTable(*db, "message");
    std::map<int32_t, std::string> writers;
    for (messages->First(); !messages->Eof(); messages->Next()) {
        std::string writer = messages->FieldByName("nickName")->GetAsString();
        if (writer == parentPrefix || writer == childPrefix)
            writers[messages->FieldByName("id")->GetAsInteger()] = writer;
    }
    EXPECT_EQ(writers.size(), 2u * Rows);
    if (parentRowsLeft < 20) return result;
    result.Turns = 0;
    std::string last;
    for (const auto& [id, writer] : writers) {
        result.Turns += !last.empty() && writer != last;
        last = writer;
    }
    return result;
}

TEST_F(LockContention, TwoAppendingProcessesBothGetTheLockInTurn) {
    // One process starving the other shows one or two changes of writer;
    // a quiet machine shows fifty to seventy, a busy one (processes taken
    // off their processors while queued) as few as seven. A machine busy
    // enough may keep a process off its processor for the other's whole
    // run, or past its lock retries: a lock that starves one does so every
    // time, so only a run after runs shows it.
    TRun run;
    int judged = 0;
    for (int attempt = 0; attempt < 5 && judged < 3 && !HasFailure(); ++attempt) {
        run = Run(attempt);
        if (run.BothAppended && run.Turns >= 4) break;
        judged += !run.BothAppended || run.Turns >= 0;
    }
    if (judged == 0 && run.Turns < 0)
        GTEST_SKIP() << "the child never began before the parent was nearly done";
    EXPECT_TRUE(run.BothAppended) << "a process ran out of lock retries";
    EXPECT_GE(run.Turns, 4);
}

} // namespace
