/*
 * Builds privilege lists and field definitions in memory and checks the numbers derived from them,
 * with no database file involved. The layout tests add fields and call SetDefaultOffsets, which
 * fills in each field's offsets and the RecordSize; the map tests number the fields through
 * FieldIndex and call BuildFieldMap, after which GetField and FieldPosition translate between
 * physical numbers and list positions. Refused input is expected either as an error code, caught
 * by ErrorCode, or as a thrown exception type. Each test builds its own objects, so none depends
 * on another having run.
 */
#include "udbTestSupport.h"

#include "db/udbDataUnit.h"

#include <set>
#include <vector>

using namespace udb;
using namespace udbtest;
using data::TFieldType;

namespace {

// Object type 1 is the type under which FindTableRight finds its entries. The "ALL" in
// FieldNamesText is about fields and plays no part in the fallback, which goes by an ObjectName of
// "ALL".
TObjectPrivilege* AddRight(TObjectPrivileges& rights, const std::string& table, uint8_t number) {
    TObjectPrivilege* right = rights.Add();
    right->ObjectType = 1;
    right->ObjectName = table;
    right->Privilege = number;
    right->FieldNamesText = "ALL";
    return right;
}

} // namespace

TEST(Privileges, NumbersAndStoredValues) {
    // A stored value is a single bit, but the number is not always that bit's position: 3 stands
    // for 8 (bit 3), while 5 stands for 256 (bit 8) and 8 for 4096 (bit 12). A value or number
    // without a partner gives 0.
    EXPECT_EQ(ObjectPrivilegeNumber(8), 3);
    EXPECT_EQ(ObjectPrivilegeValue(3), 8u);
    EXPECT_EQ(ObjectPrivilegeNumber(32), 0);
    EXPECT_EQ(ObjectPrivilegeValue(8), 4096u);
    EXPECT_EQ(ObjectPrivilegeValue(0x80 | 5), 256u); // only the low seven bits count
    EXPECT_EQ(ObjectPrivilegeValue(9), 0u);
    // System privileges have a numbering of their own: 16 is number 4 here, and 4 has no number at
    // all.
    EXPECT_EQ(SystemPrivilegeNumber(16), 4);
    EXPECT_EQ(SystemPrivilegeValue(3), 8u);
    EXPECT_EQ(SystemPrivilegeNumber(4), 0);
    EXPECT_EQ(ObjectPrivilegeName(3), "Open object");
    EXPECT_EQ(ObjectPrivilegeName(0), "None");
    EXPECT_EQ(SystemPrivilegeName(2), "Edit users");
}

TEST(Privileges, CombinedRows) {
    TInternalPrivileges rows;
    TInternalObjPriv* a = rows.ObjectPrivs.Add();
    a->ObjectID = 1;
    a->PrivilegeID = 8;
    TInternalObjPriv* b = rows.ObjectPrivs.Add();
    b->ObjectID = 2; // another object: not combined
    b->PrivilegeID = 256;
    TInternalObjPriv* c = rows.ObjectPrivs.Add();
    c->ObjectID = 1;
    c->PrivilegeID = 2048;
    rows.SystemPrivs.Add()->PrivilegeID = 1;
    rows.SystemPrivs.Add()->PrivilegeID = 16;
    // The row of object 2 lies between the two rows of object 1, so combining must skip it and go
    // on, not stop there: 8 | 2048 = 2056, without the 256.
    EXPECT_EQ(rows.ObjectPrivs.Combined(), 8u | 2048u);
    EXPECT_EQ(rows.SystemPrivs.Combined(), 17u);
    rows.Clear();
    EXPECT_EQ(rows.ObjectPrivs.Count() + rows.SystemPrivs.Count(), 0);
}

TEST(Privileges, TableRightFallsBackToAllOnlyForTablesWithoutEntries) {
    TPrivileges privileges;
    TObjectPrivileges& rights = privileges.ObjectPrivileges;
    AddRight(rights, "Message", 7);
    AddRight(rights, "ALL", 7);
    AddRight(rights, "ALL", 8);

    // The table has rights of its own: a missing one is not taken from ALL.
    EXPECT_NE(rights.FindTableRight("Message", 7), nullptr);
    EXPECT_EQ(rights.FindTableRight("Message", 8), nullptr);
    // Names are compared as tables are found, so a case difference does not
    // send the lookup to ALL.
    EXPECT_EQ(rights.FindTableRight("MESSAGE", 8), nullptr);
    // Comparing pointers shows that the lookup returns the stored entry itself, not an equal one.
    EXPECT_EQ(rights.Find(1, "message", 7), rights.Items(0));
    // No entry for the table: ALL decides.
    EXPECT_EQ(rights.FindTableRight("users", 8), rights.Items(2));
    // The object type is part of the key: the name exists, but only under type 1.
    EXPECT_FALSE(rights.HasObject(2, "Message"));

    TObjectPrivilege copy;
    rights.Items(0)->Marked = true;
    copy.Assign(*rights.Items(0));
    EXPECT_TRUE(copy.Marked);
    EXPECT_EQ(copy.ObjectName, "Message");
    EXPECT_EQ(copy.FieldNamesText, "ALL");

    privileges.SystemPrivileges.Add()->Privilege = 2;
    EXPECT_NE(privileges.SystemPrivileges.Find(2), nullptr);
    EXPECT_EQ(privileges.SystemPrivileges.Find(1), nullptr);
    privileges.Clear();
    // The reference still points at the list inside privileges, so it sees the three entries go.
    EXPECT_EQ(rights.Count(), 0);
}

