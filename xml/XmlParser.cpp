#include "xml/XmlParser.h"

#include "xml/XmlMessages.h"
#include "xml/XmlNodes.h"
#include "xml/XmlScan.h"
#include "xml/XmlText.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

namespace xml {

// ---- Sources ----

void TXmlSource::AddToken() {
    tokens_.push_back(std::make_unique<TXmlToken>());
}

TXmlStrSource::TXmlStrSource(const std::string& text) {
    pos_ = text.data();
    limit_ = text.data() + text.size();
    lastingBegin_ = reinterpret_cast<uintptr_t>(pos_);
    lastingEnd_ = reinterpret_cast<uintptr_t>(limit_);
}

TXmlStmSource::TXmlStmSource(rtl::TStream& stream, int32_t bufferSize)
    : stream_(stream), buffer_(bufferSize + 1) {
    beyond_ = std::max<int64_t>(0, stream.GetSize() - stream.GetPosition());
    Refill();
}

void TXmlStmSource::Refill() {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(beyond_, buffer_.size() - 1));
    stream_.ReadBuffer(buffer_.data(), n);
    buffer_[n] = '\0';
    beyond_ -= n;
    pos_ = buffer_.data();
    limit_ = buffer_.data() + n;
}

namespace {

// ---- Character tables ----

#if defined(__SSE2__)
// Which of the sixteen bytes at p are ASCII name characters (letters,
// digits, "-", ".", ":" and "_"), a bit each, the first lowest: compared
// together, so a name costs no branch per byte. high, when given, gets
// the same for the bytes from 0x80, taken from the same load: those the
// table judges by the code page.
[[gnu::always_inline]] inline unsigned AsciiNameMask(const char* p, unsigned* high = nullptr) {
    auto within = [](__m128i bytes, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    // Bytes from 0x80 are negative here and fall in no range.
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (high) *high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    __m128i letters = within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
    __m128i marks = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                                     within(bytes, '-', ':')); // "-", ".", digits, ":"
    __m128i names =
        _mm_or_si128(_mm_or_si128(letters, marks), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
    return static_cast<unsigned>(_mm_movemask_epi8(names));
}
#endif

// The end of the run of ASCII name characters from p, sixteen bytes a
// step where the processor compares them together. Null when the run
// reaches the last sixteen bytes before end, which it leaves unread.
const char* AsciiNameEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
        if (unsigned mask = AsciiNameMask(p); mask != 0xFFFF) return p + std::countr_one(mask);
#else
    (void)p, (void)end;
#endif
    return nullptr;
}

// The character of a predefined entity, or 0 for any other name.
char EntityChar(std::string_view name) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (auto [entity, c] : entities)
        // Compared in place: a call to memcmp costs more than these few bytes.
        if (name.size() == entity.size() && std::equal(name.begin(), name.end(), entity.begin()))
            return c;
    return '\0';
}

