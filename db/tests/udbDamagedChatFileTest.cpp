// Damage to every structure of a chat database (the global header, a
// free-page map, table headers, index nodes, records, blobs) and truncated
// files: opening, checking, walking every index and appending must end in
// the engine's own errors or correct data, within a time and memory bound.
#include "udbTableTestSupport.h"

#include "db/udbFileCheck.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <thread>

using namespace udb;
using namespace udbtest;

namespace {

constexpr int32_t P = DefaultPageSize;
constexpr int TimeLimitSeconds = 20;
constexpr long MemoryLimitKb = 1536 * 1024; // the sanitizers' shadow memory included

// Exit codes of the child that works on a damaged file.
enum { Finished = 0, ForeignException = 5 };

// Everything a user does with the file: open, check, walk, append.
int UseDamagedFile(const std::string& path) {
    try {
        try {
            auto db = ChatConnection(path);
            CheckDatabaseFile(*db);
            for (const char* name : {"message", "users", "configuration"}) {
                try {
                    auto table = OpenTable(*db, name);
                    for (table->First(); !table->Eof(); table->Next())
                        for (const auto& field : table->Fields())
                            field->GetAsString();
                } catch (const EUdbDatabaseError&) {
                }
            }
            auto messages = OpenTable(*db, "message", "index2");
            messages->Append();
            messages->FieldByName("messageKey")->SetAsString("after the damage");
            messages->FieldByName("content")->SetAsString(std::string(5000, 'z'));
            messages->Post();
        } catch (const rtl::Exception&) {
            // The engine's errors, and the framework's, are what damage may raise.
        }
    } catch (...) {
        return ForeignException;
    }
    return Finished;
}

// The pages of the file whose map entries name the usage (1 headers,
// 8 index nodes, 9 records, 10 blobs).
std::vector<int64_t> PagesOf(const std::string& path, int usage) {
    std::vector<uint8_t> map = FileBytes(path, int64_t(FirstMapPageNumber) * P, P);
    std::vector<int64_t> pages;
    for (int32_t j = 0; j < (P - 20) / 2; ++j) {
        uint16_t v = static_cast<uint16_t>(map[20 + 2 * j] | map[21 + 2 * j] << 8);
        if (v != 0 && !(v & 0x8000) && (v & 15) == usage) pages.push_back(int64_t(j) * P);
    }
    return pages;
}

} // namespace

TEST_F(ChatDatabase, DamageToAnyStructureEndsInEngineErrorsWithinBounds) {
    {
        auto db = ChatConnection(path);
        auto messages = OpenTable(*db, "message", "index1");
        for (int i = 0; i < 150; ++i)
            AddMessage(*messages, "key" + std::to_string(i * 7919 % 1000), "nick", 45000 + i,
                       std::string(i % 10 == 0 ? 9000 : 200, char('a' + i % 26)));
        // Deleted rows leave free record and blob blocks in their chains.
        for (int i = 0; i < 20; ++i) {
            messages->First();
            messages->MoveBy(i * 3);
            messages->Delete();
        }
        EXPECT_EQ(CheckDatabaseFile(*db), std::vector<std::string>{});
    }
    std::string pristine = folder.Path + "pristine.udb";
    std::filesystem::copy_file(path, pristine);
    const int64_t size = int64_t(std::filesystem::file_size(pristine));
    // Where each structure lies: page 0's global header, the first map
    // page, and the pages the map gives each usage.
    std::vector<std::vector<int64_t>> targets = {
        {GlobalHeaderOffset}, {int64_t(FirstMapPageNumber) * P},
        PagesOf(pristine, 1), PagesOf(pristine, 8),
        PagesOf(pristine, 9), PagesOf(pristine, 10)};
    for (const auto& pages : targets)
        ASSERT_FALSE(pages.empty());

    std::mt19937 random(2026121);
    for (int run = 0; run < 28; ++run) {
        std::filesystem::copy_file(pristine, path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(JournalFileNameFor(path));
        size_t kind = size_t(run) % (targets.size() + 1);
        std::string what;
        if (kind == targets.size()) {
            int64_t cut = P + int64_t(random() % uint32_t(size - P));
            std::filesystem::resize_file(path, uintmax_t(cut));
            what = "truncated to " + std::to_string(cut);
        } else {
            const std::vector<int64_t>& pages = targets[kind];
            int64_t page = pages[random() % pages.size()];
            int32_t span = kind == 0 ? GlobalHeaderSize : P;
            for (int i = 0, flips = 1 + int(random() % 4); i < flips; ++i) {
                int64_t offset = page + int64_t(random() % uint32_t(span - 4));
                if (random() % 2) offset -= offset % 4;
                std::vector<uint8_t> bytes(random() % 2 ? 1 : 4);
                for (uint8_t& b : bytes)
                    b = static_cast<uint8_t>(random());
                PatchFile(path, offset, bytes);
            }
            what = "structure " + std::to_string(kind) + " at " + std::to_string(page);
        }
        SCOPED_TRACE("run " + std::to_string(run) + ": " + what);
        pid_t pid = fork();
        if (pid == 0) _exit(UseDamagedFile(path));
        int status = 0;
        struct rusage usage = {};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeLimitSeconds);
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                wait4(pid, &status, 0, &usage);
                ADD_FAILURE() << "the child did not finish in time";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Finished) << status;
        EXPECT_LT(usage.ru_maxrss, MemoryLimitKb);
    }
}
