// The field classes: their texts, numbers, variants and native forms for
// every type, the values they refuse with the framework's texts, and the
// validation and change events.
#include "MemDataSet.h"

#include "platform/data/TypedFields.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace data;
using namespace data::test;

namespace {

class FieldsTest : public testing::Test {
protected:
    // Appending puts the data set into insert state, in which SetFieldData accepts values. Each
    // test thus starts on a fresh record that is never posted by the fixture.
    void SetUp() override {
        ds.Open();
        ds.Append();
    }
    TField* F(const char* name) { return ds.FieldByName(name); }

    // The order of the columns fixes the field numbers, counted from 1: i is third and has FieldNo
    // 3. The numbers after the types are sizes in characters for s and w and in bytes for by.
    TMemDataSet ds{{{"s", ftString, 5},
                    {"w", ftWideString, 5},
                    {"i", ftInteger},
                    {"sm", ftSmallint},
                    {"wd", ftWord},
                    {"a", ftAutoInc},
                    {"b", ftBoolean},
                    {"f", ftFloat},
                    {"c", ftCurrency},
                    {"d", ftDate},
                    {"t", ftTime},
                    {"dt", ftDateTime},
                    {"by", ftBytes, 3},
                    {"m", ftMemo},
                    {"g", ftGraphic}}};
};

} // namespace

TEST_F(FieldsTest, DefaultFieldsHaveTheClassOfTheirType) {
    const std::pair<const char*, const char*> classes[] = {
        {"s", "TStringField"},    {"w", "TWideStringField"}, {"i", "TIntegerField"},
        {"sm", "TSmallintField"}, {"wd", "TWordField"},      {"a", "TAutoIncField"},
        {"b", "TBooleanField"},   {"f", "TFloatField"},      {"c", "TCurrencyField"},
        {"d", "TDateField"},      {"t", "TTimeField"},       {"dt", "TDateTimeField"},
        {"by", "TBytesField"},    {"m", "TMemoField"},       {"g", "TGraphicField"},
    };
    for (auto [name, className] : classes)
        EXPECT_EQ(F(name)->ClassName(), className) << name;
    // A string's data size includes its terminator: 5 characters and a zero make 6 bytes. The wide
    // string below takes two bytes for each, (5 + 1) * 2 = 12.
    EXPECT_EQ(F("s")->GetDataSize(), 6);
    EXPECT_EQ(F("w")->GetDataSize(), 12);
    EXPECT_EQ(F("sm")->GetDataSize(), 2);
    EXPECT_EQ(F("b")->GetDataSize(), 2);
    // A date is held as a 32-bit day number and a date with time as a double, which gives 4 and 8
    // bytes.
    EXPECT_EQ(F("d")->GetDataSize(), 4);
    EXPECT_EQ(F("dt")->GetDataSize(), 8);
    EXPECT_EQ(F("by")->GetDataSize(), 3);
    EXPECT_TRUE(F("m")->IsBlob());
    EXPECT_EQ(F("i")->FieldNo, 3);
}

TEST_F(FieldsTest, ANewRecordsFieldsAreNull) {
    for (const auto& field : ds.Fields()) {
        EXPECT_TRUE(field->IsNull()) << field->FieldName;
        EXPECT_EQ(field->GetAsString(), "") << field->FieldName;
        EXPECT_TRUE(field->GetAsVariant().IsNull()) << field->FieldName;
    }
    // The typed accessors have no way to express null and return zero or false instead, so a
    // caller who must tell null from 0 has to ask IsNull.
    EXPECT_EQ(F("i")->GetAsInteger(), 0);
    EXPECT_FALSE(F("b")->GetAsBoolean());
    EXPECT_EQ(F("dt")->GetAsDateTime(), 0);
}

