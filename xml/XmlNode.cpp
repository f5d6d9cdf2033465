// Node lists and the tree operations of the nodes: children, text, values
// and clones.
#include "xml/XmlMessages.h"
#include "xml/XmlNodes.h"
#include "xml/XmlText.h"
#include "xml/XmlWriter.h"

#include "platform/rtl/Exception.h"

namespace xml {

// Holds the tree operations behind the node interfaces: nodes are linked, moved, searched, read
// and copied here. Calls receive interface pointers, which are turned into the library's own node
// objects, null staying null. Changes to a child list end in TXmlChildren, where Adopt and Release
// keep a node's Parent and name table in step with its owner. A node that may already sit in a
// tree has to pass through Detach before it is inserted again. Searches by name compare ids, which
// mean something only within one name table, so a tree shares a single table.
TXmlNode* NodeOf(const IXmlNodePtr& node) {
    return node ? static_cast<TXmlNode*>(node->GetObject()) : nullptr;
}

// ---- TXmlNodeList ----

const TXmlChildren& TXmlNodeList::Items() const {
    // The owner's destructor clears Owner, so a list that a caller still holds then falls back to
    // own_ instead of reading a dead node.
    return Owner ? Owner->Children : own_;
}

IXmlNodePtr TXmlNodeList::GetItem(int32_t index) {
    if (index < 0 || index >= GetCount()) RaiseXmlError(TXmlMessage::ListIndexOutOfBounds);
    return Items().Item(index);
}

std::string TXmlNodeList::GetXml() {
    std::string xml;
    for (int32_t i = 0; i < GetCount(); ++i)
        xml += NodeXml(*Items().Item(i));
    return xml;
}

namespace {

// Translates the name ids of a subtree from one table into another,
// interning each name the subtree uses once.
class TRekeying {
public:
    TRekeying(TXmlNameTable& from, TXmlNameTable& to)
        : from_(from), to_(to), ids_(from.NameCount(), Unknown) {}

    // Moves the node and its whole subtree to the new table, recursing as deep as the tree is.
    // Node names and attribute names both carry ids and must both be translated.
    void Apply(TXmlNode& node) {
        node.NameTable = &to_;
        // Elements and processing instructions store the translated id. The other kinds inherit an
        // empty SetNodeNameID, since they take their id from the table just set.
        node.SetNodeNameID(Translate(node.GetNodeNameID()));
        for (TXmlAttrData& attr : node.Attrs)
            attr.NameID = Translate(attr.NameID);
        for (int32_t i = 0; i < node.ChildCount(); ++i)
            Apply(*node.Child(i));
    }

private:
    // Marks a name not translated yet. It must differ from -1, which is the translation of an id
    // the old table does not hold.
    static constexpr int32_t Unknown = -2;
    // If id 7 is "item" in the old table and the new one answers 5, ids_[7] becomes 5 and later
    // uses of 7 skip the lookup by name.
    int32_t Translate(int32_t id) {
        if (!from_.HoldsID(id)) return -1;
        if (ids_[id] == Unknown) ids_[id] = to_.GetID(from_.NameOf(id));
        return ids_[id];
    }
    TXmlNameTable& from_;
    TXmlNameTable& to_;
    std::vector<int32_t> ids_;
};

} // namespace

// ---- TXmlChildren ----

namespace {

// A list without an owner only refers to nodes that may live in some tree, so their Parent and
// name table stay as they are. With an owner, ids from another table would name the wrong things
// and are translated for the whole subtree.
void Adopt(TXmlNode* owner, TXmlNode* node) {
    if (!owner) return;
    node->Parent = owner;
    if (node->NameTable.Get() != owner->NameTable.Get())
        TRekeying(*node->NameTable, *owner->NameTable).Apply(*node);
}

// Mirrors Adopt: dropping a node from a free-standing list must not cut it off from its real
// parent.
void Release(TXmlNode* owner, TXmlNode* node) {
    if (owner) node->Parent = nullptr;
}

} // namespace

// Compares by identity in linear time. The -1 for a missing node also means "append" when handed
// to Insert.
int32_t TXmlChildren::IndexOf(const TXmlNode* node) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (items_[i].Get() == node) return i;
    return -1;
}

void TXmlChildren::Reserve(int32_t capacity) {
    if (capacity > static_cast<int32_t>(items_.capacity())) items_.reserve(capacity);
}

