// The text parser: a recursive-descent reader of the XML subset the
// library needs (elements, attributes, text with character and entity
// references, CDATA, comments, processing instructions, a skipped document
// type) over an 8-bit character source. Bytes are taken as they are; only
// character references are converted, into the document's code page.
#pragma once

#include "platform/rtl/Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class TXmlNode;
class TXmlNameTable;

// A growable buffer in which the scanner collects a name, text or value.
class TXmlToken {
public:
    TXmlToken() { text_.reserve(32); }
    void Clear() { text_.clear(); }
    void Append(char c) { text_.push_back(c); }
    void Append(const char* p, size_t n) { text_.append(p, n); }
    void Append(std::string_view s) { text_.append(s); }
    std::string_view View() const { return text_; }
    size_t Length() const { return text_.size(); }
    void Truncate(size_t length) { text_.resize(length); }

private:
    std::string text_; // std::string grows geometrically
};

// The characters to parse, seen through a window of bytes [Pos, Limit)
// that Refill moves on. The current character is *Pos; at the end Pos
// equals Limit and the current character is 0: a 0 byte always follows
// the window, so reading the current character needs no test.
class TXmlSource {
public:
    virtual ~TXmlSource() = default;

    bool AtEnd() const { return pos_ == limit_; }
    char Current() const { return *pos_; }
    // Advances one character; false at the end.
    bool Next() {
        if (pos_ == limit_) return false;
        if (++pos_ == limit_) Refill();
        return pos_ != limit_;
    }
    // Advances past the current character, which is not the end.
    void Skip() {
        if (++pos_ == limit_) Refill();
    }
    const char* Pos() const { return pos_; }
    // The bytes not yet read, the current one included.
    int64_t Remaining() const { return (limit_ - pos_) + beyond_; }
    const char* Limit() const { return limit_; }
    // Moves to p, a position within the window (Limit included).
    void MoveTo(const char* p) {
        pos_ = p;
        if (pos_ == limit_) Refill();
    }

    // The stack of token buffers: nested reads collect into their own.
    TXmlToken& PushToken() {
        if (tokenTop_ == tokens_.size()) [[unlikely]]
            AddToken();
        TXmlToken& token = *tokens_[tokenTop_++];
        token.Clear();
        return token;
    }
    void PopToken() { --tokenTop_; }

    // Whether bytes lie where they stay as they are until the parse ends:
    // in a text held whole, not in a block or token read anew.
    bool Lasting(std::string_view bytes) const {
        auto at = reinterpret_cast<uintptr_t>(bytes.data());
        return at >= lastingBegin_ && at + bytes.size() <= lastingEnd_;
    }

protected:
    uintptr_t lastingBegin_ = 0, lastingEnd_ = 0;
    // Loads the next block into the window; leaves it empty at the end.
    virtual void Refill() = 0;
    const char* pos_ = nullptr;
    const char* limit_ = nullptr;
    int64_t beyond_ = 0; // bytes after the window

private:
    void AddToken();
    std::vector<std::unique_ptr<TXmlToken>> tokens_;
    size_t tokenTop_ = 0;
};

// A string's bytes, which its terminating 0 follows.
class TXmlStrSource : public TXmlSource {
public:
    explicit TXmlStrSource(const std::string& text);

protected:
    void Refill() override {}
};

// Reads the stream from its current position to its end, in blocks.
class TXmlStmSource : public TXmlSource {
public:
    TXmlStmSource(rtl::TStream& stream, int32_t bufferSize);

protected:
    void Refill() override;

private:
    rtl::TStream& stream_;
    std::vector<char> buffer_; // a block and a 0 byte after it
};

constexpr int32_t XmlStreamBufferSize = 65536;

// Parses nodes from the source into owner's children until the source
// ends or an end tag begins (its "</" read, "/" current).
void ParseNodes(TXmlNode& owner, TXmlSource& source, TXmlNameTable& nameTable, bool keepWhitespace);

} // namespace xml
