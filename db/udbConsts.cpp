/*
 * Turns numeric engine error codes into logged, thrown exceptions, and keeps an in-memory log with
 * named counters. RaiseUdbErrorFmt formats its text and hands over to RaiseUdbError, which finds
 * the code's row in UdbErrorTable, logs it and throws EUdbDatabaseError; that exception composes
 * its message from a template in ResStrings. UdbLog gathers lines and counters under UdbLogLock
 * and writes the lines out only when it is destroyed. The mutex is not recursive, so code that
 * already holds it must neither log nor raise an engine error through these functions.
 */
#include "udbConsts.h"

#include "platform/rtl/DateTime.h"

#include <cxxabi.h>
#include <fstream>
#include <memory>
#include <typeinfo>

namespace udb {

// Derives the name from run-time type information, so a polymorphic subclass needs no name of its
// own to be reported correctly. The result is the unqualified name: "udb::TUdbTable" becomes
// "TUdbTable".
std::string TUdbObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, which is why the deleter is free and not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // If demangling fails, the mangled name is used, so the caller still gets something to log.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    // Adding 2 steps over the "::" itself; a class outside any namespace has none and keeps its
    // whole name.
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Rows 0 and 317 are the "unknown" row; the order of the others carries no
// meaning beyond the linear search.
const UdbErr UdbErrorTable[UdbErrorTableSize] = {
    {0xFFFF, "Error code unknown"},
    {0x2101, "Cannot open the requested file"},
    {0x2102, "I/O error on a system file"},
    {0x2103, "Data structure corruption"},
    {0x2107, "System has been illegally re-entered"},
    {0x210A, "Cannot load a service DLL"},
    {0x210B, "Cannot create or open temporary file"},
    {0x210D, "Shared memory conflict"},
    {0x2180, "System object is not initialized"},
    {0x2181, "Operation is not valid on this object"},
    {0x2182, "The requested object is in use"},
    {0x2183, "The requested object could not be found"},
    {0x2184, "The requested object already exists"},
    {0x2185, "There was an unexpected internal error in the database engine"},
    {0x2186, "The database file could not be created"},
    {0x2201, "Beginning of Virtual table"},
    {0x2202, "End of Virtual table"},
    {0x2203, "Fly-away"},
    {0x2204, "Record Deleted/Key Modified"},
    {0x2205, "No current record"},
    {0x2206, "Record was not found"},
    {0x2207, "End of Blob reached"},
    {0x2208, "Generic Not found"},
    {0x2209, "Family member not found"},
    {0x220A, "Blob file for table is missing"},
    {0x220B, "Language driver not found"},
    {0x2301, "Corrupt Header"},
    {0x2302, "File corrupt - other than header"},
    {0x2303, "Memo file corrupted"},
    {0x2304, "BitMap is corrupt (Internal error)"},
    {0x2305, "Index is corrupt"},
    {0x2306, "Corrupt lock file"},
    {0x2307, "Corrupt family file"},
    {0x2308, "Val file is missing or corrupt"},
    {0x2309, "Index is in a foreign format - import first"},
    {0x2401, "Disk read failure"},
    {0x2402, "Disk write failure"},
    {0x2403, "No access to directory"},
    {0x2404, "File delete failed"},
    {0x2405, "The file could not be accessed"},
    {0x2406, "Access to the table is disabled (previous error)"},
    {0x2480, "File copy failed"},
    {0x2501, "Not enough Memory for this op "},
    {0x2502, "Not enough File handles "},
    {0x2503, "Not enough Disk space "},
    {0x2504, "Temporary Table resource limit "},
    {0x2505, "Too big a record size for table "},
    {0x2506, "Too many open cursors "},
    {0x2507, "Table is full "},
    {0x2508, "Too many sessions from this WS "},
    {0x2509, "Serial number limit (paradox) "},
    {0x250A, "Some internal limit (see context) "},
    {0x250B, "Too many open tables "},
    {0x250C, "Too many cursors per table "},
    {0x250D, "Too many record locks on table "},
    {0x250E, "Too many clients "},
    {0x250F, "Too many indexes (also in Table Create) "},
    {0x2510, "Too many sessions "},
    {0x2511, "Too many databases "},
    {0x2512, "Too many passwords "},
    {0x2513, "Too many active drivers "},
    {0x2514, "None or too many Fields in Table Create "},
    {0x2515, "Too many table locks "},
    {0x2516, "Too many open blobs "},
    {0x2517, "Lock file has grown too big "},
    {0x2518, "Too many open queries "},
    {0x2519, "Too many threads for client "},
    {0x251A, "Too many blobs "},
    {0x251B, "Pathname is too long for a Paradox 5.0 or less table "},
    {0x251C, "Row fetch limit "},
    {0x251D, "Long name is not allowed for this tableversion "},
    {0x251E, "Not enough shared Memory for this operation "},
    {0x2580, "The database file size limit has been reached"},
    {0x2581, "The database table limit has been reached"},
    {0x2582, "Key size too large"},
    {0x2583, "Too many fields in index"},
    {0x2584, "Too many indexes"},
    {0x2585, "The object name is out of range"},
    {0x2586, "The field length is invalid"},
    {0x2601, "Key violation "},
    {0x2602, "Min val check failed "},
    {0x2603, "Max val check failed "},
    {0x2604, "Field value required "},
    {0x2605, "Master record missing "},
    {0x2606, "Cannot MODIFY or DELETE this Master record "},
    {0x2607, "Master Table Level is incorrect "},
    {0x2608, "Field value out of lookup tbl range "},
    {0x2609, "Lookup Table Open failed "},
    {0x260A, "Detail Table Open failed "},
    {0x260B, "Master Table Open failed "},
    {0x260C, "Field is blank "},
    {0x260D, "Master Table exists "},
    {0x260E, "Master Table is open "},
    {0x260F, "Detail Tables exist ( cannot delete, rename ... ) "},
    {0x2610, "Cannot empty because details exist "},
    {0x2611, "Cannot modify while adding self referencing Referential Integrity "},
    {0x2612, "Detail Table is opened "},
    {0x2613, "Cannot make a master a detail of another table if its details are not empty. "},
    {0x2614, "Ref. integrity fields must be indexed "},
    {0x2615, "Master Table is protected ( requires password to open) "},
    {0x2616, "Field has more than one master "},
    {0x2617, "Expr val check failed "},
    {0x2701, "Number out of range (e.g field no)"},
    {0x2702, "Generic invalid parameter"},
    {0x2703, "Invalid file name"},
    {0x2704, "File not found"},
    {0x2705, "Invalid option for a parameter"},
    {0x2706, "Invalid handle to the function"},
    {0x2707, "Table type given not known"},
    {0x2708, "Dont know how to open file"},
    {0x2709, "Cannot redefine primary key"},
    {0x270A, "Cannot change this RINTDesc"},
    {0x270B, "Foreign & Primary Key Mismatch"},
    {0x270C, "Invalid modify request"},
    {0x270D, "Index does not exist"},
    {0x270E, "Invalid Offset into the Blob"},
    {0x270F, "Invalid descriptor number"},
    {0x2710, "Invalid field type"},
    {0x2711, "Invalid field descriptor"},
    {0x2712, "Invalid field transform"},
    {0x2713, "Invalid record structure"},
    {0x2714, "Generic: invalid descriptor"},
    {0x2715, "Invalid array of indexes descriptors"},
    {0x2716, "Invalid array of  val. check descriptors"},
    {0x2717, "Invalid array of ref. integrity descriptors"},
    {0x2718, "Invalid ordering of tables during restructure"},
    {0x2719, "Name not unique in this context"},
    {0x271A, "Index name required"},
    {0x271B, "Invalid ses handle"},
    {0x271C, "Invalid restructure operation"},
    {0x271D, "Driver not known to system"},
    {0x271E, "Unknown db"},
    {0x271F, "Invalid password/username given"},
    {0x2720, "No callback function"},
    {0x2721, "Invalid callback buffer length"},
    {0x2722, "Invalid directory"},
    {0x2723, "Translate Error - Translate DID NOT happen"},
    {0x2724, "Cannot Set Cursor of one Table to another"},
    {0x2725, "Bookmark does not match table or the bookmarked record cannot be found"},
    {0x2726, "Index/Tag Name is invalid"},
    {0x2727, "Invalid index descriptor"},
    {0x2728, "No such table"},
    {0x2729, "Table has too many users"},
    {0x272A, "Key does not pass filter condition"},
    {0x272B, "Index already exists"},
    {0x272C, "Index is open"},
    {0x272D, "Invalid Blob Length"},
    {0x272E, "Invalid Blob handle (in record buffer)"},
    {0x272F, "Table is open"},
    {0x2730, "Need to do (hard) restructure"},
    {0x2731, "Invalid mode"},
    {0x2732, "Cannot close index"},
    {0x2733, "Index is being used to order tbl"},
    {0x2734, "Bad user name or password"},
    {0x2735, "Multi level Cascade not supported"},
    {0x2736, "Invalid field name"},
    {0x2737, "Invalid table name"},
    {0x2738, "Invalid linked cursor expression"},
    {0x2739, "Name is reserved"},
    {0x273A, "Invalid file extention"},
    {0x273B, "Invalid language driver"},
    {0x273C, "Requested alias in not open"},
    {0x273D, "Incompatible record structures"},
    {0x273E, "Reserved dos name"},
    {0x273F, "Destination must be indexed"},
    {0x2740, "Invalid index type"},
    {0x2741, "Language driver of table and index do not match"},
    {0x2742, "Filter handle is invalid"},
    {0x2743, "Invalid filter/filter expression"},
    {0x2744, "Bad table create request (exact prob unknown)"},
    {0x2745, "Invalid table delete request"},
    {0x2746, "Bad index create request (exact prob unknown)"},
    {0x2747, "Bad index delete request (exact prob unknown)"},
    {0x2748, "Invalid table name specified"},
    {0x2749, "Multi results"},
    {0x274A, "Invalid time value"},
    {0x274B, "Invalid date value"},
    {0x274C, "Invalid timestamp value"},
    {0x274D, "Tables in different paths"},
    {0x274E, "MisMatch in the # of arguments"},
    {0x274F, "Loaderlib cant find a func in the DLL (bad version?)"},
    {0x2750, "Must use baseorder for this operation"},
    {0x2751, "Invalid procedure name"},
    {0x2752, "Invalid field map"},
    {0x2780, "There is no connection to a database engine"},
    {0x2781, "Cannot perform this operation on an unconnected database"},
    {0x2782, "Alter table operation failed (exact cause unknown)"},
    {0x2783, "Internal error. The filter could not be created"},
    {0x2784, "No such field"},
    {0x2785, "Field type cannot be indexed"},
    {0x2786, "Database name is invalid"},
    {0x2787, "Invalid table rename request"},
    {0x2788, "Cannot perform this operation on a connected database"},
    {0x2789, "Cannot perform this operation without exclusive database access"},
    {0x278A, "Cannot perform this operation while a transaction is active"},
    {0x278B, "The requested object cannot be edited"},
    {0x278C, "The requested object cannot be deleted"},
    {0x278D, "The generator name is invalid"},
    {0x2801, ""},
    {0x2802, "The unlock request failed"},
    {0x2803, ""},
    {0x2804, ""},
    {0x2805, ""},
    {0x2806, ""},
    {0x2807, ""},
    {0x2808, "This operation cannot be performed without a prior lock"},
    {0x2809, "The requested lock could not be obtained. The request timed out"},
    {0x280A, ""},
    {0x280B, ""},
    {0x280C, ""},
    {0x280D, ""},
    {0x280E, ""},
    {0x280F, ""},
    {0x2810, "Transaction already active"},
    {0x2811, "There are no active transactions"},
    {0x2812, ""},
    {0x2813, ""},
    {0x2814, ""},
    {0x2817, ""},
    {0x2901, "Not sufficient field  rights for operation"},
    {0x2902, "Not sufficient table  rights for operation"},
    {0x2903, "Not sufficient family rights for operation"},
    {0x2904, "Is a read-only directory"},
    {0x2905, "Database is read-only"},
    {0x2906, "Trying to modify read-only field"},
    {0x2907, "Table is encrypted (dBASE only)"},
    {0x2908, "Not sufficient sql rights for operation"},
    {0x2980, "You do not have the privilege/s required to perform this function"},
    {0x2A01, "Field is not a blob"},
    {0x2A02, "Blob already opened"},
    {0x2A03, "Blob not opened"},
    {0x2A04, "Operation not applicable"},
    {0x2A05, "Table is not indexed"},
    {0x2A06, "Engine not initialized"},
    {0x2A07, "Attempt to re-initialize engine"},
    {0x2A08, "Attempt to mix objs from diff ses"},
    {0x2A09, "Paradox driver not active"},
    {0x2A0A, "Driver not loaded"},
    {0x2A0B, "Table is read only"},
    {0x2A0C, "No index associated with the cursor"},
    {0x2A0D, "Has open cursors"},
    {0x2A0E, "The requested operation cannot be performed on this table type"},
    {0x2A0F, "Index is read only"},
    {0x2A10, "Records are not unique"},
    {0x2A11, "Not the current/active session"},
    {0x2A12, "Invalid use of keyword."},
    {0x2A13, "Connection in use"},
    {0x2A14, "Passthru SQL connection not share"},
    {0x2A80, "The requested operation cannot be performed on an in-memory database"},
    {0x2B01, "Invalid function number"},
    {0x2B02, "No such file or directory"},
    {0x2B03, "Path not found"},
    {0x2B04, "Too many open files"},
    {0x2B05, "Permission denied"},
    {0x2B06, "Bad file number"},
    {0x2B07, "Memory blocks destroyed"},
    {0x2B08, "Not enough core"},
    {0x2B09, "Invalid memory block address"},
    {0x2B0A, "Invalid environment"},
    {0x2B0B, "Invalid format"},
    {0x2B0C, "Invalid access code"},
    {0x2B0D, "Invalid data"},
    {0x2B0F, "No such device"},
    {0x2B10, "Attempt to remove curdir"},
    {0x2B11, "Not same device"},
    {0x2B12, "No more files"},
    {0x2B13, "Invalid argument"},
    {0x2B14, "Arg list too long"},
    {0x2B15, "Exec format error"},
    {0x2B16, "Cross-device link"},
    {0x2B21, "Math argument"},
    {0x2B22, "Result too large"},
    {0x2B23, "The file already exists"},
    {0x2B27, "Unkown | illegal error from rtl"},
    {0x2B32, "Share viol, ext. err 0x20"},
    {0x2B33, "Lock viol, ext. err 0x21"},
    {0x2B34, "INT24 called"},
    {0x2B35, "Drive not ready"},
    {0x2B64, "Not exact read/write"},
    {0x2B65, "Generic network error"},
    {0x2B66, "Error from file server"},
    {0x2B67, "Server out of memory"},
    {0x2B68, "Record already locked (by you)"},
    {0x2B69, "Record not locked"},
    {0x2B6A, "Server software not running the workstation/server"},
    {0x2C01, "Net init failed"},
    {0x2C02, "Net user limit exceeded"},
    {0x2C03, "Wrong net file version"},
    {0x2C04, "Not able to lock net file"},
    {0x2C05, ""},
    {0x2C06, "Multiple net files in use"},
    {0x2C07, "Unknown net error"},
    {0x2C08, "Cannot access a shared file"},
    {0x2C09, "Share not loaded"},
    {0x2C0A, "Not an Network"},
    {0x2C0B, "Lost Communication with SQL server"},
    {0x2C0C, "Lost Communication with IDAPI server"},
    {0x2C0D, "SQL Server not found"},
    {0x2C0E, "0x0e SQL Server not found"},
    {0x2F01, "Interface mismatch"},
    {0x2F02, "Index is out of date"},
    {0x2F03, "Older version (see context)"},
    {0x2F04, "Val. file is out of date"},
    {0x2F05, "Old Blob file version"},
    {0x2F06, "Query and IDAPI are mismatched"},
    {0x2F07, "Server is incompatible version"},
    {0x2F08, "Higher table level required"},
    {0x2F09, "Higher database level required"},
    {0x3301, "File already exsits"},
    {0x3302, "Another user modified Blob"},
    {0x3303, "Unknown SQL error"},
    {0x3304, "Table already exists"},
    {0x3305, "Paradox 1.0 tables not supported"},
    {0x3306, "Update operation aborted"},
    {0x25AD, "SQL Error"},
    {0x25B2, "Single row result set returned multiple rows"},
    {0x25B8, "Subquery result set returned multiple columns"},
    {0xFFFF, "Error code unknown"},
};

// Linear search in which the first matching row wins. The result refers to the static table, so it
// stays valid and must not be freed. A listed code with an empty text is still a match and returns
// that empty text, not "Error code unknown".
const UdbErr& FindUdbError(int code) {
    // The bounds leave out the first and last rows, which both hold 0xFFFF. The cast compares just
    // the low 16 bits of code: -1 becomes 0xFFFF, matches no row in between and falls through to
    // row 0.
    for (int i = 1; i < UdbErrorTableSize - 1; ++i)
        if (UdbErrorTable[i].Code == static_cast<uint16_t>(code)) return UdbErrorTable[i];
    return UdbErrorTable[0];
}

namespace {

// One message template with the number it is looked up by.
struct ResString {
    int Id;
    // May hold %s and %d placeholders for rtl::Format. Their order and types are a contract with
    // the code that supplies the arguments, so changing a template means checking its callers.
    const char* Text;
};

// Searched from the front by UdbResString, so the rows need no order, but an Id entered twice
// would always give the first text. The two "raised an error" templates take their arguments in
// different orders: the first has the number before the text, the second the text, the number and
// then a custom message.
const ResString ResStrings[] = {
    {65126, "The Tarnex database engine raised an error\r\n (error code #%d). %s"},
    {65127, "The Tarnex database engine raised an error\r\n %s (error code #%d) - %s"},
    {65128, "Database Password:"},
    {65129, "User Password:"},
    {65130, "User name:"},
    {65131, "Database Login"},
    {65132, "The offset value is out of range"},
    {65133, "The requested object has not been assigned"},
    {65134, "Index %s"},
    {65135, "%s has not been set or is out of range"},
    {65104, "%s is not a valid value (min. length %d, max. length %d)"},
    {65105, "The encrpytion key is not valid or corrupted"},
    {65106, "Master-detail error"},
    {65107, " is not a valid index field for this index"},
    {65108, "Current database disk format is %s"},
    {65109, "The password has expired"},
    {65110, "A read lock could not be obtained on the table"},
    {65111, "A write lock could not be obtained on the table"},
    {65112, "A lock could not be obtained on the record"},
    {65113, "A lock could not be obtained on the lock file"},
    {65114, "A transaction lock could not be obtained"},
    {65081, "The blob compression mode is not recognized"},
};

// The name an error is logged under: a named component by its name, any
// other object by its class.
std::string ContextName(const TUdbObject* obj) {
    // Errors can be raised without an object; the log then shows an empty context name.
    if (!obj) return {};
    // A component that has not been named yet falls through to its class name, so the log entry is
    // not left blank.
    if (obj->IsComponent() && !obj->ComponentName().empty()) return obj->ComponentName();
    return obj->ClassName();
}

} // namespace

// Returns a copy of the template with its placeholders still unfilled. An id that is not in
// ResStrings gives an empty string and raises nothing, so a mistyped id shows up as a missing
// text.
std::string UdbResString(int id) {
    for (const ResString& r : ResStrings)
        if (r.Id == id) return r.Text;
    return {};
}

// The message is built while the base class is initialised, so it uses the parameters and not the
// members, which are not set yet. Without msg the short template gets the code and its text: code
// 10024 (0x2728) ends in "(error code #10024). No such table". With msg the long template is used
// and msg follows the code. ErrorCode keeps the number exactly as passed, even when the table has
// no row for it.
EUdbDatabaseError::EUdbDatabaseError(int32_t code, const TUdbObject* obj, const std::string& msg,
                                     const std::string& codeText)
    : data::EDatabaseError(msg.empty()
                               ? rtl::Format(UdbResString(SUdbErrorShort), {code, codeText})
                               : rtl::Format(UdbResString(SUdbErrorLong), {codeText, code, msg})),
      ErrorCode(code), CodeText(codeText), ErrorObject(obj) {}

// Does not return: it always leaves by an exception. The entry is logged before the throw, so an
// error that a caller catches and hides still appears in the log. caller becomes the log line's
// name column, while the "Caller" field inside the text shows the object's name from ContextName.
void RaiseUdbError(int32_t code, const std::string& caller, const std::string& msg,
                   const TUdbObject* obj) {
    const UdbErr& row = FindUdbError(code);
    // The log takes the number from the row found and the exception takes the number passed in.
    // For a code without a row, say 5, the log therefore shows 65535 while the exception carries
    // 5, both with "Error code unknown".
    UdbLog.Log(caller,
               rtl::Format("Exception:  Caller %20s ErrCode %5d [ErrContext %s]. CustomMsg %s",
                           {ContextName(obj), int64_t(row.Code), row.Text, msg}));
    throw EUdbDatabaseError(code, obj, msg, row.Text);
}

// Fills fmt with args first and passes the result on as plain message text. From there it is only
// ever an argument to Format, never a pattern, so a percent sign that came in through args is not
// interpreted again. If the formatted text is empty, the exception uses its short form.
void RaiseUdbErrorFmt(int32_t code, const std::string& caller, const std::string& fmt,
                      const TUdbObject* obj, std::initializer_list<rtl::TFormatArg> args) {
    RaiseUdbError(code, caller, rtl::Format(fmt, args), obj);
}

// Reports a failed assertion as an exception of its own type. It does not go through
// RaiseUdbError, so it carries no engine error code and leaves no line in UdbLog.
void UdbAssertFailed(const char* message, const char* file, int line) {
    // A view into the caller's string, so cutting off the directory copies nothing.
    // "/src/db/a.cpp" has its last slash at index 7, eight characters are removed and "a.cpp"
    // remains.
    std::string_view name = file;
    name.remove_prefix(name.find_last_of('/') + 1); // npos + 1: the whole name
    throw EAssertionFailed(
        rtl::Format("%s (%s, line %d)", {message, name, static_cast<int64_t>(line)}));
}

// The order of these two definitions matters at exit: objects are destroyed in reverse, so the
// mutex goes first and the logger's destructor has to manage without it.
TDBLogger UdbLog;
// Guards the lines and counters of every TDBLogger, not just UdbLog, because the methods lock this
// global and not a member. Being outside the class, it can also be locked from const methods.
std::mutex UdbLogLock;

// The one place where the log reaches disk. Until then the lines exist only in memory, so a
// process that ends without running static destructors leaves no log file. The counters are not
// written.
TDBLogger::~TDBLogger() {
    // Without a file name the log is simply dropped.
    if (FileName.empty()) return;
    // Opening this way replaces an earlier file of the same name. Binary mode keeps the explicit
    // "\r\n" as written on platforms that translate line ends. If the file cannot be opened, the
    // writes below do nothing and no exception comes out of the destructor, since stream
    // exceptions are off by default.
    std::ofstream out(FileName, std::ios::binary);
    for (const std::string& line : Lines)
        out << line << "\r\n";
}

// Adds one line made of the time, the name and the message. RaiseUdbError calls this just before
// its throw, so whatever fails in here must not replace the error being reported; that is why the
// catch below swallows everything, including running out of memory.
void TDBLogger::Log(const std::string& name, const std::string& msg) {
    std::lock_guard<std::mutex> guard(UdbLogLock);
    try {
        // MaxLines of zero or less turns trimming off, and the log then grows for as long as the
        // logger lives. Otherwise the oldest line goes first. Erasing at the front of a vector
        // moves all the remaining lines, so a large limit makes each call dearer once the log is
        // full.
        if (MaxLines > 0 && static_cast<int32_t>(Lines.size()) > MaxLines)
            Lines.erase(Lines.begin());
        // name and msg go in as arguments, so percent signs in them are plain text. The widths 10
        // and 30 are minimums: shorter values are padded to line up the columns.
        Lines.push_back(
            rtl::Format("%10s; %30s : %s", {rtl::DateTimeToStr(rtl::Now()), name, msg}));
    } catch (...) {
        // The log never makes an error worse.
    }
}

namespace {

// Finds the "name=value" entry of a counter, or npos. The caller must hold UdbLogLock, because the
// list could otherwise change during the search. The comparison is case-sensitive.
std::string::size_type CounterIndex(const std::vector<std::string>& counters,
                                    const std::string& name) {
    // The length test comes first so that the index name.size() is inside the entry. Requiring '='
    // there stops a name from matching a longer one: for "Read", the entry "ReadAhead=3" has 'A'
    // at index 4 and is passed over, while "Read=3" matches. A counter name must not contain '='
    // itself, or "a" would match the entry "a=b=1".
    for (std::string::size_type i = 0; i < counters.size(); ++i)
        if (counters[i].size() > name.size() && counters[i][name.size()] == '=' &&
            counters[i].compare(0, name.size(), name) == 0)
            return i;
    return std::string::npos;
}

// Reads a counter's number without locking, so that both AddCount and Count can use it while they
// hold the lock. A counter that was never added to counts as 0.
int32_t CounterValue(const std::vector<std::string>& counters, const std::string& name) {
    auto i = CounterIndex(counters, name);
    if (i == std::string::npos) return 0;
    // Skips the name and its '=': for "Read=12" the view starts at index 5 and gives 12. Text that
    // is not a number yields 0.
    return rtl::StrToIntDef(std::string_view(counters[i]).substr(name.size() + 1), 0);
}

} // namespace

// Adds amount to a counter, creating the entry on first use. A negative amount lowers it, and an
// amount of 0 on a new name still creates "name=0".
void TDBLogger::AddCount(const std::string& name, int32_t amount) {
    // Held from reading the old value to storing the new one; otherwise two threads could both
    // read 4 and both store 5, losing one addition. The value is read through CounterValue because
    // Count would try to lock the same mutex again.
    std::lock_guard<std::mutex> guard(UdbLogLock);
    std::string entry = name + "=" + rtl::IntToStr(int64_t(CounterValue(Counters, name)) + amount);
    auto i = CounterIndex(Counters, name);
    if (i == std::string::npos)
        Counters.push_back(entry);
    else
        Counters[i] = entry;
}

// Gives 0 both for an unknown counter and for one that stands at 0, so the result does not tell
// whether the counter exists.
int32_t TDBLogger::Count(const std::string& name) const {
    std::lock_guard<std::mutex> guard(UdbLogLock);
    return CounterValue(Counters, name);
}

// Returns a copy, which is complete before the guard releases the lock. The caller can go through
// it at leisure while other threads keep logging, but lines added later do not appear in it.
std::vector<std::string> TDBLogger::GetLines() const {
    std::lock_guard<std::mutex> guard(UdbLogLock);
    return Lines;
}

} // namespace udb
