// Crashes during changes: a child process posts, edits and deletes on the
// chat's message table and is killed (SIGKILL) at random moments or right
// before one chosen write of one post. Afterwards the file opens (rolling
// back what the crash left unfinished), every index holds the same rows as
// the table's count, every committed row is there whole, and appending goes
// on.
#include "udbTableTestSupport.h"

#include "db/udbFileCheck.h"
#include "db/udbJournal.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

using namespace udb;
using namespace udbtest;

namespace {

// A process crash loses nothing the kernel holds, so the tests' changes need
// not wait for the storage device; every step of the journal still runs.
class NoDeviceFlushes : public ::testing::Environment {
public:
    void SetUp() override { TRollbackJournal::SetFlushing(false); }
};
const auto* const noDeviceFlushes = ::testing::AddGlobalTestEnvironment(new NoDeviceFlushes);

using Rows = std::map<std::string, std::string>; // messageKey -> content

// One change of the message table: append (key new), edit (content), delete.
struct Change {
    char Kind = 'A';
    std::string Key;
    std::string Content;

    void Apply(Rows& rows) const {
        if (Kind == 'D')
            rows.erase(Key);
        else
            rows[Key] = Content;
    }
    std::string Line() const { return std::string(1, Kind) + " " + Key + " " + Content; }
    static Change Parse(const std::string& line) {
        Change change;
        std::istringstream in(line);
        in >> change.Kind >> change.Key;
        std::getline(in >> std::ws, change.Content);
        return change;
    }
};

void Perform(TUdbTable& messages, const Change& change) {
    if (change.Kind == 'A') {
        messages.Append();
        messages.FieldByName("messageKey")->SetAsString(change.Key);
        messages.FieldByName("nickName")->SetAsString("nick");
        messages.FieldByName("deliver")->SetAsDateTime(40000 + change.Key.size());
        messages.FieldByName("content")->SetAsString(change.Content);
        messages.Post();
        return;
    }
    if (!messages.SeekKey({rtl::TVariant(change.Key)})) std::abort();
    if (change.Kind == 'D') {
        messages.Delete();
        return;
    }
    messages.Edit();
    messages.FieldByName("content")->SetAsString(change.Content);
    messages.Post();
}

// What every index of the message table holds; fails the test when the
// file's check finds anything or the indexes or the record count disagree.
Rows StoredRows(const std::string& path) {
    auto db = ChatConnection(path);
    EXPECT_EQ(CheckDatabaseFile(*db), std::vector<std::string>{});
    auto messages = OpenTable(*db, "message", "index1");
    std::vector<Rows> byIndex;
    for (const char* index : {"index1", "index2"}) {
        messages->SetIndexName(index);
        Rows rows;
        for (messages->First(); !messages->Eof(); messages->Next())
            rows[messages->FieldByName("messageKey")->GetAsString()] =
                messages->FieldByName("content")->GetAsString();
        EXPECT_EQ(int32_t(rows.size()), messages->GetRecordCount()) << "index " << index;
        byIndex.push_back(std::move(rows));
    }
    EXPECT_EQ(byIndex[0], byIndex[1]);
    return byIndex[0];
}

// A body of the given size; long ones go to blob blocks of their own.
std::string Content(std::mt19937& random, size_t size) {
    std::string text(size, 'a');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

class Crash : public ChatDatabase {
protected:
    std::string log = folder.Path + "changes.log";

    // Runs changes in a child that dies by SIGKILL after delayMs (0: runs
    // them all); each change is logged before ('?') and after ('!') it.
    void RunChild(const std::vector<Change>& changes, int delayMs,
                  const std::function<void(TUdbDataBase&)>& prepare = {}) {
        pid_t pid = fork();
        if (pid == 0) {
            int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            auto note = [&](char mark, const Change& change) {
                std::string line = std::string(1, mark) + change.Line() + "\n";
                if (::write(out, line.data(), line.size()) != ssize_t(line.size())) _exit(3);
            };
            try {
                auto db = ChatConnection(path);
                if (prepare) prepare(*db);
                auto messages = OpenTable(*db, "message", "index1");
                for (const Change& change : changes) {
                    note('?', change);
                    Perform(*messages, change);
                    note('!', change);
                }
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        if (delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    }

    // The rows the log says are committed, and the one change (if any)
    // that was under way when the child died.
    Rows Committed(std::optional<Change>& underWay) {
        Rows rows;
        underWay.reset();
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            Change change = Change::Parse(line.substr(1));
            if (line[0] == '?') {
                underWay = change;
            } else {
                change.Apply(rows);
                underWay.reset();
            }
        }
        return rows;
    }

    // After a crash: the file holds the committed rows, with the change
    // under way either whole or not at all, and takes a new row.
    void ExpectWhole() {
        std::optional<Change> underWay;
        Rows committed = Committed(underWay);
        Rows stored = StoredRows(path);
        Rows withIt = committed;
        if (underWay) underWay->Apply(withIt);
        EXPECT_TRUE(stored == committed || stored == withIt);
        EXPECT_FALSE(rtl::FileExists(JournalFileNameFor(path)));
        // Appending goes on.
        auto db = ChatConnection(path);
        auto messages = OpenTable(*db, "message", "index1");
        Change probe{'A', "probe-" + std::to_string(stored.size()), "after the crash"};
        Perform(*messages, probe);
        Perform(*messages, {'D', probe.Key, {}});
    }

    // Random changes on the rows the log holds, keys new per round.
    std::vector<Change> RandomChanges(std::mt19937& random, int round, int count) {
        std::optional<Change> underWay;
        Rows rows = Committed(underWay);
        if (underWay) rows = StoredRows(path);
        std::vector<Change> changes;
        for (int i = 0; i < count; ++i) {
            int kind = rows.empty() ? 0 : int(random() % 4);
            size_t size = random() % 3 == 0 ? 3000 + random() % 9000 : 10 + random() % 200;
            Change change;
            if (kind <= 1) {
                change = {'A', "r" + std::to_string(round) + "-" + std::to_string(i),
                          Content(random, size)};
            } else {
                auto at = rows.begin();
                std::advance(at, random() % rows.size());
                change = {kind == 2 ? 'E' : 'D', at->first, Content(random, size)};
            }
            change.Apply(rows);
            changes.push_back(change);
        }
        return changes;
    }
};

TEST_F(Crash, KillsAtRandomMomentsLeaveEveryChangeWholeOrAbsent) {
    std::mt19937 random(2126);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Change> changes = RandomChanges(random, round, 400);
        RunChild(changes, 20 + int(random() % 60));
        ExpectWhole();
        if (HasFatalFailure() || HasNonfatalFailure()) return;
        // What the file holds now is what the next round starts from.
        Rows stored = StoredRows(path);
        std::ofstream rewrite(log, std::ios::trunc);
        for (const auto& [key, content] : stored)
            rewrite << "!" << Change{'A', key, content}.Line() << "\n";
    }
}

// Every write of one post, one edit and one delete in turn is the moment
// the process dies: a test hook counts the writes to the file and journal.
TEST_F(Crash, AKillBeforeAnyWriteOfAChangeLeavesItWholeOrAbsent) {
    std::mt19937 random(2127);
    RunChild({{'A', "first", Content(random, 5000)}, {'A', "second", "short"}}, 0);
    const std::vector<Change> changes = {
        {'A', "third", Content(random, 6000)},
        {'E', "first", Content(random, 300)},
        {'D', "second", {}},
    };
    for (const Change& change : changes) {
        Rows original = StoredRows(path);
        // Count the writes of the change alone.
        std::string counted = folder.Path + "count";
        RunChild({change}, 0, [&](TUdbDataBase& db) {
            db.GetDiskMgr()->UdbFile->BeforeDiskWrite = [counted] {
                std::ofstream(counted, std::ios::app) << "w";
            };
        });
        std::ifstream countIn(counted);
        std::string marks;
        countIn >> marks;
        std::filesystem::remove(counted);
        int writes = int(marks.size());
        EXPECT_GE(writes, 3) << change.Line(); // journal, pages, journal deletion
        // Put the change back so that each kill starts from the same file.
        Change undo = change.Kind == 'A'   ? Change{'D', change.Key, {}}
                      : change.Kind == 'D' ? Change{'A', change.Key, "short"}
                                           : change;
        if (change.Kind == 'E') undo.Content = original.at(change.Key);
        for (int kill = 1; kill <= writes; ++kill) {
            SCOPED_TRACE(change.Line().substr(0, 12) + " kill before write " +
                         std::to_string(kill));
            if (StoredRows(path) != original) RunChild({undo}, 0);
            Rows before = StoredRows(path);
            EXPECT_EQ(before, original);
            Rows after = before;
            change.Apply(after);
            RunChild({change}, 0, [kill](TUdbDataBase& db) {
                auto seen = std::make_shared<int>(0);
                db.GetDiskMgr()->UdbFile->BeforeDiskWrite = [seen, kill] {
                    if (++*seen == kill) raise(SIGKILL);
                };
            });
            Rows stored = StoredRows(path);
            EXPECT_TRUE(stored == before || stored == after);
            EXPECT_FALSE(rtl::FileExists(JournalFileNameFor(path)));
            if (HasFailure()) return;
        }
        if (StoredRows(path) != original) RunChild({undo}, 0);
        RunChild({change}, 0);
    }
}

} // namespace