[[gnu::always_inline]] inline bool SameBytes(std::string_view expected, const char* p) {
    return XmlSameBytes(expected.data(), p, expected.size());
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A plain loop: most runs are either text, which fails at the first
// byte, or a line break between tags.
bool IsBlank(std::string_view text) {
    for (char c : text)
        if (!IsBlank(c)) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The Windows code page of an encoding name, or 0 when it names none that
// can be converted here.
int CodePageOfEncoding(std::string_view encoding) {
    std::string name;
    for (char c : encoding)
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    auto numberAfter = [&](std::string_view prefix) {
        int number = 0;
        if (!name.starts_with(prefix)) return 0;
        auto [end, ec] =
            std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
        return ec == std::errc() && end == name.data() + name.size() ? number : 0;
    };
    int codePage = 0;
    if (name == "utf-8" || name == "utf8")
        codePage = rtl::CP_UTF8;
    else if (name == "us-ascii" || name == "ascii")
        codePage = 20127;
    else if (name == "koi8-r")
        codePage = 20866;
    else if (name == "koi8-u")
        codePage = 21866;
    else if (int n = numberAfter("iso-8859-"); n > 0)
        codePage = 28590 + n;
    else if (int w = numberAfter("windows-"); w > 0)
        codePage = w;
    else if (int cp = numberAfter("cp"); cp > 0)
        codePage = cp;
    return codePage > 0 && rtl::IsCodePageSupported(codePage) ? codePage : 0;
}

// Character references in the document's code page: the one its
// declaration names, else the ANSI code page.
class TCharRefEncoder {
public:
    void SetCodePage(int codePage) {
        codePage_ = codePage;
        singleBytes_.clear();
    }

    void Append(TXmlToken& token, uint32_t code) {
        if (code < 0x80) return token.Append(static_cast<char>(code));
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return token.Append('?');
        std::u16string units;
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        if (codePage_ == rtl::CP_UTF8 || !IsSingleByte())
            return token.Append(rtl::UnicodeToAnsi(units, codePage_));
        auto it = singleBytes_.find(code);
        token.Append(it == singleBytes_.end() ? '?' : it->second);
    }

private:
    // Builds the character-to-byte table of a single-byte code page once.
    bool IsSingleByte() {
        if (singleBytes_.empty()) {
            std::string all(256, '\0');
            for (int b = 0; b < 256; ++b)
                all[b] = static_cast<char>(b);
            std::u16string chars = rtl::AnsiToUnicode(all, codePage_);
            if (chars.size() != all.size()) return false;
            for (int b = 255; b >= 0; --b)
                singleBytes_[chars[b]] = static_cast<char>(b);
        }
        return true;
    }

    int codePage_ = rtl::CP_ANSI;
    std::unordered_map<uint32_t, char> singleBytes_;
};

// A name of four bytes or more, told apart from any other such name of
// up to sixteen bytes in one compare without a branch on either's size
// (a compare that stops at a size guessed wrong costs more than it
// saves): each word holds bytes of the name, read within it, and
// together they hold all of a name of up to sixteen bytes. A longer name
// is told by its key and its bytes.
struct TNameKey {
    uint64_t head = 0, tail = 0, size = 0;

    TNameKey() = default;
    // name has four bytes or more.
    explicit TNameKey(std::string_view name) : size(name.size()) {
        const char* p = name.data();
        auto load = [&](size_t at, auto word) {
            std::memcpy(&word, p + at, sizeof word);
            return uint64_t{word};
        };
        if (size >= 8)
            head = load(0, uint64_t{}), tail = load(size - 8, uint64_t{});
        else
            head = load(0, uint32_t{}) | load(size - 4, uint32_t{}) << 32;
    }
    bool operator==(const TNameKey& other) const {
        return ((head ^ other.head) | (tail ^ other.tail) | (size ^ other.size)) == 0;
    }
};

struct TRecentName {
    TNameKey key;      // the size alone for a name of fewer than four bytes
    const char* chars; // the table's copy, which lives as long as the table
    int32_t id;
};

class TXmlParser {
public:
    TXmlParser(TXmlSource& source, TXmlNameTable& nameTable, bool keepWhitespace)
        : src_(source), names_(nameTable), keepWhitespace_(keepWhitespace),
          nameChars_(XmlNameChars()), length_(source.Remaining()) {
        // The stack's room for a node every dozen bytes of text, which a
        // document of many small siblings nears: it would otherwise copy
        // all of them at each step it grows. Capped, and only reserved, so
        // a large text costs no more than the nodes it brings.
        pending_.reserve(static_cast<size_t>(std::min<int64_t>(length_ / 12, 1 << 20)));
    }

    // Reads owner's children up to its end tag (or the end of the source).
    // They wait on a stack while read and move into owner at the end, or
    // when an error stops the load, so that owner's array holds just their
    // number and a failed load keeps what was read. The stack holds one
    // count on each node, taken while the node is new and in the caches,
    // which its owner's array takes over without touching the node again:
    // a parent of many children would find most of them evicted.
    void ParseNodes(TXmlNode& owner, int32_t depth) {
        size_t first = pending_.size();
        try {
            ParseContent(owner, depth);
        } catch (...) {
            MoveChildren(owner, first);
            throw;
        }
        MoveChildren(owner, first);
    }

    // Gives every element read its name id; a load ends with it, also a
    // failed one.
    void ResolveNames() {
        int32_t known = names_.NameCount();
        // The entries of the names before these were fetched while names
        // were read.
        for (size_t i = deferredCount_ > EntryLead ? deferredCount_ - EntryLead : 0;
             i < deferredCount_; ++i)
            names_.PrefetchName(deferredNames_[i].hash);
        for (const TDeferredName& deferred : Deferred()) {
            std::string_view name = DeferredName(deferred);
            auto [id, stored] = names_.Intern(name, deferred.hash);
            deferred.element->NameID = id;
            if (deferred.recent != NoRecentSlot)
                Remember(id, name, stored.data(), recentNames_[deferred.recent]);
        }
        int32_t added = names_.NameCount() - known;
        // A full batch of names all new says the names read next are new
        // too: they skip the recent names, which would only miss. One name
        // found among them turns the recent names on again.
        newNamesOnly_ = deferredCount_ == DeferredNamesAtOnce &&
                        static_cast<size_t>(added) == DeferredNamesAtOnce;
        ReserveNames(added);
        deferredCount_ = 0;
        deferredChars_.clear();
    }

private:
    void ParseContent(TXmlNode& owner, int32_t depth) {
        while (!src_.AtEnd()) {
            // Between two tags there is mostly no run to scan for; an empty
            // one is a node only where whitespace is kept.
            if (src_.Current() != '<' || keepWhitespace_) ReadTextRun(owner);
            if (src_.AtEnd()) continue;
            src_.Skip(); // past the "<"
            if (src_.AtEnd()) continue;
            switch (src_.Current()) {
            case '/':
                return;
            case '?':
                src_.Next();
                ParseProcessingInstruction(owner);
                break;
            case '!':
                if (!src_.Next()) continue;
                if (src_.Current() == '-')
                    ParseComment(owner);
                else if (src_.Current() == '[')
                    ParseCData(owner);
                else
                    SkipDocumentType();
                break;
            default:
                ParseElement(owner, depth + 1);
            }
        }
    }

    // The node names its parent at once: moving the children into their
    // parent then touches no child again.
    [[gnu::always_inline]] void Add(TXmlNode& owner, TXmlNode* node) {
        node->Parent = &owner;
        node->_AddRef();
        try {
            pending_.emplace_back(node);
        } catch (...) {
            node->_Release();
            throw;
        }
    }

    // Inline: a call costs more than moving an element's one or two children.
    [[gnu::always_inline]] void MoveChildren(TXmlNode& owner, size_t first) {
        struct TTakenOff { // the stack loses them even when this fails
            std::vector<TXmlNode*>& pending;
            size_t first;
            ~TTakenOff() { pending.resize(first); }
        } takenOff{pending_, first};
        try {
            owner.Children.AppendLoaded(pending_.data() + first, pending_.size() - first);
        } catch (...) { // no room for the array: the stack's counts go
            for (size_t i = first; i < pending_.size(); ++i)
                pending_[i]->_Release();
            throw;
        }
    }

    [[noreturn]] static void Raise(TXmlMessage message,
                                   std::initializer_list<rtl::TFormatArg> args = {}) {
        RaiseXmlError(message, args);
    }

    // Inline, and the error out of the way: "=", ">" and "/" are expected
    // several times in every element. c is never 0, the current character
    // at the window's end, so the end needs no test of its own.
    [[gnu::always_inline]] void ExpectChar(char c) {
        if (src_.Current() != c) [[unlikely]]
            RaiseExpected(c);
        src_.Skip();
    }
    [[noreturn, gnu::cold, gnu::noinline]] static void RaiseExpected(char c) {
        Raise(TXmlMessage::ExpectedCharacter, {c});
    }

    void ExpectString(std::string_view s) {
        const char* p = src_.Pos();
        if (static_cast<size_t>(src_.Limit() - p) >= s.size() &&
            XmlSameBytes(s.data(), p, s.size()))
            return src_.MoveTo(p + s.size());
        for (char c : s) {
            if (src_.AtEnd() || src_.Current() != c) Raise(TXmlMessage::ExpectedString, {s});
            src_.Next();
        }
    }

    // Mostly there is no blank or a single one: those cost no loop.
    [[gnu::always_inline]] void SkipBlanks() {
        if (!IsBlank(src_.Current()) || src_.AtEnd()) return;
        src_.Skip();
        if (IsBlank(src_.Current()) && !src_.AtEnd()) SkipMoreBlanks();
    }
    void SkipMoreBlanks() {
        while (!src_.AtEnd()) {
            const char* p = src_.Pos();
            while (p < src_.Limit() && IsBlank(*p))
                ++p;
            bool more = p == src_.Limit();
            src_.MoveTo(p);
            if (!more) return;
        }
    }

    // Bytes of the set from the current one on. The view lasts until the
    // source moves on or the next read at this token level.
    std::string_view ScanWhile(const bool* accept) {
        const char* start = src_.Pos();
        const char* p = start;
        while (p < src_.Limit() && accept[static_cast<unsigned char>(*p)])
            ++p;
        if (p < src_.Limit()) {
            src_.MoveTo(p);
            return {start, static_cast<size_t>(p - start)};
        }
        TXmlToken& token = src_.PushToken(); // the run goes on in the next block
        for (;;) {
            token.Append(start, p - start);
            src_.MoveTo(p);
            start = p = src_.Pos();
            if (src_.AtEnd()) break;
            while (p < src_.Limit() && accept[static_cast<unsigned char>(*p)])
                ++p;
            if (p < src_.Limit()) {
                token.Append(start, p - start);
                src_.MoveTo(p);
                break;
            }
        }
        src_.PopToken();
        return token.View();
    }

    // Inline, the common short name read with no call: by the table, whose
    // loop the processor runs ahead of the bytes while it guesses where
    // names end, as it does in a body of a few short names. After a long
    // name the next is mostly long too, of a length it cannot guess, and
    // its first sixteen bytes are read in one step. A longer name goes on
    // sixteen bytes a step.
    [[gnu::always_inline]] std::string_view ReadName() {
        if (src_.AtEnd() || !nameChars_.start[static_cast<unsigned char>(src_.Current())])
            Raise(TXmlMessage::NameStart);
        const char* start = src_.Pos();
        const char* limit = src_.Limit();
#if defined(__SSE2__)
        if (longNames_ && limit - start >= ShortNameBytes) {
            unsigned high;
            int size = std::countr_one(AsciiNameMask(start, &high));
            // The name ends there unless at a byte from 0x80, which may be a
            // letter of the code page: told without loading the byte again.
            if (size == ShortNameBytes || (high >> size & 1)) [[unlikely]]
                return ReadLongName(start);
            longNames_ = size >= LongNameBytes;
            src_.MoveTo(start + size);
            return {start, static_cast<size_t>(size)};
        }
#endif
        const char* shortEnd = limit - start > ShortNameBytes ? start + ShortNameBytes : limit;
        const char* p = start;
        while (p < shortEnd && nameChars_.part[static_cast<unsigned char>(*p)])
            ++p;
        if (p == shortEnd) [[unlikely]]
            return ReadLongName(p);
        longNames_ = p - start >= LongNameBytes;
        src_.MoveTo(p);
        return {start, static_cast<size_t>(p - start)};
    }
    static constexpr ptrdiff_t ShortNameBytes = 16;
    static constexpr ptrdiff_t LongNameBytes = 6;
    // The name whose first bytes up to p were read.
    [[gnu::noinline]] std::string_view ReadLongName(const char* p) {
        longNames_ = true;
        const char* start = src_.Pos();
        const char* end = AsciiNameEnd(p, src_.Limit());
        // Near the window's end, or at a byte only the table can judge (a
        // letter of the code page), the table reads the whole name.
        if (!end || nameChars_.part[static_cast<unsigned char>(*end)])
            return ScanWhile(nameChars_.part);
        src_.MoveTo(end);
        return {start, static_cast<size_t>(end - start)};
    }

    // Characters up to the first stop byte (or the end), references
    // expanded; tells whether there were any. The view lasts as ScanWhile's
    // does.
    template <char Quote> std::string_view ScanText(bool& referenced) {
        referenced = false;
        const char* start = src_.Pos();
        const char* p = FindXmlStop<Quote>(start, src_.Limit());
        if (p < src_.Limit() && *p != '&') {
            src_.MoveTo(p);
            return {start, static_cast<size_t>(p - start)};
        }
        TXmlToken& token = src_.PushToken();
        for (;;) {
            token.Append(start, p - start);
            src_.MoveTo(p);
            if (src_.AtEnd()) break;
            if (src_.Current() == '&') {
                ReadReference(token);
                referenced = true;
            } else if (IsXmlStop<Quote>(src_.Current())) {
                break;
            }
            start = src_.Pos();
            p = FindXmlStop<Quote>(start, src_.Limit());
        }
        src_.PopToken();
        return token.View();
    }

    // The entities a text mostly holds ("&lt;", "&gt;", "&amp;", "&quot;",
    // "&apos;") are told by their bytes, read where they lie when the
    // window holds them whole (a 0 byte follows it, so the tests stop
    // there); anything else takes the general way.
    void ReadReference(TXmlToken& token) {
        const char* p = src_.Pos(); // at the "&"
        auto at = [&](std::string_view rest) { return SameBytes(rest, p + 1); };
        size_t left = static_cast<size_t>(src_.Limit() - p);
        size_t size = 0;
        char c = '\0';
        if (left >= 4 && (p[1] == 'l' || p[1] == 'g') && p[2] == 't' && p[3] == ';')
            size = 4, c = p[1] == 'l' ? '<' : '>';
        else if (left >= 5 && at("amp;"))
            size = 5, c = '&';
        else if (left >= 6 && (at("quot;") || at("apos;")))
            size = 6, c = p[1] == 'q' ? '"' : '\'';
        if (size == 0) return ReadAnyReference(token);
        token.Append(c);
        src_.MoveTo(p + size);
    }

    [[gnu::noinline]] void ReadAnyReference(TXmlToken& token) {
        if (!src_.Next()) Raise(TXmlMessage::ReferenceExpected);
        if (src_.Current() == '#') return ReadCharReference(token);
        char c = EntityChar(ReadName());
        ExpectChar(';');
        if (c == '\0') Raise(TXmlMessage::BadEntityName);
        token.Append(c);
    }

    void ReadCharReference(TXmlToken& token) {
        if (!src_.Next()) Raise(TXmlMessage::NumberExpected);
        bool hex = src_.Current() == 'x';
        if (hex) src_.Next();
        uint32_t code = 0;
        bool anyDigit = false;
        for (; !src_.AtEnd(); src_.Next()) {
            int digit = HexDigit(src_.Current());
            if (digit < 0 || (!hex && digit > 9)) break;
            anyDigit = true;
            // Beyond the last code point every value is equally invalid.
            code = std::min<uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
        }
        if (!anyDigit) Raise(hex ? TXmlMessage::HexNumberExpected : TXmlMessage::NumberExpected);
        ExpectChar(';');
        if (code == 0) Raise(TXmlMessage::BadEntityName);
        charRefs_.Append(token, code);
    }

    // A run of blanks is layout unless whitespace is kept; a referenced
    // character is content, even a blank one.
    void ReadTextRun(TXmlNode& owner) {
        bool referenced;
        std::string_view run = ScanText<'<'>(referenced);
        if (keepWhitespace_ || referenced || !IsBlank(run))
            Add(owner, NewLoadedText<TXmlText>(&names_, run));
    }

    // A document repeats a few names: the id of a name read lately is
    // found by comparing its bytes, without hashing it again (-1 when it is
    // not there). A cache slot is picked by a plain function of the name,
    // so names made to share one only miss it and go to the table, which
    // stays safe from them. The slot of a name is the slot of the table's
    // copy of it, so a lookup finds it once and remembers the name there.
    TRecentName& RecentSlot(std::string_view name) {
        return recentNames_[(name.size() * 7 + static_cast<unsigned char>(name.front()) * 5 +
                             static_cast<unsigned char>(name.back())) %
                            recentNames_.size()];
    }
    // A document read again meets its new names in the order the table
    // interned them, so while the names found come in that order, the id
    // after the last one found is tried first: the names then come one
    // after another, in memory as in the table. A few names out of order
    // end the streak, and only a name found at the next id starts it
    // again: in another order, trying the next id would touch a name
    // nowhere near the caches for every name.
    int32_t KnownID(std::string_view name, TRecentName& recent) {
        if (followOrder_ > 0) {
            if (names_.Interned(nextID_)) {
                std::string_view next = names_.NameOf(nextID_);
                if (next.size() == name.size() && SameBytes(name, next.data())) {
                    Remember(nextID_, name, next.data(), recent);
                    return nextID_ - 1;
                }
            }
            --followOrder_;
        }
        // The few short names a body mostly has are compared as they are.
        if (name.size() < 4) {
            if (recent.key.size == name.size() && SameBytes(name, recent.chars)) return recent.id;
        } else if (recent.key == TNameKey(name) &&
                   (name.size() <= 16 || SameBytes(name, recent.chars))) {
            return recent.id;
        }
        return -1;
    }
    // stored: the table's copy of name, whose id is id; recent: its slot.
    // The key is made from name, whose bytes are at hand, not from a copy
    // the table may have just written.
    void Remember(int32_t id, std::string_view name, const char* stored, TRecentName& recent) {
        TNameKey key;
        if (name.size() < 4)
            key.size = name.size();
        else
            key = TNameKey(name);
        recent = {key, stored, id};
        if (id == nextID_) followOrder_ = OrderBreaks;
        nextID_ = id + 1;
    }
    static constexpr int OrderBreaks = 4;

    int32_t NameID(std::string_view name) {
        TRecentName& recent = RecentSlot(name);
        int32_t id = KnownID(name, recent);
        if (id >= 0) return id;
        auto [interned, stored] = names_.Intern(name, names_.KeyedHash(name));
        Remember(interned, name, stored.data(), recent);
        return interned;
    }

    // A document whose names are mostly new to the table would grow its
    // index many times over, each time passing all of it again. When the
    // index is about to grow while a look-up of many names found mostly
    // new ones, the table makes room at once for as many as the rest of
    // the document brings at this rate, but the first time for no more
    // than sixteen times the names it holds, so a document that stops
    // bringing new names wastes little. A document that filled that room
    // too has shown its rate over many names: then the room may reach 256
    // times, or a large document would grow the index once more halfway.
    void ReserveNames(int32_t added) {
        addedNames_ += added;
        int64_t remaining = src_.Remaining();
        int64_t read = length_ - remaining;
        if (2 * static_cast<size_t>(added) < DeferredNamesAtOnce || read <= 0 ||
            names_.Room() >= DeferredNamesAtOnce)
            return;
        // A quarter more, for a rate that rises a little.
        double expected = 1.25 * static_cast<double>(addedNames_) * static_cast<double>(remaining) /
                          static_cast<double>(read);
        double most = (reserved_ ? 256.0 : 16.0) * names_.NameCount();
        names_.Reserve(static_cast<size_t>(std::min(expected, most)));
        reserved_ = true;
    }

    // An element name the recent names lack is looked up later, together
    // with the next few such names: each lookup in a large table misses the
    // processor's caches, and fetching their slots ahead overlaps the
    // misses. Until then the element's id is -1 and its name is kept here.
    void NameElement(TXmlElement& element, std::string_view name) {
        uint32_t slot;
        // Unlikely only for the layout: the known names' way runs straight
        // on, and a new name's costs a jump beside its lookup.
        if (newNamesOnly_) [[unlikely]] {
            slot = NoRecentSlot;
        } else {
            TRecentName& recent = RecentSlot(name);
            element.NameID = KnownID(name, recent);
            if (element.NameID >= 0) return;
            slot = static_cast<uint32_t>(&recent - recentNames_.data());
        }
        uint32_t hash = names_.KeyedHash(name);
        names_.Prefetch(hash);
        auto size = static_cast<uint32_t>(name.size());
        // A name in a text held whole is not copied: the table copies it.
        if (src_.Lasting(name)) {
            deferredNames_[deferredCount_] = {&element, name.data(), hash, 0, size, slot};
        } else {
            deferredNames_[deferredCount_] = {
                &element, nullptr, hash, static_cast<uint32_t>(deferredChars_.size()), size, slot};
            deferredChars_.append(name);
        }
        // The entry of a name some names back is fetched now: its slot has
        // come by then, and the entry comes before the name is resolved.
        // Names that come new have no entry to fetch.
        if (++deferredCount_ > EntryLead && !newNamesOnly_)
            names_.PrefetchName(deferredNames_[deferredCount_ - 1 - EntryLead].hash);
        if (deferredCount_ == DeferredNamesAtOnce) ResolveNames();
    }

    // The name of an element read, resolved or not.
    std::string_view ElementName(const TXmlElement& element) {
        if (element.NameID >= 0) return names_.NameOf(element.NameID);
        for (const TDeferredName& deferred : Deferred())
            if (deferred.element == &element) return DeferredName(deferred);
        return {};
    }

    // Reads from the end of an attribute's name to its value's first
    // byte and tells the value's quote. Mostly that is just "=" and the
    // quote, taken together (the byte after "=" can be read: a 0 byte
    // follows the window).
    char ReadValueStart() {
        const char* p = src_.Pos();
        if (p[0] == '=') {
            char quote = p[1];
            if (quote == '"' || quote == '\'') {
                src_.MoveTo(p + 2); // which may read the next block over p
                return quote;
            }
        }
        SkipBlanks();
        ExpectChar('=');
        SkipBlanks();
        if (src_.AtEnd()) Raise(TXmlMessage::AttrValueExpected);
        char quote = src_.Current();
        if (quote != '"' && quote != '\'') Raise(TXmlMessage::StringExpected);
        src_.Next();
        return quote;
    }

    void ReadAttributes(TXmlNode& node) {
        SkipBlanks();
        while (!src_.AtEnd() && nameChars_.start[static_cast<unsigned char>(src_.Current())]) {
            int32_t nameID = NameID(ReadName());
            char quote = ReadValueStart();
            bool referenced;
            std::string_view value =
                quote == '"' ? ScanText<'"'>(referenced) : ScanText<'\''>(referenced);
            if (src_.AtEnd()) Raise(TXmlMessage::ExpectedString, {std::string_view(&quote, 1)});
            if (src_.Current() == '<') Raise(TXmlMessage::LessThanInAttr);
            attrs_.Slot(nameID).SetText(value);
            src_.Skip(); // past the closing quote
            SkipBlanks();
        }
        attrs_.MoveTo(node);
    }

    void ParseElement(TXmlNode& owner, int32_t depth) {
        if (depth > XmlMaxDepth) Raise(TXmlMessage::TooDeep);
        std::string_view name = ReadName();
        if (src_.AtEnd()) Raise(TXmlMessage::UnfinishedElement);
        char c = src_.Current();
        if (!IsBlank(c) && c != '/' && c != '>') Raise(TXmlMessage::BadNameCharacter);
        auto* element = new TXmlElement(&names_, -1);
        Add(owner, element);
        NameElement(*element, name);
        // Most elements have no attributes: those cost no call.
        if (c != '/' && c != '>') ReadAttributes(*element);
        if (src_.Current() == '/') {
            // Both bytes of "/>" taken together where the window holds them
            // (a 0 byte follows it, so the second can be read).
            const char* p = src_.Pos();
            if (p[1] != '>') [[unlikely]]
                return ExpectEmptyElementEnd();
            return src_.MoveTo(p + 2);
        }
        ExpectChar('>');
        ParseNodes(*element, depth);
        ExpectChar('/');
        ExpectString(ElementName(*element));
        SkipBlanks();
        ExpectChar('>');
    }

    // At the "/" of an empty element's "/>" that the window does not hold
    // whole, or a "/" without its ">".
    [[gnu::noinline, gnu::cold]] void ExpectEmptyElementEnd() {
        src_.Next();
        if (src_.AtEnd() || src_.Current() != '>') Raise(TXmlMessage::ExpectedString, {"/>"});
        src_.Next();
    }

    void ParseProcessingInstruction(TXmlNode& owner) {
        int32_t targetID = names_.GetID(ReadName());
        auto* pi = new TXmlProcessingInstruction(&names_, targetID, {});
        Add(owner, pi);
        if (targetID != names_.XmlID) {
            pi->Data = ReadUntil("?>");
            return;
        }
        ReadAttributes(*pi);
        ExpectString("?>");
        if (const TXmlValue* encoding = pi->FindAttr(names_.GetID("encoding")))
            if (int codePage = CodePageOfEncoding(ValueToText(*encoding)))
                charRefs_.SetCodePage(codePage);
    }

    void ParseComment(TXmlNode& owner) {
        ExpectString("--");
        Add(owner, NewLoadedText<TXmlComment>(&names_, ReadUntil("-->")));
    }

    void ParseCData(TXmlNode& owner) {
        ExpectString("[CDATA[");
        Add(owner, NewLoadedText<TXmlCDATASection>(&names_, ReadUntil("]]>")));
    }

    void SkipDocumentType() {
        ExpectString("DOCTYPE");
        ReadUntil(">");
    }

    // The characters before the first complete terminator, which is
    // consumed. The view lasts as ScanWhile's does.
    std::string_view ReadUntil(std::string_view terminator) {
        std::string_view window(src_.Pos(), src_.Limit() - src_.Pos());
        size_t at = window.find(terminator);
        if (at != std::string_view::npos && at + terminator.size() < window.size()) {
            src_.MoveTo(src_.Pos() + at + terminator.size());
            return window.substr(0, at);
        }
        // Across blocks: a matcher that falls back to the longest partial
        // match still possible, so an overlapping terminator ("]]]>") is
        // found at its first complete occurrence.
        TXmlToken& token = src_.PushToken();
        size_t matched = 0;
        for (; !src_.AtEnd(); src_.Next()) {
            char c = src_.Current();
            token.Append(c);
            while (matched > 0 && terminator[matched] != c)
                matched = Fallback(terminator, matched);
            if (terminator[matched] == c && ++matched == terminator.size()) {
                src_.Next();
                token.Truncate(token.Length() - terminator.size());
                src_.PopToken();
                return token.View();
            }
        }
        Raise(TXmlMessage::ExpectedString, {terminator});
    }

    // The longest proper prefix of terminator that is also a suffix of its
    // first `matched` characters.
    static size_t Fallback(std::string_view terminator, size_t matched) {
        for (size_t k = matched - 1; k > 0; --k)
            if (terminator.substr(0, k) == terminator.substr(matched - k, k)) return k;
        return 0;
    }

    TXmlSource& src_;
    TXmlNameTable& names_;
    bool keepWhitespace_;
    const TXmlNameChars& nameChars_;
    TCharRefEncoder charRefs_;
    TXmlAttrLoader attrs_;
    std::vector<TXmlNode*> pending_; // children of the open elements, counted
    std::array<TRecentName, 64> recentNames_{};
    int32_t nextID_ = 0;
    int followOrder_ = 0;    // how many more names may break the streak
    bool longNames_ = false; // whether the last name read was long
    struct TDeferredName {
        TXmlElement* element;
        const char* chars; // null for a name copied into deferredChars_
        uint32_t hash, offset, size;
        uint32_t recent; // the name's slot in recentNames_, or NoRecentSlot
    };
    static constexpr uint32_t NoRecentSlot = UINT32_MAX;
    bool newNamesOnly_ = false; // whether the last batch of names was all new
    std::string_view DeferredName(const TDeferredName& deferred) const {
        const char* chars =
            deferred.chars ? deferred.chars : deferredChars_.data() + deferred.offset;
        return {chars, deferred.size};
    }
    static constexpr size_t DeferredNamesAtOnce = 32;
    static constexpr size_t EntryLead = 8;
    // The names waiting, in a fixed array: a name is added with no test
    // of its room.
    std::array<TDeferredName, DeferredNamesAtOnce> deferredNames_;
    size_t deferredCount_ = 0;
    std::span<const TDeferredName> Deferred() const {
        return {deferredNames_.data(), deferredCount_};
    }
    std::string deferredChars_;
    int64_t length_;         // of the source when the parse began
    int64_t addedNames_ = 0; // names this parse added to the table
    bool reserved_ = false;  // whether this parse made the table room ahead
};

} // namespace

void ParseNodes(TXmlNode& owner, TXmlSource& source, TXmlNameTable& nameTable,
                bool keepWhitespace) {
    TXmlParser parser(source, nameTable, keepWhitespace);
    try {
        parser.ParseNodes(owner, 0);
    } catch (...) {
        parser.ResolveNames();
        throw;
    }
    parser.ResolveNames();
}

} // namespace xml
