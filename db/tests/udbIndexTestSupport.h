// Fixtures of the index tests: a record layout of a few key fields, a tree
// over memory or disk blocks, and a walk that checks every invariant of a
// tree and answers its record addresses in key order.
#pragma once

#include "udbTestSupport.h"

#include "db/udbIndexUnit.h"

#include <cstring>
#include <string>
#include <vector>

namespace udbtest {

struct TFieldSpec {
    data::TFieldType Type = data::ftInteger;
    int32_t TextSize = 0; // bytes of a text field
    bool Descending = false;
    bool CaseInsensitive = false;
};

// Index node blocks in memory or in a fresh database file (its pages
// enciphered when asked).
class TIndexStorage {
public:
    explicit TIndexStorage(bool onDisk, bool enciphered = false) {
        if (!onDisk) {
            io_ = std::make_unique<udb::TMemoryIOInterface>();
            io_->BlockSize = udb::IndexNodeSize;
            return;
        }
        path_ = folder_.Path + "index.udb";
        udb::CreateDatabaseFile(path_, {});
        disk_ = OpenDatabase(path_);
        auto io = std::make_unique<udb::TDiskIOInterface>();
        io->DiskMgr = disk_.get();
        io->BlockSize = udb::IndexNodeSize;
        io->TableId = 5;
        io->Usage = udb::BlockUsageIndexNodes;
        io->GlobalHeaderItem = udb::ghiIndexNodeFirstEmpty;
        io->Flags = udb::pfCached | (enciphered ? udb::pfEnciphered : 0);
        io->Open();
        io_ = std::move(io);
    }
    udb::TBaseIOInterface& IO() { return *io_; }
    udb::TDiskMgr* Disk() { return disk_.get(); }

private:
    TempFolder folder_;
    std::string path_;
    std::unique_ptr<udb::TDiskMgr> disk_;
    std::unique_ptr<udb::TBaseIOInterface> io_;
};

// Records of a header, one null flag per field and the fields' data, and a
// tree keyed on those fields (and the hidden record identifier when the
// index is not unique).
class TIndexHarness {
public:
    TIndexHarness(std::vector<TFieldSpec> specs, udb::TBaseIOInterface& io,
                  udb::TSortOrder order = udb::soANSI, bool unique = true)
        : Specs(std::move(specs)) {
        int32_t n = static_cast<int32_t>(Specs.size());
        int32_t offset = udb::RecordHeaderSize + n;
        udb::TKeyFields keys;
        for (int32_t i = 0; i < n; ++i) {
            const TFieldSpec& spec = Specs[i];
            udb::TKeyFieldItem& key = *keys.Add();
            key.FieldName = std::string("F") + std::to_string(i);
            key.DataType = spec.Type;
            key.NullFlagOffset = udb::RecordHeaderSize + i;
            key.PhysicalFieldNo = i;
            key.IndexName = "idx";
            key.Descending = spec.Descending;
            key.CaseInsensitive = spec.CaseInsensitive;
            key.KeyIndex = i;
            bool text = spec.Type == data::ftString || spec.Type == data::ftWideString;
            if (text) {
                key.SizeMarkerOffset = offset;
                offset += 2;
                key.FieldSize = spec.TextSize;
            } else {
                key.FieldSize = udb::CoreDataSize(spec.Type);
            }
            key.RecBufOffset = offset;
            offset += key.FieldSize;
        }
        RecordSize = offset;
        udb::TInternalIndexDef def;
        def.IndexName = "idx";
        def.Unique = unique;
        udb::PrepareIndexDef(def, keys);
        MaxKeySize = def.MaximumKeySize;
        Tree.KeyFields.Assign(keys);
        Tree.KeyFields.NullBitmapSize = def.KeyDataOffset;
        Tree.MaxKeySize = def.MaximumKeySize;
        Tree.IOInterface = &io;
        Tree.CompareString = udb::CompareStringFor(order);
        Tree.RootRef = &Root;
        Tree.DepthRef = &Depth;
        Tree.CreateRoot();
        Tree.Open();
    }

    std::vector<uint8_t> NewRecord(uint32_t id) const {
        std::vector<uint8_t> record(RecordSize, 0);
        record[udb::RecordStatusOffset] = udb::RecordStatusLive;
        udb::StoreBlockInt(record.data() + udb::RecordIdOffset, id);
        return record;
    }
    const udb::TKeyFieldItem& Key(int32_t i) const { return *Tree.KeyFields.Items(i); }
    // Sets field i: a text from its bytes, any other type from its data.
    void Set(std::vector<uint8_t>& record, int32_t i, const void* data, int32_t size) const {
        const udb::TKeyFieldItem& key = Key(i);
        record[key.NullFlagOffset] = 1;
        if (key.IsText()) udb::StoreBlockWord(record.data() + key.SizeMarkerOffset, uint16_t(size));
        std::memcpy(record.data() + key.RecBufOffset, data, size);
    }
    template <class T> void SetValue(std::vector<uint8_t>& record, int32_t i, T value) const {
        Set(record, i, &value, sizeof(T));
    }
    void SetText(std::vector<uint8_t>& record, int32_t i, const std::string& text) const {
        Set(record, i, text.data(), static_cast<int32_t>(text.size()));
    }
    void SetWide(std::vector<uint8_t>& record, int32_t i, const std::u16string& text) const {
        Set(record, i, text.data(), static_cast<int32_t>(2 * text.size()));
    }

