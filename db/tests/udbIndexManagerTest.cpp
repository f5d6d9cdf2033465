// Index definitions and the index manager: definitions completed with their
// sizes (and the hidden record identifier of a non-unique index), key fields
// handed to their indexes, indexes opened from the table header's roots,
// found by name and by fields, emptied without leaving their old nodes
// behind, and definitions the nodes cannot hold refused.
#include "udbIndexTestSupport.h"

using namespace udb;
using namespace udbtest;

namespace {

// A table of fields Name (text of 20), a, b (integers) and deliver (a
// date-time) with three indexes: "byName" (unique, case-insensitive),
// "byAB" (primary) and "byDeliver" (not unique, descending, as the chat's
// messages by delivery time), over index blocks on disk or in memory and a
// table header in memory.
class IndexManager : public ::testing::Test {
protected:
    // Builds the whole chain from table fields to open indexes. The order matters: AddKey copies
    // the offsets of the fields, so these must be laid out first, and PrepareIndexDef takes its
    // sizes from the key fields, so these must exist before the definitions are prepared.
    void Build(bool onDisk) {
        storage = std::make_unique<TIndexStorage>(onDisk);
        // The size 21 goes into the key in full and makes a byName entry 10 + 1 + 2 + 21 = 34
        // bytes.
        AddField("Name", data::ftString, 21);
        AddField("a", data::ftInteger);
        AddField("b", data::ftInteger);
        AddField("deliver", data::ftDateTime);
        fields.SetDefaultOffsets();
        fields.BuildFieldMap();
        AddKey("Name", "byName").CaseInsensitive = true;
        // The order of these two calls makes a the leading field of byAB and b the second.
        AddKey("a", "byAB");
        AddKey("b", "byAB");
        AddKey("deliver", "byDeliver").Descending = true;
        AddDef("byName", 0).Unique = true;
        AddDef("byAB", 1).Primary = true;
        AddDef("byDeliver", 2);
        for (int32_t i = 0; i < defs.Count(); ++i)
            PrepareIndexDef(*defs.Items(i), keys);
        // Linking follows the loop because preparing byDeliver has added a fifth key field, the
        // hidden one, to keys.
        LinkKeyFieldsToFields(keys, fields);

        headerBlocks.BlockSize = IndexNodeSize;
        // The headers need a zeroed table map in their own block store before they open. AddTable
        // then makes a header with a root slot for each of the three indexes.
        std::vector<uint8_t> zeros(TableMapSize, 0);
        headers.MapAddress = headerBlocks.AllocateNewAddress(TableMapSize, zeros.data());
        headers.BaseTableId = 1;
        headers.Open(&headerBlocks);
        header = headers.OpenTable(headers.AddTable(defs.Count()));

        manager.SetCompareString(CompareStringFor(soANSI));
        // Definitions go in before key fields, since a key field naming an index the manager does
        // not have is refused. CreateIndexes comes before Open because Open takes the roots from
        // the table header and refuses a root of 0.
        manager.Assign(defs);
        manager.AssignKeyFields(keys);
        manager.SetIOInterface(&storage->IO());
        manager.SetTableHeader(header);
        manager.CreateIndexes();
        manager.Open();
    }

