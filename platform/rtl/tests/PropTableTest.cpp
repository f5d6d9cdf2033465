// Property tables: properties set and read by name, written when stored
// (by default when not at their default), read back, and bad values
// refused while reading.
#include "platform/rtl/PropTable.h"

#include <gtest/gtest.h>

#include <array>

using namespace rtl;

namespace {

// The numeric values serve as positions in kShapes, so both must keep one order: round is 0 and
// square is 1.
enum Shape { round, square };

// These initial values must agree with the defaults in Props(). An untouched Thing then writes no
// property, and ReadBack, which starts from a fresh Thing, ends with the right value for a
// property left out of the stream.
struct Thing {
    int32_t Size = 10;
    bool Visible = true;
    Shape Form = round;
    int64_t Flags = 0;
    std::string Title = "none";
};

constexpr std::string_view kShapes[] = {"round", "square"};
// The names stand in bit order: 5 in Flags has bits 0 and 2 set, which means fA and fC.
constexpr std::string_view kFlags[] = {"fA", "fB", "fC"};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Ordinal kinds share int64_t accessors, whatever the field's own type; the string
// property has accessors of its own.
const std::array<TPropInfo<Thing>, 5>& Props() {
    static const std::array<TPropInfo<Thing>, 5> props = [] {
        TPropInfo<Thing> size{"Size", TPropKind::Integer,
                              [](const Thing& t) -> int64_t { return t.Size; },
                              [](Thing& t, int64_t v) { t.Size = static_cast<int32_t>(v); }, 10};
        // Both ends belong to the range. Reading refuses 101, while ClampIntProps turns -5 into 0
        // and 250 into 100. The setter itself checks nothing: it just narrows the value to
        // int32_t.
        size.Min = 0;
        size.Max = 100;
        TPropInfo<Thing> visible{"Visible", TPropKind::Boolean,
                                 [](const Thing& t) -> int64_t { return t.Visible; },
                                 [](Thing& t, int64_t v) { t.Visible = v != 0; }, 1};
        TPropInfo<Thing> form{"Form",
                              TPropKind::Enum,
                              [](const Thing& t) -> int64_t { return t.Form; },
                              [](Thing& t, int64_t v) { t.Form = static_cast<Shape>(v); },
                              0,
                              kShapes};
        TPropInfo<Thing> flags{"Flags",
                               TPropKind::Set,
                               [](const Thing& t) -> int64_t { return t.Flags; },
                               [](Thing& t, int64_t v) { t.Flags = v; },
                               0,
                               kFlags};
        TPropInfo<Thing> title{"Title", TPropKind::String};
        title.GetStr = [](const Thing& t) { return t.Title; };
        title.SetStr = [](Thing& t, const std::string& v) { t.Title = v; };
        title.DefaultStr = "none";
        // An empty title differs from the default "none" and still isn't written, so after a round
        // trip it comes back as "none".
        title.Stored = [](const Thing& t) { return !t.Title.empty() && t.Title != "none"; };
        return std::array{size, visible, form, flags, title};
    }();
    return props;
}

// Gives the bytes of the properties that need storing, each name prefixed with "X.". The list end
// has to follow them, because ReadBack's loop stops at that mark.
std::string Written(const Thing& t) {
    TMemoryStream stream;
    TWriter w(stream);
    WriteProps<Thing>(w, t, Props(), "X.");
    w.WriteListEnd();
    return stream.DataString();
}

// Reads name and value pairs up to the list end into a fresh Thing. An EReadError from ReadProp
// passes through to the caller, which is what the tests of bad values rely on.
Thing ReadBack(const std::string& bytes) {
    TMemoryStream stream(bytes);
    TReader r(stream);
    Thing t;
    while (!r.EndOfList()) {
        // Kept in a variable because the view passed to ReadProp points into it.
        const std::string name = r.ReadPropName();
        // substr(2) drops the "X." prefix, so a name must have at least two characters. When
        // ReadProp doesn't know the name, its value is still in the stream and must be skipped, or
        // the next name would be read from the middle of it.
        if (!ReadProp<Thing>(r, t, Props(), std::string_view(name).substr(2))) r.SkipValue();
    }
    return t;
}

} // namespace

