/*
 * Checks how database errors are looked up, worded, logged and thrown, and how the logger stores
 * lines and counters. The Raise helper triggers an error and returns the caught exception, after
 * which the tests read the newest line of the global UdbLog. That line must be read before another
 * error is raised, since each one logs a line of its own. The logger's limits are tested on
 * separate TDBLogger objects, which leave the global log alone.
 */
#include "db/udbConsts.h"

#include <gtest/gtest.h>

using namespace udb;

namespace {

// A component with a name, as the data-set components are.
class TNamedComponent : public TUdbObject {
public:
    explicit TNamedComponent(std::string name) : name_(std::move(name)) {}
    bool IsComponent() const override { return true; }
    std::string ComponentName() const override { return name_; }

private:
    std::string name_;
};

// Returns a copy of the exception, so its fields stay readable after the handler ends. ADD_FAILURE
// is used because FAIL contains a bare return and cannot stand in a function that returns a value.
EUdbDatabaseError Raise(int32_t code, const std::string& msg, const TUdbObject* obj = nullptr) {
    try {
        RaiseUdbError(code, "TTest.Raise", msg, obj);
    } catch (const EUdbDatabaseError& e) {
        return e;
    }
    ADD_FAILURE() << "RaiseUdbError returned";
    return EUdbDatabaseError(0, nullptr, {}, {});
}

} // namespace

TEST(UdbErrors, TableHoldsEveryCodeWithItsExactText) {
    // The table has 318 entries, and both the first and the last carry 0xFFFF, the code for
    // unknown errors. The real codes lie between them, at 1 to 316.
    EXPECT_EQ(UdbErrorTable[0].Code, 0xFFFF);
    EXPECT_EQ(UdbErrorTable[317].Code, 0xFFFF);
    EXPECT_STREQ(UdbErrorTable[317].Text, "Error code unknown");
    EXPECT_EQ(UdbErrorTable[1].Code, 0x2101);
    EXPECT_EQ(UdbErrorTable[314].Code, 0x25AD); // the expression codes stand last
    EXPECT_EQ(UdbErrorTable[316].Code, 0x25B8);
    struct {
        int code;
        const char* text;
    } cases[] = {
        {8581, "There was an unexpected internal error in the database engine"},
        {0x2501, "Not enough Memory for this op "},
        {0x251E, "Not enough shared Memory for this operation "},
        {0x2617, "Expr val check failed "},
        {0x2716, "Invalid array of  val. check descriptors"},
        {0x2901, "Not sufficient field  rights for operation"},
        {0x2801, ""},
        {0x2817, ""},
        {0x2C05, ""},
        {10249, "The requested lock could not be obtained. The request timed out"},
        {12041, "Higher database level required"},
        {0x3301, "File already exsits"},
        {0x25B2, "Single row result set returned multiple rows"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FindUdbError(c.code).Text, c.text) << std::hex << c.code;
    int distinct = 0;
    // Adds 1 for each code whose lookup gives the same code back. A failed lookup would give the
    // unknown entry, 0xFFFF, and leave the sum below 316.
    for (int i = 1; i <= 316; ++i)
        distinct += FindUdbError(UdbErrorTable[i].Code).Code == UdbErrorTable[i].Code;
    EXPECT_EQ(distinct, 316);
}

TEST(UdbErrors, MessageFormsAndTheLogLine) {
    // An empty detail selects the short form, with the code before the text. Any detail, even the
    // single blank used next, selects the long form, with the text first and the detail after a
    // dash.
    EUdbDatabaseError shortForm = Raise(8581, "");
    EXPECT_EQ(shortForm.ErrorCode, 8581);
    EXPECT_EQ(shortForm.Message,
              "The Tarnex database engine raised an error\r\n (error code #8581). "
              "There was an unexpected internal error in the database engine");

    EUdbDatabaseError longForm = Raise(10249, " ");
    EXPECT_EQ(longForm.Message,
              "The Tarnex database engine raised an error\r\n The requested lock could not be "
              "obtained. The request timed out (error code #10249) -  ");

    // The exception keeps the number it was raised with, 1234, and only the text comes from the
    // unknown entry. The log line shows that entry's code instead, 65535.
    EUdbDatabaseError unknown = Raise(1234, "detail");
    EXPECT_EQ(unknown.ErrorCode, 1234);
    EXPECT_EQ(unknown.CodeText, "Error code unknown");
    std::string line = UdbLog.GetLines().back();
    EXPECT_NE(line.find("TTest.Raise : Exception:  Caller "), std::string::npos) << line;
    EXPECT_NE(line.find("ErrCode 65535 [ErrContext Error code unknown]. CustomMsg detail"),
              std::string::npos)
        << line;
}

TEST(UdbErrors, TheRaisingObjectIsNamedByComponentNameOrClass) {
    TNamedComponent named("dbMain"), unnamed("");
    Raise(8581, "", &named);
    // The caller is right-aligned in 20 columns: "dbMain" gets 14 blanks of padding and
    // "TNamedComponent" gets 5, each after one separating blank. The spacing in these texts is
    // therefore part of the check.
    EXPECT_NE(UdbLog.GetLines().back().find("Caller               dbMain ErrCode  8581"),
              std::string::npos)
        << UdbLog.GetLines().back();
    // A component with an empty name is logged under its class name, so the line still tells what
    // raised the error.
    EUdbDatabaseError e = Raise(8581, "", &unnamed);
    EXPECT_EQ(e.ErrorObject, &unnamed);
    EXPECT_NE(UdbLog.GetLines().back().find("Caller      TNamedComponent"), std::string::npos)
        << UdbLog.GetLines().back();
}

TEST(UdbErrors, FormattedDetailAndAssertions) {
    try {
        RaiseUdbErrorFmt(12041, "TUdbDataBase.DoConnect", UdbResString(SUdbDiskFormat), nullptr,
                         {"1.50.04"});
        FAIL();
    } catch (const EUdbDatabaseError& e) {
        EXPECT_NE(e.Message.find("- Current database disk format is 1.50.04"), std::string::npos);
    }
    // Must stay exactly two lines above the UDB_ASSERT, because the message contains that line's
    // number.
    const int assertLine = __LINE__ + 2;
    try {
        UDB_ASSERT(false, "BaseHash is full");
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message,
                  rtl::Format("BaseHash is full (udbConstsTest.cpp, line %d)", {assertLine}));
    }
}

TEST(UdbLogger, KeepsMaxLinesPlusOneAndCountsNamedValues) {
    TDBLogger log;
    for (int i = 0; i < 600; ++i)
        log.Log("Test", std::to_string(i));
    ASSERT_EQ(log.Lines.size(), 501u);
    EXPECT_NE(log.Lines.front().find(" : 99"), std::string::npos); // 0 to 98 dropped
    EXPECT_NE(log.Lines.front().find(";                           Test : "), std::string::npos);

    log.AddCount("reads", 2);
    log.AddCount("reads", 3);
    // Counters are stored as "name=value" texts. A value that is not a number counts as 0, so
    // adding 1 gives 1.
    log.Counters.push_back("bad=x");
    log.AddCount("bad", 1);
    EXPECT_EQ(log.Count("reads"), 5);
    EXPECT_EQ(log.Count("bad"), 1);
    EXPECT_EQ(log.Count("missing"), 0);

    TDBLogger unbounded;
    // Zero switches the limit off, and all 600 lines stay.
    unbounded.MaxLines = 0;
    for (int i = 0; i < 600; ++i)
        unbounded.Log("x", "y");
    EXPECT_EQ(unbounded.Lines.size(), 600u);
}
