// The rollback journal beside a database file: the original images of the
// pages one change is about to overwrite, flushed before the file is
// written and emptied once the change is complete. A complete journal found
// later belongs to a change that a crash interrupted; rolling it back puts
// the file as it was before that change.
#pragma once

#include "platform/rtl/FileLocks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace udb {

class TRollbackJournal {
public:
    struct TPageImage {
        int64_t Address;
        const uint8_t* Bytes; // one page, the caller's
    };

    TRollbackJournal(std::string fileName, int32_t pageSize);
    ~TRollbackJournal();
    TRollbackJournal(const TRollbackJournal&) = delete;
    TRollbackJournal& operator=(const TRollbackJournal&) = delete;

    // Writes the images and the file's size before the change, and waits
    // until they are on the storage device. Failures raise 8450. reuse: the
    // file this journal kept open since its last Discard is still the
    // journal's (nobody removed it meanwhile) and is written again rather
    // than created.
    void Write(int64_t originalSize, const std::vector<TPageImage>& pages, bool reuse = false);
    // Empties the journal: the change it guarded is complete. Its header is
    // cleared and the file keeps its length (up to a megabyte, longer ones
    // are cut), staying open for the next change, which then needs no
    // creation.
    void Discard();
    // Closes the journal and deletes its file.
    void Remove();
    // Closes the journal, leaving its file.
    void Close();
    bool Exists() const;
    // Whether the file begins with a journal's header: a change under way,
    // or a crashed one (complete or not).
    bool HoldsImages() const;
    // Restores the database file open on handle from a complete journal
    // and removes the journal; an incomplete one (the crash came before the
    // file was touched) is only removed. Answers whether pages were restored.
    bool RollBack(rtl::THandle database);

    // Whether changes wait until they are on the storage device (the
    // default). Without it a change is still whole after a crash of the
    // process, though not after one of the machine; test programs turn it
    // off. One setting for the whole process.
    static void SetFlushing(bool flushing);
    static bool Flushing();
    // Flushes the file's data, or its folder's entries, when Flushing().
    static bool Flush(rtl::THandle file);
    static bool FlushFolder(const std::string& fileName);

    // Called before every write to the journal or, during RollBack, to the
    // database: a test counts the writes and stops the process at one.
    std::function<void()> BeforeWrite;

private:
    void Hook() const {
        if (BeforeWrite) BeforeWrite();
    }
    std::string fileName_;
    int32_t pageSize_;
    rtl::THandle file_ = 0; // open from a Write until Close or Remove
    int64_t length_ = 0;    // the file's length since it was made or cut
    // Write's lists, kept for the next change.
    std::vector<uint8_t> addresses_;
    std::vector<rtl::TWritePiece> pieces_;
};

} // namespace udb