    // A size of 0 keeps what SetDataType has set. The field has no offsets until SetDefaultOffsets
    // runs.
    TInternalFieldItem& AddField(const std::string& name, data::TFieldType type, int32_t size = 0) {
        TInternalFieldItem& field = *fields.Add();
        field.FieldName = name;
        field.FieldIndex = fields.Count() - 1;
        field.SetDataType(type);
        if (size) field.FieldSize = size;
        return field;
    }
    // The field must exist and have its offsets, because they are copied here and not followed
    // later: a change to the field must be repeated on the key.
    TKeyFieldItem& AddKey(const std::string& fieldName, const std::string& indexName) {
        const TInternalFieldItem& field = *fields.FindField(fieldName);
        TKeyFieldItem& key = *keys.Add();
        key.FieldName = field.FieldName;
        key.DataType = field.GetDataType();
        key.FieldSize = field.FieldSize;
        key.RecBufOffset = field.DataOffset;
        key.NullFlagOffset = field.NullFlagOffset;
        key.SizeMarkerOffset = field.SizeMarkerOffset;
        key.PhysicalFieldNo = field.FieldIndex;
        key.IndexName = indexName;
        // IndexName is set just before, so the count includes this key. The first field of an
        // index gets 0, the next 1.
        key.KeyIndex = keys.CountForIndex(indexName) - 1;
        return key;
    }
    // The sequence is the index's slot for root and depth in the table header, so two definitions
    // must not share one. The index is neither unique nor primary unless the caller says so.
    TInternalIndexDef& AddDef(const std::string& name, int32_t sequence) {
        TInternalIndexDef& def = *defs.Add();
        def.IndexName = name;
        def.IndexSequence = sequence;
        def.Maintained = true;
        return def;
    }

    // Lays out a live record by the offsets of the fields. No length is checked, so name must fit
    // the Name field.
    std::vector<uint8_t> Record(uint32_t id, const std::string& name, int32_t a, int32_t b,
                                double deliver) {
        std::vector<uint8_t> record(fields.RecordSize, 0);
        record[RecordStatusOffset] = RecordStatusLive;
        StoreBlockInt(record.data() + RecordIdOffset, id);
        // A flag of 1 means that the field has a value; the zeros the record starts with would
        // make all of them null.
        for (int32_t i = 0; i < fields.Count(); ++i)
            record[fields.Items(i)->NullFlagOffset] = 1;
        const TInternalFieldItem& text = *fields.FindField("Name");
        StoreBlockWord(record.data() + text.SizeMarkerOffset, uint16_t(name.size()));
        std::memcpy(record.data() + text.DataOffset, name.data(), name.size());
        std::memcpy(record.data() + fields.FindField("a")->DataOffset, &a, 4);
        std::memcpy(record.data() + fields.FindField("b")->DataOffset, &b, 4);
        std::memcpy(record.data() + fields.FindField("deliver")->DataOffset, &deliver, 8);
        return record;
    }
    // Enters the record into every index, as appending a row does.
    void Append(const std::vector<uint8_t>& record) {
        for (int32_t i = 0; i < manager.Count(); ++i) {
            TIndexItem& index = *manager.Items(i);
            index.SetKeyFromRecord(record.data(), int32_t(record.size()));
            // The search comes before AddKey to find the key's place. Its result is not checked,
            // as a new key is normally not found. Equal delivery times still give different keys
            // through the record identifier.
            index.SearchKey(smEqual);
            ASSERT_EQ(index.AddKey(LoadBlockInt(record.data() + RecordIdOffset)), 0);
        }
        // The table has had this record: the indexes may hold its keys.
        header->SetLastRecordId(header->GetLastRecordId() + 1);
    }
    // Fills the indexes over many nodes, empties them with CreateIndexes and
    // finds one root block per index, stored in the table header.
    void CheckCreateIndexes() {
        // One empty root for each index. The count rises with the nodes and must come back to this
        // figure.
        EXPECT_EQ(AllocatedBlocks(), 3u);
        // The rows suit all three indexes: the names and the values of b differ, so byName and
        // byAB see no duplicates, while i % 10 gives each delivery time to 150 rows.
        for (int i = 1; i <= 1500; ++i)
            Append(Record(uint32_t(i), std::to_string(i) + "n", i % 7, i, i % 10));
        // Puts the depths of the grown trees into the header. Without this, the depth of 1 checked
        // below could still be the one from Build.
        manager.WriteRootsToHeader();
        // The entries take 34, 19 and 23 bytes, in all 1500 * 76 = 114000, which needs at least 28
        // nodes of 4096 bytes.
        ASSERT_GT(AllocatedBlocks(), 20u);
        manager.CreateIndexes();
        EXPECT_EQ(AllocatedBlocks(), 3u);
        for (int32_t i = 0; i < manager.Count(); ++i) {
            const TIndexItem& index = *manager.Items(i);
            EXPECT_EQ(index.Depth, 1u);
            EXPECT_EQ(header->GetIndexRoot(index.IndexSequence), index.Root);
            EXPECT_EQ(header->GetIndexDepth(index.IndexSequence), 1u);
        }
        // The emptied indexes open again and take new rows.
        manager.Open();
        Append(Record(1, "again", 1, 1, 1.0));
        // The count of 1 shows that none of the 1500 earlier rows is left.
        EXPECT_EQ(manager.FindIndex("byDeliver")->RecordCount(), 1);
    }
    // Counts the blocks of the index storage only. The table header lives in headerBlocks and does
    // not disturb the figure.
    size_t AllocatedBlocks() {
        std::vector<uint32_t> blocks;
        storage->IO().ListAllocatedBlocks(blocks);
        return blocks.size();
    }

