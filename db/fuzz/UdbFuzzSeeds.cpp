// Writes the seeds of the database file fuzz target into a folder: small
// chat databases as the chat leaves them, empty, with a handful of
// messages, with enough messages for two leaves of an index, and with long
// bodies in blob chains and deleted rows in the free chains.
//   UdbFuzzSeeds OUTDIR
#include "db/udbCreate.h"
#include "db/udbDatabase.h"
#include "db/udbInfoBlock.h"
#include "platform/rtl/Exception.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct TSeed {
    const char* name;
    int messages;
    int longBodies; // every this many messages one of 6000 bytes; 0: none
    int deleted;
};

void Write(const std::string& path, const TSeed& seed) {
    std::filesystem::remove(path);
    std::filesystem::remove(udb::JournalFileNameFor(path));
    udb::CreateChatDatabase(path);
    udb::TUdbDataBase db;
    db.SetDataBaseName(path);
    db.BeforeLogin = [](udb::TUdbDataBase&, std::string&, std::string&, std::string& key) {
        key = udb::ChatMasterKey;
    };
    db.Open();
    udb::TUdbTable messages;
    messages.SetDataBase(&db);
    messages.SetTableName("message");
    messages.SetIndexName("index1");
    messages.Open();
    uint32_t noise = 2026;
    for (int i = 0; i < seed.messages; ++i) {
        std::string body = "message " + std::to_string(i);
        if (seed.longBodies > 0 && i % seed.longBodies == 0)
            // Text that compresses poorly, so that the blob spans blocks.
            for (int j = 0; j < 6000; ++j) {
                noise = noise * 1103515245u + 12345u;
                body += char('a' + (noise >> 16) % 26);
            }
        messages.Append();
        messages.FieldByName("messageKey")->SetAsString("key" + std::to_string(i * 7919 % 1000));
        messages.FieldByName("nickName")->SetAsString(i % 2 ? "alice" : "bob");
        messages.FieldByName("deliver")->SetAsDateTime(46000 + i / 24.0);
        messages.FieldByName("content")->SetAsString(body);
        messages.Post();
    }
    for (int i = 0; i < seed.deleted; ++i) {
        messages.First();
        messages.MoveBy(i * 2);
        messages.Delete();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const TSeed seeds[] = {
        {"empty", 0, 0, 0},
        {"few", 5, 0, 0},
        {"two_leaves", 40, 0, 0},
        {"blobs_deleted", 12, 4, 3},
    };
    try {
        for (const TSeed& seed : seeds) {
            // Each database in a folder of its own, under the chat's file name.
            const std::filesystem::path work = folder / (std::string(seed.name) + ".work");
            std::filesystem::create_directories(work);
            Write((work / "data.udb").string(), seed);
            std::filesystem::copy_file(work / "data.udb",
                                       folder / (std::string(seed.name) + ".udb"),
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove_all(work);
        }
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message.c_str());
        return 1;
    }
    std::printf("%zu seeds written to %s\n", std::size(seeds), folder.c_str());
    return 0;
}
