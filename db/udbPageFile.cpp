#include "udbDisk.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WorkerGroup.h"
#include "udbNodeHead.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace udb {

namespace {
// How long the worker threads watch for the commit after a change wrote an
// enciphered page: past the commit, and past the gap to a next change's.
constexpr std::chrono::microseconds WorkersWatch{1000};
} // namespace

// ---- Page file ----

TUdbFile::TUdbFile() {
    PageCache.ReadIO = [this](uint8_t* buffer, int32_t tableId, int32_t flags, int64_t address,
                              uint32_t) {
        return InternalReadPage(buffer, tableId, address, flags);
    };
    PageCache.Decipher = [this](const TCfbSlice* slices, int32_t count) {
        CfbDecryptSlices(Cipher, slices, count);
    };
    PageCache.WriteIO = [this](uint8_t* buffer, int32_t tableId, int32_t flags, int64_t address,
                               uint32_t) { InternalWritePage(buffer, tableId, address, flags); };
}

TUdbFile::~TUdbFile() {
    CloseUdbFile();
}

void TUdbFile::SetXORKeyBuf(const uint8_t* key, int32_t length) {
    if (IsOpen())
        RaiseUdbError(UDBERR_INTERNAL, "TUdbFile.SetXORKeyBuf",
                      "Cannot set Crypt key on an opened file", this);
    XorKey.assign(key, key + std::max(length, 0));
}

void TUdbFile::SetBlowKeyBuf(const uint8_t* key, int32_t length) {
    try {
        BlowfishInit(Cipher, key, length * 8);
    } catch (const rtl::Exception& e) {
        RaiseUdbError(UDBERR_INTERNAL, "TUdbFile.SetBlowKeyBuf",
                      "Crypt key error (blowfish): Message was - " + e.Message, this);
    }
    BlowKey.assign(key, key + length);
    std::memcpy(PageCache.ChainStart.data(), Cipher.InitVector, 8);
}

rtl::THandle TUdbFile::OpenUdbFile(const std::string& fileName) {
    if (PageSize == 0)
        RaiseUdbError(UDBERR_INTERNAL, "TUdbFile.OpenUdbFile",
                      "Database page size not set on opening", this);
    if (XorKey.empty())
        RaiseUdbError(UDBERR_INTERNAL, "TUdbFile.OpenUdbFile", "Crypt key not set before opening",
                      this);
    uint16_t access = ReadAccess && WriteAccess ? rtl::fmOpenReadWrite
                      : WriteAccess             ? rtl::fmOpenWrite
                                                : rtl::fmOpenRead;
    uint16_t share = DenyRead && DenyWrite ? rtl::fmShareExclusive
                     : DenyWrite           ? rtl::fmShareDenyWrite
                     : DenyRead            ? rtl::fmShareDenyRead
                                           : rtl::fmShareDenyNone;
    rtl::THandle handle = rtl::FileOpen(fileName, access | share);
    if (handle == rtl::INVALID_HANDLE_VALUE)
        RaiseUdbError(UDBERR_OPENFAILED, "TUdbFile.OpenUdbFile",
                      "Unable to open file. Error type of: " + LastSystemErrorText(), this);
    Handle = handle;
    double quarter = static_cast<double>(FileSize() / PageSize) / 4;
    int32_t pages = static_cast<int32_t>(std::nearbyint(quarter)); // halves to even
    PageCache.Clear();
    PageCache.Open(std::clamp(pages, 50, 1000), PageSize);
    PageBuffer.assign(PageSize, 0);
    return Handle;
}

void TUdbFile::CloseUdbFile() {
    ForgetCommitted();
    SealedPlain.clear();
    CommittedSize = -1;
    Pending.clear();
    Originals.clear();
    SparePages.clear();
    PlainPending.clear();
    Transaction = false;
    PageCache.Clear();
    if (Handle > 0) rtl::FileClose(Handle);
    Handle = 0;
    PageBuffer.clear();
    XorKey.clear();
    BlowKey.clear();
}

