// The writer of the XML tree: the declaration and the first top-level
// element, one element per line. Values are escaped for the tree's
// encoding (an encoding this system cannot write goes out as ASCII with
// character references, which reads back the same under any of them);
// elements and attributes whose names XML would reject, and repeated
// attribute names, are left out so that the output is always well-formed.
#include "richtext/xml/RPXMLEncoding.h"
#include "richtext/xml/RPXMLTree.h"

#include "platform/rtl/CodePage.h"

#include <optional>

namespace richtext {

namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsXmlName(std::string_view name) {
    if (name.empty() || !IsNameStart(name[0])) return false;
    for (char c : name)
        if (!IsNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

class TRPXMLWriter {
public:
    TRPXMLWriter(std::string& out, const TRPXMLEncoding& encoding, bool wantTabs)
        : out_(out), encoding_(encoding), wantTabs_(wantTabs) {}

    void WriteElement(const TXMLTag& tag, int32_t depth) {
        if (!IsXmlName(tag.Name)) return;
        if (depth >= RPXMLMaxDepth) throw ERichPaneXMLError("Elements are nested too deeply");
        Indent(depth);
        out_ += '<';
        out_ += tag.Name;
        WriteAttributes(tag);
        const bool hasChildren = tag.Items.Count() > 0;
        if (tag.Value.empty() && !hasChildren) {
            out_ += " />\r\n";
            return;
        }
        out_ += '>';
        WriteValue(tag);
        if (hasChildren) {
            out_ += "\r\n";
            for (int32_t i = 0; i < tag.Items.Count(); ++i)
                WriteElement(*tag.Items.GetTag(i), depth + 1);
            Indent(depth);
        }
        out_ += "</";
        out_ += tag.Name;
        out_ += ">\r\n";
    }

    void WriteEscaped8Bit(std::string_view text, int32_t codePage, bool inAttribute) {
        const TRPXMLEncoding& source = Source(codePage);
        // Runs of bytes that go out as they are (text in the output's own
        // code page, the usual case) are copied whole.
        const bool same = !encoding_.IsUTF8() && source.CodePage() == encoding_.CodePage();
        // Element text of another code page in an 8-bit body goes out as
        // references: a reader takes the bytes of an element's text as
        // bytes of the item's own code page, which these are not.
        const TRPXMLEncoding& output =
            same || inAttribute || encoding_.IsUTF8() ? encoding_ : AsciiOnly();
        size_t i = 0;
        while (i < text.size()) {
            size_t end = i;
            if (same)
                while (end < text.size() &&
                       Unchanged(static_cast<uint8_t>(text[end]), source, inAttribute))
                    ++end;
            out_.append(text.data() + i, end - i);
            if (end == text.size()) break;
            const uint8_t b = static_cast<uint8_t>(text[end]);
            RPXMLEscapeChar(b < 0x80 ? b : source.ToUnicode(b), inAttribute, output, out_);
            i = end + 1;
        }
    }

private:
    // Whether a byte of the output's own code page is written as itself.
    bool Unchanged(uint8_t b, const TRPXMLEncoding& source, bool inAttribute) const {
        if (b < 0x80)
            return b >= 0x20 && b != 0x7F && b != '&' && b != '<' && b != '>' &&
                   !(inAttribute && b == '"');
        const char16_t c = source.ToUnicode(b);
        return c > 0x9F && encoding_.FromUnicode(c) == b;
    }

    const TRPXMLEncoding& AsciiOnly() {
        if (!ascii_) ascii_ = TRPXMLEncoding::ForCodePage(20127);
        return *ascii_;
    }

    const TRPXMLEncoding& Source(int32_t codePage) {
        if (!source_ || sourceCodePage_ != codePage) {
            source_ = TRPXMLEncoding::ForCodePage(codePage);
            sourceCodePage_ = codePage;
        }
        return *source_;
    }

    void Indent(int32_t depth) {
        if (wantTabs_) out_.append(static_cast<size_t>(depth), '\t');
    }

    void WriteAttributes(const TXMLTag& tag) {
        for (int32_t i = 0; i < tag.Attributes.Count(); ++i) {
            const TXMLAttr& attr = *tag.Attributes.GetAttr(i);
            if (!IsXmlName(attr.Name) || tag.Attributes.FindAttr(attr.Name) != &attr) continue;
            out_ += ' ';
            out_ += attr.Name;
            out_ += "=\"";
            WriteEscaped8Bit(attr.Value, tag.NameCodePage, true);
            out_ += '"';
        }
    }

    void WriteValue(const TXMLTag& tag) {
        const std::string& v = tag.Value;
        switch (tag.ValueKind) {
        case 1:
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                char32_t c = static_cast<uint8_t>(v[i]) | (static_cast<uint8_t>(v[i + 1]) << 8);
                if (c >= 0xD800 && c <= 0xDBFF && i + 3 < v.size()) {
                    const char32_t low =
                        static_cast<uint8_t>(v[i + 2]) | (static_cast<uint8_t>(v[i + 3]) << 8);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                        i += 2;
                    }
                }
                RPXMLEscapeChar(c, false, encoding_, out_);
            }
            break;
        case 2:
        case 3: {
            const std::string utf8 = tag.GetUTF8Value();
            for (size_t i = 0; i < utf8.size();)
                RPXMLEscapeChar(RPXMLNextUTF8(utf8, i), false, encoding_, out_);
            break;
        }
        default:
            WriteEscaped8Bit(v, tag.TextCodePage, false);
            break;
        }
    }

    std::string& out_;
    const TRPXMLEncoding& encoding_;
    bool wantTabs_;
    std::optional<TRPXMLEncoding> source_;
    std::optional<TRPXMLEncoding> ascii_;
    int32_t sourceCodePage_ = 0;
};

} // namespace

std::string TXMLTree::SaveToString(bool WantTabs) const {
    const std::optional<TRPXMLEncoding> named = TRPXMLEncoding::FromName(Encoding);
    const TRPXMLEncoding encoding = named ? *named : TRPXMLEncoding::ForCodePage(20127);
    std::string out;
    TRPXMLWriter writer(out, encoding, WantTabs);
    out += "<?xml version=\"1.0\" encoding=\"";
    writer.WriteEscaped8Bit(Encoding, rtl::CP_ANSI, true);
    out += "\"?>\r\n";
    if (Items.Count() > 0) writer.WriteElement(*Items.GetTag(0), 0);
    return out;
}

void TXMLTree::SaveToStream(rtl::TStream& Stream, bool WantTabs) const {
    Stream.WriteString(SaveToString(WantTabs));
}

} // namespace richtext
