#include "udbJournal.h"

#include "udbBytes.h"
#include "udbCommon.h"
#include "udbConsts.h"
#include "udbCrypt.h"

#include "platform/rtl/Streams.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace udb {

namespace {

// Header: signature, page size, page count, the file's size before the
// change, the CRC-32 of the page records and the CRC-32 of the header
// before it. Each record is the page's address and its image.
constexpr char Signature[8] = {'U', 'D', 'B', 'J', 'R', 'N', 'L', '1'};
constexpr int32_t HeaderSize = 32;
constexpr const char* Caller = "TRollbackJournal";
// The longest emptied journal kept at its length for the next change.
constexpr int64_t KeptLength = int64_t(1) << 20;

void Store64(uint8_t* p, uint64_t v) {
    StoreBlockInt(p, static_cast<uint32_t>(v));
    StoreBlockInt(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t Load64(const uint8_t* p) {
    return uint64_t(LoadBlockInt(p)) | uint64_t(LoadBlockInt(p + 4)) << 32;
}

[[noreturn]] void RaiseIO(const std::string& message) {
    RaiseUdbError(UDBERR_SYSTEMIO, Caller, message + ": " + LastSystemErrorText());
}

std::atomic<bool> flushing{true};

} // namespace

void TRollbackJournal::SetFlushing(bool value) {
    flushing = value;
}

bool TRollbackJournal::Flushing() {
    return flushing;
}

bool TRollbackJournal::Flush(rtl::THandle file) {
    return !flushing || rtl::FileFlush(file);
}

bool TRollbackJournal::FlushFolder(const std::string& fileName) {
    return !flushing || rtl::FolderFlush(fileName);
}

TRollbackJournal::TRollbackJournal(std::string fileName, int32_t pageSize)
    : fileName_(std::move(fileName)), pageSize_(pageSize) {}

TRollbackJournal::~TRollbackJournal() {
    Close();
}

void TRollbackJournal::Close() {
    if (file_ > 0) rtl::FileClose(file_);
    file_ = 0;
}

bool TRollbackJournal::Exists() const {
    return rtl::FileExists(fileName_);
}

bool TRollbackJournal::HoldsImages() const {
    // An emptied journal keeps its length with its header cleared: only a
    // header that begins with the signature may guard a change.
    rtl::THandle file = rtl::FileOpen(fileName_, rtl::fmOpenRead | rtl::fmShareDenyNone);
    if (file == rtl::INVALID_HANDLE_VALUE) return false;
    char signature[sizeof Signature] = {};
    const int32_t got = rtl::FileReadAt(file, signature, sizeof signature, 0);
    rtl::FileClose(file);
    return got == int32_t(sizeof signature) &&
           std::memcmp(signature, Signature, sizeof signature) == 0;
}

void TRollbackJournal::Write(int64_t originalSize, const std::vector<TPageImage>& pages,
                             bool reuse) {
    // Each record's address, then its image straight from the page: the
    // journal goes out in one gathered write without a copy of the pages.
    std::vector<uint8_t>& addresses = addresses_;
    std::vector<rtl::TWritePiece>& pieces = pieces_;
    addresses.resize(8 * pages.size());
    pieces.clear();
    uint8_t header[HeaderSize] = {};
    pieces.push_back({header, HeaderSize});
    uint32_t crc = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        Store64(&addresses[8 * i], static_cast<uint64_t>(pages[i].Address));
        pieces.push_back({&addresses[8 * i], 8});
        pieces.push_back({pages[i].Bytes, pageSize_});
        crc = Crc32Update(crc, &addresses[8 * i], 8);
        crc = Crc32Update(crc, pages[i].Bytes, pageSize_);
    }
    std::memcpy(header, Signature, 8);
    StoreBlockInt(header + 8, static_cast<uint32_t>(pageSize_));
    StoreBlockInt(header + 12, static_cast<uint32_t>(pages.size()));
    Store64(header + 16, static_cast<uint64_t>(originalSize));
    StoreBlockInt(header + 24, crc);
    StoreBlockInt(header + 28, Crc32(header, 28));
    const int64_t size = HeaderSize + int64_t(pages.size()) * (8 + pageSize_);

    bool created = !reuse || file_ <= 0;
    if (created) {
        // Images here are those of a change whose process died while
        // writing, left for the next locker to roll back: writing over
        // them would lose the only copy of what that change overwrote.
        if (HoldsImages())
            RaiseUdbError(UDBERR_SYSTEMIO, Caller,
                          "The journal of an interrupted change must be rolled back first");
        Close();
        rtl::THandle file = rtl::FileCreate(fileName_);
        if (file == rtl::INVALID_HANDLE_VALUE) RaiseIO("The journal could not be created");
        file_ = file;
        length_ = 0;
    }
    Hook();
    bool written = rtl::FileWritePiecesAt(file_, pieces.data(), static_cast<int32_t>(pieces.size()),
                                          0) == size;
    length_ = std::max(length_, size);
    // A new journal's name must outlast a crash as well as its content.
    if (!written || !Flush(file_) || (created && !FlushFolder(fileName_))) {
        Close();
        rtl::DeleteFile(fileName_);
        RaiseIO("The journal could not be written");
    }
}

void TRollbackJournal::Discard() {
    if (file_ <= 0) return Remove();
    Hook();
    // Cleared in place rather than cut to nothing: the file keeps its length
    // and its blocks, so this flush and the next change's journal wait only
    // for their bytes, not for the file system to record a new size. The
    // journal of a large change is cut, so that it does not lie beside the
    // database until the file is closed.
    static constexpr uint8_t cleared[HeaderSize] = {};
    const bool cut = length_ > KeptLength;
    const bool emptied = cut ? rtl::FileTruncate(file_, 0)
                             : rtl::FileWriteAt(file_, cleared, HeaderSize, 0) == HeaderSize;
    if (!emptied || !Flush(file_)) RaiseIO("The journal could not be emptied");
    if (cut) length_ = 0;
}

void TRollbackJournal::Remove() {
    Close();
    Hook();
    if (!rtl::DeleteFile(fileName_) && rtl::FileExists(fileName_))
        RaiseIO("The journal could not be deleted");
    FlushFolder(fileName_);
}

bool TRollbackJournal::RollBack(rtl::THandle database) {
    std::vector<uint8_t> bytes;
    rtl::THandle file = rtl::FileOpen(fileName_, rtl::fmOpenRead | rtl::fmShareDenyNone);
    if (file == rtl::INVALID_HANDLE_VALUE) RaiseIO("The journal could not be opened");
    int64_t size = rtl::FileGetSize(file);
    if (size > 0 && size < int64_t(1) << 31) {
        bytes.resize(static_cast<size_t>(size));
        if (rtl::FileReadAt(file, bytes.data(), static_cast<int32_t>(size), 0) != size)
            bytes.clear();
    }
    rtl::FileClose(file);

    // The records of an earlier, longer change may follow this change's:
    // the header's count and CRC say how far this one goes, and whether all
    // of it was written.
    const size_t record = 8 + size_t(pageSize_);
    const size_t length = bytes.size() < HeaderSize
                              ? 0
                              : HeaderSize + size_t(LoadBlockInt(bytes.data() + 12)) * record;
    bool complete = bytes.size() >= HeaderSize && std::memcmp(bytes.data(), Signature, 8) == 0 &&
                    LoadBlockInt(bytes.data() + 28) == Crc32(bytes.data(), 28) &&
                    LoadBlockInt(bytes.data() + 8) == uint32_t(pageSize_) &&
                    bytes.size() >= length &&
                    LoadBlockInt(bytes.data() + 24) ==
                        Crc32(bytes.data() + HeaderSize, static_cast<int32_t>(length - HeaderSize));
    if (complete) {
        int64_t originalSize = static_cast<int64_t>(Load64(bytes.data() + 16));
        for (const uint8_t* p = bytes.data() + HeaderSize; p < bytes.data() + length; p += record) {
            int64_t address = static_cast<int64_t>(Load64(p));
            Hook();
            if (rtl::FileWriteAt(database, p + 8, pageSize_, address) != pageSize_)
                RaiseIO("The database could not be restored from its journal");
        }
        Hook();
        if (!rtl::FileTruncate(database, originalSize) || !Flush(database))
            RaiseIO("The database could not be restored from its journal");
    }
    Remove();
    return complete;
}

} // namespace udb