int64_t TUdbFile::FileSize() const {
    if (Handle <= 0) return -1;
    int64_t size = UnchangedSinceCommit() ? CommittedSize : rtl::FileGetSize(Handle);
    return Transaction && size >= 0 ? std::max(size, PendingEnd) : size;
}

// ---- What the last commit left ----

void TUdbFile::ShareWriteCount(rtl::TSharedCounters* counters, int32_t slot) {
    WriteCounts = counters && counters->Mapped() ? counters : nullptr;
    WriteCountSlot = slot;
    ForgetCommitted();
    CommittedSize = -1;
}

bool TUdbFile::UnchangedSinceCommit() const {
    return CommittedSize >= 0 && WriteCounts && WriteCounts->Load(WriteCountSlot) == CommittedCount;
}

void TUdbFile::ForgetCommitted() {
    Recycle(Committed);
    Recycle(CommittedPlain);
    KeptOrder.clear();
}

uint64_t TUdbFile::RaiseWriteCount() {
    ForgetCommitted();
    CommittedSize = -1;
    return WriteCounts ? WriteCounts->Increment(WriteCountSlot) : 0;
}

void TUdbFile::NoteOutsideWrite() {
    RaiseWriteCount();
}

const std::vector<uint8_t>* TUdbFile::CommittedImage(int64_t pageAddress) const {
    if (Committed.empty() || !UnchangedSinceCommit()) return nullptr;
    auto found = Committed.find(pageAddress);
    return found == Committed.end() ? nullptr : &found->second;
}

void TUdbFile::Spare(TPageMap::node_type page) {
    if (SparePages.size() < KeptPages) SparePages.push_back(std::move(page));
}

void TUdbFile::Recycle(TPageMap& pages) {
    while (!pages.empty())
        Spare(pages.extract(pages.begin()));
}

void TUdbFile::DropPage(TPageMap& pages, int64_t address) {
    if (auto page = pages.find(address); page != pages.end()) Spare(pages.extract(page));
}

std::vector<uint8_t>& TUdbFile::AddPage(TPageMap& pages, int64_t address) {
    if (SparePages.empty())
        return pages.emplace(address, std::vector<uint8_t>(PageSize)).first->second;
    TPageMap::node_type page = std::move(SparePages.back());
    SparePages.pop_back();
    page.key() = address;
    page.mapped().resize(size_t(PageSize));
    return pages.insert(std::move(page)).position->second;
}

// ---- Transactions ----

void TUdbFile::StartTransaction() {
    Recycle(Pending);
    Recycle(Originals);
    PlainPending.clear();
    PendingEnd = 0;
    Transaction = true;
}

void TUdbFile::RollbackTransaction() {
    bool touched = !Pending.empty();
    Recycle(Pending);
    Recycle(Originals);
    PlainPending.clear();
    Transaction = false;
    if (touched) PageCache.InvalidateAll();
}

