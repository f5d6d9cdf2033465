// The XML document library: documents held in memory as trees of
// reference-counted nodes, reached only through the interfaces below, with
// element and attribute names interned in a name table and values kept as
// variants. Documents load from XML text or the library's binary form and
// save to either; every error raises rtl::Exception with the library's
// Russian message (windows-1251 bytes), conversions raise rtl's own errors.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Interfaced.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

using rtl::TDateTime;
using rtl::TVariant;

// Node kinds, as GetNodeType answers them.
enum : int32_t {
    NODE_ELEMENT = 1,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
};

// Library-wide settings.
constexpr bool XmlDefaultKeepWhitespace = false;
constexpr std::string_view XmlDefaultEncoding = "windows-1251";
constexpr std::string_view XmlIndentUnit = "\t";
constexpr std::string_view XmlFalseText = "0";
constexpr std::string_view XmlTrueText = "1";
constexpr std::string_view XmlBinarySignature = "< binary-xml >";
constexpr int32_t XmlNameTableBuckets = 4096;
// The deepest element nesting the parsers accept and the writers write.
constexpr int32_t XmlMaxDepth = 512;
// Option bit of the binary form: its option strings are stored as UTF-16.
constexpr int32_t XmlBinaryUnicodeStrings = 1;

class TXmlBase;
class IXmlNameTable;
class IXmlNodeList;
class IXmlNode;
class IXmlElement;
class IXmlDocument;

using IXmlNameTablePtr = rtl::TIntfPtr<IXmlNameTable>;
using IXmlNodeListPtr = rtl::TIntfPtr<IXmlNodeList>;
using IXmlNodePtr = rtl::TIntfPtr<IXmlNode>;
using IXmlElementPtr = rtl::TIntfPtr<IXmlElement>;
using IXmlDocumentPtr = rtl::TIntfPtr<IXmlDocument>;

class IXmlBase : public virtual rtl::IInterface {
public:
    virtual TXmlBase* GetObject() = 0;
};

// Names interned as integer ids; -1 is the id of the empty name.
class IXmlNameTable : public virtual IXmlBase {
public:
    virtual int32_t GetID(std::string_view name) = 0;
    virtual std::string GetName(int32_t id) = 0; // "" for an id it does not hold
};

class IXmlNodeList : public virtual IXmlBase {
public:
    virtual int32_t GetCount() = 0;
    virtual IXmlNodePtr GetItem(int32_t index) = 0; // raises outside 0..count-1
    virtual std::string GetXml() = 0;
};

// One node. "ByID" operations take an interned name id; the others take a
// name and intern it first.
class IXmlNode : public virtual IXmlBase {
public:
    virtual IXmlNameTablePtr GetNameTable() = 0;
    virtual std::string GetNodeName() = 0;
    virtual int32_t GetNodeNameID() = 0;
    virtual int32_t GetNodeType() = 0;
    virtual std::string GetText() = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual int32_t GetDataType() = 0;
    virtual TVariant GetVarValue() = 0;
    virtual void SetVarValue(const TVariant& value) = 0;
    virtual std::string GetXml() = 0;
    virtual IXmlNodePtr CloneNode(bool deep) = 0;
    virtual IXmlNodePtr GetParentNode() = 0;
    virtual IXmlDocumentPtr GetOwnerDocument() = 0;
    virtual IXmlNodeListPtr GetChildNodes() = 0;

