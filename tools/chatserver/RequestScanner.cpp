#include "tools/chatserver/RequestScanner.h"

#include <vector>

namespace chatserver {

namespace {

constexpr int MaxDepth = 32;

struct TNode {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<TNode> children;
    std::string text;
};

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decodes the five named entities and numeric character references; a
// reference beyond one byte becomes "?".
std::optional<std::string> DecodeEntities(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t end = text.find(';', i);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view name = text.substr(i + 1, end - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            bool hex = name[1] == 'x';
            std::string digits(name.substr(hex ? 2 : 1));
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                    std::string::npos)
                return std::nullopt;
            unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
            out += code < 256 ? static_cast<char>(code) : '?';
        } else {
            return std::nullopt;
        }
        i = end;
    }
    return out;
}

class TScanner {
public:
    explicit TScanner(std::string_view text) : s_(text) {}

    std::optional<TNode> Document() {
        SkipBlanks();
        if (Starts("<?") && !SkipPast("?>")) return std::nullopt;
        SkipBlanks();
        TNode root;
        if (!Element(root, 0)) return std::nullopt;
        SkipBlanks();
        if (at_ != s_.size()) return std::nullopt;
        return root;
    }

private:
    bool Starts(std::string_view prefix) const { return s_.substr(at_).starts_with(prefix); }
    void SkipBlanks() {
        while (at_ < s_.size() && IsBlank(s_[at_]))
            ++at_;
    }
    bool SkipPast(std::string_view end) {
        size_t found = s_.find(end, at_);
        if (found == std::string_view::npos) return false;
        at_ = found + end.size();
        return true;
    }
    std::string Name() {
        size_t start = at_;
        if (at_ < s_.size() && IsNameStart(s_[at_]))
            while (at_ < s_.size() && IsNameChar(s_[at_]))
                ++at_;
        return std::string(s_.substr(start, at_ - start));
    }

    bool Attributes(TNode& node) {
        for (;;) {
            SkipBlanks();
            if (at_ >= s_.size()) return false;
            if (s_[at_] == '>' || Starts("/>")) return true;
            std::string name = Name();
            SkipBlanks();
            if (name.empty() || at_ >= s_.size() || s_[at_] != '=') return false;
            ++at_;
            SkipBlanks();
            if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return false;
            char quote = s_[at_++];
            size_t end = s_.find(quote, at_);
            if (end == std::string_view::npos) return false;
            std::string_view raw = s_.substr(at_, end - at_);
            auto value = DecodeEntities(raw);
            if (!value || raw.find('<') != std::string_view::npos) return false;
            node.attributes[name] = *value;
            at_ = end + 1;
        }
    }

    bool Element(TNode& node, int depth) {
        if (depth > MaxDepth || !Starts("<")) return false;
        ++at_;
        node.name = Name();
        if (node.name.empty() || !Attributes(node)) return false;
        if (Starts("/>")) {
            at_ += 2;
            return true;
        }
        ++at_; // ">"
        for (;;) {
            if (at_ >= s_.size()) return false;
            if (Starts("</")) {
                at_ += 2;
                if (Name() != node.name) return false;
                SkipBlanks();
                if (!Starts(">")) return false;
                ++at_;
                return true;
            }
            if (Starts("<![CDATA[")) {
                size_t start = at_ + 9;
                if (!SkipPast("]]>")) return false;
                node.text.append(s_.substr(start, at_ - 3 - start));
            } else if (Starts("<!--")) {
                if (!SkipPast("-->")) return false;
            } else if (Starts("<?")) {
                if (!SkipPast("?>")) return false;
            } else if (Starts("<")) {
                node.children.emplace_back();
                if (!Element(node.children.back(), depth + 1)) return false;
            } else {
                size_t end = s_.find('<', at_);
                if (end == std::string_view::npos) return false;
                auto text = DecodeEntities(s_.substr(at_, end - at_));
                if (!text) return false;
                node.text += *text;
                at_ = end;
            }
        }
    }

    std::string_view s_;
    size_t at_ = 0;
};

bool IsProtocol(const std::string& name) {
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower == "protocol";
}

} // namespace

std::string TChatRequest::Attr(const std::string& name) const {
    auto found = Attributes.find(name);
    return found == Attributes.end() ? std::string() : found->second;
}

std::optional<TChatRequest> ScanRequest(std::string_view text) {
    std::optional<TNode> root = TScanner(text).Document();
    if (!root) return std::nullopt;
    const TNode* element = &*root;
    if (IsProtocol(root->name)) {
        if (root->children.empty()) return std::nullopt;
        element = &root->children.front();
    }
    TChatRequest request;
    request.Action = element->name;
    request.Attributes = element->attributes;
    for (const TNode& child : element->children)
        if (child.name == "data") {
            request.Data = child.text;
            break;
        }
    return request;
}

} // namespace chatserver