    // Created in Build, which decides between disk and memory. The manager works on this storage
    // and on the header, so it is declared last and is destroyed first.
    std::unique_ptr<TIndexStorage> storage;
    TInternalFields fields;
    TKeyFields keys;
    TInternalIndexDefs defs;
    TMemoryIOInterface headerBlocks;
    TTableHeaderMgr headers;
    TTableHeader* header = nullptr;
    TIndexManager manager;
};

} // namespace

// Follows the hidden field from the definition to its effect: it is appended to the key fields,
// enlarges the entry by 4 bytes and keeps rows with equal delivery times apart.
TEST_F(IndexManager, ANonUniqueIndexGetsTheHiddenRecordIdentifierAsItsLastKeyField) {
    Build(false);
    ASSERT_EQ(keys.Count(), 5);
    const TKeyFieldItem& id = *keys.Items(4);
    EXPECT_EQ(id.IndexName, "byDeliver");
    EXPECT_EQ(id.FieldName, RecordIdKeyFieldName);
    EXPECT_TRUE(id.Hidden);
    EXPECT_EQ(id.DataType, data::ftInteger);
    EXPECT_EQ(id.RecBufOffset, RecordIdOffset);
    EXPECT_EQ(id.KeyIndex, 1);
    EXPECT_EQ(id.LinkedFieldIndex, -1); // no table field of that name
    // Index names are found whatever their case.
    EXPECT_EQ(keys.CountForIndex("BYNAME"), 1);
    EXPECT_EQ(keys.CountForIndex("byAB"), 2);
    // Entry sizes: 10, the null bitmap, then the values.
    const TInternalIndexDef& deliver = *defs.FindIndexDef("BYDELIVER");
    // Two key fields need two null bits, which fit in one byte, so the key data starts at offset
    // 1.
    EXPECT_EQ(deliver.KeyDataOffset, 1);
    EXPECT_EQ(deliver.MaximumKeySize, 10 + 1 + 8 + 4);
    EXPECT_EQ(defs.FindIndexDef("byName")->MaximumKeySize, 10 + 1 + 2 + 21);
    EXPECT_EQ(defs.FindIndexDef("byAB")->MaximumKeySize, 10 + 1 + 4 + 4);
    EXPECT_EQ(deliver.IndexPageSize, uint32_t(IndexNodeSize));
    // Preparing again adds nothing: the index has its hidden field.
    TInternalIndexDef again;
    again.Assign(deliver);
    PrepareIndexDef(again, keys);
    EXPECT_EQ(keys.Count(), 5);
    EXPECT_EQ(again.MaximumKeySize, deliver.MaximumKeySize);

    // Messages delivered at the same moment are all kept, newest first.
    Append(Record(1, "x", 1, 1, 100.0));
    Append(Record(2, "y", 1, 2, 200.0));
    Append(Record(3, "z", 1, 3, 200.0));
    TIndexItem& byDeliver = *manager.FindIndex("byDeliver");
    EXPECT_EQ(byDeliver.RecordCount(), 3);
    // Record numbers count from 1. The field deliver descends, so 200.0 comes first; the hidden
    // identifier ascends, so of the two equal times record 2 comes before record 3.
    EXPECT_EQ(byDeliver.GetAddressOfRecNo(1), 2u);
    EXPECT_EQ(byDeliver.GetAddressOfRecNo(2), 3u);
    EXPECT_EQ(byDeliver.GetAddressOfRecNo(3), 1u);
    // A unique index refuses the second equal key (case ignored).
    TIndexItem& byName = *manager.FindIndex("byName");
    // The temporary record lives until the end of this statement, long enough for the key to be
    // made from it. "X" equals the stored "x" because byName ignores case.
    byName.SetKeyFromRecord(Record(4, "X", 9, 9, 1.0).data(), fields.RecordSize);
    EXPECT_EQ(byName.SearchKey(smEqual), 0);
    EXPECT_EQ(ErrorCode([&] { byName.AddKey(4); }), UDBERR_KEYVIOL);
}