    // A node that already has a parent leaves it first; a node cannot be
    // put under itself or its own descendant.
    virtual void AppendChild(const IXmlNodePtr& child) = 0;
    virtual void InsertBefore(const IXmlNodePtr& child, const IXmlNodePtr& before) = 0;
    virtual void ReplaceChild(const IXmlNodePtr& newChild, const IXmlNodePtr& oldChild) = 0;
    virtual int32_t RemoveChild(const IXmlNodePtr& child) = 0;
    virtual IXmlElementPtr AppendElementByID(int32_t nameID) = 0;
    virtual IXmlElementPtr AppendElement(std::string_view name) = 0;
    virtual IXmlNodePtr AppendText(std::string_view text) = 0;
    virtual IXmlNodePtr AppendCDATA(std::string_view text) = 0;
    virtual IXmlNodePtr AppendComment(std::string_view text) = 0;
    virtual IXmlNodePtr AppendProcessingInstructionByID(int32_t targetID,
                                                        std::string_view data) = 0;
    virtual IXmlNodePtr AppendProcessingInstruction(std::string_view target,
                                                    std::string_view data) = 0;
    virtual std::string GetChildText(std::string_view name, const std::string& defaultText) = 0;
    virtual std::string GetChildTextByID(int32_t nameID, const std::string& defaultText) = 0;
    virtual void SetChildText(std::string_view name, std::string_view value) = 0;
    virtual void SetChildTextByID(int32_t nameID, std::string_view value) = 0;
    virtual IXmlNodePtr NeedChildByID(int32_t nameID) = 0;
    virtual IXmlNodePtr NeedChild(std::string_view name) = 0;
    virtual IXmlNodePtr EnsureChildByID(int32_t nameID) = 0;
    virtual IXmlNodePtr EnsureChild(std::string_view name) = 0;
    virtual void RemoveAllChildren() = 0;
    // Direct child elements by a plain name (no paths).
    virtual IXmlNodeListPtr FindChildElements(std::string_view name) = 0;
    virtual IXmlNodePtr FindChildElement(std::string_view name) = 0;
    virtual IXmlElementPtr FindChildElementByAttr(std::string_view name, std::string_view attrName,
                                                  const TVariant& attrValue) = 0;

    virtual int32_t GetAttrCount() = 0;
    virtual int32_t GetAttrNameID(int32_t index) = 0;
    virtual std::string GetAttrName(int32_t index) = 0;
    virtual void RemoveAttr(std::string_view name) = 0;
    virtual void RemoveAttrByID(int32_t nameID) = 0;
    virtual void RemoveAllAttrs() = 0;
    virtual bool AttrExistsByID(int32_t nameID) = 0;
    virtual bool AttrExists(std::string_view name) = 0;
    virtual int32_t GetAttrTypeByID(int32_t nameID) = 0;
    virtual int32_t GetAttrType(std::string_view name) = 0;
    virtual TVariant GetAttrVarByID(int32_t nameID, const TVariant& defaultValue) = 0;
    virtual TVariant GetAttrVar(std::string_view name, const TVariant& defaultValue) = 0;
    virtual void SetAttrVarByID(int32_t nameID, const TVariant& value) = 0;
    virtual void SetAttrVar(std::string_view name, const TVariant& value) = 0;
    virtual std::string NeedAttrByID(int32_t nameID) = 0;
    virtual std::string NeedAttr(std::string_view name) = 0;
    virtual std::string GetAttrStringByID(int32_t nameID, const std::string& defaultValue) = 0;
    virtual std::string GetAttrString(std::string_view name, const std::string& defaultValue) = 0;
    virtual void SetAttrStringByID(int32_t nameID, std::string_view value) = 0;
    virtual void SetAttrString(std::string_view name, std::string_view value) = 0;
    virtual bool GetAttrBoolByID(int32_t nameID, bool defaultValue) = 0;
    virtual bool GetAttrBool(std::string_view name, bool defaultValue) = 0;
    virtual void SetAttrBoolByID(int32_t nameID, bool value) = 0;
    virtual void SetAttrBool(std::string_view name, bool value) = 0;
    virtual int32_t GetAttrIntByID(int32_t nameID, int32_t defaultValue) = 0;
    virtual int32_t GetAttrInt(std::string_view name, int32_t defaultValue) = 0;
    virtual void SetAttrIntByID(int32_t nameID, int32_t value) = 0;
    virtual void SetAttrInt(std::string_view name, int32_t value) = 0;
    virtual TDateTime GetAttrDateTimeByID(int32_t nameID, TDateTime defaultValue) = 0;
    virtual TDateTime GetAttrDateTime(std::string_view name, TDateTime defaultValue) = 0;
    virtual void SetAttrDateTimeByID(int32_t nameID, TDateTime value) = 0;
    virtual void SetAttrDateTime(std::string_view name, TDateTime value) = 0;
    virtual double GetAttrFloatByID(int32_t nameID, double defaultValue) = 0;
    virtual double GetAttrFloat(std::string_view name, double defaultValue) = 0;
    virtual void SetAttrFloatByID(int32_t nameID, double value) = 0;
    virtual void SetAttrFloat(std::string_view name, double value) = 0;
    virtual int32_t GetAttrHex(std::string_view name, int32_t defaultValue) = 0;
    virtual int32_t GetAttrHexByID(int32_t nameID, int32_t defaultValue) = 0;
    virtual void SetAttrHex(std::string_view name, int32_t value, int32_t digits) = 0;
    virtual void SetAttrHexByID(int32_t nameID, int32_t value, int32_t digits) = 0;
    virtual int32_t GetAttrEnum(std::string_view name, const std::vector<std::string>& values,
                                int32_t defaultValue) = 0;
    virtual int32_t GetAttrEnumByID(int32_t nameID, const std::vector<std::string>& values,
                                    int32_t defaultValue) = 0;
    virtual int32_t NeedAttrEnum(std::string_view name, const std::vector<std::string>& values) = 0;
    virtual int32_t NeedAttrEnumByID(int32_t nameID, const std::vector<std::string>& values) = 0;

