/*
 * Writes a node and its subtree as XML text by walking the tree recursively and appending to one
 * string. Write dispatches on the node type; elements write their name, attributes and then either
 * children or their own value. Content is checked while it is written, and content that text
 * cannot carry raises an error, so a caller gets the whole text or none. Nesting depth, the output
 * and the set of names already checked live in one writer object, which serves a single NodeXml
 * call.
 */
#include "xml/XmlWriter.h"

#include "platform/rtl/XmlEscape.h"
#include "xml/XmlMessages.h"
#include "xml/XmlNodes.h"
#include "xml/XmlScan.h"
#include "xml/XmlText.h"

#include <array>
#include <vector>

namespace xml {
namespace {

// What the writer does with each byte: copies it, writes it as an entity,
// or refuses it. Control bytes other than TAB, LF and CR are no XML
// characters, not even as character references, so no XML parser would
// read them back.
enum TByteKind : uint8_t { Plain, Entity, Refused };

// Refusal is decided before the entity lookup, so a control byte is refused whatever XmlEntity has
// for it.
const std::array<TByteKind, 256> ByteKinds = [] {
    std::array<TByteKind, 256> kinds{};
    for (int c = 0; c < 256; ++c)
        kinds[c] = c < 32 && c != '\t' && c != '\n' && c != '\r'  ? Refused
                   : rtl::XmlEntity(static_cast<char>(c)).empty() ? Plain
                                                                  : Entity;
    return kinds;
}();

// For content written without escaping, such as comments and CDATA sections. FindXmlSpecial only
// proposes candidates; the table decides.
bool HasControlBytes(std::string_view text) {
    const char* end = text.data() + text.size();
    for (const char* p = FindXmlSpecial(text.data(), end); p != end; p = FindXmlSpecial(p + 1, end))
        if (ByteKinds[static_cast<unsigned char>(*p)] == Refused) return true;
    return false;
}

class TXmlWriter {
public:
    // The layout and the name table are taken from the top node and hold for the whole subtree.
    TXmlWriter(TXmlNode& top) : compact_(top.KeepsWhitespace()), names_(&*top.NameTable) {}

    void Write(TXmlNode& node) {
        switch (node.GetNodeType()) {
        case NODE_ELEMENT:
            return WriteElement(static_cast<TXmlElement&>(node));
        case NODE_TEXT:
            return WriteEscapedValue(static_cast<TXmlText&>(node).Value, node);
        case NODE_CDATA_SECTION:
            return WriteCData(static_cast<TXmlCDATASection&>(node));
        case NODE_COMMENT:
            return WriteComment(static_cast<TXmlComment&>(node));
        case NODE_PROCESSING_INSTRUCTION:
            return WriteProcessingInstruction(static_cast<TXmlProcessingInstruction&>(node));
        default:
            // Other kinds, such as a document, have no markup of their own: only their children
            // are written, not their attributes.
            return WriteChildren(node);
        }
    }

    // Moves the text out, so it is to be called once, after Write.
    std::string Take() { return std::move(out_); }

private:
    [[noreturn]] void RaiseUnwritable(TXmlNode& node) {
        RaiseXmlError(TXmlMessage::UnwritableContent, {node.GetNodeName()});
    }

    // Checks and escapes in one pass, copying the runs of plain bytes
    // between entities at once; the bytes that may need more are searched
    // for many at a time.
    void WriteEscaped(std::string_view text, TXmlNode& node) {
        // from marks the first byte not yet copied. For "a<b" the loop appends "a" and the entity
        // and moves from past "<"; the append after the loop adds "b".
        const char* from = text.data();
        const char* end = from + text.size();
        for (const char* p = FindXmlSpecial(from, end); p != end; p = FindXmlSpecial(p + 1, end)) {
            TByteKind kind = ByteKinds[static_cast<unsigned char>(*p)];
            if (kind == Plain) continue;
            if (kind == Refused) RaiseUnwritable(node);
            out_.append(from, p).append(rtl::XmlEntity(*p));
            from = p + 1;
        }
        out_.append(from, end);
    }

    void WriteEscapedValue(const TXmlValue& value, TXmlNode& node) {
        // A string is escaped straight from its own bytes, without a temporary copy.
        if (value.IsString())
            WriteEscaped(value.Text(), node);
        else
            WriteEscaped(ValueToText(value), node);
    }

    // Elements repeat a few names: each name of the top node's table is
    // checked once per write.
    void WriteName(int32_t nameID, TXmlNode& node) {
        std::string_view name = node.NameTable->NameOf(nameID);
        // Ids mean something only within their table, so a node with another table has its names
        // checked each time. The id serves as an index only when HoldsID has confirmed it.
        bool cached = &*node.NameTable == names_ && names_->HoldsID(nameID);
        size_t slot = static_cast<size_t>(nameID);
        if (cached && slot >= checkedNames_.size()) checkedNames_.resize(slot + 1);
        if (!cached || !checkedNames_[slot]) {
            // IsXmlName also turns away the empty name, so an element without a name cannot be
            // written.
            if (!IsXmlName(name)) RaiseUnwritable(node);
            if (cached) checkedNames_[slot] = 1;
        }
        out_ += name;
    }

