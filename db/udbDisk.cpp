/*
 * Stores a database in one file of fixed-size pages that several processes can share. Calls enter
 * through TDiskMgr and go on to TUdbFile, which either works through the page cache, where pages
 * are deciphered and enciphered, or moves raw bytes. Inside a change, writes collect in memory and
 * reach the disk at the outermost EndChange, after the original pages went to a rollback journal.
 * TMapPageMgr records page owners and chains free pages, finding its maps through the global
 * header, which is read when its lock is first taken and written back on unlock. TDiskMgr::Open
 * sets up locking and rolls back a leftover journal before that header is read.
 */
#include "udbDisk.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <random>
#include <unicode/ucol.h>

namespace udb {

namespace {

constexpr const char* Unit = "udbDisk";
constexpr uint32_t UdbCollationSignatureLow = 0x43424455;  // "UDBC"
constexpr uint32_t UdbCollationSignatureHigh = 0x314C4C4F; // "OLL1"

// Works byte by byte, low byte first, so the result does not depend on the machine's byte order
// and the address need not be aligned. Offset 250 of the information block, for example, is not a
// multiple of 4.
uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A UTF-16 text field of the information block: at most capacity - 1
// characters and a terminating zero.
void StoreWide(uint8_t* p, int32_t capacity, const std::u16string& text) {
    std::memset(p, 0, capacity * 2);
    // One place is held back for the terminating zero that the memset has already written, so a
    // text of 30 characters in a field of 30 loses its last one.
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < n; ++i)
        Store16(p + 2 * i, text[i]);
}

std::u16string LoadWide(const uint8_t* p, int32_t capacity) {
    std::u16string text;
    // The capacity bounds the loop, so a field that was filled without a terminating zero still
    // ends at its own last character and does not run on into the next field.
    for (int32_t i = 0; i < capacity; ++i) {
        char16_t c = Load16(p + 2 * i);
        if (c == 0) break;
        text += c;
    }
    return text;
}

std::u16string WideText(const std::string& ansi, int32_t capacity) {
    std::vector<char16_t> buffer(capacity);
    ToWideBuffer(ansi, buffer.data(), capacity);
    // The result is built up to the first zero character, so the text must come back terminated
    // within the capacity.
    return buffer.data();
}

} // namespace

const char* const UdbFormatVersion = "1.50.03";
// Takes the place of an empty master key in SetMasterKey, ReadSecurityHeader and
// CreateDatabaseFile. The three must agree, and a changed text would make files created with an
// empty key fail the digest comparison.
const char* const DefaultMasterKey = "5}r2kvwq81pz&T";
// TDiskMgr::Open hands this text, by its strlen, to the page scrambler. Pages already stored with
// pfScrambled can be read back only with the same text.
const char* const UdbXorKey =
    "8vqtpwkeb,hmzrfu;gwV;KDPLA4WRBNMC,QXgtrhvbnd,pmqko7<6?3H2zyk_bvm#qlenxo";
const char* const CachePageStateNames[3] = {"Empty", "Clean", "Dirty"};

// ---- Information block ----

void TUdbInfoBlock::Encode(uint8_t block[InfoBlockSize]) const {
    // Clearing the block first gives the gaps fixed contents, which matters because the check
    // value covers the whole block. Two bytes stay unused after each text field: 30 characters
    // from offset 2 end at 62, and the next field starts at 64.
    std::memset(block, 0, InfoBlockSize);
    Store16(block, 1);
    StoreWide(block + 2, 30, DatabaseName);
    StoreWide(block + 64, 30, OSVersion);
    std::memcpy(block + 126, &Created, 8);
    StoreWide(block + 134, 30, UserName);
    Store32(block + 196, static_cast<uint32_t>(Reserved));
    Store32(block + 200, SortOrderValue);
    StoreWide(block + 204, 20, Version);
    Store32(block + 246, static_cast<uint32_t>(ProtectionLevel));
    // This has to be the last store, since the check value is computed over the fields as they
    // stand in the block.
    Store32(block + 250, InfoBlockCheckValue(block));
}

// Takes the fields as they are and verifies nothing. CheckInfoBlock compares the check value
// before it relies on the decoded version.
TUdbInfoBlock TUdbInfoBlock::Decode(const uint8_t block[InfoBlockSize]) {
    TUdbInfoBlock info;
    info.DatabaseName = LoadWide(block + 2, 30);
    info.OSVersion = LoadWide(block + 64, 30);
    std::memcpy(&info.Created, block + 126, 8);
    info.UserName = LoadWide(block + 134, 30);
    info.Reserved = static_cast<int32_t>(Load32(block + 196));
    info.SortOrderValue = Load32(block + 200);
    info.Version = LoadWide(block + 204, 20);
    info.ProtectionLevel = static_cast<int32_t>(Load32(block + 246));
    info.CheckValue = Load32(block + 250);
    return info;
}

uint32_t InfoBlockCheckValue(const uint8_t block[InfoBlockSize]) {
    // The checksum is started with the 256 byte values 0 to 255 and then continued over the block,
    // so it differs from a plain CRC of the block alone.
    uint8_t prefix[256];
    for (int i = 0; i < 256; ++i)
        prefix[i] = static_cast<uint8_t>(i);
    uint8_t copy[InfoBlockSize];
    std::memcpy(copy, block, InfoBlockSize);
    // The check field counts as zero, so the same value comes out whether the field is still
    // empty, as in Encode, or already filled, as in CheckInfoBlock. The work is done on a copy to
    // leave the caller's block unchanged.
    Store32(copy + 250, 0);
    return Crc32Update(Crc32(prefix, 256), copy, InfoBlockSize);
}

namespace {
// The three numbers of a version text; false when a part is not a number.
bool ParseVersion(const std::string& version, int32_t parts[3]) {
    // Parts that are absent stay 0, so "1.5" gives 1, 5, 0, while "1.50.03" gives 1, 50, 3. An
    // empty part, as in "1." or "1..3", makes the whole text invalid.
    parts[0] = parts[1] = parts[2] = 0;
    size_t start = 0;
    for (int i = 0; i < 3 && start <= version.size(); ++i) {
        size_t end = version.find('.', start);
        std::string part = version.substr(start, end - start);
        // The limit of six digits keeps std::stoi within the range of int, so an overlong number
        // is refused here and does not throw.
        if (part.empty() || part.size() > 6 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        parts[i] = std::stoi(part);
        if (end == std::string::npos) return true;
        start = end + 1;
    }
    return start > version.size(); // nothing may follow the third number
}
} // namespace

bool IsSupportedFormatVersion(const std::string& version) {
    // The numbers are compared from left to right, and a version is accepted up to and including
    // this code's own. Against 1.50.03, both 1.49.99 and 1.5 (5 is below 50) pass and 1.50.04 does
    // not. A text that cannot be parsed counts as unsupported.
    int32_t parts[3], own[3];
    ParseVersion(UdbFormatVersion, own);
    return ParseVersion(version, parts) &&
           !std::lexicographical_compare(own, own + 3, parts, parts + 3);
}

void CheckInfoBlock(const uint8_t block[InfoBlockSize], const std::string& caller) {
    if (Load32(block + 250) != InfoBlockCheckValue(block))
        RaiseUdbError(UDBERR_CORRUPTHEADER, caller);
    // The version is looked at only after the checksum matched, so a damaged block is reported as
    // a corrupt header and not as a file of a higher format version. An unreadable version text in
    // an intact block does end in the version error.
    std::string version = rtl::UnicodeToAnsi(TUdbInfoBlock::Decode(block).Version);
    if (!IsSupportedFormatVersion(version))
        RaiseUdbErrorFmt(UDBERR_HIGHERDBLEVEL, "TUdbDataBase.DoConnect",
                         UdbResString(SUdbDiskFormat), nullptr, {version});
}

namespace {
// Builds the name of a companion file in the database's own directory. A .udb extension, in any
// case, is simply replaced: "/db/Shop.UDB" gives "/db/Shop.lck". Any other dots become
// underscores, so "/db/shop.dat" gives "/db/shop_dat.lck" and does not share a companion file with
// shop.udb.
std::string SideFileNameFor(const std::string& databaseFileName, const char* extension) {
    size_t slash = databaseFileName.rfind('/');
    std::string dir = slash == std::string::npos ? "" : databaseFileName.substr(0, slash + 1);
    std::string name = databaseFileName.substr(dir.size());
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    if (rtl::SameText(ext, ".udb")) return dir + name.substr(0, dot) + extension;
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '.', '_');
    // The extension is put back after the dots were replaced so that the cut at the last dot below
    // removes just that extension: "a.b.dat" becomes "a_b_dat.dat" and then "a_b_dat". A name
    // without a dot is used whole.
    std::string whole = flat + ext;
    size_t wholeDot = whole.rfind('.');
    return dir + (wholeDot == std::string::npos ? whole : whole.substr(0, wholeDot)) + extension;
}
} // namespace

// Processes that use the same database meet in this lock file, so they have to derive the same
// name from the database's name.
std::string LockFileNameFor(const std::string& databaseFileName) {
    return SideFileNameFor(databaseFileName, ".lck");
}

// EndChange and RecoverJournal both use this name. A changed rule would leave an earlier journal
// unnoticed at the next open.
std::string JournalFileNameFor(const std::string& databaseFileName) {
    return SideFileNameFor(databaseFileName, ".jnl");
}

// ---- Page cache ----

void TCachePage::Open(int32_t pageSize) {
    if (pageSize == 0) RaiseUdbError(UDBERR_INTERNAL, "TCachePage.Open", "Page size = 0", this);
    // The size is set while the buffer still holds its former contents, so opening a page a second
    // time with another size raises, and reopening with the same size just clears it.
    SetPageSize(pageSize);
    Buffer.assign(pageSize, 0);
    State = cpsEmpty;
}

void TCachePage::SetPageSize(int32_t pageSize) {
    if (!Buffer.empty() && pageSize != PageSize)
        RaiseUdbError(UDBERR_INTERNAL, "TCachePage.SetPageSize",
                      "Cannot set page size on opened cache page", this);
    PageSize = pageSize;
}

// The cache casts items of its collection to TCachePage without a check, which relies on this
// method creating that type.
std::unique_ptr<THashCollectionItem> TCacheMgr::NewItem(int32_t id) {
    return std::make_unique<TCachePage>(*this, id);
}