TEST_F(IndexManager, IndexesAreFoundByNameAndByLeadingFields) {
    Build(false);
    EXPECT_EQ(manager.NonHiddenCount, 3);
    manager.SetCurrentIndexName("BYab");
    EXPECT_EQ(manager.CurrentIndex(), manager.FindIndex("byAB"));
    // Setting an unknown name is accepted; the error comes when the index is asked for and carries
    // the name.
    manager.SetCurrentIndexName("nowhere");
    std::string message;
    EXPECT_EQ(ErrorCode([&] { manager.CurrentIndex(); }, &message), UDBERR_NOSUCHINDEX);
    EXPECT_NE(message.find("nowhere"), std::string::npos);

    // The fields must be the first ones of the index in its own order. {"A"} and {"a", "b"} fit
    // byAB, but b alone is not its start, and three fields are more than it has. No match gives a
    // null pointer, not an error.
    EXPECT_EQ(manager.FindIndexForFields({"A"}, false), manager.FindIndex("byAB"));
    EXPECT_EQ(manager.FindIndexForFields({"a", "b"}, false), manager.FindIndex("byAB"));
    EXPECT_EQ(manager.FindIndexForFields({"b"}, false), nullptr);
    EXPECT_EQ(manager.FindIndexForFields({"a", "b", "c"}, false), nullptr);
    EXPECT_EQ(manager.FindIndexForFields({"Name"}, false), manager.FindIndex("byName"));
    EXPECT_EQ(manager.FindIndexForFields({"Name"}, true), nullptr);
}

// MoveBy answers whether all steps were made, and a failed move still keeps the steps that
// succeeded. The indexes hold records 1 to 5 in order, and the cursor starts on 4.
TEST_F(IndexManager, MoveByStopsAtTheFirstStepThatFails) {
    Build(false);
    for (int i = 1; i <= 5; ++i)
        Append(Record(uint32_t(i), std::to_string(i) + "n", i, 0, i));
    TIndexItem& byAB = *manager.FindIndex("byAB");
    byAB.SetKeyFromRecord(Record(4, "4n", 4, 0, 4).data(), fields.RecordSize);
    ASSERT_EQ(byAB.SearchKey(smEqual), 0);
    EXPECT_FALSE(byAB.MoveBy(3)); // from the second-last record: one step
    EXPECT_EQ(byAB.GetRecordAddress(), 5u);
    EXPECT_TRUE(byAB.MoveBy(0));
    // From 5 three steps back reach 2. The next move of two gets only as far as 1 and answers
    // false.
    EXPECT_TRUE(byAB.MoveBy(-3));
    EXPECT_EQ(byAB.GetRecordAddress(), 2u);
    EXPECT_FALSE(byAB.MoveBy(-2));
    EXPECT_EQ(byAB.GetRecordAddress(), 1u);
}

TEST_F(IndexManager, CreateIndexesFreesTheOldTreesInMemory) {
    Build(false);
    CheckCreateIndexes();
}

// The same check on disk, since each kind of storage has to release the blocks itself.
TEST_F(IndexManager, CreateIndexesFreesTheOldTreesOnDisk) {
    Build(true);
    CheckCreateIndexes();
}

