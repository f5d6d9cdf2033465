/*
 * Builds the image of an empty database in memory and writes it to disk in a single call. The
 * fixed blocks of page 0 are filled first, each checksum after the fields it covers, and then the
 * first map page. The file is created only once the image is complete, and a short write deletes
 * it again.
 */
#include "udbDisk.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "udbBytes.h"

#include <algorithm>
#include <cstring>

namespace udb {

namespace {

// The capacity counts the terminator, so 30 leaves room for 29 characters.
std::u16string WideText(const std::string& ansi, int32_t capacity) {
    std::vector<char16_t> buffer(capacity);
    ToWideBuffer(ansi, buffer.data(), capacity);
    return buffer.data();
}

} // namespace

// ---- Creating a database file ----

void CreateDatabaseFile(const std::string& fileName, const TUdbCreateOptions& options) {
    const char* caller = "CreateDatabaseFile";
    int32_t pageSize = options.PageSize;
    // A power of two shares no bits with the number below it: 4096 & 4095 is 0, while 6144 & 6143
    // is 4096 and is refused.
    if (pageSize < 4096 || (pageSize & (pageSize - 1)) != 0)
        RaiseUdbError(UDBERR_INTERNAL, caller, "Invalid page size");
    if (rtl::FileExists(fileName)) RaiseUdbError(0x2186, caller, fileName);
    const int32_t pageCount = FirstMapPageNumber + 1;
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
        StoreBlockInt(security + 16 + 4 * i, digest[i]);
    // The sum is taken while its own field is still zero, so a reader must clear that field before
    // computing it again.
    StoreBlockInt(security + 36, Crc32(security, SecurityHeaderSize));

    // Global header: one map page, which has no free entries yet. The
    // table-identifier maps before it start empty.
    uint8_t* header = page0 + GlobalHeaderOffset;
    // Stored as a byte address, not a page number; CheckGlobalHeader rejects one that is not a
    // multiple of the page size.
    StoreBlockInt(header + ghiFirstMapPage, static_cast<uint32_t>(FirstMapPageNumber * pageSize));
    StoreBlockInt(header + ghiMapPageCount, 1);

    uint8_t* collation = page0 + CollationRecordOffset;
    StoreBlockInt(collation, UdbCollationSignatureLow);
    StoreBlockInt(collation + 4, UdbCollationSignatureHigh);
    std::memcpy(collation + 8, UdbCollationName, std::strlen(UdbCollationName));
    StoreBlockInt(collation + 32, UdbCollationVersion());
    // Covers only the 36 bytes before the sum, unlike the security header's.
    StoreBlockInt(collation + 36, Crc32(collation, 36));

    // The first map page records itself as a map page.
    uint8_t* map = pages.data() + size_t(FirstMapPageNumber) * pageSize;
    StoreBlockWord(map + MapHeaderSize + 2 * FirstMapPageNumber, MapPageOwner);

    rtl::THandle file = rtl::FileCreate(fileName);
    if (file == rtl::INVALID_HANDLE_VALUE)
        RaiseUdbError(0x2186, caller, fileName + ": " + LastSystemErrorText());
    int32_t size = static_cast<int32_t>(pages.size());
    bool written = rtl::FileWrite(file, pages.data(), size) == size;
    rtl::FileClose(file);
    if (!written) {
        rtl::DeleteFile(fileName);
        RaiseUdbError(0x2186, caller, fileName);
    }
}

} // namespace udb
