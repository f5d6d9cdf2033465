// The program's version data and its comparison: the record the About box
// and the version check read, filled from the values the build gives the
// program (this platform keeps no version resource in the file), and
// version numbers compared part by part.
#pragma once

#include <cstdint>
#include <string>

namespace chatapp {

struct TFileVersionInfo {
    std::string TypeName;
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTrademarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    std::string SpecialBuild;
    std::string PrivateBuild;
    std::string FileType;
    std::string ProtocolVersion;
    bool IsDebug = false;
    bool IsPreRelease = false;
    bool IsSpecialBuild = false;
    bool IsPrivateBuild = false;
    bool IsPatched = false;
    bool IsInfoInferred = false;
};

// Clears Info, then fills it with the build's version data when FileName
// is the running program's file; any other file has none here.
void ReadFileVersionInfo(const std::string& FileName, TFileVersionInfo& Info);
// The running program's file.
std::string ProgramFileName();

// The text of a file type and subtype, as version records name them.
std::string FileTypeText(uint32_t FileType, uint32_t FileSubtype);

// Whether Answer names a later version than Current: dotted numbers
// compared part by part as numbers (missing parts count 0), so "2.10" is
// later than "2.9". An answer that is not such a number never is; any
// such answer is later than a current version that is not one.
bool IsNewerVersion(const std::string& Answer, const std::string& Current);

// The build's addresses of the news host and the server product's page,
// and the copyright notice of the About box.
extern const char* const NewsHostUrl;
extern const char* const ProductPageUrl;
extern const char* const CopyrightNotice;

} // namespace chatapp