TEST(FieldTypes, DefaultSizesAndDisplaySizes) {
    // The size of a memo is that of its blob reference, which depends on the format version: 16
    // bytes in version 3, 8 in version 2. Strings and bytes give 0 because their length comes from
    // the definition. The last case sets the high bit of the type, which must be ignored.
    struct {
        TFieldType type;
        int32_t version, size;
    } cases[] = {
        {data::ftSmallint, 3, 2},
        {data::ftWord, 3, 2},
        {data::ftInteger, 3, 4},
        {data::ftAutoInc, 3, 4},
        {data::ftBoolean, 3, 1},
        {data::ftFloat, 3, 8},
        {data::ftDateTime, 3, 8},
        {data::ftLargeint, 3, 8},
        {data::ftMemo, 3, 16},
        {data::ftMemo, 2, 8},
        {data::ftString, 3, 0},
        {data::ftBytes, 3, 0},
        {TFieldType(0x80 | data::ftInteger), 3, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultFieldSize(c.type, c.version), c.size) << int(c.type) << "/" << c.version;

    TInternalFields fields;
    // One character is left out of the stored size: 41 - 1 = 40 for single-byte text, 82 / 2 - 1 =
    // 40 for wide text. An integer reports its 4 bytes.
    EXPECT_EQ(AddField(fields, "s", data::ftString, 41)->DisplaySize(), 40);
    EXPECT_EQ(AddField(fields, "w", data::ftWideString, 82)->DisplaySize(), 40);
    EXPECT_EQ(AddField(fields, "i", data::ftInteger)->DisplaySize(), 4);
}

TEST(FieldTypes, UnstorableTypesAreRefusedAndTheOldTypeKept) {
    TInternalFields fields;
    TInternalFieldItem* item = AddField(fields, "f", data::ftInteger);
    // Largeint has a default size of 8 and is refused all the same, so a known size does not mean
    // that a type can be stored.
    for (TFieldType bad : {data::ftBCD, data::ftVarBytes, data::ftLargeint, data::ftUnknown}) {
        EXPECT_EQ(ErrorCode([&] { item->SetDataType(bad); }), 10000) << int(bad);
        EXPECT_EQ(item->GetDataType(), data::ftInteger);
    }
    std::string message;
    EXPECT_EQ(ErrorCode([&] { item->SetDataType(data::ftLargeint); }, &message), 10000);
    EXPECT_NE(message.find("Largeint"), std::string::npos) << message;
}

// The field-type facts once disagreed on large integers (a stored size of 8,
// but no key size). That was no fault: a field definition refuses the type,
// so no record or key ever holds one. Every type a table may hold that can
// be a key has a key size that matches its stored size.
TEST(FieldTypes, KeySizesAgreeWithStoredSizesForEveryStorableType) {
    // Running over the raw numbers instead of a list of names also covers a type that becomes
    // storable later.
    for (int t = 0; t < 64; ++t) {
        auto type = static_cast<TFieldType>(t);
        if (!IsStorableFieldType(type)) continue;
        EXPECT_EQ(IsKeyFieldType(type), !IsBlobFieldType(type) && type != data::ftBytes) << t;
        // Texts are left out because their default size is no fixed stored size to compare with.
        if (IsKeyFieldType(type) && !IsTextFieldType(type)) {
            EXPECT_EQ(CoreDataSize(type), DefaultFieldSize(type, 3)) << t;
        }
    }
    EXPECT_FALSE(IsStorableFieldType(data::ftLargeint));
    EXPECT_FALSE(IsKeyFieldType(data::ftLargeint));
    EXPECT_THROW(CoreDataSize(data::ftLargeint), rtl::Exception);
}

TEST(RecordLayout, OffsetsOfIntStringAndDate) {
    TInternalFields fields;
    fields.FormatVersion = 3;
    TInternalFieldItem* int1 = AddField(fields, "Int1", data::ftInteger);
    TInternalFieldItem* str1 = AddField(fields, "Str1", data::ftString, 40);
    TInternalFieldItem* date1 = AddField(fields, "Date1", data::ftDateTime);
    fields.SetDefaultOffsets();
    // The first 14 bytes precede the fields, then comes one null flag byte per field (14 to 16),
    // then the data from 17. The integer takes 17 to 20, the string a two-byte size marker at 21
    // and 40 bytes from 23, the date 8 bytes from 63, which ends the record at 71.
    EXPECT_EQ(int1->NullFlagOffset, 14);
    EXPECT_EQ(str1->NullFlagOffset, 15);
    EXPECT_EQ(date1->NullFlagOffset, 16);
    EXPECT_EQ(int1->DataOffset, 17);
    // A size marker offset of 0 means that the field has no marker.
    EXPECT_EQ(int1->SizeMarkerOffset, 0);
    EXPECT_EQ(str1->SizeMarkerOffset, 21);
    EXPECT_EQ(str1->DataOffset, 23);
    EXPECT_EQ(date1->DataOffset, 63);
    EXPECT_EQ(fields.RecordSize, 71);

    TInternalFields empty;
    empty.SetDefaultOffsets();
    EXPECT_EQ(empty.RecordSize, 14);
}

TEST(RecordLayout, BlobReferencesByFormatVersion) {
    for (int32_t version : {2, 3}) {
        TInternalFields fields;
        fields.FormatVersion = version;
        AddField(fields, "Id", data::ftInteger);
        TInternalFieldItem* memo = AddField(fields, "Memo", data::ftMemo);
        fields.SetDefaultOffsets();
        int32_t referenceSize = version > 2 ? 16 : 8;
        // Two null flags and the four-byte Id come before the reference, so the record has 36
        // bytes in version 3 and 28 in version 2.
        EXPECT_EQ(fields.RecordSize, 14 + 2 + 4 + referenceSize);

        // The four extra bytes keep the filler 0xEE, so a reference written too long for its
        // version shows up.
        std::vector<uint8_t> record(fields.RecordSize + 4, 0xEE);
        WriteBlobReference(record.data(), *memo, {0x01020304, 77, dcUsrCustom, 9});
        EXPECT_EQ(record[memo->NullFlagOffset], 1);
        EXPECT_EQ(record[memo->DataOffset], 0x04); // little-endian head
        EXPECT_EQ(record[memo->DataOffset + 4], 77);
        TBlobReference read = ReadBlobReference(record.data(), *memo);
        EXPECT_EQ(read.Head, 0x01020304u);
        EXPECT_EQ(read.Length, 77u);
        // The 8-byte reference has room for head and length only; mode and info are lost and read
        // back as dcNone and 0.
        EXPECT_EQ(read.Mode, version > 2 ? dcUsrCustom : dcNone);
        EXPECT_EQ(read.Info, version > 2 ? 9u : 0u);
        // Nothing is written past the reference.
        EXPECT_EQ(record[fields.RecordSize], 0xEE);

        // An empty reference, with head and length 0, makes the field null again.
        WriteBlobReference(record.data(), *memo, {0, 0, dcNone, 0});
        EXPECT_EQ(record[memo->NullFlagOffset], 0);
    }
}

TEST(RecordLayout, OwnerValueTellsTheTablesRecords) {
    std::vector<uint8_t> record(20, 0);
    // For table 3 the owner value is 3 * 16 + 9 = 57; table 4 would need 73, so the record below
    // is not taken for one of its own.
    EXPECT_EQ(RecordOwnerValue(3), 3u * 16 + 9);
    WriteRecordInt(record.data(), RecordOwnerOffset, RecordOwnerValue(3));
    EXPECT_FALSE(IsTableRecord(record.data(), 3)); // not live yet
    record[RecordStatusOffset] = RecordStatusLive;
    EXPECT_TRUE(IsTableRecord(record.data(), 3));
    EXPECT_FALSE(IsTableRecord(record.data(), 4));
}

TEST(RecordLayout, OversizedFieldsAreRefused) {
    // A text's size marker holds 16 bits; the map holds 255 fields.
    for (TFieldType type : {data::ftString, data::ftWideString, data::ftBytes}) {
        TInternalFields fields;
        AddField(fields, "big", type, MaxFieldDataSize + 1);
        EXPECT_EQ(ErrorCode([&] { fields.SetDefaultOffsets(); }), 0x2586) << int(type);
        // The limit itself is allowed; a throw from the next call would fail the test.
        fields.Items(0)->FieldSize = MaxFieldDataSize;
        fields.SetDefaultOffsets();
    }
    TInternalFields many;
    // The loop runs up to and including MaxFieldCount, which makes one field too many; deleting
    // the last leaves 255, numbered 0 to 254.
    for (int i = 0; i <= MaxFieldCount; ++i)
        AddField(many, rtl::Format("f%d", {i}), data::ftInteger);
    EXPECT_EQ(ErrorCode([&] { many.BuildFieldMap(); }), 0x2514);
    many.Delete(MaxFieldCount);
    many.BuildFieldMap();
    EXPECT_EQ(many.GetField(254)->FieldName, "f254");
}

TEST(FieldMap, MapsPhysicalNumbersAndChecksThem) {
    TInternalFields fields;
    // Physical numbers differ from list positions on purpose: "a" is first in the list but has
    // number 2, so mixing up the two gives a wrong answer.
    AddField(fields, "a", data::ftInteger)->FieldIndex = 2;
    AddField(fields, "b", data::ftAutoInc)->FieldIndex = 0;
    AddField(fields, "c", data::ftMemo)->FieldIndex = 1;
    fields.BuildFieldMap();
    EXPECT_TRUE(fields.HasBlobs);
    // This is the physical number of "b", not its list position, which is 1.
    EXPECT_EQ(fields.AutoIncIndex, 0);
    EXPECT_EQ(fields.FieldPosition(2), 0);
    EXPECT_EQ(fields.GetField(1)->FieldName, "c");
    EXPECT_THROW(fields.GetField(3), EAssertionFailed);
    EXPECT_THROW(fields.GetField(-1), EAssertionFailed);
    EXPECT_EQ(fields.FindField("B"), fields.Items(1));
    EXPECT_EQ(fields.FindField("x"), nullptr);

    // Now "a" and "c" both claim number 1. Numbers must be unique and lie between 0 and the count
    // less one.
    fields.Items(0)->FieldIndex = 1; // twice
    EXPECT_THROW(fields.BuildFieldMap(), EAssertionFailed);
    fields.Items(0)->FieldIndex = 3; // equal to the count
    EXPECT_THROW(fields.BuildFieldMap(), EAssertionFailed);
    fields.Items(0)->FieldIndex = -1;
    EXPECT_THROW(fields.BuildFieldMap(), EAssertionFailed);
}

TEST(FieldMap, GeneratorIdsAreRandomAndInRange) {
    TInternalFields fields;
    std::set<int32_t> ids;
    for (int i = 0; i < 50; ++i) {
        int32_t id = fields.Add()->FieldGeneratorID;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 2147483646);
        ids.insert(id);
    }
    // Random numbers may repeat, so a few duplicates among the 50 are tolerated.
    EXPECT_GT(ids.size(), 45u);
}