void TUdbFile::CommitTransaction(TRollbackJournal& journal) {
    const char* caller = "TUdbFile.CommitTransaction";
    Transaction = false;
    if (Pending.empty()) {
        PlainPending.clear();
        return;
    }
    TPageMap pending;
    pending.swap(Pending);
    auto fail = [&](const char* message) {
        PageCache.InvalidateAll();
        RaiseUdbError(UDBERR_READFAILURE, caller, message, this);
    };
    int64_t end = 0;
    uint64_t count = 0;
    bool known = false;
    // The journal holds the file's images, not the new ones: it is written
    // while the worker threads encipher the pages.
    SealAllPages(pending, [&] {
        // Under the journal lock, which every commit takes: no other
        // connection changes the file's size meanwhile.
        known = UnchangedSinceCommit();
        int64_t originalSize = known ? CommittedSize : rtl::FileGetSize(Handle);
        if (originalSize < 0) fail("Unable to complete file read operation");
        end = std::max(originalSize, PendingEnd);
        // The journal takes the images where they are: in Originals, or in
        // what the last commit wrote, or read now into Originals.
        JournalPages.clear();
        for (const auto& [address, image] : pending) {
            if (address >= originalSize) break;
            const std::vector<uint8_t>* original = nullptr;
            if (auto kept = Originals.find(address); kept != Originals.end()) {
                original = &kept->second;
            } else if (const std::vector<uint8_t>* committed = CommittedImage(address)) {
                original = committed;
            } else {
                std::vector<uint8_t>& read = AddPage(Originals, address);
                int32_t got = rtl::FileReadAt(Handle, read.data(), PageSize, address);
                if (got < 0) fail("Unable to complete file read operation");
                std::memset(read.data() + got, 0, size_t(PageSize - got));
                original = &read;
            }
            JournalPages.push_back({address, original->data()});
        }
        // Every other connection forgets what it knew of the file; this
        // one's own images stay until the journal is written.
        CommittedSize = -1;
        count = WriteCounts ? WriteCounts->Increment(WriteCountSlot) : 0;
        journal.BeforeWrite = BeforeDiskWrite;
        try {
            // Nobody removed the journal this connection emptied last.
            journal.Write(originalSize, JournalPages, known);
        } catch (...) {
            PageCache.InvalidateAll();
            throw;
        }
    });
    try {
        // Pages side by side (appended ones mostly are) go out in one write.
        for (auto page = pending.begin(); page != pending.end();) {
            int64_t start = page->first, next = start;
            WriteRun.clear();
            for (; page != pending.end() && page->first == next; ++page, next += PageSize)
                WriteRun.push_back({page->second.data(),
                                    static_cast<int32_t>(std::min<int64_t>(PageSize, end - next))});
            int64_t size = std::min(next, end) - start;
            if (BeforeDiskWrite) BeforeDiskWrite();
            if (rtl::FileWritePiecesAt(Handle, WriteRun.data(),
                                       static_cast<int32_t>(WriteRun.size()), start) != size)
                fail("Unable to complete file write operation");
        }
        if (!TRollbackJournal::Flush(Handle)) fail("Unable to complete file write operation");
    } catch (...) {
        // Put back what was there; when even that fails the journal stays
        // for the next open to roll back.
        try {
            journal.RollBack(Handle);
        } catch (...) {
        }
        PageCache.InvalidateAll();
        throw;
    }
    journal.Discard();
    Recycle(Originals);
    // Earlier commits' images stay the file's unless another writer came
    // between them and this change. A large change (a table made or
    // restructured) keeps none, only the size: a post after it rewrites
    // few of its pages.
    const bool large = pending.size() > KeptPages;
    if (!known || large || count == 0) ForgetCommitted();
    if (large || count == 0) {
        Recycle(pending);
        Recycle(SealedPlain);
    } else {
        KeepCommitted(pending);
    }
    if (count == 0) return;
    CommittedSize = end;
    CommittedCount = count;
}

void TUdbFile::KeepCommitted(TPageMap& written) {
    std::erase_if(KeptOrder, [&](int64_t address) { return written.count(address) > 0; });
    // Moves a page's image from the commit's map into the kept one; an
    // image kept before goes back with the commit's map to the spares.
    auto keep = [](TPageMap& from, TPageMap::iterator page, TPageMap& into) {
        if (auto old = into.find(page->first); old != into.end())
            old->second.swap(page->second);
        else
            into.insert(from.extract(page));
    };
    for (auto page = written.begin(); page != written.end();) {
        const int64_t address = page->first;
        KeptOrder.push_back(address);
        keep(written, page++, Committed);
        if (auto plain = SealedPlain.find(address); plain != SealedPlain.end())
            keep(SealedPlain, plain, CommittedPlain);
        else
            DropPage(CommittedPlain, address);
    }
    Recycle(written);
    Recycle(SealedPlain);
    // The oldest go first.
    const auto over = static_cast<std::ptrdiff_t>(
        KeptOrder.size() > KeptPages ? KeptOrder.size() - KeptPages : 0);
    for (auto address = KeptOrder.begin(); address != KeptOrder.begin() + over; ++address) {
        DropPage(Committed, *address);
        DropPage(CommittedPlain, *address);
    }
    KeptOrder.erase(KeptOrder.begin(), KeptOrder.begin() + over);
}

