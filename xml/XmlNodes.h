// The classes behind the library's interfaces: the name table, node lists
// and the node kinds. Internal to the library; callers use XmlCore.h.
#pragma once

#include "xml/XmlCore.h"
#include "xml/XmlText.h"
#include "xml/XmlValue.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class TXmlNode;
enum class TXmlMessage;
class TXmlDocument;

class TXmlBase : public rtl::TInterfacedObject, public virtual IXmlBase {
public:
    [[gnu::always_inline]] static void* operator new(size_t size) { return XmlAllocate(size); }
    [[gnu::always_inline]] static void operator delete(void* p, size_t size) noexcept {
        XmlFree(p, size);
    }

    TXmlBase* GetObject() override { return this; }
    // Final, so that a counted pointer to a library class counts without a
    // virtual call: a parsed tree holds several references per node.
    int32_t _AddRef() final { return TInterfacedObject::_AddRef(); }
    int32_t _Release() final { return TInterfacedObject::_Release(); }
};

// Capacity after a full array of `capacity` items: +4 while below 9, +16
// while 64 or less, then a quarter more.
int32_t GrowCapacity(int32_t capacity);

// Names by id. A name is found again through an open-addressing index
// keyed by a hash with a secret key of the process, so no set of names
// can be made to collide there: interning a name costs one hash lookup or
// insert whatever the names are. The stored form knows another layout,
// buckets of ids by a simple hash of the name (BucketOf), which anyone can
// make collide; the table answers that layout when written and searches
// only the index. A loaded table finds what a search of its stored
// buckets would: the first id with that name in the name's own bucket,
// none when the name is stored only in another bucket. Names are never
// removed, so their characters lie in chunks that live as long as the
// table.
class TXmlNameTable : public TXmlBase, public virtual IXmlNameTable {
public:
    // A table with the predefined names as ids 0 to 4.
    explicit TXmlNameTable(int32_t bucketCount = XmlNameTableBuckets);
    // A table for a loader: it appends the stored names in id order, then
    // the ids of the stored buckets, then calls FinishLoading.
    struct Stored {};
    TXmlNameTable(Stored, int32_t bucketCount);
    TXmlNameTable(const TXmlNameTable&) = delete;
    TXmlNameTable& operator=(const TXmlNameTable&) = delete;

    int32_t GetID(std::string_view name) override;
    // Interning in two steps, for a reader of many names: the hash of a
    // name, whose slot can be fetched ahead while other work goes on, then
    // the id of the (non-empty) name by that hash.
    uint32_t KeyedHash(std::string_view name) const;
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash >> slotShift_]); }
    // Once the slot is at hand: fetches ahead the characters a lookup by
    // hash compares first, so a batch of lookups overlaps those misses too.
    void PrefetchName(uint32_t hash) const {
        const TSlot& slot = slots_[hash >> slotShift_];
        if (slot.hash == hash && slot.entry != FreeEntry) __builtin_prefetch(Entry(slot.entry));
    }
    int32_t GetID(std::string_view name, uint32_t hash) { return Intern(name, hash).id; }
    // The id of the (non-empty) name and the table's copy of it. Inline, as
    // are the steps of a new name: a reader interns name after name.
    struct TInterned {
        int32_t id;
        std::string_view name;
    };
    [[gnu::always_inline]] TInterned Intern(std::string_view name, uint32_t hash) {
        TSlot& slot = Probe(name, hash);
        if (slot.entry == FreeEntry) {
            // A new entry is not read back: its line may not have reached
            // the cache yet, and a load of bytes just stored would wait.
            Occupy(slot, hash, AppendName(name)); // may move the slots, not the entry
            return {NameCount() - 1, {free_ - name.size(), name.size()}};
        }
        const char* at = Entry(slot.entry);
        return {HeadOf(at).id, {at + HeadBytes, name.size()}};
    }
    // Makes room for more names, so that they are interned without the
    // index growing on the way.
    void Reserve(size_t more);
    // How many more names fit before the index grows.
    size_t Room() const { return slotCount_ / 2 - indexed_; }
    std::string GetName(int32_t id) override { return std::string(NameOf(id)); }

    // The name of id; empty for an id the table does not hold. The view
    // lasts as long as the table.
    [[gnu::always_inline]] std::string_view NameOf(int32_t id) const {
        if (!HoldsID(id)) return {};
        const char* at = Entry(entries_[id]);
        return {at + HeadBytes, HeadOf(at).size};
    }
    int32_t NameCount() const { return static_cast<int32_t>(entries_.size()); }
    // Whether GetID answers id for its name: true of every id interned
    // since the table was made or loaded (a stored table may repeat a name).
    bool Interned(int32_t id) const { return id >= storedNames_ && id < NameCount(); }
    bool HoldsID(int32_t id) const { return id >= 0 && id < NameCount(); }
    int32_t BucketCount() const { return bucketCount_; }
    int32_t BucketOf(std::string_view name) const;

    void AppendStoredName(std::string_view name) { AppendName(name); }
    // bucket lies in 0 to BucketCount() - 1 and id is held.
    void AppendStoredID(int32_t bucket, int32_t id) { storedIDs_.push_back({bucket, id}); }
    // Indexes the names the stored buckets find and interns the predefined
    // names (as new ids when the stored table lacks them).
    void FinishLoading();

    // The stored layout: bucket b holds ids[starts[b]] to ids[starts[b + 1] - 1]
    // in order, the ids a loaded table stored there followed by the ids
    // added since whose names hash to b.
    struct TBucketLayout {
        std::vector<int32_t> starts, ids;
    };
    TBucketLayout BucketLayout() const;

    int32_t TextID = 0, CDATASectionID = 1, CommentID = 2, DocumentID = 3, XmlID = 4;

