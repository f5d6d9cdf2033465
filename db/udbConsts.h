// The database engine's error vocabulary and log: the table of error codes
// and texts, EUdbDatabaseError with the one routine that raises it (and logs
// every raise), the engine's resource messages, and the in-memory log.
#pragma once

#include "platform/data/DataErrors.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace udb {

// The base of the engine's objects: what the raise routine names an object by.
class TUdbObject {
public:
    virtual ~TUdbObject() = default;
    // The class name without namespace, e.g. "TDiskMgr".
    std::string ClassName() const;
    // Components answer their name; plain objects answer nothing.
    virtual bool IsComponent() const { return false; }
    virtual std::string ComponentName() const { return {}; }
};

struct UdbErr {
    uint16_t Code;
    const char* Text;
};

constexpr int UdbErrorTableSize = 318;
extern const UdbErr UdbErrorTable[UdbErrorTableSize];

// The row of a code: rows 1 to 316 searched in order, row 0 when none matches.
const UdbErr& FindUdbError(int code);

// A data-set error, so the data sets' error events see the engine's errors.
class EUdbDatabaseError : public data::EDatabaseError {
public:
    EUdbDatabaseError(int32_t code, const TUdbObject* obj, const std::string& msg,
                      const std::string& codeText);

    int32_t ErrorCode;
    std::string CodeText;
    const TUdbObject* ErrorObject; // not owned, may be null
};

[[noreturn]] void RaiseUdbError(int32_t code, const std::string& caller,
                                const std::string& msg = {}, const TUdbObject* obj = nullptr);
[[noreturn]] void RaiseUdbErrorFmt(int32_t code, const std::string& caller, const std::string& fmt,
                                   const TUdbObject* obj,
                                   std::initializer_list<rtl::TFormatArg> args);

// Codes the engine raises, by the name of their table text.
enum : int32_t {
    UDBERR_OPENFAILED = 0x2101,         // 8449
    UDBERR_SYSTEMIO = 0x2102,           // 8450
    UDBERR_DATACORRUPT = 0x2103,        // 8451
    UDBERR_NOTINITIALIZED = 0x2180,     // 8576
    UDBERR_INVALIDOBJECT = 0x2181,      // 8577
    UDBERR_OBJECTINUSE = 0x2182,        // 8578
    UDBERR_OBJECTNOTFOUND = 0x2183,     // 8579
    UDBERR_OBJECTEXISTS = 0x2184,       // 8580
    UDBERR_INTERNAL = 0x2185,           // 8581
    UDBERR_LANGDRIVERNOTFOUND = 0x220B, // 8715
    UDBERR_CORRUPTHEADER = 0x2301,      // 8961
    UDBERR_CORRUPTFILE = 0x2302,        // 8962
    UDBERR_CORRUPTBITMAP = 0x2304,      // 8964
    UDBERR_READFAILURE = 0x2401,        // 9217
    UDBERR_TOOMANYCLIENTS = 0x250E,     // 9486
    UDBERR_FILESIZELIMIT = 0x2580,      // 9600
    UDBERR_FILENOTFOUND = 0x2704,       // 9988
    UDBERR_INVALIDPROC = 0x2751,        // 10065
    UDBERR_NEEDLOCK = 0x2808,           // 10248
    UDBERR_LOCKTIMEOUT = 0x2809,        // 10249
    UDBERR_NOSUCHFILE = 0x2B02,         // 11010
    UDBERR_HIGHERDBLEVEL = 0x2F09,      // 12041
};

// Internal consistency failures: an assertion naming the source file and
// the line, as in "BaseHash is full (udbCommon.cpp, line 50)".
class EAssertionFailed : public rtl::Exception {
    using Exception::Exception;
};
// The caller's place comes from the compilers' builtins: clang 14 lacks
// what std::source_location needs.
[[noreturn]] void UdbAssertFailed(const char* message, const char* file = __builtin_FILE(),
                                  int line = __builtin_LINE());
#define UDB_ASSERT(condition, message)                                                             \
    do {                                                                                           \
        if (!(condition)) ::udb::UdbAssertFailed(message);                                         \
    } while (0)

// The engine's resource messages by identifier; an unknown one answers "".
std::string UdbResString(int id);
enum : int {
    SUdbErrorShort = 65126,
    SUdbErrorLong = 65127,
    SUdbReadLockTable = 65110,
    SUdbWriteLockTable = 65111,
    SUdbRecordLock = 65112,
    SUdbLockFileLock = 65113,
    SUdbTransactionLock = 65114,
    SUdbDiskFormat = 65108,
    SUdbInvalidKey = 65105,
    SUdbNotAssigned = 65133,
    SUdbIndexName = 65134,
    SUdbNotSetOrOutOfRange = 65135,
    SUdbNameLength = 65104,
    SUdbPasswordExpired = 65109,
};

// The engine's in-memory log.
class TDBLogger {
public:
    TDBLogger() = default;
    ~TDBLogger();
    TDBLogger(const TDBLogger&) = delete;
    TDBLogger& operator=(const TDBLogger&) = delete;

    void Log(const std::string& name, const std::string& msg);
    void AddCount(const std::string& name, int32_t amount);
    // The value of a counter, 0 when absent or not a number.
    int32_t Count(const std::string& name) const;
    std::vector<std::string> GetLines() const;

    std::vector<std::string> Lines;    // oldest first
    std::vector<std::string> Counters; // "name=value"
    std::string FileName;              // saved here when destroyed, if set
    int32_t MaxLines = 500;            // 0 or less: unbounded
};

// The process's one log and the lock that serialises it.
extern TDBLogger UdbLog;
extern std::mutex UdbLogLock;

} // namespace udb