std::vector<uint8_t>& TUdbFile::PendingPage(int64_t pageAddress, const char* caller) {
    auto found = Pending.find(pageAddress);
    if (found != Pending.end()) return found->second;
    if (const std::vector<uint8_t>* committed = CommittedImage(pageAddress)) {
        std::memcpy(AddPage(Originals, pageAddress).data(), committed->data(), size_t(PageSize));
        std::vector<uint8_t>& image = AddPage(Pending, pageAddress);
        std::memcpy(image.data(), committed->data(), size_t(PageSize));
        return image;
    }
    std::vector<uint8_t>& image = AddPage(Pending, pageAddress);
    int32_t got = rtl::FileReadAt(Handle, image.data(), PageSize, pageAddress);
    if (got < 0) {
        Pending.erase(pageAddress);
        RaiseUdbError(UDBERR_READFAILURE, caller, "Unable to complete file read operation", this);
    }
    std::memset(image.data() + got, 0, size_t(PageSize - got));
    // The file's image is what the journal keeps at the commit: the locks
    // of the change keep every other writer off the page until then.
    if (got > 0)
        std::memcpy(AddPage(Originals, pageAddress).data(), image.data(), size_t(PageSize));
    return image;
}

void TUdbFile::PutBytes(const uint8_t* buffer, int32_t size, int64_t address, const char* caller) {
    if (!Transaction) {
        RaiseWriteCount();
        if (BeforeDiskWrite) BeforeDiskWrite();
        if (rtl::FileWriteAt(Handle, buffer, size, address) != size)
            RaiseUdbError(UDBERR_READFAILURE, caller, "Unable to complete file write operation",
                          this);
        return;
    }
    int64_t end = address + size;
    PendingEnd = std::max(PendingEnd, end);
    while (address < end) {
        int64_t pageAddress = address / PageSize * PageSize;
        int32_t inPage = static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
        SealPage(pageAddress);
        std::vector<uint8_t>& image = PendingPage(pageAddress, caller);
        std::memcpy(image.data() + (address - pageAddress), buffer, size_t(inPage));
        buffer += inPage;
        address += inPage;
    }
}

int32_t TUdbFile::GetBytes(uint8_t* buffer, int32_t size, int64_t address) {
    if (Pending.empty() && (Committed.empty() || !UnchangedSinceCommit()))
        return rtl::FileReadAt(Handle, buffer, size, address);
    int64_t fileEnd = FileSize();
    if (fileEnd < 0) return -1;
    int64_t end = std::min(address + size, std::max(fileEnd, address));
    auto heldImage = [&](int64_t pageAddress) -> const std::vector<uint8_t>* {
        SealPage(pageAddress);
        auto found = Pending.find(pageAddress);
        return found != Pending.end() ? &found->second : CommittedImage(pageAddress);
    };
    int32_t done = 0;
    while (address < end) {
        int64_t pageAddress = address / PageSize * PageSize;
        int32_t inPage = static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
        if (const std::vector<uint8_t>* image = heldImage(pageAddress)) {
            std::memcpy(buffer, image->data() + (address - pageAddress), size_t(inPage));
        } else {
            // The pages up to the next held one come from the file at once.
            int64_t runEnd = std::min(end, pageAddress + PageSize);
            while (runEnd < end && !heldImage(runEnd))
                runEnd = std::min(end, runEnd + PageSize);
            inPage = static_cast<int32_t>(runEnd - address);
            int32_t got = rtl::FileReadAt(Handle, buffer, inPage, address);
            if (got < 0) return -1;
            // Between the file's end and pages the transaction appended.
            std::memset(buffer + got, 0, size_t(inPage - got));
        }
        buffer += inPage;
        address += inPage;
        done += inPage;
    }
    return done;
}

void TUdbFile::CheckTableId(int32_t tableId) const {
    if (tableId > 2048) UdbLog.Log("UdbFile", "Invalid table id");
}