// Adds the pages to whatever the collection holds, so the caller clears the cache first, as
// OpenUdbFile does. Both I/O callbacks must be set before this call.
void TCacheMgr::Open(int32_t count, int32_t pageSize) {
    AccessCounter = 0;
    if (!ReadIO) RaiseUdbError(UDBERR_INVALIDPROC, "TCacheMgr.Open", "ReadIO", this);
    if (!WriteIO) RaiseUdbError(UDBERR_INVALIDPROC, "TCacheMgr.Open", "WriteIO", this);
    PageCount = count;
    PageSize = pageSize;
    // The negative page size is a mask that rounds an address down to its page: with 4096, address
    // 5000 gives 4096. This works only for page sizes that are a power of two.
    AddressMask = -static_cast<int64_t>(pageSize);
    for (int32_t i = 0; i < count; ++i)
        NewPage();
    Hits = Misses = 0;
}

void TCacheMgr::Clear() {
    // The two list ends point at pages of the collection. If they were kept, the next NewPage
    // would link its page to one of the old set.
    Oldest = Newest = nullptr;
    ClearAll();
}

TCachePage& TCacheMgr::NewPage() {
    auto& page = static_cast<TCachePage&>(AddItem());
    page.Open(PageSize);
    // A new page is empty, and empty pages belong at the old end of the list, where
    // GetNextEmptyPage looks first.
    LinkOldest(page);
    return page;
}

// The page's neighbours are joined to each other; where there is no neighbour, the matching end of
// the list moves instead. The page must be in the list, since a page with no neighbours would
// otherwise reset both ends.
void TCacheMgr::Unlink(TCachePage& page) {
    (page.Older ? page.Older->Newer : Oldest) = page.Newer;
    (page.Newer ? page.Newer->Older : Newest) = page.Older;
    // LinkNewest and LinkOldest each set only one of the two links and rely on the other being
    // null already.
    page.Older = page.Newer = nullptr;
}

void TCacheMgr::LinkNewest(TCachePage& page) {
    page.Older = Newest;
    (Newest ? Newest->Newer : Oldest) = &page;
    Newest = &page;
}

void TCacheMgr::LinkOldest(TCachePage& page) {
    page.Newer = Oldest;
    (Oldest ? Oldest->Older : Newest) = &page;
    Oldest = &page;
}

// Looks a page up by key part and address, without regard to the table, so callers compare the
// table id themselves.
TCachePage* TCacheMgr::FindPage(int64_t pageAddress, uint32_t keyPart) const {
    auto* page = static_cast<TCachePage*>(FindByKey({keyPart, static_cast<uint32_t>(pageAddress)}));
    // The hash key carries only the low 32 bits of the address, so 0 and 0x100000000 would share a
    // key. Comparing the full address keeps one page's bytes from being handed out for the other.
    if (page && (page->Address != pageAddress || page->KeyPart != keyPart))
        UdbAssertFailed(rtl::Format("Cache hash incorrect %d %d",
                                    {int64_t(page->Address), int64_t(pageAddress)})
                            .c_str(),
                        Unit, __LINE__);
    return page;
}

// Drops what the page holds but keeps the page object and its buffer for reuse. Changes in the
// buffer are not written out first.
void TCacheMgr::Forget(TCachePage& page) {
    if (page.GetInHash()) RemoveFromHash(page);
    page.State = cpsEmpty;
    // An empty page is the first to be taken again.
    Unlink(page);
    LinkOldest(page);
}

void TCacheMgr::Rekey(TCachePage& page, int32_t tableId, uint32_t keyPart, int64_t pageAddress,
                      int32_t flags) {
    // The page leaves the hash under its old key before the new key is set, as it could not be
    // found under the old one afterwards.
    if (page.GetInHash()) RemoveFromHash(page);
    page.TableId = tableId;
    page.Address = pageAddress;
    page.KeyPart = keyPart;
    page.Flags = flags;
    page.State = cpsClean;
    page.SetKey({keyPart, static_cast<uint32_t>(pageAddress)});
}

void TCacheMgr::Touch(TCachePage& page) {
    // The stamp and the list position both record use. ReadCache, WriteCache and the two ByRef
    // methods call this after a successful access, so the list runs from least to most recently
    // used.
    page.Stamp = AccessCounter++;
    if (Newest == &page) return;
    Unlink(page);
    LinkNewest(page);
}

// Returns a page that is keyed to the address but not yet marked as used. With needContent false
// the buffer still holds old bytes, so the caller must overwrite the whole page at once. Such a
// call counts as a hit because nothing is read.
TCachePage& TCacheMgr::LoadPage(int32_t tableId, uint32_t keyPart, int64_t pageAddress,
                                int32_t flags, bool needContent) {
    TCachePage* page = FindPage(pageAddress, keyPart);
    // A page cached for the same address under another table id is not a hit. The table id is also
    // the seed for deciphering, so the page is read again into the same slot.
    if (page && page->TableId == tableId && page->State != cpsEmpty) {
        ++Hits;
        return *page;
    }
    if (!page) page = &GetNextEmptyPage();
    // Until the read succeeds the page holds nothing.
    Forget(*page);
    if (needContent) {
        ++Misses;
        ReadIO(page->Buffer.data(), tableId, flags, pageAddress, keyPart);
    } else {
        ++Hits;
    }
    // The key is set only after the read. If ReadIO throws, the page is left empty, out of the
    // hash and first in line for reuse.
    Rekey(*page, tableId, keyPart, pageAddress, flags);
    return *page;
}

// Copies a range of any length page by page. With 4096-byte pages, 200 bytes from address 4000 are
// served as 96 bytes from page 0 and 104 bytes from page 4096.
void TCacheMgr::ReadCache(uint8_t* dest, int32_t tableId, int32_t size, uint32_t keyPart,
                          int64_t address, int32_t flags) {
    int64_t end = address + size;
    while (address < end) {
        int64_t pageAddress = address & AddressMask;
        int32_t inPage = static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
        TCachePage& page = LoadPage(tableId, keyPart, pageAddress, flags, true);
        std::memcpy(dest, page.Buffer.data() + (address - pageAddress), inPage);
        Touch(page);
        dest += inPage;
        address += inPage;
    }
}

// Writes through: a changed page goes to WriteIO at once, and the cache keeps a copy that matches
// what was written. When a later page fails, the pages before it have already been written.
void TCacheMgr::WriteCache(const uint8_t* source, int32_t tableId, int32_t size, uint32_t keyPart,
                           int64_t address, int32_t flags) {
    int64_t end = address + size;
    while (address < end) {
        int64_t pageAddress = address & AddressMask;
        int32_t inPage = static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
        // A page that is replaced completely need not be read first. A partial write needs the old
        // content, because WriteIO takes whole pages.
        TCachePage& page = LoadPage(tableId, keyPart, pageAddress, flags, inPage < PageSize);
        std::memcpy(page.Buffer.data() + (address - pageAddress), source, inPage);
        try {
            WriteIO(page.Buffer.data(), tableId, flags, pageAddress, keyPart);
        } catch (...) {
            Forget(page); // the buffer no longer matches the file
            throw;
        }
        page.State = cpsClean;
        page.Flags = flags;
        Touch(page);
        source += inPage;
        address += inPage;
    }
}

// Returns a pointer into the cache's own buffer, so the range must lie within one page. The
// pointer is good only while the page stays cached, and a later call that loads a page may reuse
// the buffer.
uint8_t* TCacheMgr::ReadCacheByRef(int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                                   int32_t flags) {
    int64_t pageAddress = address & AddressMask;
    UDB_ASSERT(address + size <= pageAddress + PageSize, "ReadCacheByRef failed", Unit);
    TCachePage& page = LoadPage(tableId, keyPart, pageAddress, flags, true);
    Touch(page);
    return page.Buffer.data() + (address - pageAddress);
}

// Writes back a page that the caller changed through the pointer from ReadCacheByRef. The page has
// to be in the cache still, since its buffer is the only place that holds the changes.
void TCacheMgr::WriteCacheByRef(int32_t tableId, int32_t size, uint32_t keyPart, int64_t address,
                                int32_t flags) {
    UDB_ASSERT(size == PageSize, "WriteCacheByRef - error in write size", Unit);
    int64_t pageAddress = address & AddressMask;
    TCachePage* page = FindPage(pageAddress, keyPart);
    UDB_ASSERT(page && page->TableId == tableId && page->State != cpsEmpty,
               "WriteCacheByRef - page not found", Unit);
    ++Hits;
    try {
        WriteIO(page->Buffer.data(), tableId, flags, pageAddress, keyPart);
    } catch (...) {
        // The caller's changes are in this buffer and not in the file, so the page is dropped and
        // the next read fetches the stored content.
        Forget(*page);
        throw;
    }
    page->State = cpsClean;
    Touch(*page);
}

void TCacheMgr::InvalidateTable(int32_t tableId) {
    for (int32_t i = 0; i < Count(); ++i) {
        TCachePage& page = GetPage(i);
        if (page.TableId == tableId && page.State != cpsEmpty) Forget(page);
    }
}

// Does nothing when the page is not cached. Beyond forgetting the content, it clears the page's
// identity, so the slot no longer carries the old table id and address.
void TCacheMgr::InvalidatePage(int64_t address, uint32_t keyPart) {
    TCachePage* page = FindPage(address & AddressMask, keyPart);
    if (!page) return;
    Forget(*page);
    page->TableId = 0;
    page->Address = 0;
    page->KeyPart = 0;
}

void TCacheMgr::InvalidateAll() {
    for (int32_t i = 0; i < Count(); ++i)
        if (GetPage(i).State != cpsEmpty) Forget(GetPage(i));
}

// Picks the page to fill next. Below GrowthLimit a new page is added before a used one is given
// up; at the limit, the least recently used page is taken.
TCachePage& TCacheMgr::GetNextEmptyPage() {
    // Pages in the order of use, least recent first; empty ones lead.
    TCachePage* taken = Oldest;
    if (taken && taken->State != cpsEmpty && Count() < GrowthLimit) taken = nullptr;
    // A dirty page is passed over because its content would be lost when it is reused. If no other
    // page is left, the cache grows beyond its limit.
    while (taken && taken->State == cpsDirty)
        taken = taken->Newer;
    if (!taken) taken = &NewPage();
    Forget(*taken);
    return *taken;
}