TEST_F(FieldsTest, TextsReadBackAsTheirTypeHasThem) {
    // Narrow field texts are in the ANSI code page while the source literal is UTF-8, so the
    // expected text has to be converted first.
    const std::string czech = rtl::Utf8ToAnsi("Žluť");
    struct Case {
        const char* field;
        std::string text;
        std::string shown;
        // Used in both directions: it is what the field should return after the text was set, and
        // it is then written back to produce the same shown text.
        rtl::TVariant value;
    };
    // The shown text can differ from the one set: "t" comes back as "True", "00:00" gains its
    // seconds, and the two bytes "ab" are padded with a zero to the field's size of 3. That
    // literal needs its explicit length, as a plain C string would end at the zero.
    const Case cases[] = {
        {"s", "Ahoj", "Ahoj", rtl::TVariant("Ahoj")},
        {"w", czech, czech, rtl::TVariant(u"Žluť")},
        {"i", "-42", "-42", rtl::TVariant(-42)},
        {"sm", "-32768", "-32768", rtl::TVariant(-32768)},
        {"wd", "65535", "65535", rtl::TVariant(65535)},
        {"b", "t", "True", rtl::TVariant(true)},
        {"b", "FALSE", "False", rtl::TVariant(false)},
        {"f", "2.5", "2.5", rtl::TVariant(2.5)},
        {"c", "-0.25", "-0.25", rtl::TVariant(-0.25)},
        {"d", "2024-02-29", "2024-02-29", rtl::TVariant::Date(rtl::EncodeDate(2024, 2, 29))},
        {"t", "13:45:30", "13:45:30", rtl::TVariant::Date(rtl::EncodeTime(13, 45, 30, 0))},
        {"t", "00:00", "00:00:00", rtl::TVariant::Date(0)},
        {"dt", "2024-02-29 13:45:30", "2024-02-29 13:45:30",
         rtl::TVariant::Date(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 0))},
        {"dt", "1800-01-01 06:00", "1800-01-01 06:00:00",
         rtl::TVariant::Date(rtl::EncodeDateTime(1800, 1, 1, 6, 0, 0, 0))},
        {"by", "ab", std::string("ab\0", 3), rtl::TVariant(std::vector<uint8_t>{'a', 'b', 0})},
        {"m", std::string(3000, 'm'), std::string(3000, 'm'),
         rtl::TVariant(std::string(3000, 'm'))},
    };
    for (const Case& c : cases) {
        TField* field = F(c.field);
        // Each case goes through the whole cycle: set as text, nulled by a null variant, set again
        // from the variant, given an empty text and finally cleared, so the next case for the same
        // field starts from null.
        field->SetAsString(c.text);
        EXPECT_FALSE(field->IsNull()) << c.field;
        EXPECT_EQ(field->GetAsString(), c.shown) << c.field;
        EXPECT_EQ(field->GetAsVariant(), c.value) << c.field << " " << c.text;
        field->SetAsVariant(rtl::TVariant::Null());
        EXPECT_TRUE(field->IsNull()) << c.field;
        field->SetAsVariant(c.value);
        EXPECT_EQ(field->GetAsString(), c.shown) << c.field;
        // An empty text is a value only for fields whose values are texts.
        field->SetAsString("");
        // A memo is not in this list although it holds text: the data set marks a blob as present
        // only when its size is above zero, so an empty one reads as null.
        bool text = field->DataType() == ftString || field->DataType() == ftWideString ||
                    field->DataType() == ftBytes;
        EXPECT_EQ(field->IsNull(), !text) << c.field;
        field->Clear();
        EXPECT_TRUE(field->IsNull()) << c.field;
    }
    // The loop left this field null, and null reads as an empty wide string.
    EXPECT_EQ(static_cast<TWideStringField*>(F("w"))->GetAsWideString(), u"");
    static_cast<TWideStringField*>(F("w"))->SetAsWideString(u"Žluť");
    EXPECT_EQ(F("w")->GetAsString(), czech);
}

TEST(Fields, StringsOfEverySizeReadBackWhole) {
    // Sizes on both sides of the buffer a short string is read into.
    TMemDataSet strings{
        {{"s254", ftString, 254}, {"s255", ftString, 255}, {"s1000", ftString, 1000}}};
    strings.Open();
    strings.Append();
    const std::string czech = rtl::Utf8ToAnsi("„Žluťoučký kůň“ – …");
    for (const auto& field : strings.Fields()) {
        const auto size = static_cast<size_t>(field->GetSize());
        std::string full;
        // Repeats the sample until it is at least as long as the field and then cuts it to the
        // exact size, so the longest value that fits is tried.
        while (full.size() < size)
            full += czech;
        full.resize(size);
        // The long value comes first on purpose of the check: when the shorter and empty ones
        // follow, a remainder of the earlier text would show up in the result.
        for (const std::string& value : {full, czech, std::string()}) {
            field->SetAsString(value);
            EXPECT_EQ(field->GetAsString(), value) << field->FieldName << " " << value.size();
        }
    }
}