void TXmlChildren::Insert(TXmlNode* owner, int32_t index, TXmlNode* node) {
    int32_t count = Count();
    // Grows by the library's own steps before the insertion needs room: a full array of 4 goes to
    // 8, one of 64 to 80.
    if (count == static_cast<int32_t>(items_.capacity())) items_.reserve(GrowCapacity(count));
    Adopt(owner, node);
    if (index < 0 || index >= count)
        items_.emplace_back(node);
    else
        items_.emplace(items_.begin() + index, node);
}

void TXmlChildren::Delete(TXmlNode* owner, int32_t index) {
    // The reference is held here so that the node outlives its removal from the array and Release
    // can still clear its Parent.
    rtl::TIntfPtr<TXmlNode> node = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    Release(owner, node.Get());
}

void TXmlChildren::Replace(TXmlNode* owner, int32_t index, TXmlNode* node) {
    // Putting a node in its own place must change nothing; going on would move its reference out
    // of the slot first.
    if (items_[index].Get() == node) return;
    rtl::TIntfPtr<TXmlNode> old = std::move(items_[index]);
    Release(owner, old.Get());
    Adopt(owner, node);
    items_[index] = node;
}

void TXmlChildren::Clear(TXmlNode* owner) {
    // Taken out first, so a node released here never sees a half-cleared list.
    // One pass, each node let go as soon as it is released: a large tree
    // does not stay in the caches for a second one, and the emptied
    // references are not passed again. The next sibling is asked for while
    // this one's subtree goes.
    TXmlArray<rtl::TIntfPtr<TXmlNode>> items = std::move(items_);
    const rtl::TIntfPtr<TXmlNode>* end = items.end();
    items.clear([&](rtl::TIntfPtr<TXmlNode>& node) {
        // The last node has no successor, and looking for one would read past the array.
        if (&node + 1 != end) __builtin_prefetch((&node)[1].Get(), 1);
        Release(owner, node.Get());
    });
}

// ---- TXmlNode: tree ----

IXmlNodeListPtr TXmlNode::GetChildNodes() {
    // Made on first request and then kept, so later calls answer the same live list. The node
    // counts the list but the list does not count the node, which avoids a reference cycle.
    if (!ChildList) ChildList = new TXmlNodeList(this);
    return ChildList;
}

// The nearest document at or above the node decides. A subtree detached from its document uses the
// library default, so its character data may read differently there.
bool TXmlNode::KeepsWhitespace() {
    for (TXmlNode* n = this; n; n = n->Parent)
        if (n->GetNodeType() == NODE_DOCUMENT) return static_cast<TXmlDocument*>(n)->KeepWhitespace;
    return XmlDefaultKeepWhitespace;
}

IXmlDocumentPtr TXmlNode::GetOwnerDocument() {
    for (TXmlNode* n = this; n; n = n->Parent)
        if (n->GetNodeType() == NODE_DOCUMENT) return static_cast<TXmlDocument*>(n);
    return nullptr;
}

void TXmlNode::SetVarValue(const TVariant& value) {
    SetText(ValueToText(value));
}

std::string TXmlNode::GetXml() {
    return NodeXml(*this);
}

void TXmlNode::Detach(TXmlNode* child) {
    // The walk starts at this node, so both putting a node under itself and putting it under its
    // own descendant raise before anything has changed. Otherwise the tree would get a cycle.
    for (TXmlNode* n = this; n; n = n->Parent)
        if (n == child) RaiseXmlError(TXmlMessage::NodeInsideItself);
    // The old parent's list gives up its reference here, so the caller's own reference is what
    // keeps the child alive until it is inserted again.
    if (TXmlNode* parent = child->Parent) parent->DeleteChild(parent->Children.IndexOf(child));
}

void TXmlNode::AppendChild(const IXmlNodePtr& child) {
    TXmlNode* node = NodeOf(child);
    if (!node) return;
    Detach(node);
    InsertChild(-1, node);
}

void TXmlNode::InsertBefore(const IXmlNodePtr& child, const IXmlNodePtr& before) {
    TXmlNode* node = NodeOf(child);
    TXmlNode* next = NodeOf(before);
    if (!node || node == next) return;
    Detach(node);
    // The position is looked up after Detach, which may have shifted it. Moving A before C in A,
    // B, C leaves B, C with C at 1 and gives B, A, C; the earlier index 2 would have appended A. A
    // null or foreign before gives -1 and appends.
    InsertChild(next ? Children.IndexOf(next) : -1, node);
}