// ---- Page file ----

TUdbFile::TUdbFile() {
    // The table id arrives as the seed for the page cipher, and the key part is not used for file
    // access. Both callbacks keep a pointer to this object, so the object must stay where it was
    // constructed.
    PageCache.ReadIO = [this](uint8_t* buffer, int32_t tableId, int32_t flags, int64_t address,
                              uint32_t) { InternalReadPage(buffer, tableId, address, flags); };
    PageCache.WriteIO = [this](uint8_t* buffer, int32_t tableId, int32_t flags, int64_t address,
                               uint32_t) { InternalWritePage(buffer, tableId, address, flags); };
}

TUdbFile::~TUdbFile() {
    CloseUdbFile();
}

// Must be called before each open: OpenUdbFile refuses to run without the key, and CloseUdbFile
// clears it. A negative length is treated as an empty key.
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
    // Stored only once the cipher has accepted the key. CipherPage takes a non-empty BlowKey as
    // the sign that the cipher may be used.
    BlowKey.assign(key, key + length);
}

// Needs the page size and the XOR key beforehand. Access defaults to read-only when neither flag
// asks for writing, and the deny flags become the sharing mode that other openers meet.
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
    // The cache starts with a quarter of the file's pages, held between 50 and 1000. A file of
    // 1002 pages gives 250.5 and so 250 cache pages; one of 100 pages still gets 50, and from 4000
    // pages on it is 1000.
    double quarter = static_cast<double>(FileSize() / PageSize) / 4;
    int32_t pages = static_cast<int32_t>(std::nearbyint(quarter)); // halves to even
    PageCache.Clear();
    PageCache.Open(std::clamp(pages, 50, 1000), PageSize);
    PageBuffer.assign(PageSize, 0);
    return Handle;
}

// Can be called on a file that is not open. Writes still pending are discarded, not saved. Both
// keys go too, so enciphered pages raise after a reopen until SetBlowKeyBuf is called again.
void TUdbFile::CloseUdbFile() {
    Pending.clear();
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
    int64_t size = rtl::FileGetSize(Handle);
    // During a transaction the file counts as long as its pending writes will make it. Two appends
    // in one transaction therefore land behind each other and not at the same address.
    return Transaction && size >= 0 ? std::max(size, PendingEnd) : size;
}

// ---- Transactions ----

void TUdbFile::StartTransaction() {
    Pending.clear();
    PendingEnd = 0;
    Transaction = true;
}

void TUdbFile::RollbackTransaction() {
    // Cached pages may already show the discarded writes, since WriteCache treats a write into
    // Pending like one to disk. They are dropped only if there were such writes, which spares the
    // cache after a transaction without changes.
    bool touched = !Pending.empty();
    Pending.clear();
    Transaction = false;
    if (touched) PageCache.InvalidateAll();
}

// Order carries the guarantee here: read the original pages, write them to the journal, write the
// new pages, flush, and only then discard the journal. At whatever point this stops, the file is
// either untouched or the journal holds what is needed to restore it.
void TUdbFile::CommitTransaction(TRollbackJournal& journal) {
    const char* caller = "TUdbFile.CommitTransaction";
    Transaction = false;
    if (Pending.empty()) return;
    std::map<int64_t, std::vector<uint8_t>> pending;
    // The images move to a local map, so Pending is empty from here on and reads go straight to
    // the file again, even when the commit fails.
    pending.swap(Pending);
    auto fail = [&](const char* message) {
        PageCache.InvalidateAll();
        RaiseUdbError(UDBERR_READFAILURE, caller, message, this);
    };
    int64_t originalSize = rtl::FileGetSize(Handle);
    if (originalSize < 0) fail("Unable to complete file read operation");
    int64_t end = std::max(originalSize, PendingEnd);
    std::vector<TRollbackJournal::TPageImage> originals;
    for (const auto& [address, image] : pending) {
        // The map is ordered by address, so the first page at or past the old end means that the
        // rest are new too. New pages have no original to save; the old file size is given to the
        // journal along with the images.
        if (address >= originalSize) break;
        TRollbackJournal::TPageImage original{address, std::vector<uint8_t>(PageSize, 0)};
        if (rtl::FileReadAt(Handle, original.Bytes.data(), PageSize, address) < 0)
            fail("Unable to complete file read operation");
        originals.push_back(std::move(original));
    }
    journal.BeforeWrite = BeforeDiskWrite;
    try {
        journal.Write(originalSize, originals);
    } catch (...) {
        // The file has not been changed yet, so there is nothing to roll back. Only the cache,
        // which may show the uncommitted writes, has to go.
        PageCache.InvalidateAll();
        throw;
    }
    try {
        for (const auto& [address, image] : pending) {
            // The last page is cut at the logical end, so the file does not grow by padding. With
            // 4096-byte pages and an end at 10000, the page at 8192 is written with 1808 bytes.
            int32_t size = static_cast<int32_t>(std::min<int64_t>(PageSize, end - address));
            if (BeforeDiskWrite) BeforeDiskWrite();
            if (rtl::FileWriteAt(Handle, image.data(), size, address) != size)
                fail("Unable to complete file write operation");
        }
        // The pages must be flushed before the journal is discarded. Otherwise an interruption
        // could find the journal gone and the new pages only partly stored.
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
}

std::vector<uint8_t>& TUdbFile::PendingPage(int64_t pageAddress, const char* caller) {
    auto found = Pending.find(pageAddress);
    if (found != Pending.end()) return found->second;
    // The image starts as the page's current content, so a write to part of it keeps the rest.
    // Bytes past the end of the file stay zero, because a short read is accepted here.
    std::vector<uint8_t> image(PageSize, 0);
    if (rtl::FileReadAt(Handle, image.data(), PageSize, pageAddress) < 0)
        RaiseUdbError(UDBERR_READFAILURE, caller, "Unable to complete file read operation", this);
    return Pending.emplace(pageAddress, std::move(image)).first->second;
}

// Every write of this class ends here. Outside a transaction it goes to the file directly; inside
// one it is spread over page images, and PendingEnd remembers how far the data reaches.
void TUdbFile::PutBytes(const uint8_t* buffer, int32_t size, int64_t address, const char* caller) {
    if (!Transaction) {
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
        std::vector<uint8_t>& image = PendingPage(pageAddress, caller);
        std::memcpy(image.data() + (address - pageAddress), buffer, size_t(inPage));
        buffer += inPage;
        address += inPage;
    }
}

// Reads the file as it would look with the pending pages in place, so a transaction sees its own
// writes. Returns the number of bytes obtained, or -1 when the system fails; a short count means
// that the end was reached.
int32_t TUdbFile::GetBytes(uint8_t* buffer, int32_t size, int64_t address) {
    if (Pending.empty()) return rtl::FileReadAt(Handle, buffer, size, address);
    int64_t fileEnd = FileSize();
    if (fileEnd < 0) return -1;
    // The inner max keeps the end from falling below the start when the address lies past the end
    // of the file. The loop then does not run and the result is 0.
    int64_t end = std::min(address + size, std::max(fileEnd, address));
    int32_t done = 0;
    while (address < end) {
        int64_t pageAddress = address / PageSize * PageSize;
        int32_t inPage = static_cast<int32_t>(std::min(end, pageAddress + PageSize) - address);
        auto found = Pending.find(pageAddress);
        if (found != Pending.end()) {
            std::memcpy(buffer, found->second.data() + (address - pageAddress), size_t(inPage));
        } else {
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
    // This only leaves a note in the log; the read or write goes ahead.
    if (tableId > 2048) UdbLog.Log("UdbFile", "Invalid table id");
}

void TUdbFile::SeekAndReadUdbFile(uint8_t* buffer, int64_t address, int32_t flags, int32_t tableId,
                                  int32_t size) {
    CheckTableId(tableId);
    // Only the cached path deciphers, since the cipher sits in the cache's I/O callbacks. Without
    // pfCached the bytes are delivered as stored, whatever the other flags say.
    if ((flags & pfCached) && UseCache)
        PageCache.ReadCache(buffer, tableId, size, 0, address, flags);
    else
        InternalRead(buffer, size, address);
}

void TUdbFile::SeekAndWriteUdbFile(const uint8_t* buffer, int64_t address, int32_t flags,
                                   int32_t tableId, int32_t size) {
    CheckTableId(tableId);
    // An uncached write leaves a cached copy of the same page as it was, so callers must reach a
    // given page in the same way each time or drop the copy, as WritePageDirect does.
    if ((flags & pfCached) && UseCache)
        PageCache.WriteCache(buffer, tableId, size, 0, address, flags);
    else
        InternalWrite(buffer, size, address);
}

// Returns the address at which the data was placed, which is the end of the file including pending
// writes. No rounding to a page boundary happens here; TDiskMgr::AppendPages takes care of that.
int64_t TUdbFile::SeekAndAppendUdbFile(const uint8_t* buffer, int32_t size, int32_t flags,
                                       int32_t tableId) {
    int64_t address = FileSize();
    if (address < 0) RaiseUdbError(UDBERR_FILESIZELIMIT, "TUdbFile.SeekAndAppendUdbFile", {}, this);
    SeekAndWriteUdbFile(buffer, address, flags, tableId, size);
    return address;
}

uint8_t* TUdbFile::SeekAndReadUdbFileByRef(int64_t address, int32_t size, int32_t flags,
                                           int32_t tableId) {
    UDB_ASSERT((flags & pfCached) && UseCache, "SeekAndReadUdbFileByRef failed to access cache",
               Unit);
    return PageCache.ReadCacheByRef(tableId, size, 0, address, flags);
}

void TUdbFile::SeekAndWriteUdbFileByRef(int64_t address, int32_t size, int32_t flags,
                                        int32_t tableId) {
    UDB_ASSERT((flags & pfCached) && UseCache, "SeekAndWriteUdbFileByRef accessed in error", Unit);
    PageCache.WriteCacheByRef(tableId, size, 0, address, flags);
}

void TUdbFile::ReadRaw(uint8_t* buffer, int64_t address, int32_t size) {
    InternalRead(buffer, size, address);
}

void TUdbFile::WriteRaw(const uint8_t* buffer, int64_t address, int32_t size) {
    InternalWrite(buffer, size, address);
}

// Stores one whole page uncached and unciphered, then drops the cached copy so that the next
// cached read fetches the new content.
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
    // Any count other than the requested size is an error, so callers can rely on the buffer being
    // completely filled when this returns.
    if (got != size) RaiseShortRead(got, "TUdbFile.InternalRead", this);
}

void TUdbFile::InternalWrite(const uint8_t* buffer, int32_t size, int64_t address) {
    CheckAddress(address, "TUdbFile.InternalWrite", "Unable to seek for file write operation");
    PutBytes(buffer, size, address, "TUdbFile.InternalWrite");
}

// Works in place on one full page. Scrambling takes precedence when both flags are set and uses
// the same call in both directions. With neither flag the page passes through unchanged.
void TUdbFile::CipherPage(uint8_t* page, int32_t seed, int32_t flags, bool encipher) {
    if (flags & pfScrambled) {
        XorScramble(page, page, XorKey.data(), static_cast<uint32_t>(seed),
                    static_cast<int32_t>(XorKey.size()), PageSize);
    } else if (flags & pfEnciphered) {
        // Never write or read an enciphered page with a cipher nobody keyed.
        if (BlowKey.empty())
            RaiseUdbError(UDBERR_INTERNAL, "TUdbFile.InternalWritePage",
                          "Crypt key error (blowfish): the key is not set", this);
        if (encipher)
            CfbEncrypt(Cipher, page, page, PageSize);
        else
            CfbDecrypt(Cipher, page, page, PageSize);
        // The cipher's running state is reset after each page, so pages can be read in a different
        // order from the one they were written in.
        CfbReset(Cipher);
    }
}

void TUdbFile::InternalReadPage(uint8_t* buffer, int32_t seed, int64_t address, int32_t flags) {
    CheckAddress(address, "TUdbFile.InternalReadPage", "Unable to seek for file read operation");
    int32_t got = GetBytes(buffer, PageSize, address);
    if (got != PageSize) RaiseShortRead(got, "TUdbFile.InternalReadPage", this);
    CipherPage(buffer, seed, flags, false);
}

void TUdbFile::InternalWritePage(const uint8_t* buffer, int32_t seed, int64_t address,
                                 int32_t flags) {
    // The caller's page (a cache buffer) stays plain; the scratch page goes out.
    std::memcpy(PageBuffer.data(), buffer, PageSize);
    CipherPage(PageBuffer.data(), seed, flags, true);
    CheckAddress(address, "TUdbFile.InternalWritePage", "Unable to seek for file write operation");
    PutBytes(PageBuffer.data(), PageSize, address, "TUdbFile.InternalWritePage");
}

// ---- Free-page maps ----

namespace {
// A map page starts with its index (32 bits at 0), the address of the next map page (32 bits at 4)
// and the offset of its first free entry (16 bits at 8). From offset 20 on there is one 16-bit
// entry for each page it covers.
constexpr int32_t MapHeaderSize = 20;
// An entry of 0 was never recorded. With this bit set the page is free, and the low 15 bits give
// the offset of the next free entry, 0 at the end. Otherwise the entry names the owner as table id
// times 16 plus kind.
constexpr uint16_t FreeBit = 0x8000;
} // namespace

// With 4096-byte pages a map page holds (4096 - 20) / 2 = 2038 entries, and the loop below ends
// with a PageShift of 12.
TMapPageMgr::TMapPageMgr(TDiskMgr& diskMgr, TGlobalHdr& globalHdr, int32_t pageSize)
    : EntriesPerPage((pageSize - MapHeaderSize) / 2), PageShift(0), PageSize(pageSize),
      MapBuffer(pageSize), DiskMgr(diskMgr), GlobalHdr(globalHdr) {
    while ((1 << PageShift) < pageSize)
        ++PageShift;
}

uint16_t TMapPageMgr::Entry(int32_t offset) const {
    return Load16(MapBuffer.data() + offset);
}

void TMapPageMgr::SetEntry(int32_t offset, uint16_t value) {
    Store16(MapBuffer.data() + offset, value);
}

bool TMapPageMgr::IsEntryOffset(int32_t offset) const {
    return offset >= MapHeaderSize && offset <= MapHeaderSize + 2 * (EntriesPerPage - 1) &&
           (offset - MapHeaderSize) % 2 == 0;
}

std::vector<int32_t> TMapPageMgr::Chain(const char* caller) const {
    std::vector<int32_t> offsets;
    // Ascending offsets of free entries: a cycle, a link into the header or
    // past the page, or a link to an owned entry is corruption.
    for (int32_t offset = Head(); offset != 0;) {
        bool valid = IsEntryOffset(offset) && (offsets.empty() || offset > offsets.back()) &&
                     (Entry(offset) & FreeBit);
        if (!valid)
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Empty segment found is invalid", this);
        offsets.push_back(offset);
        offset = Entry(offset) & 0x7FFF;
    }
    return offsets;
}

// Links the given entries in ascending order, which Chain insists on and FindEmptyPagesInMap needs
// to recognize neighbours. Callers may therefore append offsets in any order, but no offset twice.
void TMapPageMgr::WriteChain(std::vector<int32_t> offsets) {
    std::sort(offsets.begin(), offsets.end());
    Store16(MapBuffer.data() + 8, static_cast<uint16_t>(offsets.empty() ? 0 : offsets.front()));
    for (size_t i = 0; i < offsets.size(); ++i)
        SetEntry(offsets[i],
                 static_cast<uint16_t>(FreeBit | (i + 1 < offsets.size() ? offsets[i + 1] : 0)));
}

// Leaves the page in MapBuffer, the one buffer that the map methods share. Reading another map
// page replaces it, so changes have to be written with WriteMap before that.
void TMapPageMgr::ReadMapAt(int64_t address, int64_t index, const char* caller) {
    DiskMgr.Read(address, PageSize, MapBuffer.data(), 0, 0);
    int64_t next = Load32(MapBuffer.data() + 4);
    // Each map page carries its own position in the list. Comparing it catches a link that leads
    // to a wrong page or to one that is not a map page.
    if (Load32(MapBuffer.data()) != index || next % PageSize != 0)
        RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map page is corrupt", this);
}

void TMapPageMgr::WriteMap(int64_t address) {
    DiskMgr.Write(address, PageSize, MapBuffer.data(), 0, 0);
}

void TMapPageMgr::ForEachMapPage(const char* caller,
                                 const std::function<void(int64_t, int64_t)>& visit) {
    int64_t address = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstMapPage);
    int64_t count = GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount);
    // The header's count decides how many pages are visited, so a damaged link that forms a cycle
    // cannot keep the loop running. The next address is taken before the visit, since the visitor
    // may alter the buffer.
    for (int64_t index = 0; index < count; ++index) {
        if (address == 0)
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Illegal map page address", this);
        ReadMapAt(address, index, caller);
        int64_t next = Load32(MapBuffer.data() + 4);
        visit(address, index);
        address = next;
    }
}