TEST(PropTable, ByName) {
    Thing t;
    SetOrdProp<Thing>(t, Props(), "Size", 42);
    SetStrProp<Thing>(t, Props(), "Title", "x");
    EXPECT_EQ(GetOrdProp<Thing>(t, Props(), "Size"), 42);
    EXPECT_EQ(GetStrProp<Thing>(t, Props(), "Title"), "x");
    // Access fails for an unknown name and also for a known one of the wrong kind: ordinal access
    // to Title, text access to Size.
    EXPECT_THROW(SetOrdProp<Thing>(t, Props(), "Nope", 1), EPropertyError);
    EXPECT_THROW(SetOrdProp<Thing>(t, Props(), "Title", 1), EPropertyError);
    EXPECT_THROW(GetStrProp<Thing>(t, Props(), "Size"), EPropertyError);
}

TEST(PropTable, WritesWhatDiffersAndReadsItBack) {
    // With every property at its default, just the list end remains, which is one zero byte.
    EXPECT_EQ(Written(Thing()), std::string(1, '\0'));
    Thing t;
    t.Size = 7;
    t.Visible = false;
    t.Form = square;
    t.Flags = 5;
    t.Title = "hello";
    const Thing back = ReadBack(Written(t));
    EXPECT_EQ(back.Size, 7);
    EXPECT_FALSE(back.Visible);
    EXPECT_EQ(back.Form, square);
    EXPECT_EQ(back.Flags, 5);
    EXPECT_EQ(back.Title, "hello");
    t.Title = "";
    EXPECT_EQ(Written(t).find("Title"), std::string::npos); // its own Stored says no
}

TEST(PropTable, RefusesBadValues) {
    // Frames a hand-written property the way Written does, so that values WriteProps wouldn't
    // produce from a Thing can reach ReadBack.
    const auto one = [](auto write) {
        TMemoryStream stream;
        TWriter w(stream);
        write(w);
        w.WriteListEnd();
        return stream.DataString();
    };
    EXPECT_THROW(ReadBack(one([](TWriter& w) {
                     w.WritePropName("X.Size");
                     w.WriteInteger(101);
                 })),
                 EReadError);
    EXPECT_THROW(ReadBack(one([](TWriter& w) {
                     w.WritePropName("X.Form");
                     w.WriteIdent("oval");
                 })),
                 EReadError);
    EXPECT_THROW(ReadBack(one([](TWriter& w) {
                     w.WritePropName("X.Flags");
                     w.WriteSet({"fA", "fZ"});
                 })),
                 EReadError);
    // A Boolean isn't read from an integer, even though the accessors carry it as 0 or 1.
    EXPECT_THROW(ReadBack(one([](TWriter& w) {
                     w.WritePropName("X.Visible");
                     w.WriteInteger(1);
                 })),
                 EReadError);
    // Unknown properties are passed over.
    EXPECT_EQ(ReadBack(one([](TWriter& w) {
                  w.WritePropName("X.Other");
                  w.WriteString("x");
              })).Size,
              10);
}

// Clamping brings integers into the range reading accepts, so that what it
// writes reads back; other kinds are left as they are.
TEST(PropTable, ClampedIntegersReadBack) {
    // The first element is spelled as a pair so that the list's element type can be deduced; the
    // braced ones then convert to it.
    for (const auto& [size, expected] : {std::pair{-5, 0}, {250, 100}, {42, 42}}) {
        Thing t;
        t.Size = size;
        t.Flags = 7;
        ClampIntProps<Thing>(t, Props());
        EXPECT_EQ(t.Size, expected);
        EXPECT_EQ(t.Flags, 7);
        EXPECT_EQ(ReadBack(Written(t)).Size, expected);
    }
}