    // Path: "" the node itself, "@name" an attribute, "name" a child element.
    virtual TVariant GetValue(std::string_view path) = 0;
    virtual void SetValue(std::string_view path, const TVariant& value) = 0;

    virtual IXmlElementPtr AsElement() = 0;
    virtual IXmlNodePtr AsText() = 0;
    virtual IXmlNodePtr AsCDATASection() = 0;
    virtual IXmlNodePtr AsComment() = 0;
    virtual IXmlNodePtr AsProcessingInstruction() = 0;
};

class IXmlElement : public virtual IXmlNode {
public:
    // Replaces the text and CDATA children by CDATA sections holding text.
    virtual void ReplaceTextByCDATASection(std::string_view text) = 0;
    // Replaces the text and CDATA children by one text node holding the
    // Base64 text of the bytes, broken into lines when maxLineLength >= 1.
    virtual void ReplaceTextByBinaryData(const void* data, int32_t size, int32_t maxLineLength) = 0;
    virtual std::vector<uint8_t> GetTextAsBinaryData() = 0;
};

class IXmlDocument : public virtual IXmlNode {
public:
    virtual IXmlNodePtr GetDocumentElement() = 0;
    virtual std::string GetBinaryXml() = 0;
    virtual bool GetKeepWhitespace() = 0;
    virtual void SetKeepWhitespace(bool value) = 0;
    virtual IXmlElementPtr NewDocumentByID(std::string_view version, std::string_view encoding,
                                           int32_t rootNameID) = 0;
    virtual IXmlElementPtr NewDocument(std::string_view version, std::string_view encoding,
                                       std::string_view rootName) = 0;
    virtual IXmlElementPtr CreateElementByID(int32_t nameID) = 0;
    virtual IXmlElementPtr CreateElement(std::string_view name) = 0;
    virtual IXmlNodePtr CreateText(std::string_view text) = 0;
    virtual IXmlNodePtr CreateCDATASection(std::string_view text) = 0;
    virtual IXmlNodePtr CreateComment(std::string_view text) = 0;
    virtual IXmlNodePtr CreateProcessingInstruction(std::string_view target,
                                                    std::string_view data) = 0;
    virtual IXmlNodePtr CreateProcessingInstructionByID(int32_t targetID,
                                                        std::string_view data) = 0;
    // Loading replaces the document's children and attributes; a failed
    // load raises and leaves the nodes read so far.
    virtual void LoadFromString(const std::string& text) = 0;
    virtual void LoadBinaryFromString(const std::string& data) = 0;
    virtual void LoadFromStream(rtl::TStream& stream) = 0;
    virtual void LoadFromFile(const std::string& fileName) = 0;
    // The program carries no embedded resources on this platform, so this
    // finds none and, as for any missing resource, loads nothing.
    virtual void LoadFromResource(std::string_view resourceType, std::string_view resourceName) = 0;
    virtual void SaveToStream(rtl::TStream& stream) = 0;
    virtual void SaveToFile(const std::string& fileName) = 0;
    virtual void SaveBinaryToStream(rtl::TStream& stream, int32_t options) = 0;
    virtual void SaveBinaryToFile(const std::string& fileName, int32_t options) = 0;
};

// A new document on nameTable, or on the library's shared name table when
// it is null. With a root name it gets an "xml" declaration and that root.
IXmlDocumentPtr MakeXmlDocument(std::string_view rootName = {}, std::string_view version = "1.0",
                                std::string_view encoding = {},
                                const IXmlNameTablePtr& nameTable = nullptr);

} // namespace xml