// Walks the list from the start, as map pages are linked in one direction only. On return the
// wanted page is in MapBuffer, ready to be changed.
void TMapPageMgr::SearchMapsForMapPage(int64_t index, int64_t& address) {
    const char* caller = "TMapPageMgr.SearchMapsForMapPage";
    if (index >= GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount))
        RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map Page pageno invalid", this);
    address = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstMapPage);
    for (int64_t i = 0;; ++i) {
        if (address == 0)
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map Page address invalid", this);
        ReadMapAt(address, i, caller);
        if (i == index) return;
        address = Load32(MapBuffer.data() + 4);
    }
}

// With after set to 0 the search covers the whole list; otherwise only map pages behind that
// address in list order are considered. Returns 0 if none has a free entry. MapBuffer is
// overwritten.
int64_t TMapPageMgr::SearchMapsForFirstEmptyMapPage(int64_t after) {
    int64_t found = 0;
    bool reached = after == 0;
    ForEachMapPage("TMapPageMgr.SearchMapsForFirstEmptyMapPage", [&](int64_t address, int64_t) {
        if (found == 0 && reached && address != after && Head() != 0) found = address;
        reached = reached || address == after;
    });
    return found;
}

// Looks for count neighbouring free entries and takes them out of the chain in MapBuffer. With the
// chain 20, 24, 26, 28 and a count of 3, the run from 24 is taken: entry 20 becomes the end of the
// chain and the result is entry (24 - 20) / 2 = 2.
bool TMapPageMgr::FindEmptyPagesInMap(int32_t count, int32_t& entry) {
    std::vector<int32_t> chain = Chain("TMapPageMgr.FindEmptyPagesInMap");
    for (size_t start = 0; start + count <= chain.size(); ++start) {
        size_t last = start;
        while (last + 1 < start + count && chain[last + 1] == chain[last] + 2)
            ++last;
        if (last + 1 != start + count) continue;
        // Unlink the run: its predecessor (or the head) points past it.
        uint16_t after = last + 1 < chain.size() ? static_cast<uint16_t>(chain[last + 1]) : 0;
        if (start == 0)
            Store16(MapBuffer.data() + 8, after);
        else
            SetEntry(chain[start - 1], FreeBit | after);
        entry = (chain[start] - MapHeaderSize) / 2;
        return true;
    }
    return false;
}

// A run must lie within one map page; free pages on either side of a boundary between two maps are
// not joined. After a hit the walk goes on, but the visitor leaves the remaining pages alone.
bool TMapPageMgr::SearchMapsForEmptyPages(int32_t count, int64_t& address) {
    bool found = false;
    ForEachMapPage("TMapPageMgr.SearchMapsForEmptyPages", [&](int64_t mapAddress, int64_t index) {
        int32_t entry;
        if (found || !FindEmptyPagesInMap(count, entry)) return;
        WriteMap(mapAddress);
        // Map pages cover the file in order, so the entry number gives the address. With 4096-byte
        // pages, entry 2 of map page 1 is page 2038 + 2 = 2040, at address 8355840.
        address = (index * EntriesPerPage + entry) * PageSize;
        found = true;
    });
    return found;
}