private:
    // A name's entry in the chunks: its id, its size, then its characters.
    // A slot holds the hash and where the entry lies (the chunk's index in
    // the high half, the offset in the low), so a lookup touches the slot
    // and the entry, nothing between them, and a slot stays 8 bytes.
    struct TSlot {
        uint32_t hash;
        uint32_t entry;
    };
    // No entry lies there (the first chunk leaves its first bytes unused),
    // so a fresh index is all zero bytes, which the allocator clears fast.
    static constexpr uint32_t FreeEntry = 0;
    const char* Entry(uint32_t entry) const {
        return chunks_[entry >> 16].get() + (entry & 0xFFFF);
    }
    struct TEntryHead {
        int32_t id;
        uint32_t size;
    };
    static constexpr size_t HeadBytes = sizeof(TEntryHead);
    static TEntryHead HeadOf(const char* entry) {
        TEntryHead head;
        std::memcpy(&head, entry, HeadBytes);
        return head;
    }
    static bool SameName(const char* entry, std::string_view name) {
        return HeadOf(entry).size == name.size() &&
               XmlSameBytes(entry + HeadBytes, name.data(), name.size());
    }
    struct TStoredID {
        int32_t bucket, id;
    };

    void InternPredefined();
    // Gives the name the next id and answers its new entry.
    [[gnu::always_inline]] uint32_t AppendName(std::string_view name) {
        size_t need = HeadBytes + name.size();
        if (need > room_) [[unlikely]]
            NewChunk(need);
        TEntryHead head{NameCount(), static_cast<uint32_t>(name.size())};
        std::memcpy(free_, &head, HeadBytes);
        XmlCopyBytes(free_ + HeadBytes, name.data(), name.size());
        uint32_t entry = freeEntry_;
        entries_.push_back(entry);
        free_ += need;
        room_ -= need;
        freeEntry_ += static_cast<uint32_t>(need);
        return entry;
    }
    // Starts a chunk with room for need bytes.
    [[gnu::noinline]] void NewChunk(size_t need);
    // The slot holding name, or the free slot where it belongs.
    [[gnu::always_inline]] TSlot& Probe(std::string_view name, uint32_t hash) {
        size_t mask = slotCount_ - 1;
        for (size_t i = hash >> slotShift_;; i = (i + 1) & mask) {
            TSlot& slot = slots_[i];
            if (slot.entry == FreeEntry || (slot.hash == hash && SameName(Entry(slot.entry), name)))
                return slot;
        }
    }
    [[gnu::always_inline]] void Occupy(TSlot& slot, uint32_t hash, uint32_t entry) {
        slot = {hash, entry};
        if (++indexed_ * 2 > slotCount_) [[unlikely]]
            Rehash(slotCount_ * 2);
    }
    [[gnu::noinline]] void Rehash(size_t slotCount);

    int32_t bucketCount_;
    const uint64_t* key_;           // the process's secret
    std::vector<uint32_t> entries_; // by id
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    size_t room_ = 0;
    uint32_t freeEntry_ = 0; // the entry that would lie at free_
    // A slot's place is the top bits of the hash. An array, not a vector:
    // a new one is cleared as one block rather than slot by slot.
    std::unique_ptr<TSlot[]> slots_;
    size_t slotCount_ = 0;
    int slotShift_ = 32;
    size_t indexed_ = 0;
    // Names and bucket entries read from a stored table; names after them
    // were added since and sit in the buckets their names hash to.
    int32_t storedNames_ = 0;
    std::vector<TStoredID> storedIDs_;
};

