// The small XML tree of the rich-text XML format: elements with ordered
// attributes, one text value and ordered children; a forgiving parser that
// honours the declared encoding and never raises (malformed text gives a
// partial tree, too deep a nesting or an encoding it cannot convert ends
// the parse with ParseError set), and a writer of one element per line
// that produces well-formed XML in the tree's encoding. Nesting is capped
// at RPXMLMaxDepth in the parser and the writer; freeing is not recursive.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

// Errors of the XML serialisation ("No root element", nesting, encodings).
class ERichPaneXMLError : public rtl::Exception {
    using rtl::Exception::Exception;
};

// The deepest nesting of elements below the tree that is read or written.
constexpr int32_t RPXMLMaxDepth = 256;

class TXMLTag;
class TXMLTree;

// One attribute; Value is decoded 8-bit text in its element's NameCodePage.
class TXMLAttr {
public:
    std::string Name;
    std::string Value;
};

// Ordered attributes (duplicates allowed), owned.
class TXMLAttrList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TXMLAttr* AddAttr(std::string Name, std::string Value);
    TXMLAttr* GetAttr(int32_t Index) const; // EListError outside the list
    // The first attribute of the name, ignoring letter case; nil when none.
    TXMLAttr* FindAttr(std::string_view Name) const;
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TXMLAttr>> items_;
};

// Ordered child elements, owned with their subtrees.
class TXMLTagList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // An element made from start-tag text ("name attr=\"value\" ...").
    TXMLTag* AddTag(std::string_view TagText, TXMLTag* Parent, TXMLTree* Tree);
    TXMLTag* InsertTag(int32_t Index, std::string_view TagText, TXMLTree* Tree, TXMLTag* Parent);
    TXMLTag* GetTag(int32_t Index) const; // EListError outside the list
    // The first element of the name, ignoring letter case; nil when none.
    TXMLTag* FindTag(std::string_view Name) const;
    // Appends an element made elsewhere; takes it out of the list again.
    TXMLTag* Add(std::unique_ptr<TXMLTag> Tag);
    std::unique_ptr<TXMLTag> Extract(const TXMLTag* Tag);
    std::vector<std::unique_ptr<TXMLTag>> TakeAll() { return std::move(items_); }
    void Clear();

private:
    std::vector<std::unique_ptr<TXMLTag>> items_;
};

class TXMLTag {
public:
    // Builds the element from the text of a start tag without its angle
    // brackets: the name, then name="value" attributes.
    TXMLTag(std::string_view TagText, TXMLTree* ATree, TXMLTag* AParent);
    virtual ~TXMLTag();
    TXMLTag(const TXMLTag&) = delete;
    TXMLTag& operator=(const TXMLTag&) = delete;

    std::string Name;
    // 0: 8-bit text in TextCodePage; 1: UTF-16 units, two bytes each
    // (little-endian); 2: UTF-8; 3: text as an 8-bit body holds it, its
    // references not yet decoded and its bytes in TextCodePage, the
    // body's encoding, unless a reader knows the code page they were
    // written in (GetCodePageValue). Parsed values are of kind 2 in a
    // UTF-8 body and of kind 3 in any other.
    std::string Value;
    int32_t Level = -1;
    bool IsCDATA = false;
    TXMLTagList Items;
    TXMLAttrList Attributes;
    TXMLTag* Parent = nullptr;
    TXMLTree* Tree = nullptr;
    uint8_t ValueKind = 0;
    int32_t NameCodePage = 0;
    int32_t TextCodePage = 0;

    // A child element of the name (no attributes), with both code pages.
    TXMLTag* AddChild(std::string_view ChildName, int32_t CodePage);
    void AddAttr(std::string AttrName, std::string AttrValue) {
        Attributes.AddAttr(std::move(AttrName), std::move(AttrValue));
    }
    // The value as UTF-8 and as UTF-16 units, whatever its kind.
    std::string GetUTF8Value() const;
    std::u16string GetWideValue() const;
    // The value as 8-bit text of a code page ("?" for what it lacks); the
    // bytes of an 8-bit body's text are taken as bytes of that code page,
    // the one a sender writes a text item's bytes in.
    std::string GetCodePageValue(int32_t CodePage) const;
    // An independent copy of the element and its subtree.
    std::unique_ptr<TXMLTag> Clone(TXMLTree* ATree, TXMLTag* AParent) const;
};

class TXMLTree : public TXMLTag {
public:
    explicit TXMLTree(std::string AEncoding);

    std::string Encoding;
    std::string BaseFilePath;
    // Why the last parse stopped early; empty when it read everything it
    // could (malformed text is not an error).
    std::string ParseError;

    // Reads the stream from its position to its end and parses it.
    void LoadFromStream(rtl::TStream& Stream);
    // Clears the tree and parses Text; attribute values are converted into
    // CodePage (0: the ANSI code page).
    void Parse(std::string_view Text, int32_t CodePage);
    // The XML declaration and the first top-level element, every line
    // ending in CR LF. ERichPaneXMLError when the elements nest deeper
    // than RPXMLMaxDepth.
    void SaveToStream(rtl::TStream& Stream, bool WantTabs) const;
    std::string SaveToString(bool WantTabs) const;

private:
    friend class TXMLTag;
    friend class TRPXMLParser;
    // What attribute values in start tags are read with while parsing: the
    // encoding of the text so far and the code page they are converted to.
    int32_t textCodePage_ = 0;
    int32_t attrCodePage_ = 0;
};

} // namespace richtext
