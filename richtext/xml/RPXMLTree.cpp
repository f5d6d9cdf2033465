/*
 * Holds an XML document as a tree of owned elements and parses the text of a single tag into a
 * name and attributes. A list owns its entries through unique pointers, so the plain pointers it
 * hands out stay valid while the list grows. Element text stays in the form marked by ValueKind
 * and is converted only when a getter asks for it. The tree is itself the top element, and tags
 * parsed with it take the code pages for their attributes from it.
 */
#include "richtext/xml/RPXMLTree.h"

#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPClasses.h"
#include "richtext/xml/RPXMLEncoding.h"

#include <algorithm>

namespace richtext {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// ---- attributes ----

TXMLAttr* TXMLAttrList::AddAttr(std::string Name, std::string Value) {
    auto attr = std::make_unique<TXMLAttr>();
    attr->Name = std::move(Name);
    attr->Value = std::move(Value);
    items_.push_back(std::move(attr));
    return items_.back().get();
}

TXMLAttr* TXMLAttrList::GetAttr(int32_t Index) const {
    if (Index < 0 || Index >= Count()) RPRaiseListIndexError(Index);
    return items_[Index].get();
}

// Names are compared without regard to case, and since AddAttr accepts duplicates, the first one
// wins.
TXMLAttr* TXMLAttrList::FindAttr(std::string_view Name) const {
    for (const auto& attr : items_)
        if (rtl::SameText(attr->Name, Name)) return attr.get();
    return nullptr;
}

// ---- element lists ----

TXMLTag* TXMLTagList::AddTag(std::string_view TagText, TXMLTag* Parent, TXMLTree* Tree) {
    return Add(std::make_unique<TXMLTag>(TagText, Tree, Parent));
}

TXMLTag* TXMLTagList::InsertTag(int32_t Index, std::string_view TagText, TXMLTree* Tree,
                                TXMLTag* Parent) {
    if (Index < 0 || Index > Count()) RPRaiseListIndexError(Index);
    items_.insert(items_.begin() + Index, std::make_unique<TXMLTag>(TagText, Tree, Parent));
    return items_[Index].get();
}

TXMLTag* TXMLTagList::GetTag(int32_t Index) const {
    if (Index < 0 || Index >= Count()) RPRaiseListIndexError(Index);
    return items_[Index].get();
}

TXMLTag* TXMLTagList::FindTag(std::string_view Name) const {
    for (const auto& tag : items_)
        if (rtl::SameText(tag->Name, Name)) return tag.get();
    return nullptr;
}

TXMLTag* TXMLTagList::Add(std::unique_ptr<TXMLTag> Tag) {
    items_.push_back(std::move(Tag));
    return items_.back().get();
}

// Ownership passes to the caller, and the element keeps its old Parent and Level. The result is
// null when the element is not in this list.
std::unique_ptr<TXMLTag> TXMLTagList::Extract(const TXMLTag* Tag) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](auto& t) { return t.get() == Tag; });
    if (it == items_.end()) return nullptr;
    std::unique_ptr<TXMLTag> taken = std::move(*it);
    items_.erase(it);
    return taken;
}

void TXMLTagList::Clear() {
    // Subtrees are taken apart level by level, never by recursion.
    std::vector<std::unique_ptr<TXMLTag>> pending = std::move(items_);
    items_.clear();
    while (!pending.empty()) {
        // The children move to the pending list before the element is destroyed, so its destructor
        // finds nothing to descend into and the call stack stays shallow on deep trees.
        std::unique_ptr<TXMLTag> tag = std::move(pending.back());
        pending.pop_back();
        for (auto& child : tag->Items.TakeAll())
            pending.push_back(std::move(child));
    }
}

// ---- elements ----