TEST_F(IndexManager, KeyFieldsMustNameAnIndexAndEveryIndexNeedsSome) {
    Build(false);
    TKeyFields stray;
    // Works on copies, so that the fixture's own key fields stay whole for the cases that follow.
    stray.Assign(keys);
    stray.Items(0)->IndexName = "ghost";
    std::string message;
    EXPECT_EQ(ErrorCode([&] { manager.AssignKeyFields(stray); }, &message), UDBERR_NOSUCHINDEX);
    EXPECT_NE(message.find("ghost"), std::string::npos);

    TKeyFields without;
    without.Assign(keys);
    without.Delete(0); // byName loses its only key field
    EXPECT_EQ(ErrorCode([&] { manager.AssignKeyFields(without); }, &message), UDBERR_INTERNAL);
    EXPECT_NE(message.find("KeyBuffers invalid"), std::string::npos);

    TKeyFields noMarker;
    noMarker.Assign(keys);
    // Name is a text field, and without the offset of its length the key cannot be read from a
    // record.
    noMarker.Items(0)->SizeMarkerOffset = 0;
    EXPECT_EQ(ErrorCode([&] { manager.AssignKeyFields(noMarker); }, &message), UDBERR_INTERNAL);
    EXPECT_NE(message.find("KeyBuffers invalid"), std::string::npos);
}

// Takes away one precondition of Open at a time: the sort function, the storage and a root. The
// messages are compared as they are spelled in the library, so a change there must be made here
// too.
TEST_F(IndexManager, OpenNeedsASortOrderStorageAndInitialisedRoots) {
    Build(false);
    manager.Close();
    std::string message;
    TIndexManager unsorted;
    EXPECT_EQ(ErrorCode([&] { unsorted.Open(); }, &message), UDBERR_INTERNAL);
    EXPECT_NE(message.find("Sort function not assinged"), std::string::npos);

    // Gives the manager everything but the storage, so that the first Open can fail for that
    // reason alone. It is called again after Close, which ends the previous attempt.
    auto prepared = [&] {
        manager.SetCompareString(CompareStringFor(soASCII));
        manager.Assign(defs);
        manager.AssignKeyFields(keys);
        manager.SetTableHeader(header);
    };
    prepared();
    EXPECT_EQ(ErrorCode([&] { manager.Open(); }, &message), UDBERR_INTERNAL);
    EXPECT_NE(message.find("IO Interface is unassigned"), std::string::npos);
    manager.Close();

    prepared();
    manager.SetIOInterface(&storage->IO());
    // Slot 1 belongs to byAB. One root of 0 is enough to make Open fail as a whole.
    header->SetIndexRoot(1, 0);
    EXPECT_EQ(ErrorCode([&] { manager.Open(); }, &message), UDBERR_INTERNAL);
    EXPECT_NE(message.find("Not initialized"), std::string::npos);
}