TEST_F(FieldsTest, NumbersAndDatesConvertBetweenAccessors) {
    F("i")->SetAsFloat(2.5); // rounds half to even
    EXPECT_EQ(F("i")->GetAsInteger(), 2);
    EXPECT_EQ(F("i")->GetAsFloat(), 2.0);
    F("f")->SetAsInteger(7);
    EXPECT_EQ(F("f")->GetAsString(), "7");
    // Together with 2.5 above this pins the rounding: both lie halfway, 2.5 goes down to 2 and 7.5
    // up to 8, the even neighbour each time.
    F("f")->SetAsFloat(7.5);
    EXPECT_EQ(F("f")->GetAsInteger(), 8);
    // A string field stores the number as text, and the integer accessor parses it back.
    F("s")->SetAsInteger(123);
    EXPECT_EQ(F("s")->GetAsInteger(), 123);
    F("s")->SetAsBoolean(true);
    EXPECT_TRUE(F("s")->GetAsBoolean());
    F("s")->SetAsString("yes");
    EXPECT_TRUE(F("s")->GetAsBoolean());
    F("s")->SetAsString("no");
    EXPECT_FALSE(F("s")->GetAsBoolean());
    // The whole part is the day and the fraction the time of day, so .75 stands for 18:00. The
    // date and time fields below each keep one of the two parts.
    F("dt")->SetAsDateTime(45351.75);
    EXPECT_EQ(F("dt")->GetAsFloat(), 45351.75);
    F("d")->SetAsDateTime(45351.75); // a date keeps only its day
    EXPECT_EQ(F("d")->GetAsDateTime(), 45351.0);
    F("t")->SetAsDateTime(45351.75); // a time only its time of day
    EXPECT_EQ(F("t")->GetAsDateTime(), 0.75);
    F("b")->SetAsBoolean(true);
    EXPECT_EQ(F("b")->GetAsString(), "True");
}

TEST_F(FieldsTest, ValuesOutsideTheTypeAreRefusedWithTheFrameworksTexts) {
    // Gives the field a value inside the range set next, so the refused texts have something to
    // leave unchanged.
    F("i")->SetAsInteger(5);
    static_cast<TIntegerField*>(F("i"))->MinValue = 1;
    static_cast<TIntegerField*>(F("i"))->MaxValue = 10;
    struct Case {
        const char* field;
        std::string text;
        std::string message;
    };
    // Where the limit is checked decides the text. 99999999999 does not fit a 32-bit integer, so
    // it fails as a conversion and never gets to the range of 1 to 10. The six characters of
    // "sixsix" are refused by the data set's SetFieldData, as the field's size is 5.
    const Case cases[] = {
        {"sm", "40000",
         "40000 is not a valid value for field 'sm'. The allowed range is -32768 to 32767"},
        {"wd", "-1", "-1 is not a valid value for field 'wd'. The allowed range is 0 to 65535"},
        {"i", "11", "11 is not a valid value for field 'i'. The allowed range is 1 to 10"},
        {"i", "x1", "'x1' is not a valid integer value for field 'i'"},
        {"i", "99999999999", "'99999999999' is not a valid integer value for field 'i'"},
        {"f", "1,5", "'1,5' is not a valid floating point value for field 'f'"},
        {"b", "maybe", "'maybe' is not a valid boolean value for field 'b'"},
        {"dt", "soon", "'soon' is not a valid date and time for field 'dt'"},
        {"d", "-700000", "'-700000' is not a valid date and time for field 'd'"},
        {"s", "sixsix", "Field data length is out of range"},
        {"by", "abcd", "4 is not a valid value for field 'by'. The allowed range is 0 to 3"},
    };
    for (const Case& c : cases) {
        // Taken before the attempt, because a refused value must leave the field as it was.
        std::string before = F(c.field)->GetAsString();
        try {
            F(c.field)->SetAsString(c.text);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.field << " took " << c.text;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(F(c.field)->GetAsString(), before) << c.field;
    }
    // The limits hold for the typed accessors as well, not just for texts.
    EXPECT_THROW(F("d")->SetAsDateTime(-700000), EDatabaseError);
    EXPECT_THROW(F("f")->SetAsFloat(NAN), EDatabaseError);

    const std::pair<const char*, std::function<void()>> accessErrors[] = {
        {"Cannot access field 'i' as type Boolean", [&] { F("i")->GetAsBoolean(); }},
        {"Cannot access field 'b' as type DateTime", [&] { F("b")->GetAsDateTime(); }},
        {"Cannot access field 'm' as type Integer", [&] { F("m")->SetAsInteger(1); }},
        {"Cannot access field 'dt' as type Boolean", [&] { F("dt")->SetAsBoolean(true); }},
    };
    for (const auto& [message, action] : accessErrors) {
        try {
            action();
            ADD_FAILURE() << message;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, message);
        }
    }
}