// Returns the address of count free pages in a row, or 0 when the file has to grow. Page 0 holds
// the headers, so 0 cannot be a real result. The run is out of the chain but has no owner until
// the caller marks it with SetMapEntries.
int64_t TMapPageMgr::FindEmptyPages(int32_t count) {
    if (count < 1 || count > EntriesPerPage) return 0;
    int64_t hint = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    if (hint != 0) {
        const char* caller = "TMapPageMgr.FindEmptyPages";
        // ReadMapAt cannot be used here because the page's index is not known in advance. It is
        // taken from the page and checked against the number of map pages.
        DiskMgr.Read(hint, PageSize, MapBuffer.data(), 0, 0);
        int64_t index = Load32(MapBuffer.data());
        if (hint % PageSize != 0 || index >= GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount))
            RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Map page is corrupt", this);
        int32_t entry;
        if (FindEmptyPagesInMap(count, entry)) {
            WriteMap(hint);
            return (index * EntriesPerPage + entry) * PageSize;
        }
    }
    // Item 16 names the first map page with free entries: with none, no
    // map page can serve and the file grows without walking them.
    if (hint == 0) return 0;
    int64_t address = 0;
    return SearchMapsForEmptyPages(count, address) ? address : 0;
}

void TMapPageMgr::SetMapEntries(uint16_t value, int64_t address, int32_t count) {
    if (address % PageSize != 0)
        RaiseUdbError(UDBERR_CORRUPTBITMAP, "TMapPageMgr.SetMapEntries",
                      "Error in setting map flags - mapping corrupted", this);
    int64_t page = address / PageSize;
    while (count > 0) {
        // Splits the range where one map page ends and the next begins. With 2038 entries per
        // page, 5 pages from page 2036 on are handled as 2 in the first map and 3 in the second.
        int32_t inMap =
            static_cast<int32_t>(std::min<int64_t>(count, EntriesPerPage - page % EntriesPerPage));
        SetMapEntryFlags(value, page * PageSize, inMap);
        page += inMap;
        count -= inMap;
    }
}

void TMapPageMgr::SetMapEntryFlags(uint16_t value, int64_t address, int32_t count) {
    const char* caller = "TMapPageMgr.SetMapEntryFlags";
    bool freeing = value & FreeBit;
    int64_t page = address / PageSize;
    int64_t m = page / EntriesPerPage;
    int32_t j = static_cast<int32_t>(page % EntriesPerPage);
    int64_t e = GlobalHdr.GlobalInterfaceGetHdrItem(ghiMapPageCount);
    // Pages to be freed must already be covered by a map. Pages to be marked may reach one map
    // page further, which is then appended below; a larger gap is corruption.
    if ((freeing ? m >= e : m > e) || e == 0)
        RaiseUdbError(UDBERR_CORRUPTBITMAP, caller,
                      "Error in setting map flags - mapping corrupted", this);
    int64_t mapAddress = 0, appended = 0;
    if (m == e) {
        int64_t last;
        // This leaves the last map page in MapBuffer, so the link to the new page can be stored
        // there and written. Only then does the buffer take over the new page.
        SearchMapsForMapPage(e - 1, last);
        std::vector<uint8_t> fresh(PageSize, 0);
        Store32(fresh.data(), static_cast<uint32_t>(e));
        appended = mapAddress = DiskMgr.AppendPages(fresh.data(), 1, 0, 0);
        Store32(MapBuffer.data() + 4, static_cast<uint32_t>(mapAddress));
        WriteMap(last);
        GlobalHdr.GlobalInterfaceSetHdrItem(ghiMapPageCount, static_cast<uint32_t>(e + 1));
        MapBuffer = fresh;
    } else {
        SearchMapsForMapPage(m, mapAddress);
    }
    int32_t first = MapHeaderSize + 2 * j;
    // Walking the chain before the change also verifies it, so a damaged map page raises before
    // anything is written to it.
    std::vector<int32_t> chain = Chain(caller);
    if (freeing) {
        // Only owned pages can be freed: freeing twice would put an entry
        // into the chain twice.
        for (int32_t i = 0; i < count; ++i) {
            uint16_t v = Entry(first + 2 * i);
            if (v == 0 || (v & FreeBit))
                RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Page is not allocated", this);
            chain.push_back(first + 2 * i);
        }
        WriteChain(chain);
    } else {
        // Pages to mark are out of the chain already (or were never in a map).
        for (int32_t i = 0; i < count; ++i) {
            uint16_t v = Entry(first + 2 * i);
            bool inChain = std::binary_search(chain.begin(), chain.end(), first + 2 * i);
            if ((v != 0 && !(v & FreeBit)) || inChain)
                RaiseUdbError(UDBERR_CORRUPTBITMAP, caller, "Page is already allocated", this);
            SetEntry(first + 2 * i, value);
        }
    }
    // The page must be written before the hint is dealt with, because the search for another map
    // page with free entries reuses MapBuffer.
    WriteMap(mapAddress);
    int64_t hint = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    // Only the page item 16 names can have lost the last free entry that
    // made it first; the map pages before it have none.
    if (Head() == 0) {
        if (hint == mapAddress) hint = SearchMapsForFirstEmptyMapPage(mapAddress);
    } else if (hint == 0 || mapAddress < hint) {
        hint = mapAddress;
    }
    GlobalHdr.GlobalInterfaceSetHdrItem(ghiFirstFreeMapPage, static_cast<uint32_t>(hint));
    // The new map page occupies a page of the file itself and needs an entry too. This comes last
    // because the nested call walks the maps again and must find the new page linked, counted and
    // stored.
    if (appended != 0) SetMapEntryFlags(MapPageOwner, appended, 1);
}

bool TMapPageMgr::OwnedBy(uint16_t value, int32_t target, bool matchKind) const {
    if (value == 0 || (value & FreeBit)) return false;
    // With matchKind the whole entry is compared, otherwise only the table id above the low four
    // bits. Table 5 with kind 2 is stored as 82, and 82 >> 4 gives 5 again.
    return (matchKind ? value : (value >> 4) & 0xFFF) == target;
}

// Frees the table's pages in one pass over the maps and returns their addresses, so that the
// caller can clear them. Map pages without a match are not rewritten.
void TMapPageMgr::FreePagesOfOwner(int32_t tableId, int32_t kind, std::vector<int64_t>& list,
                                   bool matchKind) {
    const char* caller = "TMapPageMgr.FreePagesOfOwner";
    int32_t target = matchKind ? tableId * 16 + kind : tableId;
    list.clear();
    int64_t hint = 0;
    ForEachMapPage(caller, [&](int64_t address, int64_t index) {
        std::vector<int32_t> chain = Chain(caller);
        size_t before = chain.size();
        for (int32_t j = 0; j < EntriesPerPage; ++j) {
            int32_t offset = MapHeaderSize + 2 * j;
            if (OwnedBy(Entry(offset), target, matchKind)) {
                chain.push_back(offset);
                list.push_back((index * EntriesPerPage + j) * PageSize);
            }
        }
        if (chain.size() != before) {
            WriteChain(chain);
            WriteMap(address);
        }
        // The walk visits every map page, so the first one with a free entry is known at the end
        // and the header's hint can be set without another search.
        if (hint == 0 && !chain.empty()) hint = address;
    });
    GlobalHdr.GlobalInterfaceSetHdrItem(ghiFirstFreeMapPage, static_cast<uint32_t>(hint));
}

void TMapPageMgr::ListPagesOfOwner(int32_t tableId, int32_t kind, std::vector<int64_t>& list,
                                   bool matchKind) {
    int32_t target = matchKind ? tableId * 16 + kind : tableId;
    list.clear();
    ForEachMapPage("TMapPageMgr.ListPagesOfOwner", [&](int64_t, int64_t index) {
        for (int32_t j = 0; j < EntriesPerPage; ++j)
            if (OwnedBy(Entry(MapHeaderSize + 2 * j), target, matchKind))
                list.push_back((index * EntriesPerPage + j) * PageSize);
    });
}

// Collects problems as texts where the other methods raise. A broken chain is noted and the check
// goes on with the same page, but a broken list of map pages ends it, as the pages behind the
// break cannot be reached.
void TMapPageMgr::CheckMaps(int64_t fileSize, std::vector<std::string>& findings) {
    const char* caller = "TMapPageMgr.CheckMaps";
    int64_t hint = GlobalHdr.GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    bool hintFound = hint == 0;
    try {
        ForEachMapPage(caller, [&](int64_t address, int64_t index) {
            std::string page = "map page " + std::to_string(index);
            hintFound = hintFound || address == hint;
            try {
                Chain(caller);
            } catch (const EUdbDatabaseError& e) {
                findings.push_back(page + ": " + e.Message);
            }
            for (int32_t j = 0; j < EntriesPerPage; ++j) {
                int64_t pageAddress = (index * EntriesPerPage + j) * int64_t(PageSize);
                if (pageAddress >= fileSize && Entry(MapHeaderSize + 2 * j) != 0) {
                    findings.push_back(page + ": pages beyond the end of the file are recorded");
                    // One finding for each map page is enough; without this, a truncated file
                    // would produce one for every entry past its end.
                    break;
                }
            }
        });
    } catch (const EUdbDatabaseError& e) {
        findings.push_back("free-page maps: " + e.Message);
        return;
    }
    if (!hintFound) findings.push_back("global header: the first free map page is not a map page");
}

// ---- Global header ----

TGlobalHdr::TGlobalHdr(int32_t headerSize, int64_t headerOffset)
    : HeaderSize(headerSize), HeaderOffset(headerOffset) {
    if (headerSize <= 0)
        RaiseUdbError(UDBERR_INTERNAL, "TGlobalHdr.Initialize",
                      "Unable to initialize header - size not set", this);
    Buffer.assign(headerSize, 0);
}

void TGlobalHdr::CheckOffset(int32_t offset, const char* caller) const {
    // Offset 0 is never an item; an item must lie wholly inside the block.
    if (offset <= 0 || offset > HeaderSize - 4)
        RaiseUdbError(UDBERR_INTERNAL, caller, "DB Header. Item offset is out of range", this);
}

uint32_t TGlobalHdr::GlobalInterfaceGetHdrItem(int32_t offset) const {
    CheckOffset(offset, "TGlobalHdr.GlobalInterfaceGetHdrItem");
    return Load32(Buffer.data() + offset);
}

void TGlobalHdr::GlobalInterfaceSetHdrItem(int32_t offset, uint32_t value) {
    CheckOffset(offset, "TGlobalHdr.GlobalInterfaceSetHdrItem");
    // Storing the same value leaves Dirty alone, so an unchanged header is not written back when
    // its lock is released.
    if (Load32(Buffer.data() + offset) == value) return;
    Store32(Buffer.data() + offset, value);
    Dirty = true;
}