void TXmlNode::ReplaceChild(const IXmlNodePtr& newChild, const IXmlNodePtr& oldChild) {
    TXmlNode* node = NodeOf(newChild);
    TXmlNode* old = NodeOf(oldChild);
    // Checked before Detach, so a call that does nothing also leaves the new node in its old
    // place.
    if (!node || !old || node == old || old->Parent != this) return;
    Detach(node);
    // As in InsertBefore, the index is taken after Detach, because the new node may have been an
    // earlier sibling of the old one.
    Children.Replace(this, Children.IndexOf(old), node);
}

// Answers the index the child had, or -1 when it is null or not a child of this node.
int32_t TXmlNode::RemoveChild(const IXmlNodePtr& child) {
    TXmlNode* node = NodeOf(child);
    if (!node || node->Parent != this) return -1;
    int32_t index = Children.IndexOf(node);
    DeleteChild(index);
    return index;
}

IXmlElementPtr TXmlNode::AppendElementByID(int32_t nameID) {
    // Made in this node's table, so insertion has no ids to translate; having no parent yet, it
    // needs no Detach either.
    auto* element = new TXmlElement(NameTable.Get(), nameID);
    InsertChild(-1, element);
    return element;
}

IXmlElementPtr TXmlNode::AppendElement(std::string_view name) {
    return AppendElementByID(ID(name));
}

IXmlNodePtr TXmlNode::AppendText(std::string_view text) {
    auto* node = new TXmlText(NameTable.Get(), text);
    InsertChild(-1, node);
    return node;
}

IXmlNodePtr TXmlNode::AppendCDATA(std::string_view text) {
    auto* node = new TXmlCDATASection(NameTable.Get(), text);
    InsertChild(-1, node);
    return node;
}

IXmlNodePtr TXmlNode::AppendComment(std::string_view text) {
    auto* node = new TXmlComment(NameTable.Get(), text);
    InsertChild(-1, node);
    return node;
}

IXmlNodePtr TXmlNode::AppendProcessingInstructionByID(int32_t targetID, std::string_view data) {
    auto* node = new TXmlProcessingInstruction(NameTable.Get(), targetID, data);
    InsertChild(-1, node);
    return node;
}

IXmlNodePtr TXmlNode::AppendProcessingInstruction(std::string_view target, std::string_view data) {
    return AppendProcessingInstructionByID(ID(target), data);
}

// Matches every kind of node, so a processing instruction whose target has this id is found as
// well as an element. FirstChildElementNamed is the stricter search.
TXmlNode* TXmlNode::FirstChildNamed(int32_t nameID) const {
    for (int32_t i = 0; i < ChildCount(); ++i)
        if (Child(i)->GetNodeNameID() == nameID) return Child(i);
    return nullptr;
}

TXmlNode* TXmlNode::FirstChildElementNamed(int32_t nameID) const {
    for (int32_t i = 0; i < ChildCount(); ++i) {
        TXmlNode* child = Child(i);
        if (child->GetNodeType() == NODE_ELEMENT && child->GetNodeNameID() == nameID) return child;
    }
    return nullptr;
}

std::string TXmlNode::GetChildText(std::string_view name, const std::string& defaultText) {
    return GetChildTextByID(ID(name), defaultText);
}

std::string TXmlNode::GetChildTextByID(int32_t nameID, const std::string& defaultText) {
    TXmlNode* child = FirstChildNamed(nameID);
    // The default stands in for a missing child only; a child that is present but empty gives its
    // empty text.
    return child ? child->GetText() : defaultText;
}

void TXmlNode::SetChildText(std::string_view name, std::string_view value) {
    SetChildTextByID(ID(name), value);
}

void TXmlNode::SetChildTextByID(int32_t nameID, std::string_view value) {
    EnsureChildByID(nameID)->SetText(value);
}

IXmlNodePtr TXmlNode::NeedChildByID(int32_t nameID) {
    TXmlNode* child = FirstChildNamed(nameID);
    if (!child) RaiseXmlError(TXmlMessage::ChildNotFound, {NameTable->NameOf(nameID)});
    return child;
}

IXmlNodePtr TXmlNode::NeedChild(std::string_view name) {
    return NeedChildByID(ID(name));
}

// With several children of that name the first is used; a new element is appended only when there
// is none.
IXmlNodePtr TXmlNode::EnsureChildByID(int32_t nameID) {
    if (TXmlNode* child = FirstChildNamed(nameID)) return child;
    return AppendElementByID(nameID);
}

