// Numbered sequences: the number texts of every type, format strings from
// documents (hostile ones included), renumbering as items leave and come
// back, counters at the ends of the 32-bit range, and the SEQ field and
// RPF forms.
#include "richtext/model/RPSeqItem.h"

#include "richtext/model/CRPData.h"
#include "richtext/model/tests/RPFTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

using namespace richtext;
using richtext::testing::ItemTexts;
using richtext::testing::TStandInRPData;

namespace {

// Fixture for the tests that need a document: Add puts sequence items into data, the numbering
// fills in their Counter and Text, and Texts collects the results. RTF instead saves a single item
// on its own, which need not have been added to data. The sheet is declared before data because
// data is built with its address and, as the later member, is destroyed first.
class RPSeq : public ::testing::Test {
protected:
    TRPStyle sheet;
    TStandInRPData data{&sheet};

    // An item joins the numbering in two steps: AddItem takes over the new item, then AddSeqToList
    // registers it by its index, which is known only after the append. The returned reference is
    // to the item inside the document.
    TRPSeqItemInfo& Add(const std::string& name, TRPSeqType type = rpseqDecimal, bool reset = false,
                        int32_t start = 0) {
        data.AddItem({}, TRPSeqItemInfo::CreateWith(&data, name, type, 0, start, reset));
        data.AddSeqToList(data.GetItemCount() - 1);
        return static_cast<TRPSeqItemInfo&>(*data.GetItem(data.GetItemCount() - 1));
    }
    std::vector<std::string> Texts() const { return ItemTexts<TRPSeqItemInfo>(data); }
    std::string RTF(TRPSeqItemInfo& item) {
        rtl::TMemoryStream s;
        TRPIntegerList offsets1, offsets2;
        TRPRTFFontTable fonts;
        item.SaveRTF(s, data, 0, 0, {}, fonts, offsets1, offsets2, 15);
        return s.DataString();
    }
};

} // namespace

TEST(RPNumberText, EveryTypeAcrossTheRange) {
    // The letter forms have no zero digit, so z (26) is followed by aa (27), and 3999 = 5*676 +
    // 23*26 + 21 gives ewu. Zero and negative numbers have a form only as decimals; Roman types
    // answer them with a question mark.
    const int32_t numbers[] = {1, 4, 9, 26, 27, 3999, 4000, INT_MAX, 0, -3};
    // The rows are looked up by the numeric value of the type, so they must keep the order of
    // TRPSeqType, from rpseqDecimal at 0 to rpseqUpperRoman at 4.
    const std::vector<std::string> expected[] = {
        {"1", "4", "9", "26", "27", "3999", "4000", "2147483647", "0", "-3"},
        {"a", "d", "i", "z", "aa", "ewu", "ewv", "fxshrxw", "", ""},
        {"A", "D", "I", "Z", "AA", "EWU", "EWV", "FXSHRXW", "", ""},
        // Roman numerals end at 3999; larger numbers show their digits.
        {"i", "iv", "ix", "xxvi", "xxvii", "mmmcmxcix", "4000", "2147483647", "?", "?"},
        {"I", "IV", "IX", "XXVI", "XXVII", "MMMCMXCIX", "4000", "2147483647", "?", "?"},
    };
    for (int type = rpseqDecimal; type <= rpseqUpperRoman; ++type)
        for (size_t i = 0; i < std::size(numbers); ++i)
            EXPECT_EQ(RPNumberText(numbers[i], static_cast<TRPSeqType>(type)), expected[type][i])
                << type << " " << numbers[i];
}

TEST(RPNumberText, FormatStringsFromDocumentsNeverRaise) {
    struct Case {
        const char* format;
        const char* text;
    };
    // GetNumberText has one text to offer, so "%s-%s" fails at its second placeholder and "%5:s"
    // at its index, while "%0:s%0:s" may use that text twice. A failing format is dropped as a
    // whole: "%s-%s" shows 3, not 3 followed by the dash.
    const Case cases[] = {
        {"", "3"},
        {"(%s)", "(3)"},
        {"%3s", "  3"},
        {"%-3s|", "3  |"},
        {"%%%s", "%3"},
        {"%0:s%0:s", "33"},
        // Everything that is not a text placeholder shows the number alone.
        {"%d", "3"},
        {"%s-%s", "3"},
        {"%5:s", "3"},
        {"%", "3"},
        {"%-", "3"},
        {"%s%", "3"},
        {"%1025s", "3"},
        {"%n", "3"},
        {"%p%x", "3"},
        {"%.2s", "3"},
        {"%99999999999999s", "3"},
        {"%*s", "3"},
    };
    TRPSeqItemInfo item;
    for (const Case& c : cases) {
        item.FormatString = c.format;
        EXPECT_EQ(item.GetNumberText(3), c.text) << c.format;
    }
    // An explicit index also moves the position for the placeholders after it: %1:s takes b, the
    // next %s takes c, and %-3s takes d and pads it on the right to three characters. The text a
    // is never used.
    EXPECT_EQ(RPFormatTexts("%1:s-%s|%-3s|%%", {"a", "b", "c", "d"}), "b-c|d  |%");
    // A missing text is reported as nullopt rather than as a partial string, which lets a caller
    // choose its own fallback.
    EXPECT_EQ(RPFormatTexts("%s %s", {"a"}), std::nullopt);
}