// ---- Disk manager ----

namespace {

constexpr int64_t TableLockBase = 0x800000;
constexpr int32_t TableLockRegion = 8192;
constexpr int64_t RecordLockBase = 0x2000000;
constexpr int64_t TransactionLockBase = 0x1FFE000;
constexpr int64_t ReservedRangeOffset = 0xFF10000;
constexpr int64_t ReservedRangeSize = 1000;

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

} // namespace

TDiskMgr::TDiskMgr() : UdbFile(std::make_unique<TUdbFile>()) {}

TDiskMgr::~TDiskMgr() {
    try {
        Close();
    } catch (...) {
        // Closing the page file below drops every lock with its handle.
    }
}

void TDiskMgr::SetLockRetryMaximum(int32_t value) {
    LockRetryMaximum = value;
    UdbFile->LockRetryMaximum = value;
}

// The new value is passed to the lock managers only when they are created, so it takes effect for
// them at the next open.
void TDiskMgr::SetLockRetryInterval(int32_t value) {
    LockRetryInterval = value;
    UdbFile->LockRetryInterval = value;
}

void TDiskMgr::CreateLockManagers() {
    // The locks live in the user monitor's lock file, so the monitor must be open before this is
    // called and must stay open as long as the managers exist.
    rtl::THandle lockFile = UserMonitor->GetHandle();
    TableLockMgr = std::make_unique<TWinLockMgr>(lockFile, TableLockBase, TableLockRegion);
    RecordLockMgr = std::make_unique<TWinLockMgr>(lockFile, RecordLockBase, 1);
    TransactionLockMgr = std::make_unique<TWinLockMgr>(lockFile, TransactionLockBase, 1);
    for (TWinLockMgr* mgr : {TableLockMgr.get(), RecordLockMgr.get()}) {
        mgr->SetRetryMaximum(LockRetryMaximum);
        mgr->SetRetryInterval(LockRetryInterval);
    }
    TableLockMgr->SetReadLockMessage(UdbResString(SUdbReadLockTable));
    TableLockMgr->SetWriteLockMessage(UdbResString(SUdbWriteLockTable));
    RecordLockMgr->SetReadLockMessage(UdbResString(SUdbRecordLock));
    RecordLockMgr->SetWriteLockMessage(UdbResString(SUdbRecordLock));
    static std::mt19937 jitter(std::random_device{}());
    TransactionLockMgr->SetRetryMaximum(20);
    // The interval is drawn from 80 to 119, so that processes which collided on this lock do not
    // keep retrying in step. Unlike the other two managers, this one ignores the configured retry
    // settings.
    TransactionLockMgr->SetRetryInterval(80 + static_cast<int32_t>(jitter() % 40));
    TransactionLockMgr->SetReadLockMessage(UdbResString(SUdbTransactionLock));
    TransactionLockMgr->SetWriteLockMessage(UdbResString(SUdbTransactionLock));
}

void TDiskMgr::Open() {
    // Also clears up after an earlier attempt that failed halfway, since an exception in this
    // method leaves the parts opened so far in place.
    Close();
    if (PageSize == 0) RaiseUdbError(UDBERR_INTERNAL, "TDiskMgr.Open", "PageSize is 0", this);
    if (!rtl::FileExists(FileName))
        RaiseUdbError(UDBERR_NOSUCHFILE, "TDiskMgr.Open", FileName, this);
    // A read-only file is used without any locking: no user monitor or lock managers are created,
    // and the lock methods report success without doing anything.
    Lockable = !rtl::FileIsReadOnly(FileName);
    UdbFile->SetXORKeyBuf(Bytes(UdbXorKey), static_cast<int32_t>(std::strlen(UdbXorKey)));
    Exclusive = (OpenMode & 0x70) == 0x10;
    UdbFile->PageSize = PageSize;
    UdbFile->ReadAccess = true;
    UdbFile->WriteAccess = (OpenMode & 3) != 0;
    UdbFile->DenyRead = UdbFile->DenyWrite = Exclusive;
    UdbFile->LockRetryMaximum = LockRetryMaximum;
    UdbFile->LockRetryInterval = LockRetryInterval;
    UdbFile->OpenUdbFile(FileName);
    if (UdbFile->FileSize() < CollationRecordOffset + CollationRecordSize)
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TDiskMgr.Open", "The file is too short", this);
    if (Lockable) {
        UserMonitor = std::make_unique<TDBUserMonitor>(UdbFile->Handle, LockFileNameFor(FileName));
        UserMonitor->Open(SystemComputerName(), SystemUserName());
        CreateLockManagers();
    }
    // Recovery has to come before the header or any page is interpreted, since an interrupted
    // change may have left them half written. It needs the lock managers, so it cannot come
    // earlier.
    RecoverJournal();
    UdbFile->UseCache = true;
    GlobalHdr = std::make_unique<TGlobalHdr>();
    MapPageMgr = std::make_unique<TMapPageMgr>(*this, *GlobalHdr, PageSize);
    CheckCollationRecord();
    // Taking the lock reads and validates the global header, so a damaged file is refused at open.
    // The lock is then released again, because the header is reread each time it is newly locked.
    LockHeaderForRead();
    UnlockHeader();
    // Not getting this range is tolerated. The result is kept so that Close unlocks it only if it
    // was obtained.
    ParentRangeLocked = rtl::LockFile(UdbFile->Handle, ReservedRangeOffset, ReservedRangeSize);
}

void TDiskMgr::Close() {
    if (UdbFile->Handle > 0 && ParentRangeLocked)
        rtl::UnlockFile(UdbFile->Handle, ReservedRangeOffset, ReservedRangeSize);
    ParentRangeLocked = false;
    // An unfinished change ends with the file: nothing of it was written.
    ChangeDepth = 0;
    DeferredUnlocks.clear();
    // Everything is closed even when a step fails; the first failure is
    // reported afterwards.
    std::exception_ptr failure;
    auto step = [&](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    if (UdbFile->IsOpen()) {
        // A changed header is saved only under the write lock. If a change was still open, this
        // write too goes to the pending pages and is dropped when the file is closed.
        step([&] {
            if (!GlobalHdr || !GlobalHdr->Dirty) return;
            if (HeaderWriteLocked)
                WriteHeader();
            else
                UdbLog.Log("TDiskMgr.Close", "Header changes made without the write lock dropped");
        });
        // Locks are released first, then the managers go, then the monitor that owns their file
        // handle, and the database file last. Each stage still needs the one after it.
        step([&] { UnlockAll(); });
        TableLockMgr.reset();
        RecordLockMgr.reset();
        TransactionLockMgr.reset();
        step([&] {
            if (UserMonitor) UserMonitor->Close();
        });
        UserMonitor.reset();
        UdbFile->CloseUdbFile();
    }
    Exclusive = false;
    HeaderLocked = HeaderWriteLocked = false;
    GlobalHdr.reset();
    MapPageMgr.reset();
    if (failure) std::rethrow_exception(failure);
}

void TDiskMgr::CheckCollationRecord() {
    uint8_t record[CollationRecordSize];
    UdbFile->ReadRaw(record, CollationRecordOffset, CollationRecordSize);
    if (Load32(record) == 0 && Load32(record + 4) == 0)
        return; // written before collations were recorded: the same order is assumed
    if (Load32(record) != UdbCollationSignatureLow ||
        Load32(record + 4) != UdbCollationSignatureHigh || Load32(record + 36) != Crc32(record, 36))
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TDiskMgr.Open", "The collation record is corrupt",
                      this);
    // The name field is 24 bytes long and may be filled completely, hence strnlen.
    std::string name(reinterpret_cast<const char*>(record + 8),
                     strnlen(reinterpret_cast<const char*>(record + 8), 24));
    if (name != UdbCollationName)
        RaiseUdbError(UDBERR_LANGDRIVERNOTFOUND, "TDiskMgr.Open", "Collation " + name, this);
    // A different collation version is only logged and the file still opens, while a different
    // collation name above is an error.
    if (Load32(record + 32) != UdbCollationVersion())
        UdbLog.Log("TDiskMgr.Open", "The file's ANSI indexes were ordered by collation version " +
                                        rtl::IntToHex(Load32(record + 32), 8) + ", this is " +
                                        rtl::IntToHex(UdbCollationVersion(), 8));
}

void TDiskMgr::SetMasterKey(const std::string& key) {
    MasterKey = key.empty() ? DefaultMasterKey : key;
    UdbFile->SetBlowKeyBuf(Bytes(MasterKey), static_cast<int32_t>(MasterKey.size()));
}

void TDiskMgr::ReadSecurityHeader(uint8_t buffer[SecurityHeaderSize]) {
    const char* caller = "TDiskMgr.ReadSecurityHeader";
    UdbFile->ReadRaw(buffer, SecurityHeaderOffset, SecurityHeaderSize);
    uint32_t stored = Load32(buffer + 36);
    // The checksum was computed with its own field at zero, so the field is cleared for the
    // calculation and then restored, which gives the caller the header as stored.
    Store32(buffer + 36, 0);
    uint32_t computed = Crc32(buffer, SecurityHeaderSize);
    if (stored != computed)
        RaiseUdbError(UDBERR_DATACORRUPT, caller, "The Security Header CRC is incorrect", this);
    Store32(buffer + 36, computed);
    // The file stores a digest of the key and not the key itself, so keys are compared by their
    // digests. The checksum is tested first to tell a damaged header from a different key.
    TSha1Digest digest = HashString(MasterKey.empty() ? DefaultMasterKey : MasterKey);
    for (int i = 0; i < 5; ++i)
        if (Load32(buffer + 16 + 4 * i) != digest[i])
            RaiseUdbError(UDBERR_DATACORRUPT, caller, "The MasterKey is incorrect", this);
}