TXMLTag::TXMLTag(std::string_view TagText, TXMLTree* ATree, TXMLTag* AParent)
    : Level(AParent ? AParent->Level + 1 : -1), Parent(AParent), Tree(ATree) {
    const std::string trimmed = rtl::Trim(TagText);
    TagText = trimmed;
    const size_t blank = std::find_if(TagText.begin(), TagText.end(), IsBlank) - TagText.begin();
    Name = std::string(TagText.substr(0, blank));
    if (blank >= TagText.size()) return;
    const TRPXMLEncoding encoding = TRPXMLEncoding::ForCodePage(ATree ? ATree->textCodePage_ : 0);
    const int32_t codePage = ATree ? ATree->attrCodePage_ : 0;
    // pos rests on the separator before the next name. For the tag text img src="a.png" w="5" it
    // starts at 3, finds the equals sign at 7 and the quotes at 8 and 14, takes src from positions
    // 4 to 6, and moves on to 15. An attribute lacking its equals sign or a quote ends the loop,
    // and those already read are kept.
    size_t pos = blank;
    while (pos < TagText.size()) {
        const size_t eq = TagText.find('=', pos);
        if (eq == std::string_view::npos) break;
        const size_t open = TagText.find('"', eq + 1);
        if (open == std::string_view::npos) break;
        const size_t close = TagText.find('"', open + 1);
        if (close == std::string_view::npos) break;
        std::string value;
        RPXMLDecodeText(TagText.substr(open + 1, close - open - 1), encoding, value);
        Attributes.AddAttr(rtl::Trim(TagText.substr(pos + 1, eq - pos - 1)),
                           RPXMLUTF8ToCodePage(value, codePage));
        pos = close + 1;
    }
}

TXMLTag::~TXMLTag() {
    // Emptying the list here avoids the recursive destruction that the member's own destructor
    // would cause.
    Items.Clear();
}

TXMLTag* TXMLTag::AddChild(std::string_view ChildName, int32_t CodePage) {
    TXMLTag* child = Items.AddTag(ChildName, this, Tree);
    child->NameCodePage = CodePage;
    child->TextCodePage = CodePage;
    return child;
}

// Kind 1 is little-endian UTF-16 bytes, 2 is UTF-8, 3 is text still to be decoded, and the rest
// are bytes in TextCodePage. This method and GetWideValue call each other, but for opposite kinds,
// so the calls end.
std::string TXMLTag::GetUTF8Value() const {
    switch (ValueKind) {
    case 1: {
        std::string out;
        const std::u16string wide = GetWideValue();
        for (size_t i = 0; i < wide.size(); ++i) {
            // A surrogate pair is joined: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
            // A lone surrogate is passed on unchanged.
            char32_t c = wide[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                wide[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
            RPXMLAppendUTF8(out, c);
        }
        return out;
    }
    case 2:
        return Value;
    case 3: {
        std::string out;
        RPXMLDecodeText(Value, TRPXMLEncoding::ForCodePage(TextCodePage), out);
        return out;
    }
    default:
        return RPXMLCodePageToUTF8(Value, TextCodePage);
    }
}

std::string TXMLTag::GetCodePageValue(int32_t CodePage) const {
    if (ValueKind != 3) return RPXMLUTF8ToCodePage(GetUTF8Value(), CodePage);
    std::string out;
    RPXMLDecodeTextBytes(Value, CodePage, out);
    return out;
}

std::u16string TXMLTag::GetWideValue() const {
    std::u16string out;
    if (ValueKind == 1) {
        out.reserve(Value.size() / 2);
        // Low byte first; an odd last byte is dropped.
        for (size_t i = 0; i + 1 < Value.size(); i += 2)
            out.push_back(static_cast<char16_t>(static_cast<uint8_t>(Value[i]) |
                                                (static_cast<uint8_t>(Value[i + 1]) << 8)));
        return out;
    }
    const std::string utf8 = ValueKind == 2 ? Value : GetUTF8Value();
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = RPXMLNextUTF8(utf8, i);
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// The depth limit is measured by the copy's Level under its new parent, not by the source's.
// Attribute values are copied as stored, without being decoded again.
std::unique_ptr<TXMLTag> TXMLTag::Clone(TXMLTree* ATree, TXMLTag* AParent) const {
    auto copy = std::make_unique<TXMLTag>(Name, ATree, AParent);
    copy->Value = Value;
    copy->IsCDATA = IsCDATA;
    copy->ValueKind = ValueKind;
    copy->NameCodePage = NameCodePage;
    copy->TextCodePage = TextCodePage;
    for (int32_t i = 0; i < Attributes.Count(); ++i)
        copy->Attributes.AddAttr(Attributes.GetAttr(i)->Name, Attributes.GetAttr(i)->Value);
    // Deeper than the writer goes is never copied.
    if (copy->Level < RPXMLMaxDepth)
        for (int32_t i = 0; i < Items.Count(); ++i)
            copy->Items.Add(Items.GetTag(i)->Clone(ATree, copy.get()));
    return copy;
}

TXMLTree::TXMLTree(std::string AEncoding)
    : TXMLTag("", nullptr, nullptr), Encoding(std::move(AEncoding)) {
    // Set after the base is built, because the base constructor is given no tree. With no parent
    // the tree's Level is -1, so its direct children are at 0.
    Tree = this;
}

} // namespace richtext