IXmlNodePtr TXmlNode::EnsureChild(std::string_view name) {
    return EnsureChildByID(ID(name));
}

void TXmlNode::RemoveAllChildren() {
    Children.Clear(this);
}

namespace {

// The Find methods take a single plain name, not a path expression: "a/b" is no XML name and
// raises.
int32_t PlainNameID(TXmlNameTable& table, std::string_view name) {
    if (!IsXmlName(name)) RaiseXmlError(TXmlMessage::NotSupported);
    return table.GetID(name);
}

} // namespace

IXmlNodeListPtr TXmlNode::FindChildElements(std::string_view name) {
    int32_t nameID = PlainNameID(*NameTable, name);
    // Without an owner the list is a snapshot: it holds references to the matches, leaves their
    // Parent alone and does not follow later changes to the tree.
    rtl::TIntfPtr<TXmlNodeList> found(new TXmlNodeList(nullptr));
    for (int32_t i = 0; i < ChildCount(); ++i) {
        TXmlNode* child = Child(i);
        if (child->GetNodeType() == NODE_ELEMENT && child->GetNodeNameID() == nameID)
            found->Append(child);
    }
    return found;
}

IXmlNodePtr TXmlNode::FindChildElement(std::string_view name) {
    return FirstChildElementNamed(PlainNameID(*NameTable, name));
}

IXmlElementPtr TXmlNode::FindChildElementByAttr(std::string_view name, std::string_view attrName,
                                                const TVariant& attrValue) {
    int32_t nameID = PlainNameID(*NameTable, name);
    int32_t attrID = ID(attrName);
    for (int32_t i = 0; i < ChildCount(); ++i) {
        TXmlNode* child = Child(i);
        if (child->GetNodeType() != NODE_ELEMENT || child->GetNodeNameID() != nameID) continue;
        const TXmlValue* value = child->FindAttr(attrID);
        bool same = false;
        try {
            same = value && rtl::VarSameValue(value->ToVariant(), attrValue);
        } catch (const rtl::Exception&) {
            // Values that cannot be compared are different values.
        }
        if (same) return static_cast<TXmlElement*>(child);
    }
    return nullptr;
}

void TXmlNode::CloneChildrenTo(TXmlNode& clone) const {
    // The pointer returned by CloneNode lives until the end of this statement, which keeps the new
    // child alive until the list holds it.
    for (int32_t i = 0; i < ChildCount(); ++i)
        clone.InsertChild(-1, NodeOf(Child(i)->CloneNode(true)));
}

// An empty path means the node itself, "@id" its attribute id, and other text the first child
// element of that name. The path has one step and is not split further. A missing attribute or
// child gives an empty string.
TVariant TXmlNode::GetValue(std::string_view path) {
    if (path.empty()) return GetVarValue();
    if (path[0] == '@') return GetAttrVarByID(ID(path.substr(1)), TVariant(std::string()));
    TXmlNode* child = FirstChildElementNamed(ID(path));
    return child ? child->GetVarValue() : TVariant(std::string());
}

// Reads the path as GetValue does, but creates what is missing.
void TXmlNode::SetValue(std::string_view path, const TVariant& value) {
    if (path.empty()) return SetVarValue(value);
    if (path[0] == '@') return SetAttrVarByID(ID(path.substr(1)), value);
    int32_t nameID = ID(path);
    TXmlNode* child = FirstChildElementNamed(nameID);
    if (!child) return AppendElementByID(nameID)->SetVarValue(value);
    child->SetVarValue(value);
}

// ---- TXmlElement ----