    // Builds the record's key and inserts it with the record's identifier as
    // its address; answers the insertion's result.
    int32_t Add(const std::vector<uint8_t>& record) {
        Tree.SetKeyFromRecord(record.data(), RecordSize);
        Tree.SearchKey(udb::smEqual);
        Tree.SetKeyAddress(udb::ReadRecordInt(record.data(), udb::RecordIdOffset));
        return Tree.Insert();
    }
    // Finds the record's key exactly and deletes it.
    bool Remove(const std::vector<uint8_t>& record) {
        Tree.SetKeyFromRecord(record.data(), RecordSize);
        if (Tree.SearchKey(udb::smEqual) != 0) return false;
        Tree.Delete();
        return true;
    }
    // A record holding one integer, for the many tests keyed on one.
    int32_t AddInt(int32_t value) {
        std::vector<uint8_t> record = NewRecord(static_cast<uint32_t>(value) + 1000);
        SetValue<int32_t>(record, 0, value);
        return Add(record);
    }
    int32_t SearchInt(int32_t value, int32_t mode) {
        Tree.SetKeyFromVariants({rtl::TVariant(value)});
        return Tree.SearchKey(mode);
    }

    std::vector<TFieldSpec> Specs;
    int32_t RecordSize = 0;
    int32_t MaxKeySize = 0;
    uint32_t Root = 0;
    uint32_t Depth = 0;
    udb::TBTree Tree;
};

// Walks the whole tree from its root and checks: every node is valid and at
// its level, only a root leaf may be empty, leaf entries ascend strictly,
// each interior entry holds its child's first key and leaf count, the
// leaves chain both ways in key order. Answers the record addresses in
// key order. Failures are test failures, reported with their place.
class TTreeWalk {
public:
    TTreeWalk(udb::TBTree& tree, udb::TBaseIOInterface& io) : tree_(tree), io_(io) {}

    std::vector<uint32_t> Run() {
        addresses_.clear();
        keys_.clear();
        leaves_.clear();
        previous_.clear();
        depth_ = static_cast<int32_t>(*tree_.DepthRef);
        EXPECT_GE(depth_, 1);
        Node(*tree_.RootRef, 0);
        for (size_t i = 0; i < leaves_.size(); ++i) {
            uint32_t prior = i > 0 ? leaves_[i - 1].Address : 0;
            uint32_t next = i + 1 < leaves_.size() ? leaves_[i + 1].Address : 0;
            EXPECT_EQ(leaves_[i].Prior, prior) << "leaf " << i;
            EXPECT_EQ(leaves_[i].Next, next) << "leaf " << i;
        }
        return addresses_;
    }

private:
    struct TLeaf {
        uint32_t Address, Next, Prior;
    };

    // Answers the number of leaf entries below the node.
    int64_t Node(uint32_t address, int32_t level) {
        int32_t m = tree_.MaxKeySize;
        std::vector<uint8_t> block(udb::IndexNodeSize);
        io_.ReadBlock(address, udb::IndexNodeSize, block.data());
        bool leaf = udb::LoadBlockInt(block.data()) == 1;
        int32_t used = static_cast<int32_t>(udb::LoadBlockInt(block.data() + 4));
        EXPECT_EQ(leaf, level == depth_ - 1) << "node " << address;
        EXPECT_EQ(used % m, 0);
        if (level > 0) {
            EXPECT_GT(used, 0) << "empty node " << address;
        }
        const uint8_t* entries = block.data() + udb::NodeHeaderSize;
        if (leaf) {
            leaves_.push_back({address, udb::LoadBlockInt(block.data() + 8),
                               udb::LoadBlockInt(block.data() + 12)});
            for (int32_t offset = 0; offset < used; offset += m) {
                const uint8_t* entry = entries + offset;
                EXPECT_EQ(udb::LoadBlockWord(entry), m);
                if (!previous_.empty()) {
                    EXPECT_EQ(tree_.CompareKeys(0, nullptr, previous_.data(), entry, nullptr), 1)
                        << "keys out of order at entry " << addresses_.size();
                }
                previous_.assign(entry, entry + m);
                keys_.push_back(previous_);
                addresses_.push_back(udb::LoadBlockInt(entry + udb::EntryAddressOffset));
            }
            return used / m;
        }
        int64_t total = 0;
        for (int32_t offset = 0; offset < used; offset += m) {
            const uint8_t* entry = entries + offset;
            size_t firstEntry = keys_.size();
            int64_t count = Node(udb::LoadBlockInt(entry + udb::EntryAddressOffset), level + 1);
            EXPECT_EQ(udb::LoadBlockInt(entry + udb::EntryCountOffset), uint64_t(count));
            // The entry carries the key of the first leaf entry below it.
            if (keys_.size() > firstEntry) {
                EXPECT_EQ(0,
                          std::memcmp(keys_[firstEntry].data() + udb::EntryBitmapOffset,
                                      entry + udb::EntryBitmapOffset, m - udb::EntryBitmapOffset))
                    << "separator in node " << address;
            }
            total += count;
        }
        return total;
    }

    udb::TBTree& tree_;
    udb::TBaseIOInterface& io_;
    int32_t depth_ = 0;
    std::vector<uint32_t> addresses_;
    std::vector<std::vector<uint8_t>> keys_;
    std::vector<TLeaf> leaves_;
    std::vector<uint8_t> previous_;
};

} // namespace udbtest
