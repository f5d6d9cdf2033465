// The RTF reader's events and results for small inputs: groups, control
// words, text runs and their positions, Unicode characters with their
// fallbacks, destinations, tables, notes, headers and malformed input.
#include "richtext/interchange/tests/RTFRecorder.h"

#include "richtext/interchange/RPRTFKeywords.h"

#include <algorithm>

using namespace richtext;
using namespace richtext::testing;

namespace {

// The rows below are filled by position, so name, input, result and log must stay in this order.
// Adding a field in the middle would shift the values of the whole table.
struct Case {
    // Must be unique even after punctuation and blanks turn into "_", because it becomes the end
    // of the test's name: "a b" and "a-b" would both be a_b, and GoogleTest refuses duplicates.
    const char* name;
    // A plain C string, so a zero byte inside an input would cut it short. The \r and \n in some
    // rows are real line breaks in the input, while a doubled backslash is one backslash of RTF.
    const char* rtf;
    // The exact code matters, since different breaks at the end are told apart: an open group
    // gives rtf_ec_UnmatchedBrace, while a backslash with nothing after it gives rtf_ec_EndOfFile.
    TRPRTFErrorCode result;
    // The whole sequence of events, joined with "|", so an unexpected extra event fails too.
    // Neighbouring characters share one run, as in "P:Ab" for two hexadecimal bytes, but a group's
    // end starts a new one, as in "P:kept|C:a". In the failing rows it is empty: text still being
    // gathered when the error comes is not reported.
    const char* log;
};

// Events are logged as "<position>:<text>" ("u:" for UTF-16 runs, "(h)"
// for hidden ones) with positions P new paragraph, L new line, C continue.
const Case kCases[] = {
    // groups and the end of input
    {"text without groups", "hello", rtf_ec_OK, "P:hello"},
    {"stops at the outermost group", "{\\rtf1 a}}", rtf_ec_OK, "P:a"},
    {"open group at the end", "{\\rtf1 a", rtf_ec_UnmatchedBrace, ""},
    {"lone closing brace", "}", rtf_ec_StackUnderflow, ""},
    {"backslash at the end", "{\\rtf1 a\\", rtf_ec_EndOfFile, ""},
    {"bad hexadecimal digit", "{\\rtf1 \\'4x}", rtf_ec_InvalidHex, ""},
    {"hexadecimal byte", "{\\rtf1 \\'41\\'62}", rtf_ec_OK, "P:Ab"},
    // control words and their delimiters
    {"blank after a word is swallowed", "{\\rtf1\\b a}", rtf_ec_OK, "P:a"},
    {"other delimiters are read again", "{\\rtf1 a\\b0b}", rtf_ec_OK, "P:a|C:b"},
    {"minus without digits", "{\\rtf1 a\\b-b}", rtf_ec_OK, "P:a|C:b"},
    {"overflowing parameter is 0", "{\\rtf1 \\fs99999999999 a}", rtf_ec_OK, "P:a"},
    {"escaped braces and backslash", "{\\rtf1 \\{a\\}\\\\}", rtf_ec_OK, "P:{a}\\"},
    {"unknown after star skips the group", "{\\rtf1{\\*\\unknown gone}a}", rtf_ec_OK, "P:a"},
    {"unknown without star is ignored", "{\\rtf1{\\unknown kept}a}", rtf_ec_OK, "P:kept|C:a"},
    {"known word after star", "{\\rtf1{\\*\\b kept}}", rtf_ec_OK, "P:kept"},
    {"skip destinations", "{\\rtf1{\\info{\\title T}}{\\*\\generator G;}a}", rtf_ec_OK, "P:a"},
    // paragraphs and lines
    {"empty paragraph", "{\\rtf1 a\\par\\par b}", rtf_ec_OK, "P:a|P:|P:b"},
    {"paragraph and line", "{\\rtf1 a\\par b\\line c}", rtf_ec_OK, "P:a|P:b|L:c"},
    {"paragraph after a group", "{\\rtf1{\\b a}\\par b}", rtf_ec_OK, "P:a|P:b"},
    {"backslash line feed ends a paragraph", "{\\rtf1 a\\\nb}", rtf_ec_OK, "P:a|P:b"},
    {"line breaks in the file are ignored", "{\\rtf1 a\r\nb}", rtf_ec_OK, "P:ab"},
    {"hidden paragraph", "{\\rtf1 a\\par {\\v hidden}\\par b}", rtf_ec_OK,
     "P:a|P:(h)|C:hidden(h)|P:b"},
    // Unicode characters and their fallbacks
    {"euro with fallback", "{\\rtf1 \\u8364?}", rtf_ec_OK, "Pu:\xe2\x82\xac"},
    {"uc0 skips nothing", "{\\rtf1\\uc0\\u8364 x}", rtf_ec_OK, "Pu:\xe2\x82\xac|C:x"},
    {"uc2 skips two characters", "{\\rtf1\\uc2\\u8364 ab c}", rtf_ec_OK, "Pu:\xe2\x82\xac|C: c"},
    {"an escaped byte is one fallback", "{\\rtf1\\u8364\\'80x}", rtf_ec_OK, "Pu:\xe2\x82\xac|C:x"},
    {"a group ends skipping", "{\\rtf1\\uc3\\u8364{x}y}", rtf_ec_OK, "Pu:\xe2\x82\xac|C:x|C:y"},
    {"negative parameter wraps", "{\\rtf1\\u-3913?}", rtf_ec_OK, "Pu:\xef\x82\xb7"},
    // a group's "uc" ends with it
    {"uc0 in an earlier group", "{\\rtf1{\\uc0 a}\\u382\\'9eluty}", rtf_ec_OK,
     "P:a|Cu:\xc5\xbe|C:luty"},
    {"nested uc 0, 1 and 2", "{\\rtf1\\uc2{\\uc1{\\uc0\\u269 x}\\u269?y}\\u269ab z}", rtf_ec_OK,
     "Pu:\xc4\x8d|C:x|Cu:\xc4\x8d|C:y|Cu:\xc4\x8d|C: z"},
    {"uc1000 in an earlier group", "{\\rtf1{\\uc1000\\u269 abc}\\u269?def\\par ghi}", rtf_ec_OK,
     "Pu:\xc4\x8d|Cu:\xc4\x8d|C:def|P:ghi"},
    {"special characters as Unicode", "{\\rtf1 \\ldblquote a\\rdblquote\\emdash}", rtf_ec_OK,
     "Pu:\xe2\x80\x9c|C:a|Cu:\xe2\x80\x9d\xe2\x80\x94"},
    // tables
    {"one row", "{\\rtf1\\intbl a\\cell b\\cell\\row\\pard c}", rtf_ec_OK,
     "tbl:start|P:a|tbl:cell|P:b|tbl:cell|tbl:row|tbl:end|P:c"},
    {"table open at the end", "{\\rtf1\\intbl a\\cell}", rtf_ec_OK,
     "tbl:start|P:a|tbl:cell|tbl:forced"},
    {"nested table", "{\\rtf1\\intbl\\itap2 a\\nestcell\\nestrow\\itap1\\cell\\row}", rtf_ec_OK,
     "tbl:start|tbl:start|P:a|tbl:cell|tbl:row|tbl:end|P:|tbl:cell|tbl:row|tbl:forced"},
    {"absnoovrlp keeps the table open", "{\\rtf1\\intbl a\\cell\\pard\\absnoovrlp b}", rtf_ec_OK,
     "tbl:start|P:a|tbl:cell|P:b|tbl:forced"},
    // events of other keywords
    {"page break", "{\\rtf1 a\\page b}", rtf_ec_OK, "P:a|page|C:b"},
    {"page break before a paragraph", "{\\rtf1 a\\par\\pagebb b\\par\\pard c}", rtf_ec_OK,
     "P:a|page|P:b|P:c"},
    // a section ends its paragraph, unless one just ended, and the next
    // one starts on a new page unless the new section says otherwise
    {"sections", "{\\rtf1 a\\sect b\\par\\sect\\sectd\\sbknone c\\sect\\sbkpage d}", rtf_ec_OK,
     "P:a|page|P:b|P:c|page|P:d"},
    {"a section at the end", "{\\rtf1 a\\par\\sect}", rtf_ec_OK, "P:a"},
    {"a section ends a line", "{\\rtf1 a\\line\\sect b}", rtf_ec_OK, "P:a|L:|page|P:b"},
    {"bookmark", "{\\rtf1 a{\\*\\bkmkstart mark}b}", rtf_ec_OK, "P:a|bkmk:mark|C:b"},
    {"footnote", "{\\rtf1 a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note}b}", rtf_ec_OK,
     "P:a|note@C:char|note@C:start|note@C:char|C: Note|note@C:end|C:b"},
    {"endnote", "{\\rtf1{\\footnote\\ftnalt x}}", rtf_ec_OK,
     "note@P:start|note@P:endnote|P:x|note@C:end"},
    {"header", "{\\rtf1{\\header h}b}", rtf_ec_OK, "header+|P:h|header-|C:b"},
    {"sequence field",
     "{\\rtf1{\\field{\\*\\fldinst SEQ Figure \\\\* ROMAN \\\\r 3}{\\fldrslt IV}}x}", rtf_ec_OK,
     "seq@P:Figure 4 reset 3|C:x"},
    {"field result is text", "{\\rtf1{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}", rtf_ec_OK, "P:7"},
    {"object", "{\\rtf1{\\object\\objemb{\\*\\objdata 0102 03\r\n0a}{\\result r}}x}", rtf_ec_OK,
     "obj@P:0 0102030a|C:x"},
    {"bad object data", "{\\rtf1{\\object{\\*\\objdata 01zz}}}", rtf_ec_InvalidPicture, ""},
    // binary data
    {"binary bytes are text", "{\\rtf1 a\\bin3 {}}b}", rtf_ec_OK, "P:a{}}b"},
    {"a count of 0 reads on", "{\\rtf1 a\\bin0 b}", rtf_ec_OK, "P:ab"},
    {"a negative count reads on", "{\\rtf1 a\\bin-5 b}", rtf_ec_OK, "P:ab"},
    {"binary bytes run past the end", "{\\rtf1\\bin2000000000 abc}", rtf_ec_UnmatchedBrace, ""},
};

// Has no members because a test builds its own recorder, so one row's input cannot influence the
// next.
class RTFReaderCase : public ::testing::TestWithParam<Case> {};

TEST_P(RTFReaderCase, ReportsTheEventsAndResult) {
    const Case& c = GetParam();
    RTFRecorder recorder;
    // Reading has to come before the log is compared. EXPECT rather than ASSERT lets a wrong
    // result and a wrong log show up together, and the input is printed because the test's name
    // does not contain it.
    EXPECT_EQ(recorder.Read(c.rtf), c.result) << c.rtf;
    EXPECT_EQ(recorder.Log(), c.log) << c.rtf;
}

// Without the naming function GoogleTest would number the rows, and inserting one would rename
// those after it.
INSTANTIATE_TEST_SUITE_P(Inputs, RTFReaderCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // A copy, since the row is const and the characters are replaced in
                             // place.
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here. "uc0
                             // skips nothing" becomes uc0_skips_nothing, which can then be used in
                             // a test filter.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast is needed because std::isalnum is undefined for
                                     // negative values other than EOF, and a plain char may be
                                     // signed.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

} // namespace