// The library's one shared name table.
TXmlNameTable& SharedNameTable();

// Counted references to nodes, in order. The children of a node give their
// owner to the operations that change them, which keep the nodes' parent
// pointers (and move a node into the owner's name table); a free-standing
// list gives none.
class TXmlChildren {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TXmlNode* Item(int32_t index) const { return items_[index].Get(); }
    int32_t IndexOf(const TXmlNode* node) const;
    void Reserve(int32_t capacity);
    // Index -1 (or one past the end) appends. The node must sit in no
    // other node's children.
    void Insert(TXmlNode* owner, int32_t index, TXmlNode* node);
    // Appends nodes a loader made for the owner, which they name as their
    // parent, in its name table, taking over the count the loader holds on
    // each; the array grows to just their number.
    [[gnu::always_inline]] void AppendLoaded(TXmlNode* const* nodes, size_t count) {
        items_.append(nodes, count, rtl::TIntfPtr<TXmlNode>::Adopt);
    }
    void Delete(TXmlNode* owner, int32_t index);
    void Replace(TXmlNode* owner, int32_t index, TXmlNode* node);
    void Clear(TXmlNode* owner);

private:
    TXmlArray<rtl::TIntfPtr<TXmlNode>> items_;
};

// The interface to a list of nodes: the live children of its owner, or,
// without one, a free-standing list of its own.
class TXmlNodeList : public TXmlBase, public virtual IXmlNodeList {
public:
    explicit TXmlNodeList(TXmlNode* owner) : Owner(owner) {}

    int32_t GetCount() override { return Items().Count(); }
    IXmlNodePtr GetItem(int32_t index) override;
    std::string GetXml() override;

    const TXmlChildren& Items() const;
    void Append(TXmlNode* node) { own_.Insert(nullptr, -1, node); }

    TXmlNode* Owner; // not counted; cleared when the owner goes

private:
    TXmlChildren own_;
};

struct TXmlAttrData {
    int32_t NameID;
    TXmlValue Value;
};

class TXmlNode : public TXmlBase, public virtual IXmlNode {
public:
    // Inline into each kind's constructor and destructor, where the layout
    // is known and the virtual bases' table pointers are plain stores; out
    // of line they are read through the construction tables, for every
    // node a loader makes and every node a freed tree lets go.
    [[gnu::always_inline]] explicit TXmlNode(TXmlNameTable* nameTable, int32_t nameID = -1)
        : NameID(nameID), NameTable(nameTable) {}
    [[gnu::always_inline]] ~TXmlNode() override {
        if (Children.Count() > 0) Children.Clear(this);
        if (ChildList) ChildList->Owner = nullptr;
    }

    int32_t ChildCount() const { return Children.Count(); }
    TXmlNode* Child(int32_t index) const { return Children.Item(index); }
    void InsertChild(int32_t index, TXmlNode* node) { Children.Insert(this, index, node); }
    void DeleteChild(int32_t index) { Children.Delete(this, index); }
    virtual void SetNodeNameID(int32_t) {}
    // The owning document's keep-whitespace flag, or the library default.
    bool KeepsWhitespace();
    // Attribute lookup by id; -1 when absent.
    int32_t AttrIndex(int32_t nameID) const;
    const TXmlValue* FindAttr(int32_t nameID) const;
    // Stores value, adding the attribute at the end when new.
    void SetAttr(int32_t nameID, TXmlValue value);
    void ReplaceNameTable(TXmlNameTable* nameTable);