TEST_F(IndexManager, DefinitionsTheNodesOrTheSearchBuffersCannotHoldAreRefused) {
    Build(false);
    manager.Close();
    // Damages a copy of the definitions, hands everything to the manager afresh and closes it
    // again, so that one case leaves nothing for the next.
    auto openWith = [&](const std::function<void(TInternalIndexDefs&)>& damage) {
        TInternalIndexDefs read;
        read.Assign(defs);
        damage(read);
        manager.SetCompareString(CompareStringFor(soANSI));
        manager.Assign(read);
        manager.AssignKeyFields(keys);
        manager.SetIOInterface(&storage->IO());
        manager.SetTableHeader(header);
        int32_t code = ErrorCode([&] { manager.Open(); });
        manager.Close();
        return code;
    };
    // The undamaged definitions open, which shows that the errors below come from the damage.
    EXPECT_EQ(openWith([](TInternalIndexDefs&) {}), 0);
    EXPECT_EQ(openWith([](TInternalIndexDefs& d) { d.Items(0)->IndexPageSize = 8192; }),
              UDBERR_INDEXCORRUPT);
    // byName needs 34 bytes, so 20 contradicts its fields. A size of 501 is over the limit of 500
    // and is reported as a key size error instead.
    EXPECT_EQ(openWith([](TInternalIndexDefs& d) { d.Items(0)->MaximumKeySize = 20; }),
              UDBERR_INDEXCORRUPT);
    EXPECT_EQ(openWith([](TInternalIndexDefs& d) { d.Items(0)->MaximumKeySize = 501; }),
              UDBERR_KEYSIZE);
    // byAB has two fields and one byte of bitmap, so its data must start at 1.
    EXPECT_EQ(openWith([](TInternalIndexDefs& d) { d.Items(1)->KeyDataOffset = 3; }),
              UDBERR_INDEXCORRUPT);
    // Nor is a new root made for a node of another size.
    TIndexItem& item = *manager.Add();
    item.Assign(*defs.Items(0));
    item.IndexPageSize = 2048;
    // Passed on again after Add, so that the new item has storage and is refused for its node
    // size.
    manager.SetIOInterface(&storage->IO());
    EXPECT_EQ(ErrorCode([&] { item.CreateEmpty(); }), UDBERR_INDEXCORRUPT);

    // A new definition with a text key over 255 bytes, or entries over 500;
    // a refused one leaves the table's key fields as they were.
    TInternalFieldItem& longText = AddField("long", data::ftString, 256);
    // The new field needs its offsets before AddKey copies them.
    fields.SetDefaultOffsets();
    AddKey("long", "byLong");
    TInternalIndexDef& byLong = AddDef("byLong", 3);
    int32_t keyCount = keys.Count();
    // byLong is not unique, so preparing it would add a hidden field. The refusal must come before
    // that, and the unchanged count shows it.
    EXPECT_EQ(ErrorCode([&] { PrepareIndexDef(byLong, keys); }), UDBERR_FIELDLENGTH);
    EXPECT_EQ(keys.Count(), keyCount);
    byLong.Unique = true;
    // The size is set in both places because the key field holds its own copy. Now the entry takes
    // 10 + 1 + 2 + 250 = 263 bytes; the second text of 250 raises it to 515, over 500.
    longText.FieldSize = 250;
    keys.FindKeyField("long")->FieldSize = 250;
    EXPECT_EQ(ErrorCode([&] { PrepareIndexDef(byLong, keys); }), 0);
    AddField("long2", data::ftString, 250);
    fields.SetDefaultOffsets();
    AddKey("long2", "byLong");
    EXPECT_EQ(ErrorCode([&] { PrepareIndexDef(byLong, keys); }), UDBERR_KEYSIZE);
}

// Copying from a manager keeps the key fields, the root and the depth of each index. A plain
// definition carries no key fields, so assigning one must not leave the old ones in place.
TEST_F(IndexManager, ItemsCopyDefinitionsAndOtherItems) {
    Build(false);
    Append(Record(1, "x", 1, 1, 1.0));
    manager.WriteRootsToHeader();
    TIndexManager copy;
    copy.Assign(manager);
    ASSERT_EQ(copy.Count(), 3);
    const TIndexItem& source = *manager.Items(1);
    const TIndexItem& item = *copy.Items(1);
    EXPECT_EQ(item.IndexName, "byAB");
    EXPECT_TRUE(item.Primary);
    EXPECT_EQ(item.KeyFields.Count(), 2);
    EXPECT_EQ(item.Root, source.Root);
    EXPECT_EQ(item.Depth, source.Depth);
    EXPECT_EQ(item.MaximumKeySize, source.MaximumKeySize);
    // From a definition the key fields are emptied.
    TIndexItem fromDef;
    // Filled beforehand, so that the count of 0 below is the work of Assign and not the state of a
    // new item.
    fromDef.KeyFields.Assign(source.KeyFields);
    fromDef.Assign(*defs.Items(2));
    EXPECT_EQ(fromDef.IndexName, "byDeliver");
    EXPECT_FALSE(fromDef.Unique);
    EXPECT_EQ(fromDef.KeyFields.Count(), 0);
    EXPECT_EQ(fromDef.MaximumKeySize, defs.Items(2)->MaximumKeySize);
}