void TUdbFile::SeekAndReadUdbFile(uint8_t* buffer, int64_t address, int32_t flags, int32_t tableId,
                                  int32_t size) {
    const TBlockRead read{address, size, buffer};
    SeekAndReadUdbFileMany(&read, 1, flags, tableId);
}

void TUdbFile::SeekAndReadUdbFileMany(const TBlockRead* reads, int32_t count, int32_t flags,
                                      int32_t tableId) {
    CheckTableId(tableId);
    if ((flags & pfCached) && UseCache) {
        PageCache.ReadCacheMany(reads, count, tableId, 0, flags);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        InternalRead(reads[i].Dest, reads[i].Size, reads[i].Address);
}

void TUdbFile::SeekAndWriteUdbFile(const uint8_t* buffer, int64_t address, int32_t flags,
                                   int32_t tableId, int32_t size) {
    CheckTableId(tableId);
    if ((flags & pfCached) && UseCache)
        PageCache.WriteCache(buffer, tableId, size, 0, address, flags);
    else
        InternalWrite(buffer, size, address);
}

int64_t TUdbFile::SeekAndAppendUdbFile(const uint8_t* buffer, int32_t size, int32_t flags,
                                       int32_t tableId) {
    int64_t address = FileSize();
    if (address < 0) RaiseUdbError(UDBERR_FILESIZELIMIT, "TUdbFile.SeekAndAppendUdbFile", {}, this);
    SeekAndWriteUdbFile(buffer, address, flags, tableId, size);
    return address;
}

uint8_t* TUdbFile::SeekAndReadUdbFileByRef(int64_t address, int32_t size, int32_t flags,
                                           int32_t tableId) {
    UDB_ASSERT((flags & pfCached) && UseCache, "SeekAndReadUdbFileByRef failed to access cache");
    return PageCache.ReadCacheByRef(tableId, size, 0, address, flags);
}

void TUdbFile::SeekAndWriteUdbFileByRef(int64_t address, int32_t size, int32_t flags,
                                        int32_t tableId) {
    UDB_ASSERT((flags & pfCached) && UseCache, "SeekAndWriteUdbFileByRef accessed in error");
    PageCache.WriteCacheByRef(tableId, size, 0, address, flags);
}

void TUdbFile::ReadRaw(uint8_t* buffer, int64_t address, int32_t size) {
    InternalRead(buffer, size, address);
}

void TUdbFile::WriteRaw(const uint8_t* buffer, int64_t address, int32_t size) {
    InternalWrite(buffer, size, address);
}

void TUdbFile::WritePageDirect(int64_t address, const uint8_t* buffer) {
    InternalWrite(buffer, PageSize, address);
    PageCache.InvalidatePage(address, 0);
}

void TUdbFile::CheckAddress(int64_t address, const char* caller, const char* message) {
    if (address < 0) RaiseUdbError(UDBERR_SYSTEMIO, caller, message, this);
}

namespace {
// A read that stopped early: at the end of the file the file is too short
// for what its structures point to; otherwise the system failed.
[[noreturn]] void RaiseShortRead(int32_t got, const char* caller, const TUdbObject* obj) {
    if (got >= 0)
        RaiseUdbError(UDBERR_CORRUPTFILE, caller,
                      "Unable to complete file read operation: the file ends early", obj);
    RaiseUdbError(UDBERR_READFAILURE, caller, "Unable to complete file read operation", obj);
}
} // namespace

void TUdbFile::InternalRead(uint8_t* buffer, int32_t size, int64_t address) {
    CheckAddress(address, "TUdbFile.InternalRead", "Unable to seek for file read operation");
    int32_t got = GetBytes(buffer, size, address);
    if (got != size) RaiseShortRead(got, "TUdbFile.InternalRead", this);
}

void TUdbFile::InternalWrite(const uint8_t* buffer, int32_t size, int64_t address) {
    CheckAddress(address, "TUdbFile.InternalWrite", "Unable to seek for file write operation");
    PutBytes(buffer, size, address, "TUdbFile.InternalWrite");
}

void TUdbFile::SealPage(int64_t pageAddress) {
    auto plain = PlainPending.find(pageAddress);
    if (plain == PlainPending.end()) return;
    TPageCipher cipher = plain->second;
    PlainPending.erase(plain);
    uint8_t* page = Pending.at(pageAddress).data();
    if (!IsChained(cipher.Flags)) {
        CipherPage(page, cipher.Seed, cipher.Flags);
        return;
    }
    const TCfbSlice slice = ChangedSlice(pageAddress, page, cipher.Flags);
    CfbEncryptSlices(Cipher, &slice, 1);
}

void TUdbFile::SealAllPages(TPageMap& pages, const std::function<void()>& beside) {
    Recycle(SealedPlain);
    Slices.clear();
    for (const auto& [address, cipher] : PlainPending) {
        uint8_t* page = pages.at(address).data();
        if (!IsChained(cipher.Flags)) {
            CipherPage(page, cipher.Seed, cipher.Flags);
            continue;
        }
        std::memcpy(AddPage(SealedPlain, address).data(), page, size_t(PageSize));
        const TCfbSlice slice = ChangedSlice(address, page, cipher.Flags);
        if (slice.Count > 0) Slices.push_back(slice);
    }
    PlainPending.clear();
    // Keyed: InternalWritePage refused enciphered pages without a key.
    CfbEncryptSlices(Cipher, Slices.data(), static_cast<int32_t>(Slices.size()), beside);
}

bool TUdbFile::IsChained(int32_t flags) {
    return (flags & pfEnciphered) && !(flags & pfScrambled);
}

int32_t TUdbFile::CipherExtent(const uint8_t* page, int32_t flags) const {
    return (flags & pfNodeExtent) ? NodeExtent(page, PageSize) : PageSize;
}

const uint8_t* TUdbFile::FileImage(int64_t address) {
    if (const std::vector<uint8_t>* committed = CommittedImage(address)) return committed->data();
    if (auto kept = Originals.find(address); kept != Originals.end()) return kept->second.data();
    // Read now rather than by the journal at the commit, which then finds
    // it kept: the locks of the change keep every other writer off the page.
    std::vector<uint8_t>& read = AddPage(Originals, address);
    const int32_t got = rtl::FileReadAt(Handle, read.data(), PageSize, address);
    if (got <= 0) {
        // A new page, or a read the journal tries again and reports.
        Originals.erase(address);
        return nullptr;
    }
    std::memset(read.data() + got, 0, size_t(PageSize - got));
    return read.data();
}

int32_t TUdbFile::KnownCipherPrefix(int64_t address, const uint8_t* page, int32_t extent) {
    const std::vector<uint8_t>* cipher = CommittedImage(address);
    auto plain = CommittedPlain.find(address);
    if (cipher && plain != CommittedPlain.end())
        return static_cast<int32_t>(std::mismatch(page, page + extent, plain->second.data()).first -
                                    page);
    const uint8_t* image = FileImage(address);
    if (!image) return 0;
    // Deciphered a growing piece at a time up to the first change: a change
    // near the start (a node's used count) costs a few bytes. Pieces stay
    // small enough to be deciphered here, not handed to the worker threads.
    uint8_t* scratch = PageBuffer.data();
    int32_t same = 0;
    for (int32_t piece = 64; same < extent; piece = std::min(2 * piece, 1024)) {
        const int32_t count = std::min(piece, extent - same);
        CfbDecryptAfter(Cipher, same == 0 ? nullptr : image + same - 8, image + same,
                        scratch + same, count);
        const auto match = static_cast<int32_t>(
            std::mismatch(page + same, page + same + count, scratch + same).first - (page + same));
        same += match;
        if (match < count) break;
    }
    return same;
}

TCfbSlice TUdbFile::ChangedSlice(int64_t address, uint8_t* page, int32_t flags) {
    const int32_t extent = CipherExtent(page, flags);
    const int32_t same = KnownCipherPrefix(address, page, extent);
    // The bytes before the first change, and those past a node's extent,
    // keep what the file holds: the cipher bytes of that plain prefix, and
    // stale ones (or zeros on a new page) nobody reads.
    const std::vector<uint8_t>* committed = CommittedImage(address);
    auto original = Originals.find(address);
    const uint8_t* image = committed                     ? committed->data()
                           : original != Originals.end() ? original->second.data()
                                                         : nullptr;
    if (image) {
        std::memcpy(page, image, size_t(same));
        std::memcpy(page + extent, image + extent, size_t(PageSize - extent));
    } else {
        std::memset(page + extent, 0, size_t(PageSize - extent));
    }
    return CfbSliceAt(Cipher, page, same, extent - same);
}

void TUdbFile::CheckBlowKey(int32_t flags, const char* caller) const {
    // Never write or read an enciphered page with a cipher nobody keyed.
    if ((flags & pfEnciphered) && !(flags & pfScrambled) && BlowKey.empty())
        RaiseUdbError(UDBERR_INTERNAL, caller, "Crypt key error (blowfish): the key is not set",
                      this);
}

void TUdbFile::CipherPage(uint8_t* page, int32_t seed, int32_t flags) {
    if (flags & pfScrambled) {
        XorScramble(page, page, XorKey.data(), static_cast<uint32_t>(seed),
                    static_cast<int32_t>(XorKey.size()), PageSize);
    } else if (flags & pfEnciphered) {
        CheckBlowKey(flags, "TUdbFile.InternalWritePage");
        CfbEncrypt(Cipher, page, page, PageSize);
        CfbReset(Cipher);
    }
}

bool TUdbFile::InternalReadPage(uint8_t* buffer, int32_t seed, int64_t address, int32_t flags) {
    CheckAddress(address, "TUdbFile.InternalReadPage", "Unable to seek for file read operation");
    CheckBlowKey(flags, "TUdbFile.InternalReadPage");
    auto plain = PlainPending.find(address);
    if (plain != PlainPending.end() && plain->second == TPageCipher{seed, flags}) {
        std::memcpy(buffer, Pending.at(address).data(), size_t(PageSize));
        return false;
    }
    int32_t got = GetBytes(buffer, PageSize, address);
    if (got != PageSize) RaiseShortRead(got, "TUdbFile.InternalReadPage", this);
    if (flags & pfScrambled) {
        CipherPage(buffer, seed, flags); // the scrambler undoes itself
        return false;
    }
    // The cache deciphers what is read of it.
    return (flags & pfEnciphered) != 0;
}

void TUdbFile::InternalWritePage(const uint8_t* buffer, int32_t seed, int64_t address,
                                 int32_t flags) {
    if (Transaction && (flags & (pfScrambled | pfEnciphered)) && address >= 0 &&
        address % PageSize == 0) {
        // Kept plain until the commit: a page a change writes many times is
        // enciphered once.
        CheckBlowKey(flags, "TUdbFile.InternalWritePage");
        auto found = Pending.find(address); // the whole page: no read
        std::memcpy((found != Pending.end() ? found->second : AddPage(Pending, address)).data(),
                    buffer, size_t(PageSize));

        PlainPending[address] = {seed, flags};
        // The commit enciphers it on the worker threads: keep them awake
        // until then, and through a run of changes, as waking them can
        // take longer than a page.
        if (IsChained(flags)) rtl::TWorkerGroup::Shared().KeepWatchingFor(WorkersWatch);
        PendingEnd = std::max(PendingEnd, address + PageSize);
        return;
    }
    // The caller's page (a cache buffer) stays plain; the scratch page goes out.
    std::memcpy(PageBuffer.data(), buffer, PageSize);
    CipherPage(PageBuffer.data(), seed, flags);
    CheckAddress(address, "TUdbFile.InternalWritePage", "Unable to seek for file write operation");
    PutBytes(PageBuffer.data(), PageSize, address, "TUdbFile.InternalWritePage");
}

} // namespace udb