void TDiskMgr::CheckGlobalHeader() {
    int64_t size = UdbFile->FileSize();
    uint32_t first = GlobalHdr->GlobalInterfaceGetHdrItem(ghiFirstMapPage);
    uint32_t count = GlobalHdr->GlobalInterfaceGetHdrItem(ghiMapPageCount);
    uint32_t hint = GlobalHdr->GlobalInterfaceGetHdrItem(ghiFirstFreeMapPage);
    // The first map page must exist, lie on a page boundary and be inside the file, and there
    // cannot be more map pages than pages. A hint of 0 is valid and means that no map page has
    // free entries.
    bool valid = first != 0 && first % PageSize == 0 && first < size && count >= 1 &&
                 count <= size / PageSize && hint % PageSize == 0 && hint < size;
    if (!valid)
        RaiseUdbError(UDBERR_CORRUPTHEADER, "TDiskMgr.ReadHeader", "The global header is corrupt",
                      this);
}

void TDiskMgr::ReadHeader() {
    // Without the lock, another process could be writing the header during the read, or change it
    // right afterwards.
    if (!HeaderLocked) RaiseUdbError(UDBERR_NEEDLOCK, "TDiskMgr.ReadHeader", {}, this);
    UdbFile->ReadRaw(GlobalHdr->Buffer.data(), GlobalHdr->HeaderOffset, GlobalHdr->HeaderSize);
    GlobalHdr->Dirty = false;
    GlobalHdr->Loaded = true;
    CheckGlobalHeader();
}

void TDiskMgr::WriteHeader() {
    // Taking the lock here would re-read the header and lose the changes.
    if (!HeaderWriteLocked) RaiseUdbError(UDBERR_NEEDLOCK, "TDiskMgr.WriteHeader", {}, this);
    UdbFile->WriteRaw(GlobalHdr->Buffer.data(), GlobalHdr->HeaderOffset, GlobalHdr->HeaderSize);
    GlobalHdr->Dirty = false;
}

void TDiskMgr::LockHeaderForWrite() {
    bool hadLock = HeaderLocked;
    LockTable(0, ltWrite);
    HeaderWriteLocked = HeaderLocked = true;
    // The header is read only when this call is the first to lock it. Under a lock already held,
    // the buffer may contain changes not yet written, and reading would overwrite them.
    if (!hadLock) ReadHeader();
}

void TDiskMgr::LockHeaderForRead() {
    bool hadLock = HeaderLocked;
    LockTable(0, ltRead);
    HeaderLocked = true;
    if (!hadLock) ReadHeader();
}

void TDiskMgr::UnlockHeader() {
    try {
        if (GlobalHdr && GlobalHdr->Dirty) WriteHeader();
    } catch (...) {
        // The lock is released even if the header could not be written, so a failure here does not
        // keep other processes out.
        UnlockTable(0);
        throw;
    }
    UnlockTable(0);
}

void TDiskMgr::BeginChange() {
    // Changes can be nested; only the outermost one starts a transaction, and the inner ones join
    // it.
    if (ChangeDepth++ == 0) UdbFile->StartTransaction();
}

void TDiskMgr::EndChange() {
    if (ChangeDepth == 0 || --ChangeDepth > 0) return;
    try {
        if (UdbFile->HasPendingWrites()) {
            TRollbackJournal journal(JournalFileNameFor(FileName), PageSize);
            // Whoever holds the journal lock has a live journal: an opening
            // process waits for it instead of rolling it back.
            if (TransactionLockMgr) TransactionLockMgr->SetWriteLock(0, 0);
            try {
                UdbFile->CommitTransaction(journal);
            } catch (...) {
                if (TransactionLockMgr) TransactionLockMgr->Unlock(0);
                throw;
            }
            if (TransactionLockMgr) TransactionLockMgr->Unlock(0);
        } else {
            // Nothing was written, so there is no need for a journal or the transaction lock. This
            // just ends the transaction, and the cache stays as it is.
            UdbFile->RollbackTransaction();
        }
    } catch (...) {
        UdbFile->RollbackTransaction();
        // The header in memory belongs to the failed change. Clearing the flag keeps a later
        // unlock from writing it out.
        if (GlobalHdr) GlobalHdr->Dirty = false;
        ReleaseDeferredLocks();
        throw;
    }
    ReleaseDeferredLocks();
}

void TDiskMgr::AbandonChange() {
    // Only the outermost call rolls back. An inner change that is abandoned just lowers the depth:
    // its writes stay pending, and the outer change decides what becomes of them.
    if (ChangeDepth == 0 || --ChangeDepth > 0) return;
    UdbFile->RollbackTransaction();
    // Header changes made inside the change went with it.
    if (GlobalHdr) GlobalHdr->Dirty = false;
    ReleaseDeferredLocks();
}

void TDiskMgr::ReleaseDeferredLocks() {
    std::vector<int32_t> ids;
    // The depth is already 0 when this is called; otherwise UnlockTable would put the ids back
    // into the list instead of releasing them.
    ids.swap(DeferredUnlocks);
    for (int32_t id : ids)
        UnlockTable(id);
}

void TDiskMgr::RecoverJournal() {
    TRollbackJournal journal(JournalFileNameFor(FileName), PageSize);
    if (!journal.Exists()) return;
    if (TransactionLockMgr) TransactionLockMgr->SetWriteLock(0, 0);
    // The guards release in reverse order of declaration, on every way out: first the lock on
    // table 0, then the transaction lock.
    struct Release {
        TWinLockMgr* mgr;
        ~Release() {
            if (mgr) mgr->Unlock(0);
        }
    } release{TransactionLockMgr.get()};
    if (!journal.Exists()) return; // its change completed meanwhile
    // Nothing else may read the file while it is put back.
    if (Lockable) LockTable(0, ltWrite);
    struct UnlockHeaderTable {
        TDiskMgr& disk;
        ~UnlockHeaderTable() { disk.UnlockTable(0); }
    } unlock{*this};
    rtl::THandle handle = UdbFile->Handle;
    // The database may have been opened for reading only, but rolling back has to write. In that
    // case a second, writable handle is used and closed again on success and on failure.
    bool reopened = !rtl::FileHandleWritable(handle);
    if (reopened) handle = rtl::FileReopenForWriting(handle);
    if (handle == rtl::INVALID_HANDLE_VALUE)
        RaiseUdbError(UDBERR_OPENFAILED, "TDiskMgr.Open",
                      "The file holds an unfinished change and cannot be written", this);
    try {
        journal.BeforeWrite = UdbFile->BeforeDiskWrite;
        if (journal.RollBack(handle))
            UdbLog.Log("TDiskMgr.Open", "An unfinished change was rolled back: " + FileName);
    } catch (...) {
        if (reopened) rtl::FileClose(handle);
        throw;
    }
    if (reopened) rtl::FileClose(handle);
    UdbFile->PageCache.InvalidateAll();
}

int32_t TDiskMgr::LockTable(int32_t tableId, int32_t mode) {
    if (mode != ltRead && mode != ltWrite)
        RaiseUdbError(UDBERR_INTERNAL, "TDiskMgr.LockTable", "Invalid lock mode", this);
    if (!Lockable) return mode;
    // Taken again inside a change: its holder releases it again.
    std::erase(DeferredUnlocks, tableId);
    if (mode == ltWrite)
        TableLockMgr->SetWriteLock(tableId, 0);
    else
        TableLockMgr->SetReadLock(tableId, 1);
    return TableLockMgr->LockState(tableId);
}

void TDiskMgr::UnlockTable(int32_t tableId) {
    // Inside a change the release is only noted, once for each table. Other processes must not get
    // at the table before its writes are committed or dropped.
    if (ChangeDepth > 0 && Lockable && TableLockMgr) {
        if (std::find(DeferredUnlocks.begin(), DeferredUnlocks.end(), tableId) ==
            DeferredUnlocks.end())
            DeferredUnlocks.push_back(tableId);
    } else if (Lockable && TableLockMgr) {
        TableLockMgr->Unlock(tableId);
    }
    // These flags are cleared even if the release was deferred. The next header lock then reads
    // the header again, and inside a change that read includes the pending pages.
    if (tableId == 0) HeaderLocked = HeaderWriteLocked = false;
}

int32_t TDiskMgr::LockRecord(int64_t recordNo, int32_t) {
    if (!Lockable) return ltWrite;
    return RecordLockMgr->SetWriteLock(recordNo, 0);
}

void TDiskMgr::UnlockRecord(int64_t recordNo) {
    // Record locks are not deferred: even inside a change they are released at once.
    if (Lockable && RecordLockMgr) RecordLockMgr->Unlock(recordNo);
}

void TDiskMgr::UnlockAll() {
    for (TWinLockMgr* mgr : {TableLockMgr.get(), RecordLockMgr.get(), TransactionLockMgr.get()})
        if (mgr) mgr->UnlockAll();
    HeaderLocked = HeaderWriteLocked = false;
}

int64_t TDiskMgr::AllocatePages(int32_t tableId, int32_t flags, const uint8_t* data, int32_t count,
                                int32_t kind) {
    THeaderLockGuard lock(this);
    int64_t address = MapPageMgr->FindEmptyPages(count);
    // The data is written before the map is marked, because marking may append a map page, which
    // would otherwise take the place at the end of the file meant for these pages.
    if (address != 0)
        WritePages(address, count, data, flags, tableId);
    else
        address = AppendPages(data, count, flags, tableId);
    // The owner entry packs the kind into the low four bits and the table id above them, so kind
    // must be below 16 and the id below 2048 to stay clear of the free bit.
    MapPageMgr->SetMapEntries(static_cast<uint16_t>(tableId * 16 + kind), address, count);
    // Released explicitly so that a failure to write the header reaches the caller; the guard's
    // destructor would swallow it.
    lock.Release();
    return address;
}

int64_t TDiskMgr::AppendPages(const uint8_t* data, int32_t count, int32_t flags, int32_t tableId) {
    THeaderLockGuard lock(this);
    int64_t size = UdbFile->FileSize();
    if (size < 0) RaiseUdbError(UDBERR_FILESIZELIMIT, "TUdbFile.SeekAndAppendUdbFile", {}, this);
    // Pages start at multiples of the page size even after an odd-sized end.
    int64_t address = (size + PageSize - 1) / PageSize * PageSize;
    if (address + int64_t(count) * PageSize > MaxFileSize)
        RaiseUdbError(UDBERR_FILESIZELIMIT, "TUdbFile.SeekAndAppendUdbFile", {}, this);
    WritePages(address, count, data, flags, tableId);
    lock.Release();
    return address;
}

