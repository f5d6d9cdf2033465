// Start-up time of the chat client: from starting the process to its main
// window shown and its event loop idle, with 10,000 stored messages in its
// database, against a plain Qt program that shows a main window with the
// same list read from SQLite. "Idle" is when the program answers a request
// on its local socket, which it handles only once its event loop runs (the
// chat client's single-instance socket; the peer's own). Each start is a
// new process on the offscreen platform; the time to end it is not counted.
#include "app/ChatStartup.h"
#include "app/DataModule.h"
#include "db/udbCreate.h"
#include "db/udbJournal.h"
#include "platform/gui/Controls.h"
#include "platform/gui/SingleInstance.h"
#include "platform/rtl/DateTime.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int StoredMessages = 10000;

struct TStoredMessage {
    std::string Key, Nick, Body;
    double Deliver;
};

std::vector<TStoredMessage> Messages() {
    std::vector<TStoredMessage> messages(StoredMessages);
    for (int i = 0; i < StoredMessages; ++i) {
        char key[40];
        std::snprintf(key, sizeof key, "%08X-0000-4000-8000-%012X", i * 2654435761u, i);
        messages[i] = {key, "user" + std::to_string(i % 40),
                       "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<book><p>" +
                           std::string(400, char('a' + i % 26)) + "</p></book>",
                       45000.0 + i / 1440.0};
    }
    return messages;
}

// A private data home with the client's data.udb and the peer's SQLite file,
// both holding the same messages.
struct TFixture {
    std::string home =
        std::filesystem::temp_directory_path() / ("qvchat-bench-" + std::to_string(getpid()));
    std::string folder = home + "/qvchat";
    std::string sqliteFile = home + "/messages.sqlite";

    TFixture() {
        std::filesystem::create_directories(folder);
        const std::vector<TStoredMessage> messages = Messages();
        udb::TRollbackJournal::SetFlushing(false);
        udb::CreateChatDatabase(folder + "/data.udb");
        {
            chatapp::TDataModule1 data(folder + "/data.udb");
            udb::TUdbTable& table = data.tableMessage;
            for (const TStoredMessage& m : messages) {
                table.Append();
                table.FieldByName("messageKey")->SetAsString(m.Key);
                table.FieldByName("nickName")->SetAsString(m.Nick);
                table.FieldByName("deliver")->SetAsDateTime(m.Deliver);
                table.FieldByName("content")->SetAsString(m.Body);
                table.Post();
            }
        }
        udb::TRollbackJournal::SetFlushing(true);
        sqlite3* db = nullptr;
        sqlite3_open(sqliteFile.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE message (id INTEGER PRIMARY KEY, messageKey TEXT, nickName TEXT,"
                     " deliver REAL, content BLOB);"
                     "CREATE INDEX index1 ON message(messageKey);"
                     "CREATE INDEX index2 ON message(deliver DESC); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO message VALUES (NULL, ?, ?, ?, ?)", -1, &insert,
                           nullptr);
        for (const TStoredMessage& m : messages) {
            sqlite3_bind_text(insert, 1, m.Key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, m.Nick.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, m.Deliver);
            sqlite3_bind_blob(insert, 4, m.Body.data(), int(m.Body.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~TFixture() {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

using Clock = std::chrono::steady_clock;

// Starts the program, waits until its socket answers, times that, then ends
// the program. A program that does not answer in 30 s fails the benchmark.
void TimeStart(benchmark::State& state, const std::vector<std::string>& command,
               const gui::TSingleInstance& probe) {
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : command)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    const bool answered = probe.ActivateRunning(30000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (answered)
        state.SetIterationTime(seconds);
    else
        state.SkipWithError("the program did not answer");
}

// The last start killed left its lock and socket behind: the probe takes
// them over, as a new start does, so that its end removes the socket.
void TakeOverLastStart(gui::TSingleInstance& probe) {
    gui::EnsureWidgetApplication(); // listening needs the event loop's thread
    if (probe.Acquire()) probe.Listen([] {});
}

void BM_ChatClientStart(benchmark::State& state) {
    TFixture& fixture = Fixture();
    gui::TSingleInstance probe(chatapp::ChatInstanceName, fixture.folder);
    for (auto _ : state)
        TimeStart(state, {QVCHAT_PROGRAM}, probe);
    TakeOverLastStart(probe);
}

void BM_QtPeerStart(benchmark::State& state) {
    TFixture& fixture = Fixture();
    // The same request on the peer's socket (named by its first argument).
    gui::TSingleInstance probe("qvchat-bench-peer", fixture.home);
    for (auto _ : state)
        TimeStart(state, {STARTUP_PEER_PROGRAM, probe.ServerName(), fixture.sqliteFile}, probe);
    TakeOverLastStart(probe);
}

BENCHMARK(BM_ChatClientStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QtPeerStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // Both programs find their data through the environment they inherit.
    setenv("XDG_DATA_HOME", Fixture().home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