    // IXmlNode
    IXmlNameTablePtr GetNameTable() override { return NameTable.Get(); }
    std::string GetNodeName() override { return NameTable->GetName(GetNodeNameID()); }
    int32_t GetDataType() override { return rtl::varString; }
    TVariant GetVarValue() override { return GetText(); }
    void SetVarValue(const TVariant& value) override;
    std::string GetXml() override;
    IXmlNodePtr GetParentNode() override { return Parent; }
    IXmlDocumentPtr GetOwnerDocument() override;
    IXmlNodeListPtr GetChildNodes() override;
    void AppendChild(const IXmlNodePtr& child) override;
    void InsertBefore(const IXmlNodePtr& child, const IXmlNodePtr& before) override;
    void ReplaceChild(const IXmlNodePtr& newChild, const IXmlNodePtr& oldChild) override;
    int32_t RemoveChild(const IXmlNodePtr& child) override;
    IXmlElementPtr AppendElementByID(int32_t nameID) override;
    IXmlElementPtr AppendElement(std::string_view name) override;
    IXmlNodePtr AppendText(std::string_view text) override;
    IXmlNodePtr AppendCDATA(std::string_view text) override;
    IXmlNodePtr AppendComment(std::string_view text) override;
    IXmlNodePtr AppendProcessingInstructionByID(int32_t targetID, std::string_view data) override;
    IXmlNodePtr AppendProcessingInstruction(std::string_view target,
                                            std::string_view data) override;
    std::string GetChildText(std::string_view name, const std::string& defaultText) override;
    std::string GetChildTextByID(int32_t nameID, const std::string& defaultText) override;
    void SetChildText(std::string_view name, std::string_view value) override;
    void SetChildTextByID(int32_t nameID, std::string_view value) override;
    IXmlNodePtr NeedChildByID(int32_t nameID) override;
    IXmlNodePtr NeedChild(std::string_view name) override;
    IXmlNodePtr EnsureChildByID(int32_t nameID) override;
    IXmlNodePtr EnsureChild(std::string_view name) override;
    void RemoveAllChildren() override;
    IXmlNodeListPtr FindChildElements(std::string_view name) override;
    IXmlNodePtr FindChildElement(std::string_view name) override;
    IXmlElementPtr FindChildElementByAttr(std::string_view name, std::string_view attrName,
                                          const TVariant& attrValue) override;