    void WriteAttributes(TXmlNode& node) {
        for (const TXmlAttrData& attr : node.Attrs) {
            out_ += ' ';
            WriteName(attr.NameID, node);
            out_ += "=\"";
            WriteEscapedValue(attr.Value, node);
            out_ += '"';
        }
    }

    void WriteChildren(TXmlNode& node) {
        for (int32_t i = 0; i < node.ChildCount(); ++i)
            Write(*node.Child(i));
    }

    void Indent() {
        for (int32_t i = 0; i < depth_; ++i)
            out_ += XmlIndentUnit;
    }

    void WriteElement(TXmlElement& element) {
        // depth_ counts the open ancestors, so XmlMaxDepth nested elements pass and the next one
        // raises.
        if (depth_ >= XmlMaxDepth) RaiseXmlError(TXmlMessage::TooDeep);
        if (!compact_) {
            // The break comes before each element, the top one included, so indented text of an
            // element starts with CR LF.
            out_ += "\r\n";
            Indent();
        }
        out_ += '<';
        WriteName(element.NameID, element);
        WriteAttributes(element);
        out_ += '>';
        // Remembering this position shows later whether the content produced any text, whatever
        // its nodes were.
        size_t contentStart = out_.size();
        if (element.ChildCount() > 0) {
            ++depth_;
            WriteChildren(element);
            --depth_;
        } else {
            // An element's own value is written only if it has no children; otherwise the children
            // are its content.
            WriteEscapedValue(element.Value, element);
        }
        if (out_.size() == contentStart) {
            // The last character is the ">" of the start tag: "<r>" turns into "<r/>". This also
            // happens when children exist but write nothing.
            out_.back() = '/';
            out_ += '>';
            return;
        }
        // Content without a break keeps its end tag on the same line, as in "<r>text</r>". A break
        // inside a comment or CDATA section counts too.
        if (!compact_ && ContentHasLineBreak(contentStart)) {
            if (!out_.ends_with("\r\n")) out_ += "\r\n";
            Indent();
        }
        out_ += "</";
        // Needs no check, since the start tag has already passed WriteName.
        out_ += element.NameTable->NameOf(element.NameID);
        out_ += '>';
    }

    bool ContentHasLineBreak(size_t contentStart) const {
        std::string_view content(out_.data() + contentStart, out_.size() - contentStart);
        return content.find_first_of("\r\n") != std::string_view::npos;
    }

    void WriteCData(TXmlCDATASection& section) {
        if (HasControlBytes(section.Text())) RaiseUnwritable(section);
        // "a]]>b" is written as two sections, "<![CDATA[a]]]>" and "<![CDATA[]>b]]>", whose
        // contents join to the same text.
        for (std::string_view piece : SplitCDataText(section.Text())) {
            out_ += "<![CDATA[";
            out_ += piece;
            out_ += "]]>";
        }
    }

    void WriteComment(TXmlComment& comment) {
        std::string_view text = comment.Text();
        // XML allows no "--" within a comment, and a final "-" would form one with the closing
        // "-->". Neither can be escaped there.
        if (HasControlBytes(text) || text.find("--") != std::string::npos || text.ends_with('-'))
            RaiseUnwritable(comment);
        out_ += "<!--";
        out_ += text;
        out_ += "-->";
    }

    void WriteProcessingInstruction(TXmlProcessingInstruction& pi) {
        std::string_view data = pi.Data;
        // "?>" would end the instruction early and has no escaped form.
        if (HasControlBytes(data) || data.find("?>") != std::string::npos) RaiseUnwritable(pi);
        out_ += "<?";
        WriteName(pi.NameID, pi);
        // Data takes precedence: attributes are written only when there is none.
        if (data.empty()) {
            WriteAttributes(pi);
        } else {
            // Parsed data keeps the blank after the target; a second one
            // would grow with every round trip.
            if (static_cast<unsigned char>(data[0]) > ' ') out_ += ' ';
            out_ += data;
        }
        out_ += "?>";
    }

    bool compact_;
    // Not owned; compared by address to recognise nodes that share the top node's table.
    const TXmlNameTable* names_;
    int32_t depth_ = 0;
    std::vector<uint8_t> checkedNames_; // by id; bytes, which read faster than bits
    std::string out_;
};

} // namespace

std::string NodeXml(TXmlNode& node) {
    TXmlWriter writer(node);
    writer.Write(node);
    return writer.Take();
}

} // namespace xml