TEST_F(RPSeq, RenumbersAsItemsLeaveAndComeBack) {
    std::vector<TRPSeqItemInfo*> figures;
    for (int i = 0; i < 4; ++i) {
        data.AddText("text", 0, 0);
        figures.push_back(&Add("Figure", rpseqUpperAlpha));
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // The second figure goes into an undo record and comes back.
    const int32_t second = data.GetItemNo(figures[1]);
    figures[1]->DetachFromDocument(second, data, nullptr);
    // With the second figure out of the list the fourth is only the third one counted, so its D
    // becomes C without an explicit call to renumber.
    EXPECT_EQ(figures[3]->Text, "C");
    EXPECT_EQ(data.GetSeqList(false)->Count(), 3);
    // The figure takes its old place by its position in the document, not by when it joined: it is
    // B again and not a new D.
    figures[1]->ReattachToDocument(second, data);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // A restart in the middle, then the first one deleted.
    figures[2]->Reset = true;
    figures[2]->StartFrom = 10;
    // Reset and StartFrom are assigned directly on the item, so the renumbering is requested by
    // hand. The third figure then counts as 10, which is J, and the fourth follows as 11, K.
    RPRenumberSequence(*data.GetSeqList(false), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "J", "K"}));
    data.DeleteItems(data.GetItemNo(figures[0]), 1);
    // The former B moves up to A, but J and K stay, because the restart at 10 does not depend on
    // what precedes it.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "J", "K"}));
}

TEST_F(RPSeq, RenumbersAfterItemsAreInsertedFromRPF) {
    for (int i = 0; i < 3; ++i) {
        data.AddText("text", 0, 0);
        Add("Figure");
    }
    // One figure, read into the document before the others and between
    // them.
    TStandInRPData one(&sheet);
    // The name differs from "Figure" in case only. The unbroken run 1 to 5 below shows that both
    // spellings count as one sequence; otherwise the inserted items would have numbers of their
    // own.
    one.AddItem({}, TRPSeqItemInfo::CreateWith(&one, "FIGURE", rpseqDecimal, 0, 1, false));
    const std::string rpf = richtext::testing::SaveToString(one);
    ASSERT_TRUE(richtext::testing::InsertFromString(data, rpf, 0));
    ASSERT_TRUE(richtext::testing::InsertFromString(data, rpf, 4));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(data.GetSeqList(false)->Count(), 5);
}

TEST_F(RPSeq, CountersWrapAtTheEndOfTheRange) {
    Add("n", rpseqDecimal, true, INT_MAX);
    TRPSeqItemInfo& next = Add("n");
    // Adding 1 to INT_MAX is undefined for plain signed arithmetic in C++, so the step has to wrap
    // in a defined way, here to INT_MIN and in the other direction back to INT_MAX.
    EXPECT_EQ(next.Counter, INT_MIN);
    EXPECT_EQ(next.Text, "-2147483648");
    EXPECT_EQ(RPAddToCounter(INT_MIN, -1), INT_MAX);
}