    int32_t GetAttrCount() override { return static_cast<int32_t>(Attrs.size()); }
    int32_t GetAttrNameID(int32_t index) override;
    std::string GetAttrName(int32_t index) override;
    void RemoveAttr(std::string_view name) override;
    void RemoveAttrByID(int32_t nameID) override;
    void RemoveAllAttrs() override { Attrs.clear(); }
    bool AttrExistsByID(int32_t nameID) override { return AttrIndex(nameID) >= 0; }
    bool AttrExists(std::string_view name) override;
    int32_t GetAttrTypeByID(int32_t nameID) override;
    int32_t GetAttrType(std::string_view name) override;
    TVariant GetAttrVarByID(int32_t nameID, const TVariant& defaultValue) override;
    TVariant GetAttrVar(std::string_view name, const TVariant& defaultValue) override;
    void SetAttrVarByID(int32_t nameID, const TVariant& value) override;
    void SetAttrVar(std::string_view name, const TVariant& value) override;
    std::string NeedAttrByID(int32_t nameID) override;
    std::string NeedAttr(std::string_view name) override;
    std::string GetAttrStringByID(int32_t nameID, const std::string& defaultValue) override;
    std::string GetAttrString(std::string_view name, const std::string& defaultValue) override;
    void SetAttrStringByID(int32_t nameID, std::string_view value) override;
    void SetAttrString(std::string_view name, std::string_view value) override;
    bool GetAttrBoolByID(int32_t nameID, bool defaultValue) override;
    bool GetAttrBool(std::string_view name, bool defaultValue) override;
    void SetAttrBoolByID(int32_t nameID, bool value) override;
    void SetAttrBool(std::string_view name, bool value) override;
    int32_t GetAttrIntByID(int32_t nameID, int32_t defaultValue) override;
    int32_t GetAttrInt(std::string_view name, int32_t defaultValue) override;
    void SetAttrIntByID(int32_t nameID, int32_t value) override;
    void SetAttrInt(std::string_view name, int32_t value) override;
    TDateTime GetAttrDateTimeByID(int32_t nameID, TDateTime defaultValue) override;
    TDateTime GetAttrDateTime(std::string_view name, TDateTime defaultValue) override;
    void SetAttrDateTimeByID(int32_t nameID, TDateTime value) override;
    void SetAttrDateTime(std::string_view name, TDateTime value) override;
    double GetAttrFloatByID(int32_t nameID, double defaultValue) override;
    double GetAttrFloat(std::string_view name, double defaultValue) override;
    void SetAttrFloatByID(int32_t nameID, double value) override;
    void SetAttrFloat(std::string_view name, double value) override;
    int32_t GetAttrHex(std::string_view name, int32_t defaultValue) override;
    int32_t GetAttrHexByID(int32_t nameID, int32_t defaultValue) override;
    void SetAttrHex(std::string_view name, int32_t value, int32_t digits) override;
    void SetAttrHexByID(int32_t nameID, int32_t value, int32_t digits) override;
    int32_t GetAttrEnum(std::string_view name, const std::vector<std::string>& values,
                        int32_t defaultValue) override;
    int32_t GetAttrEnumByID(int32_t nameID, const std::vector<std::string>& values,
                            int32_t defaultValue) override;
    int32_t NeedAttrEnum(std::string_view name, const std::vector<std::string>& values) override;
    int32_t NeedAttrEnumByID(int32_t nameID, const std::vector<std::string>& values) override;
    TVariant GetValue(std::string_view path) override;
    void SetValue(std::string_view path, const TVariant& value) override;

    IXmlElementPtr AsElement() override { return nullptr; }
    IXmlNodePtr AsText() override { return nullptr; }
    IXmlNodePtr AsCDATASection() override { return nullptr; }
    IXmlNodePtr AsComment() override { return nullptr; }
    IXmlNodePtr AsProcessingInstruction() override { return nullptr; }

    // The name of an element or the target of a processing instruction;
    // the other kinds take theirs from the name table. Declared first, it
    // fills the room after the reference count.
    int32_t NameID;
    TXmlNode* Parent = nullptr; // not counted
    rtl::TIntfPtr<TXmlNameTable> NameTable;
    TXmlArray<TXmlAttrData> Attrs;
    TXmlChildren Children;
    rtl::TIntfPtr<TXmlNodeList> ChildList; // the interface to Children, made when first asked for

protected:
    int32_t ID(std::string_view name) { return NameTable->GetID(name); }
    // Takes a node that is to become a child out of its old place; a node
    // cannot go under itself or its own descendant. The caller holds it.
    void Detach(TXmlNode* child);
    // The first child with that name id, of any kind.
    TXmlNode* FirstChildNamed(int32_t nameID) const;
    TXmlNode* FirstChildElementNamed(int32_t nameID) const;
    void CopyAttrsTo(TXmlNode& clone) const { clone.Attrs = Attrs; }
    void CloneChildrenTo(TXmlNode& clone) const;
    [[noreturn]] void RaiseMissingAttr(int32_t nameID, TXmlMessage message);
    int32_t EnumIndex(int32_t nameID, const std::vector<std::string>& values, int32_t absentResult,
                      bool required);
};

// Collects the attributes a loader reads for one node, then hands them to
// the node in an array of exactly their number. A repeated name keeps its
// place and takes the later value, found in constant time: SetAttr's
// linear search would make an element with very many attributes quadratic.
class TXmlAttrLoader {
public:
    // The value to fill for the name: a new one, or the one an earlier
    // attribute of that name filled. Valid until the next call.
    TXmlValue& Slot(int32_t nameID) {
        size_t slotIndex = static_cast<size_t>(nameID) + 1;
        if (slotIndex >= slots_.size()) slots_.resize(slotIndex + 1, TSlot{0, 0});
        TSlot& slot = slots_[slotIndex];
        if (slot.round == round_) return attrs_[slot.index].Value;
        slot = {round_, count_++};
        return attrs_.emplace_back(TXmlAttrData{nameID, {}}).Value;
    }
    // Inline: a call would cost more than moving an element's few
    // attributes, and most elements have none.
    [[gnu::always_inline]] void MoveTo(TXmlNode& node);

private:
    struct TSlot {
        uint32_t round;
        int32_t index;
    };
    std::vector<TSlot> slots_; // by name id + 1
    std::vector<TXmlAttrData> attrs_;
    int32_t count_ = 0; // attrs_.size(), which the vector finds by a division
    uint32_t round_ = 1;
};

