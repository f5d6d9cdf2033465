/*
 * Supplies the program's version record from constants set at build time and compares dotted
 * version numbers. Only the path that ProgramFileName builds has a record. For a comparison both
 * texts are first split into numeric parts, and text that cannot be split is settled before any
 * part is compared.
 */
#include "app/VersionInfo.h"

#include "platform/rtl/SharedLibrary.h"
#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace chatapp {

const char* const NewsHostUrl = QVCHAT_NEWS_HOST;
const char* const ProductPageUrl = QVCHAT_PRODUCT_PAGE;
const char* const CopyrightNotice = QVCHAT_COPYRIGHT;

std::string ProgramFileName() {
    return rtl::ProgramDirectory() + "/" + QVCHAT_PROGRAM_NAME;
}

void ReadFileVersionInfo(const std::string& FileName, TFileVersionInfo& Info) {
    Info = {};
    // The paths are compared as plain text, so another spelling of the same file leaves the record
    // empty.
    if (FileName != ProgramFileName()) return;
    Info.TypeName = "Application";
    Info.CompanyName = QVCHAT_COMPANY;
    Info.FileDescription = "Chat klient";
    Info.FileVersion = QVCHAT_FILE_VERSION;
    Info.InternalName = QVCHAT_PROGRAM_NAME;
    Info.LegalCopyright = QVCHAT_COPYRIGHT;
    Info.OriginalFilename = QVCHAT_PROGRAM_NAME;
    Info.ProductName = QVCHAT_PRODUCT_NAME;
    Info.ProductVersion = QVCHAT_FILE_VERSION;
    Info.ProtocolVersion = QVCHAT_PROTOCOL_VERSION;
    Info.FileType = FileTypeText(1, 0);
}

// The subtype matters only for types 3, 4 and 5; a driver or font subtype beyond its table gives
// an empty text.
std::string FileTypeText(uint32_t FileType, uint32_t FileSubtype) {
    static const char* const drivers[] = {
        "Unknown Driver",    "Printer Driver", "Keyboard Driver",      "Language Driver",
        "Display Driver",    "Mouse Driver",   "Network Driver",       "System Driver",
        "InstallableDriver", "Sound Driver",   "Communications Driver"};
    static const char* const fonts[] = {"Unknown Font", "Raster Font", "Vector Font",
                                        "Truetype Font"};
    switch (FileType) {
    case 0:
        return "Unknown";
    case 1:
        return "Application";
    case 2:
        return "DLL";
    case 3:
        return FileSubtype < std::size(drivers) ? drivers[FileSubtype] : "";
    case 4:
        return FileSubtype < std::size(fonts) ? fonts[FileSubtype] : "";
    case 5: {
        // Eight hexadecimal digits and the closing zero.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", FileSubtype);
        return std::string("Virtual Defice Identifier = ") + hex;
    }
    case 7:
        return "Static-link Library";
    default:
        return "";
    }
}

namespace {

// The parts of a dotted version number; nothing when Text is not one.
std::optional<std::vector<uint64_t>> VersionParts(const std::string& Text) {
    const std::string trimmed = rtl::Trim(Text);
    std::vector<uint64_t> parts;
    size_t at = 0;
    while (true) {
        size_t end = at;
        while (end < trimmed.size() && trimmed[end] >= '0' && trimmed[end] <= '9')
            ++end;
        // An empty part refuses the whole text, as in "", "1..2" or "1.". The limit of 18 digits
        // keeps stoull within 64 bits, so it cannot throw for overflow.
        if (end == at || end - at > 18) return std::nullopt;
        parts.push_back(std::stoull(trimmed.substr(at, end - at)));
        if (end == trimmed.size()) return parts;
        if (trimmed[end] != '.') return std::nullopt;
        at = end + 1;
    }
}

} // namespace

bool IsNewerVersion(const std::string& Answer, const std::string& Current) {
    const auto answer = VersionParts(Answer);
    // The answer is checked first, so an unreadable one is never newer, even when the current
    // version is unreadable too.
    if (!answer) return false;
    const auto current = VersionParts(Current);
    if (!current) return true;
    const size_t count = std::max(answer->size(), current->size());
    for (size_t i = 0; i < count; ++i) {
        const uint64_t a = i < answer->size() ? (*answer)[i] : 0;
        const uint64_t c = i < current->size() ? (*current)[i] : 0;
        // The first differing part decides: "3.1.1" against "3.1" compares 1 with 0 in the third
        // place and is newer, while "3.1.0" runs through as equal.
        if (a != c) return a > c;
    }
    return false;
}

} // namespace chatapp