TEST(FieldMap, AssignCopiesItemsAndMapButResetsTheLayoutSummary) {
    TInternalFields source;
    source.FormatVersion = 3;
    TInternalFieldItem* a = AddField(source, "a", data::ftString, 21);
    a->CompressionMode = dcUdbZLib;
    a->AliasName = "alias";
    a->Privileges = 0x900;
    AddField(source, "b", data::ftMemo);
    // Both calls fill in the source's summary first; otherwise the zero and false expected of the
    // copy would prove nothing.
    source.SetDefaultOffsets();
    source.BuildFieldMap();

    TInternalFields copy;
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.FormatVersion, 3);
    EXPECT_EQ(copy.Items(0)->FieldSize, 21);
    EXPECT_EQ(copy.Items(0)->DataOffset, a->DataOffset);
    EXPECT_EQ(copy.Items(0)->FieldGeneratorID, a->FieldGeneratorID);
    EXPECT_EQ(copy.Items(0)->AliasName, "alias");
    EXPECT_EQ(copy.Items(0)->Privileges, 0x900u);
    EXPECT_EQ(copy.Items(0)->CompressionMode, dcNone); // not copied
    EXPECT_EQ(copy.Items(1)->FieldSize, 16);
    EXPECT_EQ(copy.FieldMap[1], 1);
    // The copy has its offsets and map but no summary, so SetDefaultOffsets and BuildFieldMap must
    // run on it before RecordSize or HasBlobs is relied on.
    EXPECT_EQ(copy.RecordSize, 0);
    EXPECT_FALSE(copy.HasBlobs);
    EXPECT_EQ(copy.AutoIncIndex, -1);

    TSearchFields search;
    TSearchFieldItem* key = static_cast<TSearchFieldItem*>(search.Add());
    key->FieldName = "k";
    key->SetDataType(data::ftInteger);
    key->InIndex = true;
    key->Descending = true;
    TSearchFields searchCopy;
    searchCopy.Assign(search);
    EXPECT_TRUE(searchCopy.Items(0)->InIndex);
    EXPECT_FALSE(searchCopy.Items(0)->Descending); // only InIndex travels
    EXPECT_EQ(searchCopy.Items(0)->FieldName, "k");
}