inline void TXmlAttrLoader::MoveTo(TXmlNode& node) {
    if (count_ == 0) return;
    node.Attrs.append(attrs_.data(), count_, [](TXmlAttrData& attr) { return std::move(attr); });
    attrs_.clear();
    count_ = 0;
    ++round_;
}

// The internal form of an interface argument.
TXmlNode* NodeOf(const IXmlNodePtr& node);

class TXmlElement : public TXmlNode, public virtual IXmlElement {
public:
    TXmlElement(TXmlNameTable* nameTable, int32_t nameID) : TXmlNode(nameTable, nameID) {}

    void SetNodeNameID(int32_t id) override { NameID = id; }
    IXmlNodePtr CloneNode(bool deep) override;
    int32_t GetNodeNameID() override { return NameID; }
    int32_t GetNodeType() override { return NODE_ELEMENT; }
    std::string GetText() override;
    void SetText(std::string_view text) override;
    int32_t GetDataType() override;
    TVariant GetVarValue() override;
    void SetVarValue(const TVariant& value) override;
    IXmlElementPtr AsElement() override { return this; }

    void ReplaceTextByCDATASection(std::string_view text) override;
    void ReplaceTextByBinaryData(const void* data, int32_t size, int32_t maxLineLength) override;
    std::vector<uint8_t> GetTextAsBinaryData() override;

    TXmlValue Value; // the element's own value while it has no children

private:
    void RemoveCharacterData();
};

class TXmlText : public TXmlNode {
public:
    TXmlText(TXmlNameTable* nameTable, TXmlValue value)
        : TXmlNode(nameTable), Value(std::move(value)) {}
    // The text is stored where it stays, not moved there. Inline: a loader
    // makes one for most runs of text.
    [[gnu::always_inline]] TXmlText(TXmlNameTable* nameTable, std::string_view text)
        : TXmlNode(nameTable) {
        Value.SetText(text);
    }

    IXmlNodePtr CloneNode(bool deep) override;
    int32_t GetNodeNameID() override { return NameTable->TextID; }
    int32_t GetNodeType() override { return NODE_TEXT; }
    std::string GetText() override;
    void SetText(std::string_view text) override { Value = TXmlValue(text); }
    int32_t GetDataType() override { return Value.Type(); }
    TVariant GetVarValue() override { return Value.ToVariant(); }
    void SetVarValue(const TVariant& value) override { Value = TXmlValue(value); }
    IXmlNodePtr AsText() override { return this; }

    TXmlValue Value;
};

class TXmlCharacterData : public TXmlNode {
public:
    // Inline, the text in a value: a loader makes one for every CDATA
    // section, and a short text then needs no memory of its own.
    [[gnu::always_inline]] TXmlCharacterData(TXmlNameTable* nameTable, std::string_view text)
        : TXmlNode(nameTable) {
        Value.SetText(text);
    }

    std::string GetText() override;
    void SetText(std::string_view text) override { Value = TXmlValue(text); }
    std::string_view Text() const { return Value.Text(); }

    TXmlValue Value; // always an 8-bit string
};

class TXmlCDATASection : public TXmlCharacterData {
public:
    [[gnu::always_inline]] TXmlCDATASection(TXmlNameTable* nameTable, std::string_view text)
        : TXmlCharacterData(nameTable, text) {}
    IXmlNodePtr CloneNode(bool deep) override;
    int32_t GetNodeNameID() override { return NameTable->CDATASectionID; }
    int32_t GetNodeType() override { return NODE_CDATA_SECTION; }
    IXmlNodePtr AsCDATASection() override { return this; }
};