TEST_F(FieldsTest, OnValidateSeesTheNewValueAndCanRefuseIt) {
    TField* field = F("s");
    field->SetAsString("old");
    std::vector<std::string> seen;
    int changes = 0;
    // The data set calls Validate before it touches the record buffer, yet the handler reads the
    // new value through the ordinary accessor. Throwing here therefore keeps the old value in
    // place.
    field->OnValidate = [&](TField& f) {
        seen.push_back(f.GetAsString());
        if (f.GetAsString() == "bad") throw EDatabaseError("refused");
    };
    field->OnChange = [&](TField&) { ++changes; };
    field->SetAsString("new");
    EXPECT_THROW(field->SetAsString("bad"), EDatabaseError);
    EXPECT_EQ(field->GetAsString(), "new");
    EXPECT_EQ(seen, (std::vector<std::string>{"new", "bad"}));
    // Only "new" counts: "old" was set before the handler was attached, and "bad" was refused
    // before the change event could be sent.
    EXPECT_EQ(changes, 1);
    // Clearing passes a null buffer through the same validation, so the handler is called for it
    // too and sees an empty text.
    field->Clear();
    EXPECT_EQ(seen.back(), ""); // a null value
}

TEST(NativeDates, DatesTimesAndDateTimesHaveTheFrameworksNativeForms) {
    struct Case {
        rtl::TDateTime value;
        int32_t day;
        int32_t msecs;
    };
    // Each row gives the day number and the milliseconds since midnight for one value. The last
    // row fixes the origin: -693593 is day 1, so DateDelta is 693594. For -1.25 the day is one
    // before day 0 and the time is a quarter of a day, 06:00.
    const Case cases[] = {
        {0, DateDelta, 0},
        {45351.5, DateDelta + 45351, MSecsPerDay / 2},
        {-1.25, DateDelta - 1, MSecsPerDay / 4}, // before day 0 the fraction is the time
        {2 - 1e-12, DateDelta + 2, 0},           // rounds up to the next midnight
        {-693593, 1, 0},                         // 1 January of year 1
    };
    for (const Case& c : cases) {
        // The starting values are ones no case expects, so a conversion that wrote nothing would
        // be noticed.
        int32_t day = 0, msecs = -1;
        double stamp = 0;
        DateTimeToNative(ftDate, c.value, &day);
        DateTimeToNative(ftTime, c.value, &msecs);
        DateTimeToNative(ftDateTime, c.value, &stamp);
        EXPECT_EQ(day, c.day) << c.value;
        EXPECT_EQ(msecs, c.msecs) << c.value;
        // The stamp counts milliseconds over all days. The cast to double comes before the
        // multiplication, since the product is far too large for 32 bits.
        EXPECT_EQ(stamp, static_cast<double>(c.day) * MSecsPerDay + c.msecs) << c.value;
        EXPECT_NEAR(NativeToDateTime(ftDateTime, &stamp), c.value, 1e-9) << c.value;
        // The date form has no time in it, so -1.25 comes back as -1.
        EXPECT_EQ(NativeToDateTime(ftDate, &day), c.day - DateDelta);
    }
    // Both lie just outside the valid range: days start at 1, and the last millisecond of a day is
    // MSecsPerDay - 1.
    int32_t badDay = 0, badTime = MSecsPerDay;
    double badStamp = NAN;
    EXPECT_THROW(NativeToDateTime(ftDate, &badDay), rtl::EConvertError);
    EXPECT_THROW(NativeToDateTime(ftTime, &badTime), rtl::EConvertError);
    EXPECT_THROW(NativeToDateTime(ftDateTime, &badStamp), rtl::EConvertError);
    int32_t out;
    // One day before the earliest valid date, which would give day number 0.
    EXPECT_THROW(DateTimeToNative(ftDate, -693594, &out), rtl::EConvertError);
    EXPECT_THROW(DateTimeToNative(ftDate, INFINITY, &out), rtl::EConvertError);
}

TEST(Field, AFieldWithoutADataSetOrOfTheWrongSizeIsRefused) {
    TIntegerField loose;
    loose.FieldName = "loose";
    // Whether a field is null is recorded in the data set's buffer, so a field without a data set
    // cannot answer.
    EXPECT_THROW(loose.IsNull(), EDatabaseError);
    EXPECT_THROW(loose.SetSize(4), EDatabaseError);
    TStringField text;
    EXPECT_THROW(text.SetSize(0), EDatabaseError);
    // Setting a size needs no data set. The 30 characters and the terminator make the 31 bytes
    // expected next.
    text.SetSize(30);
    EXPECT_EQ(text.GetDataSize(), 31);
    // The field belongs to no list, which gives -1 as its index.
    EXPECT_EQ(text.Index(), -1);
}