TEST_F(RPSeq, SEQFieldsQuoteNamesThatWouldSplitThem) {
    struct Case {
        const char* name;
        TRPSeqType type;
        bool reset;
        const char* instruction;
    };
    // Two layers of escaping meet here. The field syntax puts a name with blanks, quotes or
    // backslashes in quotes and escapes the latter two, then RTF doubles each backslash: a"b\c
    // becomes a\"b\\c and is written as a\\"b\\\\c. Braces need the RTF layer only, so {x} stays
    // unquoted.
    const Case cases[] = {
        {"Figure", rpseqDecimal, false, "SEQ Figure \\\\* MERGEFORMAT "},
        {"Table", rpseqUpperRoman, true, "SEQ Table \\\\* ROMAN \\\\r 5 \\\\* MERGEFORMAT "},
        {"t", rpseqLowerAlpha, false, "SEQ t \\\\* alphabetic \\\\* MERGEFORMAT "},
        {"My figure", rpseqDecimal, false, "SEQ \"My figure\" \\\\* MERGEFORMAT "},
        {"a\"b\\c", rpseqDecimal, false, "SEQ \"a\\\\\"b\\\\\\\\c\" \\\\* MERGEFORMAT "},
        {"{x}", rpseqDecimal, false, "SEQ \\{x\\} \\\\* MERGEFORMAT "},
        {"Obr\xe1zek", rpseqDecimal, false, "SEQ Obr\\'e1zek \\\\* MERGEFORMAT "},
    };
    for (const Case& c : cases) {
        // Every case starts from 5, yet the \r switch appears only where reset is true.
        auto item = TRPSeqItemInfo::CreateWith(&data, c.name, c.type, 0, 5, c.reset);
        item->Text = "{7}";
        EXPECT_EQ(RTF(*item), std::string("{\\field{\\*\\fldinst {") + c.instruction +
                                  "}}{\\fldrslt {\\{7\\}}}}")
            << c.name;
    }
}

TEST_F(RPSeq, RPFRecordRebuildsTheTextByNumbering) {
    auto item = TRPSeqItemInfo::CreateWith(&data, "Fig\r\nure", rpseqUpperRoman, 1, 4, true);
    item->FormatString = "(%s)\n";
    item->MinWidth = 12;
    rtl::TMemoryStream s;
    item->SaveRPF(s, data, 0, 0, "n", false);
    const std::string rpf = s.DataString();
    // Each value takes one line of the record, so a CR or LF inside a text is stored as \x01 or
    // \x02; a real line break would shift all lines after it. The 10 in the header is the number
    // of lines that follow.
    EXPECT_EQ(rpf, "-202 10 0 0 0 0 0\r\nFig\x01\x02ure\r\n4\r\n1\r\n4\r\n"
                   "1\r\n12\r\n0\r\nno-protect\r\nn\r\n(%s)\x02\r\n");

    TRPSeqItemInfo back;
    std::string name;
    bool binaryNext = false;
    // Reading begins after the header line, since ReadRPFLine gets only the value lines, numbered
    // from 0.
    size_t at = rpf.find("\r\n") + 2;
    for (int32_t line = 0; line < 10; ++line) {
        const size_t end = rpf.find("\r\n", at);
        ASSERT_TRUE(back.ReadRPFLine(std::string_view(rpf).substr(at, end - at), &data, line, 10, 0,
                                     name, binaryNext));
        at = end + 2;
    }
    EXPECT_EQ(back.SeqName, item->SeqName);
    EXPECT_EQ(back.GetNumberType(), rpseqUpperRoman);
    EXPECT_TRUE(back.Reset);
    EXPECT_EQ(back.StartFrom, 4);
    EXPECT_EQ(back.TextStyleNo, 1);
    EXPECT_EQ(back.MinWidth, 12);
    EXPECT_EQ(back.FormatString, item->FormatString);
    // The displayed text is not part of the record. It appears once a Counter is known and
    // UpdateText formats it: 4 becomes IV and then "(IV)\n".
    EXPECT_EQ(back.Text, "");
    back.Counter = 4;
    back.UpdateText();
    EXPECT_EQ(back.Text, "(IV)\n");

    // Unknown number types and numbers that are not numbers fail the read.
    EXPECT_FALSE(back.ReadRPFLine("5", &data, 1, 10, 0, name, binaryNext));
    EXPECT_FALSE(back.ReadRPFLine("x", &data, 3, 10, 0, name, binaryNext));
    EXPECT_TRUE(back.ReadRPFLine("131", &data, 1, 10, 0, name, binaryNext)); // 128 + 3
    EXPECT_EQ(back.GetNumberType(), rpseqLowerRoman);
}

TEST_F(RPSeq, CopiesTakeTheSequenceProperties) {
    auto source = TRPSeqItemInfo::CreateWith(&data, "S", rpseqLowerAlpha, 2, 7, true);
    source->FormatString = "[%s]";
    TRPSeqItemInfo copy;
    copy.AssignProperties(*source);
    EXPECT_EQ(copy.SeqName, "S");
    EXPECT_EQ(copy.GetNumberType(), rpseqLowerAlpha);
    EXPECT_EQ(copy.StartFrom, 7);
    EXPECT_TRUE(copy.Reset);
    EXPECT_EQ(copy.FormatString, "[%s]");
    EXPECT_EQ(copy.TextStyleNo, 2);
    EXPECT_EQ(TRPSeqItemInfo::CreateWith(&data, "", rpseqDecimal, 0, 0, false)->SeqName,
              "trichpane");
}