class TXmlComment : public TXmlCharacterData {
public:
    [[gnu::always_inline]] TXmlComment(TXmlNameTable* nameTable, std::string_view text)
        : TXmlCharacterData(nameTable, text) {}
    IXmlNodePtr CloneNode(bool deep) override;
    int32_t GetNodeNameID() override { return NameTable->CommentID; }
    int32_t GetNodeType() override { return NODE_COMMENT; }
    IXmlNodePtr AsComment() override { return this; }
};

// A new text, CDATA or comment node for a loader, whose text, when it is
// too long to lie in place, follows the node in the node's own memory: one
// piece to carve and free instead of two, for most nodes of a body.
template <class TNode>
[[gnu::always_inline]] inline TNode* NewLoadedText(TXmlNameTable* nameTable,
                                                   std::string_view text) {
    size_t lent = TXmlValue::LentBytes(text.size());
    void* memory = XmlAllocate(sizeof(TNode) + lent);
    auto* node = ::new (memory) TNode(nameTable, std::string_view());
    char* bytes = static_cast<char*>(memory) + sizeof(TNode);
    XmlCopyBytes(bytes, text.data(), lent);
    node->Value.LendText(lent ? bytes : text.data(), text.size());
    return node;
}

class TXmlProcessingInstruction : public TXmlNode {
public:
    TXmlProcessingInstruction(TXmlNameTable* nameTable, int32_t targetID, std::string_view data)
        : TXmlNode(nameTable, targetID), Data(data) {}

    void SetNodeNameID(int32_t id) override { NameID = id; }
    IXmlNodePtr CloneNode(bool deep) override;
    int32_t GetNodeNameID() override { return NameID; }
    int32_t GetNodeType() override { return NODE_PROCESSING_INSTRUCTION; }
    std::string GetText() override { return std::string(Data.data(), Data.size()); }
    void SetText(std::string_view text) override { Data.assign(text); }
    IXmlNodePtr AsProcessingInstruction() override { return this; }

    TXmlString Data;
};

class TXmlDocument : public TXmlNode, public virtual IXmlDocument {
public:
    explicit TXmlDocument(TXmlNameTable* nameTable) : TXmlNode(nameTable) {}

    IXmlNodePtr CloneNode(bool deep) override;
    int32_t GetNodeNameID() override { return NameTable->DocumentID; }
    int32_t GetNodeType() override { return NODE_DOCUMENT; }
    std::string GetText() override;
    void SetText(std::string_view text) override;

    IXmlNodePtr GetDocumentElement() override;
    std::string GetBinaryXml() override;
    bool GetKeepWhitespace() override { return KeepWhitespace; }
    void SetKeepWhitespace(bool value) override { KeepWhitespace = value; }
    IXmlElementPtr NewDocumentByID(std::string_view version, std::string_view encoding,
                                   int32_t rootNameID) override;
    IXmlElementPtr NewDocument(std::string_view version, std::string_view encoding,
                               std::string_view rootName) override;
    IXmlElementPtr CreateElementByID(int32_t nameID) override;
    IXmlElementPtr CreateElement(std::string_view name) override;
    IXmlNodePtr CreateText(std::string_view text) override;
    IXmlNodePtr CreateCDATASection(std::string_view text) override;
    IXmlNodePtr CreateComment(std::string_view text) override;
    IXmlNodePtr CreateProcessingInstruction(std::string_view target,
                                            std::string_view data) override;
    IXmlNodePtr CreateProcessingInstructionByID(int32_t targetID, std::string_view data) override;
    void LoadFromString(const std::string& text) override;
    void LoadBinaryFromString(const std::string& data) override;
    void LoadFromStream(rtl::TStream& stream) override;
    void LoadFromFile(const std::string& fileName) override;
    void LoadFromResource(std::string_view resourceType, std::string_view resourceName) override;
    void SaveToStream(rtl::TStream& stream) override;
    void SaveToFile(const std::string& fileName) override;
    void SaveBinaryToStream(rtl::TStream& stream, int32_t options) override;
    void SaveBinaryToFile(const std::string& fileName, int32_t options) override;

    bool KeepWhitespace = XmlDefaultKeepWhitespace;

private:
    void Clear();
};

} // namespace xml