namespace {

// Children of kind element, text and CDATA, their texts joined.
std::string ChildrenText(const TXmlNode& node) {
    std::string text;
    for (int32_t i = 0; i < node.ChildCount(); ++i) {
        TXmlNode* child = node.Child(i);
        // Comments and processing instructions add nothing. Text "x", an element holding "y", a
        // comment and text "z" give "xyz", nested elements being resolved through their own
        // GetText.
        switch (child->GetNodeType()) {
        case NODE_ELEMENT:
        case NODE_TEXT:
        case NODE_CDATA_SECTION:
            text += child->GetText();
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

IXmlNodePtr TXmlElement::CloneNode(bool deep) {
    // The clone shares the name table, so ids can be copied unchanged. A shallow clone still
    // carries the value and attributes, and a clone has no parent.
    rtl::TIntfPtr<TXmlElement> clone(new TXmlElement(NameTable.Get(), NameID));
    clone->Value = Value;
    CopyAttrsTo(*clone);
    if (deep) CloneChildrenTo(*clone);
    return clone;
}

std::string TXmlElement::GetText() {
    // Children take precedence: while there are some, Value is not read.
    return ChildCount() > 0 ? ChildrenText(*this) : ValueToText(Value);
}

void TXmlElement::SetText(std::string_view text) {
    RemoveAllChildren();
    Value = TXmlValue(text);
}

int32_t TXmlElement::GetDataType() {
    // The condition covers both tests: an element with children or without a value reports a
    // string, since its text is what a reader gets.
    return ChildCount() > 0 || Value.IsEmpty() ? rtl::varString : Value.Type();
}

TVariant TXmlElement::GetVarValue() {
    return ChildCount() > 0 ? TVariant(GetText()) : Value.ToVariant();
}

void TXmlElement::SetVarValue(const TVariant& value) {
    TXmlValue stored(value); // a value that cannot be kept leaves the children
    RemoveAllChildren();
    Value = std::move(stored);
}

void TXmlElement::RemoveCharacterData() {
    // Runs backwards, so a deletion shifts only children already visited. Elements, comments and
    // processing instructions stay.
    for (int32_t i = ChildCount() - 1; i >= 0; --i) {
        int32_t type = Child(i)->GetNodeType();
        if (type == NODE_TEXT || type == NODE_CDATA_SECTION) DeleteChild(i);
    }
}

void TXmlElement::ReplaceTextByCDATASection(std::string_view text) {
    RemoveCharacterData();
    // XML does not allow "]]>" inside a CDATA section, so one text may need several sections in a
    // row; ChildrenText joins them on reading.
    for (std::string_view piece : SplitCDataText(text))
        AppendCDATA(std::string(piece));
}

void TXmlElement::ReplaceTextByBinaryData(const void* data, int32_t size, int32_t maxLineLength) {
    RemoveCharacterData();
    // A negative size is taken as zero.
    AppendText(Base64Encode(data, size > 0 ? size : 0, maxLineLength));
}

std::vector<uint8_t> TXmlElement::GetTextAsBinaryData() {
    return Base64Decode(GetText());
}

// ---- Text, character data, processing instruction ----

IXmlNodePtr TXmlText::CloneNode(bool) {
    // A text has no children to copy, so the deep flag does not matter. Passing Value rather than
    // its text keeps the data type.
    return new TXmlText(NameTable.Get(), Value);
}

std::string TXmlText::GetText() {
    return ValueToText(Value);
}

std::string TXmlCharacterData::GetText() {
    std::string_view text = Text();
    if (KeepsWhitespace()) return std::string(text);
    size_t first = 0, last = text.size();
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
    // negative and be trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    // For two blanks, "a b", a blank and a line break, first is 2 and last is 5, giving "a b";
    // inner blanks stay. For blanks alone first meets last and the result is empty.
    return std::string(text.substr(first, last - first));
}

IXmlNodePtr TXmlCDATASection::CloneNode(bool) {
    return new TXmlCDATASection(NameTable.Get(), Text());
}

IXmlNodePtr TXmlComment::CloneNode(bool) {
    return new TXmlComment(NameTable.Get(), Text());
}

IXmlNodePtr TXmlProcessingInstruction::CloneNode(bool) {
    return new TXmlProcessingInstruction(NameTable.Get(), NameID, Data);
}

// ---- TXmlDocument: the node side ----

IXmlNodePtr TXmlDocument::CloneNode(bool deep) {
    rtl::TIntfPtr<TXmlDocument> clone(new TXmlDocument(NameTable.Get()));
    if (deep) CloneChildrenTo(*clone);
    return clone;
}

std::string TXmlDocument::GetText() {
    return ChildrenText(*this);
}

void TXmlDocument::SetText(std::string_view text) {
    RemoveAllChildren();
    // A document has no value of its own, so its text has to become a child node.
    InsertChild(0, new TXmlText(NameTable.Get(), text));
}

// The first element among the children, passing over comments and processing instructions before
// it; null when there is none.
IXmlNodePtr TXmlDocument::GetDocumentElement() {
    for (int32_t i = 0; i < ChildCount(); ++i)
        if (Child(i)->GetNodeType() == NODE_ELEMENT) return Child(i);
    return nullptr;
}

} // namespace xml