void TDiskMgr::FreePages(int64_t address, int32_t count) {
    THeaderLockGuard lock(this);
    // The maps are changed first because that step refuses pages which are not allocated. The
    // pages are cleared only after it succeeded, so a wrong address does not wipe a page in use.
    MapPageMgr->SetMapEntries(0x8000, address, count);
    std::vector<uint8_t> zeros(PageSize, 0);
    for (int32_t i = 0; i < count; ++i)
        UdbFile->WritePageDirect(address + int64_t(i) * PageSize, zeros.data());
    lock.Release();
}

void TDiskMgr::FreeTablePages(int32_t tableId, int32_t kind, bool matchKind) {
    THeaderLockGuard lock(this);
    // The whole table leaves the cache, even if only one kind of page is freed. Pages that remain
    // are simply read again.
    UdbFile->PageCache.InvalidateTable(tableId);
    std::vector<int64_t> freed;
    MapPageMgr->FreePagesOfOwner(tableId, kind, freed, matchKind);
    if (GlobalHdr->Dirty) WriteHeader();
    std::vector<uint8_t> zeros(PageSize, 0);
    for (int64_t address : freed)
        UdbFile->WritePageDirect(address, zeros.data());
    lock.Release();
}

int32_t TDiskMgr::GetBestPageRequestSize(int32_t requestSize, int32_t pageSize) {
    int64_t a = requestSize, b = pageSize;
    if (a <= 0 || b <= 0) return 0;
    // Finds a multiple of the page size that holds blocks of the requested size with little waste.
    // For 1000 bytes, one 4096-byte page leaves 96 and is accepted at once. For 3000 it leaves
    // 1096, more than a quarter page, so larger sizes are tried and 12288 wins: four blocks with
    // 288 bytes left.
    int64_t c = (a + b - 1) / b * b;
    if (a <= b && c % a <= b / 4) return static_cast<int32_t>(c);
    int64_t best = c;
    // Sizes up to just below ten times the first one are tried. The strict comparison keeps the
    // smallest size when several leave the same remainder.
    for (int64_t e = c; e < 10 * c; e += b)
        if (e % a < best % a) best = e;
    return static_cast<int32_t>(best);
}

void TDiskMgr::ListAllocatedFixedBlocks(int32_t blockSize, int32_t tableId,
                                        std::vector<int64_t>& list, int32_t kind) {
    UDB_ASSERT(blockSize != 0, "Invalid block size of 0 in ListAllocatedFixedBlocks", Unit);
    list.clear();
    // Under an enclosing header lock, unlocking table 0 here would drop it.
    bool ownLock = !HeaderLocked;
    if (ownLock) LockTable(0, ltRead);
    try {
        int32_t perGroup = GetBestPageRequestSize(blockSize, PageSize) / PageSize;
        UDB_ASSERT(perGroup >= 1, "Invalid request size returned from GetBestPageRequestSize",
                   Unit);
        std::vector<int64_t> pages;
        MapPageMgr->ListPagesOfOwner(tableId, kind, pages, true);
        // The pages are taken in groups as GetBestPageRequestSize sizes them, and the pages of a
        // group must follow each other. For 3000-byte blocks a group is 12288 bytes with blocks at
        // 0, 3000, 6000 and 9000; a block may cross a page boundary but not the end of its group.
        for (size_t start = 0; start < pages.size(); start += perGroup) {
            size_t end = std::min(pages.size(), start + perGroup);
            for (size_t i = start + 1; i < end; ++i)
                UDB_ASSERT(pages[i] == pages[i - 1] + PageSize,
                           "Invalid requestpage/pagelist sequence", Unit);
            int64_t groupEnd = pages[start] + int64_t(end - start) * PageSize;
            for (int64_t block = pages[start]; block + blockSize <= groupEnd; block += blockSize)
                list.push_back(block);
        }
    } catch (...) {
        if (ownLock) UnlockTable(0);
        throw;
    }
    if (ownLock) UnlockTable(0);
}

void TDiskMgr::Read(int64_t address, int32_t size, uint8_t* buffer, int32_t flags,
                    int32_t tableId) {
    UdbFile->SeekAndReadUdbFile(buffer, address, flags, tableId, size);
}

void TDiskMgr::Write(int64_t address, int32_t size, const uint8_t* buffer, int32_t flags,
                     int32_t tableId) {
    UdbFile->SeekAndWriteUdbFile(buffer, address, flags, tableId, size);
}

void TDiskMgr::ReadPages(int64_t address, int32_t count, uint8_t* buffer, int32_t flags,
                         int32_t tableId) {
    Read(address, count * PageSize, buffer, flags, tableId);
}

void TDiskMgr::WritePages(int64_t address, int32_t count, const uint8_t* buffer, int32_t flags,
                          int32_t tableId) {
    Write(address, count * PageSize, buffer, flags, tableId);
}

uint8_t* TDiskMgr::ReadByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId) {
    return UdbFile->SeekAndReadUdbFileByRef(address, size, flags, tableId);
}

void TDiskMgr::WriteByRef(int64_t address, int32_t size, int32_t flags, int32_t tableId) {
    UdbFile->SeekAndWriteUdbFileByRef(address, size, flags, tableId);
}

// ---- Change scope ----

TChangeScope::TChangeScope(TDiskMgr* disk) : disk_(disk) {
    if (disk_) disk_->BeginChange();
}

TChangeScope::~TChangeScope() {
    // Unless Commit was called, leaving the scope abandons the change, which covers early returns
    // and exceptions.
    if (disk_) disk_->AbandonChange();
}

void TChangeScope::Commit() {
    TDiskMgr* disk = disk_;
    // Cleared before EndChange runs, because EndChange lowers the depth and cleans up even when it
    // throws. A further AbandonChange from the destructor could end an enclosing change.
    disk_ = nullptr;
    if (disk) disk->EndChange();
}

// ---- Header lock guard ----

THeaderLockGuard::THeaderLockGuard(TDiskMgr* disk, bool write) : disk_(disk) {
    if (!disk_) return;
    bool hadLock = disk_->HeaderLocked;
    if (write ? !disk_->HeaderWriteLocked : !hadLock) {
        try {
            if (write)
                disk_->LockHeaderForWrite();
            else
                disk_->LockHeaderForRead();
        } catch (...) {
            // The lock may have been taken before reading the header failed.
            if (!hadLock && disk_->HeaderLocked) disk_->UnlockTable(0);
            throw;
        }
    }
    // Only a guard that found the header unlocked releases it. If a read lock was merely raised to
    // a write lock, the enclosing holder keeps it and writes the changes on release.
    taken_ = !hadLock;
}

THeaderLockGuard::~THeaderLockGuard() {
    try {
        Release();
    } catch (...) {
        // The operation's own outcome is the one to report.
    }
}

void THeaderLockGuard::Release() {
    if (!taken_) return;
    // Cleared first, so that the destructor does not unlock a second time if UnlockHeader throws.
    taken_ = false;
    disk_->UnlockHeader();
}

// ---- Creating a database file ----

void CreateDatabaseFile(const std::string& fileName, const TUdbCreateOptions& options) {
    const char* caller = "CreateDatabaseFile";
    int32_t pageSize = options.PageSize;
    // A page size must be a power of two, which the cache's address mask depends on, and at least
    // 4096.
    if (pageSize < 4096 || (pageSize & (pageSize - 1)) != 0)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid page size");
    if (rtl::FileExists(fileName)) RaiseUdbError(0x2186, caller, fileName);
    const int32_t pageCount = FirstMapPageNumber + 1;
    // The whole initial file is built in memory and written in one call. Zeros are meaningful
    // here: the map page's index, next link and chain head are all 0, as is the header's hint, so
    // no free pages are recorded.
    std::vector<uint8_t> pages(size_t(pageCount) * pageSize, 0);
    uint8_t* page0 = pages.data();

    TUdbInfoBlock info;
    info.DatabaseName = WideText(options.DatabaseName, 30);
    info.OSVersion = WideText(OSVersionText(), 30);
    info.Created = rtl::Now();
    info.UserName = WideText(SystemUserName(), 30);
    info.SortOrderValue = options.SortOrder;
    info.Version = WideText(UdbFormatVersion, 20);
    info.ProtectionLevel = options.ProtectionLevel;
    info.Encode(page0 + InfoBlockOffset);

    // Security header: words 0 to 3 stay zero, then the key digest and CRC.
    uint8_t* security = page0 + SecurityHeaderOffset;
    TSha1Digest digest =
        HashString(options.MasterKey.empty() ? DefaultMasterKey : options.MasterKey);
    for (int i = 0; i < 5; ++i)
        Store32(security + 16 + 4 * i, digest[i]);
    // The checksum field is still zero at this point, just as ReadSecurityHeader treats it when it
    // verifies the value.
    Store32(security + 36, Crc32(security, SecurityHeaderSize));

    // Global header: one map page, which has no free entries yet. The
    // table-identifier maps before it start empty.
    uint8_t* header = page0 + GlobalHeaderOffset;
    Store32(header + ghiFirstMapPage, static_cast<uint32_t>(FirstMapPageNumber * pageSize));
    Store32(header + ghiMapPageCount, 1);

    uint8_t* collation = page0 + CollationRecordOffset;
    Store32(collation, UdbCollationSignatureLow);
    Store32(collation + 4, UdbCollationSignatureHigh);
    // The name has to fit into the 24 bytes before the version at offset 32, which is stored
    // afterwards.
    std::memcpy(collation + 8, UdbCollationName, std::strlen(UdbCollationName));
    Store32(collation + 32, UdbCollationVersion());
    Store32(collation + 36, Crc32(collation, 36));

    // The first map page records itself as a map page.
    uint8_t* map = pages.data() + size_t(FirstMapPageNumber) * pageSize;
    Store16(map + MapHeaderSize + 2 * FirstMapPageNumber, MapPageOwner);

    rtl::THandle file = rtl::FileCreate(fileName);
    if (file == rtl::INVALID_HANDLE_VALUE)
        RaiseUdbError(0x2186, caller, fileName + ": " + LastSystemErrorText());
    int32_t size = static_cast<int32_t>(pages.size());
    bool written = rtl::FileWrite(file, pages.data(), size) == size;
    rtl::FileClose(file);
    if (!written) {
        // An incomplete file is removed, so that a later attempt is not refused because the name
        // already exists.
        rtl::DeleteFile(fileName);
        RaiseUdbError(0x2186, caller, fileName);
    }
}

} // namespace udb
