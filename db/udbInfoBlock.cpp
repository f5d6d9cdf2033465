/*
 * Converts the 254-byte information block between its stored bytes and TUdbInfoBlock, decides
 * whether a stored block can be accepted, and derives the names of a database's side files. Encode
 * lays the fields at fixed offsets and finishes with the check value; Decode reads the same
 * offsets back without judging them. CheckInfoBlock does the judging: the check value first, then
 * the version, so a damaged block is reported as corrupt and not as a version problem.
 */
#include "udbDisk.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "udbBytes.h"

#include <algorithm>
#include <cstring>

namespace udb {

namespace {

// A UTF-16 text field of the information block: at most capacity - 1
// characters and a terminating zero.
void StoreWide(uint8_t* p, int32_t capacity, const std::u16string& text) {
    std::memset(p, 0, capacity * 2);
    // Longer text is cut without an error: with capacity 30 the 30th character and all later ones
    // are dropped, and the zeroed last word still ends the field.
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < n; ++i)
        StoreBlockWord(p + 2 * i, text[i]);
}

std::u16string LoadWide(const uint8_t* p, int32_t capacity) {
    std::u16string text;
    // The capacity bound keeps a field that has no terminating zero from running on into its
    // neighbour.
    for (int32_t i = 0; i < capacity; ++i) {
        char16_t c = LoadBlockWord(p + 2 * i);
        if (c == 0) break;
        text += c;
    }
    return text;
}

} // namespace

const char* const UdbFormatVersion = "1.50.03";
const char* const DefaultMasterKey = "5}r2kvwq81pz&T";
const char* const UdbXorKey =
    "8vqtpwkeb,hmzrfu;gwV;KDPLA4WRBNMC,QXgtrhvbnd,pmqko7<6?3H2zyk_bvm#qlenxo";

// ---- Information block ----

void TUdbInfoBlock::Encode(uint8_t block[InfoBlockSize]) const {
    // Clearing first gives the gaps between fields, such as bytes 62 and 63, a fixed value. The
    // check value covers them too.
    std::memset(block, 0, InfoBlockSize);
    StoreBlockWord(block, 1);
    StoreWide(block + 2, 30, DatabaseName);
    StoreWide(block + 64, 30, OSVersion);
    std::memcpy(block + 126, &Created, 8);
    StoreWide(block + 134, 30, UserName);
    StoreBlockInt(block + 196, static_cast<uint32_t>(Reserved));
    StoreBlockInt(block + 200, SortOrderValue);
    StoreWide(block + 204, 20, Version);
    StoreBlockInt(block + 246, static_cast<uint32_t>(ProtectionLevel));
    // This has to stay the last store, because the value is computed from the finished bytes. The
    // CheckValue member is not consulted.
    StoreBlockInt(block + 250, InfoBlockCheckValue(block));
}

TUdbInfoBlock TUdbInfoBlock::Decode(const uint8_t block[InfoBlockSize]) {
    TUdbInfoBlock info;
    info.DatabaseName = LoadWide(block + 2, 30);
    info.OSVersion = LoadWide(block + 64, 30);
    std::memcpy(&info.Created, block + 126, 8);
    info.UserName = LoadWide(block + 134, 30);
    info.Reserved = static_cast<int32_t>(LoadBlockInt(block + 196));
    info.SortOrderValue = LoadBlockInt(block + 200);
    info.Version = LoadWide(block + 204, 20);
    info.ProtectionLevel = static_cast<int32_t>(LoadBlockInt(block + 246));
    // Taken over as stored; the comparison with the block's bytes happens in CheckInfoBlock.
    info.CheckValue = LoadBlockInt(block + 250);
    return info;
}

uint32_t InfoBlockCheckValue(const uint8_t block[InfoBlockSize]) {
    uint8_t prefix[256];
    for (int i = 0; i < 256; ++i)
        prefix[i] = static_cast<uint8_t>(i);
    uint8_t copy[InfoBlockSize];
    std::memcpy(copy, block, InfoBlockSize);
    // Zeroing the field in a copy gives the same result before and after the value is stored, so
    // Encode and CheckInfoBlock agree.
    StoreBlockInt(copy + 250, 0);
    return Crc32Update(Crc32(prefix, 256), copy, InfoBlockSize);
}

namespace {
// The three numbers of a version text; false when a part is not a number.
bool ParseVersion(const std::string& version, int32_t parts[3]) {
    // Parts left out count as zero: "1.50.03" gives 1, 50, 3 and "1.50" gives 1, 50, 0.
    parts[0] = parts[1] = parts[2] = 0;
    size_t start = 0;
    for (int i = 0; i < 3 && start <= version.size(); ++i) {
        size_t end = version.find('.', start);
        std::string part = version.substr(start, end - start);
        // Six digits at most keep std::stoi within range.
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
    int32_t parts[3], own[3];
    ParseVersion(UdbFormatVersion, own);
    // Compares number by number from the left: with 1.50.03 as own version, 1.49.99 passes and
    // 1.51 does not.
    return ParseVersion(version, parts) &&
           !std::lexicographical_compare(own, own + 3, parts, parts + 3);
}

void CheckInfoBlock(const uint8_t block[InfoBlockSize], const std::string& caller) {
    if (LoadBlockInt(block + 250) != InfoBlockCheckValue(block))
        RaiseUdbError(UDBERR_CORRUPTHEADER, caller);
    std::string version = rtl::UnicodeToAnsi(TUdbInfoBlock::Decode(block).Version);
    if (!IsSupportedFormatVersion(version))
        RaiseUdbErrorFmt(UDBERR_HIGHERDBLEVEL, "TUdbDataBase.DoConnect",
                         UdbResString(SUdbDiskFormat), nullptr, {version});
}

namespace {
// For "d/x.dat", dir is "d/", flat "x_dat" and whole "x_dat.dat"; cutting at the last dot and
// adding ".lck" gives "d/x_dat.lck". A name without a dot just gets the extension added.
std::string SideFileNameFor(const std::string& databaseFileName, const char* extension) {
    size_t slash = databaseFileName.rfind('/');
    std::string dir = slash == std::string::npos ? "" : databaseFileName.substr(0, slash + 1);
    std::string name = databaseFileName.substr(dir.size());
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    if (rtl::SameText(ext, ".udb")) return dir + name.substr(0, dot) + extension;
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '.', '_');
    std::string whole = flat + ext;
    size_t wholeDot = whole.rfind('.');
    return dir + (wholeDot == std::string::npos ? whole : whole.substr(0, wholeDot)) + extension;
}
} // namespace

std::string LockFileNameFor(const std::string& databaseFileName) {
    return SideFileNameFor(databaseFileName, ".lck");
}

std::string JournalFileNameFor(const std::string& databaseFileName) {
    return SideFileNameFor(databaseFileName, ".jnl");
}

} // namespace udb
