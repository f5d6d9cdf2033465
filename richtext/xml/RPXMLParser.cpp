// The forgiving parser of the XML tree: one pass over the text with the
// current element; text runs become the current element's value (the last
// run wins), closing tags return to the parent whatever name they carry,
// "<!" constructs other than comments and CDATA open elements. The
// declared encoding is honoured from the declaration on.
#include "platform/rtl/SysUtils.h"
#include "richtext/xml/RPXMLEncoding.h"
#include "richtext/xml/RPXMLTree.h"

namespace richtext {

namespace {

bool StartsWithIgnoringCase(std::string_view text, size_t pos, std::string_view prefix) {
    if (text.size() - pos < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Bytes of the encoding as UTF-8, nothing decoded (CDATA sections).
std::string RawToUTF8(std::string_view raw, const TRPXMLEncoding& encoding) {
    std::string out;
    out.reserve(raw.size());
    if (!encoding.IsUTF8()) {
        for (char c : raw)
            RPXMLAppendUTF8(out, encoding.ToUnicode(static_cast<uint8_t>(c)));
        return out;
    }
    for (size_t i = 0; i < raw.size();)
        RPXMLAppendUTF8(out, RPXMLNextUTF8(raw, i));
    return out;
}

} // namespace

class TRPXMLParser {
public:
    TRPXMLParser(TXMLTree& tree, std::string_view text)
        : tree_(tree), text_(text), encoding_(TRPXMLEncoding::ForCodePage(tree.textCodePage_)) {}

    void Run() {
        TXMLTag* current = &tree_;
        int32_t depth = 0;
        size_t pos = 0;
        while (pos < text_.size()) {
            const size_t lt = text_.find('<', pos);
            if (lt == std::string_view::npos) {
                SetValue(*current, text_.substr(pos));
                return;
            }
            if (lt > pos) SetValue(*current, text_.substr(pos, lt - pos));
            if (StartsWithIgnoringCase(text_, lt, "<![CDATA[")) {
                const size_t end = text_.find("]]>", lt + 9);
                if (end == std::string_view::npos) return;
                current->Value = RawToUTF8(text_.substr(lt + 9, end - lt - 9), encoding_);
                current->ValueKind = 2;
                current->IsCDATA = true;
                pos = end + 3;
            } else if (text_.compare(lt, 4, "<!--") == 0) {
                const size_t end = text_.find("-->", lt + 4);
                if (end == std::string_view::npos) return;
                pos = end + 3;
            } else if (text_.compare(lt, 2, "<?") == 0) {
                const size_t end = text_.find("?>", lt + 2);
                if (end == std::string_view::npos) return;
                if (!ReadDeclaration(text_.substr(lt + 2, end - lt - 2))) return;
                pos = end + 2;
            } else {
                const size_t gt = text_.find('>', lt + 1);
                if (gt == std::string_view::npos) return;
                const std::string trimmed = rtl::Trim(text_.substr(lt + 1, gt - lt - 1));
                std::string_view inner = trimmed;
                pos = gt + 1;
                if (!inner.empty() && inner.front() == '/') {
                    if (!current->Parent) return;
                    current = current->Parent;
                    --depth;
                    continue;
                }
                const bool empty = !inner.empty() && inner.back() == '/';
                if (empty) inner.remove_suffix(1);
                if (depth + 1 > RPXMLMaxDepth) {
                    tree_.ParseError = "Elements are nested too deeply";
                    return;
                }
                TXMLTag* tag = current->Items.AddTag(inner, current, &tree_);
                if (!empty) {
                    current = tag;
                    ++depth;
                }
            }
        }
    }

private:
    // An 8-bit body's text stays as written: its bytes are in the code
    // page of the item's style, which only the reader of the item knows.
    void SetValue(TXMLTag& tag, std::string_view raw) {
        tag.IsCDATA = false;
        if (!encoding_.IsUTF8()) {
            tag.Value.assign(raw);
            tag.ValueKind = 3;
            tag.TextCodePage = encoding_.CodePage();
            return;
        }
        tag.Value.clear();
        RPXMLDecodeText(raw, encoding_, tag.Value);
        tag.ValueKind = 2;
    }

    // An XML declaration switches to the encoding it names; False when
    // that encoding cannot be read.
    bool ReadDeclaration(std::string_view text) {
        const TXMLTag declaration(text, &tree_, nullptr);
        const TXMLAttr* encoding = declaration.Attributes.FindAttr("encoding");
        if (declaration.Name.size() != 3 || !StartsWithIgnoringCase(declaration.Name, 0, "XML") ||
            !encoding)
            return true;
        const std::optional<TRPXMLEncoding> named = TRPXMLEncoding::FromName(encoding->Value);
        tree_.Encoding = encoding->Value;
        if (!named) {
            tree_.ParseError = "Unsupported encoding \"" + encoding->Value + "\"";
            return false;
        }
        encoding_ = *named;
        tree_.textCodePage_ = named->CodePage();
        return true;
    }

    TXMLTree& tree_;
    std::string_view text_;
    TRPXMLEncoding encoding_;
};

void TXMLTree::Parse(std::string_view Text, int32_t CodePage) {
    Items.Clear();
    Attributes.Clear();
    Value.clear();
    ParseError.clear();
    textCodePage_ = CodePage;
    attrCodePage_ = CodePage;
    TRPXMLParser(*this, Text).Run();
}

void TXMLTree::LoadFromStream(rtl::TStream& Stream) {
    const int64_t size = Stream.GetSize() - Stream.GetPosition();
    std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    text.resize(static_cast<size_t>(
        std::max(Stream.Read(text.data(), static_cast<int32_t>(text.size())), 0)));
    Parse(text, 0);
}

} // namespace richtext
