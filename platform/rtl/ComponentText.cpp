/*
 * Converts one component between its binary frame and a readable text, with a writer and a parser
 * that mirror each other. Towards text, TTextWriter asks TReader for the kind of the next value
 * and appends its spelling to one string. On the way back, TTextParser holds one token of
 * look-ahead and passes values to TWriter as it recognises them, without building a tree. Both
 * recursions count depth alike and share the same spellings, so a change on one side needs its
 * counterpart on the other. Each direction finishes its conversion in memory before writing to
 * Output.
 */
#include "ComponentText.h"

#include "Classes.h"
#include "PropStreams.h"
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace rtl {

namespace {

constexpr int kMaxDepth = 64;       // lists and collections inside each other
constexpr size_t kStringChunk = 64; // characters per line of a long string
constexpr size_t kBinaryChunk = 32; // bytes per line of binary data

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// Names and enumeration values: identifiers joined by dots ("Font.Name").
bool IsIdentifier(std::string_view s) {
    // True where a new part must begin: at the front and after each dot. "Font.Name" passes; ""
    // and "Font." end with it still true, and "Font..Name" meets a dot where a letter is due.
    bool start = true;
    for (char c : s) {
        if (start) {
            if (!IsIdentStart(c)) return false;
            start = false;
        } else if (c == '.') {
            start = true;
        } else if (!IsIdentChar(c)) {
            return false;
        }
    }
    return !start;
}

bool IsKeyword(std::string_view s) {
    return SameText(s, "end") || SameText(s, "True") || SameText(s, "False") || SameText(s, "nil");
}

// ---- binary -> text ----

[[noreturn]] void Unrepresentable(const char* what) {
    throw EReadError(std::string("Invalid property value: ") + what);
}

// An identifier spelt like a keyword would not come back as itself: the identifier "nil" would be
// read as vaNil, and a property called "end" would close its list.
std::string CheckedIdent(std::string ident) {
    if (!IsIdentifier(ident) || IsKeyword(ident)) Unrepresentable("not an identifier");
    return ident;
}

// to_chars gives the shortest digits that read back as the same double. The value 12 comes out as
// "12", which the parser would take for an integer, hence the added ".0"; "1e+20" is already
// marked by its "e". Infinity and NaN have no spelling that the scanner reads as a number.
std::string FloatText(double value) {
    if (!std::isfinite(value)) Unrepresentable("not a finite number");
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// One quoted piece: printable bytes inside quotes, the others as #nn.
std::string QuotedPiece(std::string_view s) {
    std::string out;
    bool open = false;
    for (char ch : s) {
        // Unsigned, so that bytes from 128 up pass the test below and go inside the quotes
        // unchanged.
        auto c = static_cast<uint8_t>(ch);
        if (c >= 32 && c != 127) {
            if (!open) out += '\'';
            open = true;
            out += ch;
            if (ch == '\'') out += '\'';
        } else {
            // A code stands outside quotes, so the open piece is closed first: a, line feed, b
            // becomes 'a'#10'b'.
            if (open) out += '\'';
            open = false;
            out += '#' + std::to_string(c);
        }
    }
    if (open) out += '\'';
    // An empty string yields no pieces but still needs a token to be read back.
    return out.empty() ? "''" : out;
}

class TTextWriter {
public:
    explicit TTextWriter(TReader& reader) : r_(reader) {}

    std::string Convert(const TComponentFrame& frame) {
        out_ = "object ";
        if (!frame.Name.empty()) out_ += CheckedIdent(frame.Name) + ": ";
        out_ += CheckedIdent(frame.ClassName);
        // No ReadListBegin comes first: the frame's state starts directly with a property name,
        // and the parser writes no opening mark for this outermost list either.
        Properties(1, 0);
        out_ += "\nend\n";
        return std::move(out_);
    }

private:
    void NewLine(int indent) { out_ += '\n' + std::string(2 * indent, ' '); }

    // Reads name and value pairs and consumes the list's end mark. The closing "end" is left to
    // the caller, which knows its indentation.
    void Properties(int indent, int depth) {
        while (!r_.EndOfList()) {
            NewLine(indent);
            out_ += CheckedIdent(r_.ReadPropName()) + " = ";
            Value(indent, depth);
        }
        r_.ReadListEnd();
    }

    void Value(int indent, int depth) {
        // Depth is 0 for the component's own properties and grows by one inside a list or a
        // collection item, so 64 passes and 65 is refused. The parser has the same bound.
        if (depth > kMaxDepth) Unrepresentable("nested too deeply");
        // NextValue only tells the kind and leaves the value unread, which is why nil, lists and
        // collections call ReadValue to step past their mark.
        switch (r_.NextValue()) {
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            // The four widths share one decimal spelling; the width itself is not kept in the
            // text.
            out_ += IntToStr(r_.ReadInt64());
            break;
        case vaDouble:
            out_ += FloatText(r_.ReadFloat());
            break;
        case vaDate:
            // The suffix is what sets a date apart from a float when the text is read back.
            out_ += FloatText(r_.ReadFloat()) + "d";
            break;
        case vaString:
        case vaLString:
            String(r_.ReadString(), indent);
            break;
        case vaIdent:
            out_ += CheckedIdent(r_.ReadIdent());
            break;
        case vaFalse:
        case vaTrue:
            out_ += r_.ReadBoolean() ? "True" : "False";
            break;
        case vaNil:
            r_.ReadValue();
            out_ += "nil";
            break;
        case vaSet: {
            out_ += '[';
            const char* separator = "";
            for (std::string& ident : r_.ReadSet()) {
                out_ += separator + CheckedIdent(std::move(ident));
                separator = ", ";
            }
            out_ += ']';
            break;
        }
        case vaBinary:
            Binary(r_.ReadBinary(), indent);
            break;
        case vaList:
            r_.ReadValue();
            out_ += '(';
            while (!r_.EndOfList()) {
                NewLine(indent + 1);
                Value(indent + 1, depth + 1);
            }
            r_.ReadListEnd();
            out_ += ')';
            break;
        case vaCollection:
            r_.ReadValue();
            out_ += '<';
            while (!r_.EndOfList()) {
                NewLine(indent + 1);
                out_ += "item";
                // An item is a property list of its own: opened here, closed by Properties, and
                // one level deeper than the collection.
                r_.ReadListBegin();
                Properties(indent + 2, depth + 1);
                NewLine(indent + 1);
                out_ += "end";
            }
            r_.ReadListEnd();
            out_ += '>';
            break;
        default:
            TReader::InvalidValue();
        }
    }

    // Long texts are split over lines joined by "+".
    void String(std::string_view s, int indent) {
        if (s.size() <= kStringChunk) {
            out_ += QuotedPiece(s);
            return;
        }
        // The cut is made on the raw bytes before quoting, so it cannot split a doubled quote or a
        // #nn code. 130 bytes give pieces of 64, 64 and 2. A multi-byte character may be cut in
        // two, but the parser joins the pieces byte by byte.
        for (size_t i = 0; i < s.size(); i += kStringChunk) {
            if (i > 0) {
                out_ += " +";
                NewLine(indent + 1);
            }
            out_ += QuotedPiece(s.substr(i, kStringChunk));
        }
    }

    void Binary(std::string_view bytes, int indent) {
        static const char kHex[] = "0123456789ABCDEF";
        out_ += '{';
        for (size_t i = 0; i < bytes.size(); ++i) {
            // A line starts before each group of 32 bytes: 33 bytes take two lines, and empty data
            // stays "{}".
            if (i % kBinaryChunk == 0) NewLine(indent + 1);
            auto c = static_cast<uint8_t>(bytes[i]);
            out_ += kHex[c >> 4];
            out_ += kHex[c & 15];
        }
        out_ += '}';
    }

    TReader& r_;
    std::string out_;
};

// ---- text -> binary ----

enum class TToken { End, Ident, String, Integer, Float, Date, Symbol };

class TTextParser {
public:
    // The text is only viewed and must outlive the parser. Scanning the first token here sets up
    // the rule the other methods rely on: token_ is the next token not yet used, and a method that
    // uses it moves on with Next before returning.
    TTextParser(std::string_view text, TWriter& writer) : text_(text), w_(writer) { Next(); }

    // Reads "object [Name:] Class properties end"; returns the frame's
    // names, the properties going to the writer; `consumed` is where the
    // object's text ends.
    void Object(std::string& name, std::string& className) {
        if (token_ != TToken::Ident || !SameText(tokenText_, "object")) Error("'object' expected");
        Next();
        // Only a colon after it makes this the component's name; otherwise it is the class, and
        // the caller's name stays untouched.
        std::string first = Identifier();
        if (IsSymbol(':')) {
            Next();
            name = first;
            className = Identifier();
        } else {
            className = first;
        }
        Properties(0);
    }

    // Properties has already moved past "end", so this is where the following token starts, or the
    // length of the text if only blanks are left.
    size_t Consumed() const { return tokenStart_; }

private:
    [[noreturn]] void Error(const std::string& what) const {
        // A quoted string cannot hold a line break, so line_ only has to be advanced while
        // skipping blanks and inside binary data.
        throw EParserError(what + " on line " + std::to_string(line_));
    }

    bool IsSymbol(char c) const { return token_ == TToken::Symbol && symbol_ == c; }
    bool AtKeyword(const char* word) const {
        return token_ == TToken::Ident && SameText(tokenText_, word);
    }
    void ExpectSymbol(char c) {
        if (!IsSymbol(c)) Error(std::string("'") + c + "' expected");
        Next();
    }

    std::string Identifier() {
        if (token_ != TToken::Ident || AtKeyword("end")) Error("Identifier expected");
        if (tokenText_.size() > 255) Error("Identifier too long");
        // Taken out before Next, which reuses tokenText_ for the following token.
        std::string ident = std::move(tokenText_);
        Next();
        return ident;
    }

    // Properties up to and including "end".
    void Properties(int depth) {
        while (!AtKeyword("end")) {
            if (token_ == TToken::End) Error("'end' expected");
            std::string name = Identifier();
            w_.WritePropName(name);
            ExpectSymbol('=');
            Value(depth);
        }
        Next();
        // Counterpart of the ReadListEnd in the writer's Properties. For a collection item the
        // caller has written the opening mark.
        w_.WriteListEnd();
    }

    // Turns the current token, and those that belong to it, into writer calls and leaves token_ on
    // whatever follows the value.
    void Value(int depth) {
        if (depth > kMaxDepth) Error("Values nested too deeply");
        switch (token_) {
        case TToken::Integer:
            w_.WriteInteger(integer_);
            Next();
            return;
        case TToken::Float:
            w_.WriteFloat(float_);
            Next();
            return;
        case TToken::Date:
            w_.WriteDate(float_);
            Next();
            return;
        case TToken::String:
            w_.WriteString(StringValue());
            return;
        case TToken::Ident:
            if (SameText(tokenText_, "True") || SameText(tokenText_, "False")) {
                w_.WriteBoolean(SameText(tokenText_, "True"));
                Next();
            } else if (SameText(tokenText_, "nil")) {
                w_.WriteValue(vaNil);
                Next();
            } else if (SameText(tokenText_, "end")) {
                Error("Property value expected");
            } else {
                w_.WriteIdent(Identifier());
            }
            return;
        case TToken::Symbol:
            break;
        case TToken::End:
            Error("Property value expected");
        }
        switch (symbol_) {
        case '[':
            SetValue();
            return;
        case '(':
            Next();
            w_.WriteListBegin();
            // Values follow each other without separators, so (1 2 3) makes three calls. A call
            // uses up at least one token or raises, so the loop ends.
            while (!IsSymbol(')')) {
                if (token_ == TToken::End) Error("')' expected");
                Value(depth + 1);
            }
            Next();
            w_.WriteListEnd();
            return;
        case '<':
            Next();
            w_.WriteCollectionBegin();
            while (!IsSymbol('>')) {
                // This also catches the end of the text, so the loop needs no separate test for
                // it.
                if (!AtKeyword("item")) Error("'item' expected");
                Next();
                w_.WriteListBegin();
                Properties(depth + 1);
            }
            Next();
            w_.WriteListEnd();
            return;
        case '{':
            // Unlike the other brackets, no Next comes first: the scanner would take the digits
            // for ordinary tokens and refuse "0A0B" as an invalid number.
            w_.WriteBinary(BinaryValue());
            return;
        default:
            Error("Property value expected");
        }
    }

    std::string StringValue() {
        std::string value = std::move(tokenText_);
        Next();
        // Only "+" joins strings. In a list, ('a' 'b') is two values and ('a' + 'b') is one.
        while (IsSymbol('+')) {
            Next();
            if (token_ != TToken::String) Error("String expected");
            value += tokenText_;
            Next();
        }
        return value;
    }

    void SetValue() {
        Next();
        std::vector<std::string> idents;
        // "[]" is the empty set. After a comma another name must follow, so "[opA,]" raises.
        if (!IsSymbol(']')) {
            idents.push_back(Identifier());
            while (IsSymbol(',')) {
                Next();
                idents.push_back(Identifier());
            }
        }
        ExpectSymbol(']');
        // The views point into idents, which stays alive until the call is over.
        w_.WriteSet(std::vector<std::string_view>(idents.begin(), idents.end()));
    }

    // The scanner stands just after "{": hexadecimal digits in pairs, blanks
    // and line breaks between them, up to "}".
    std::string BinaryValue() {
        std::string bytes;
        // The first digit of an unfinished pair, or -1 between pairs. For "0A" it becomes 0, then
        // 0 << 4 | 10 gives the byte 10. Blanks leave it alone, and a digit still waiting at "}"
        // is an error.
        int high = -1;
        for (;; ++pos_) {
            if (pos_ >= text_.size()) Error("'}' expected");
            char c = text_[pos_];
            if (c == '}') break;
            if (c == '\n') ++line_;
            if (static_cast<uint8_t>(c) <= ' ') continue;
            int digit = HexDigit(c);
            if (digit < 0) Error("Invalid binary value");
            if (high < 0) {
                high = digit;
            } else {
                bytes += static_cast<char>(high << 4 | digit);
                high = -1;
            }
        }
        if (high >= 0) Error("Invalid binary value");
        ++pos_;
        Next();
        return bytes;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // ---- scanner ----

    void Next() {
        // The cast keeps bytes from 128 up from looking negative and passing as blanks. A zero
        // byte does count as a blank, so it never gets to the strchr below, which would find it as
        // the end of its list.
        while (pos_ < text_.size() && static_cast<uint8_t>(text_[pos_]) <= ' ') {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        tokenStart_ = pos_;
        if (pos_ >= text_.size()) {
            token_ = TToken::End;
            return;
        }
        char c = text_[pos_];
        if (IsIdentStart(c)) {
            size_t start = pos_;
            while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.'))
                ++pos_;
            // The loop takes letters, digits and dots in any order; IsIdentifier then refuses
            // forms such as "Font..Name" or "Font.".
            tokenText_.assign(text_.substr(start, pos_ - start));
            if (!IsIdentifier(tokenText_)) Error("Invalid identifier");
            token_ = TToken::Ident;
        } else if (c == '\'' || c == '#') {
            ScanString();
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
            // A plus belongs to a number only if a digit follows at once: "+5" is an integer,
            // while the "+" written before a line break joins strings. A minus always starts a
            // number.
            if (c == '+' &&
                !(pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' && text_[pos_ + 1] <= '9')) {
                ++pos_;
                token_ = TToken::Symbol;
                symbol_ = '+';
                return;
            }
            ScanNumber();
        } else if (std::strchr("=:[](){}<>,", c) != nullptr) {
            ++pos_;
            token_ = TToken::Symbol;
            symbol_ = c;
        } else {
            Error("Invalid character");
        }
    }

    // Quoted pieces ('it''s') and character codes (#13) next to each other.
    void ScanString() {
        tokenText_.clear();
        while (pos_ < text_.size()) {
            if (text_[pos_] == '\'') {
                for (++pos_;; ++pos_) {
                    // A string must close on its own line, so a line break inside a value has to
                    // be written as #10.
                    if (pos_ >= text_.size() || text_[pos_] == '\n') Error("Unterminated string");
                    if (text_[pos_] == '\'') {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            tokenText_ += '\'';
                            ++pos_;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    tokenText_ += text_[pos_];
                }
            } else if (text_[pos_] == '#') {
                size_t start = ++pos_;
                while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                    ++pos_;
                // from_chars leaves its target alone on failure, so starting at 256 makes a failed
                // conversion fall under the range test below.
                unsigned code = 256;
                std::from_chars(text_.data() + start, text_.data() + pos_, code);
                if (pos_ == start || pos_ - start > 3 || code > 255)
                    Error("Invalid character code");
                tokenText_ += static_cast<char>(code);
            } else {
                break;
            }
        }
        token_ = TToken::String;
    }

    void ScanNumber() {
        size_t start = pos_;
        if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
        bool isFloat = false;
        auto digits = [&] {
            size_t first = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            // Each run needs at least one digit, which refuses "-", "1." and "1e".
            if (pos_ == first) Error("Invalid number");
        };
        digits();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            isFloat = true;
            digits();
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            isFloat = true;
            if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            digits();
        }
        std::string_view number = text_.substr(start, pos_ - start);
        // from_chars accepts a leading minus but no plus.
        if (number.front() == '+') number.remove_prefix(1);
        // The suffix also works without a fraction: "45292d" is a date, although its digits alone
        // would be an integer.
        bool isDate = pos_ < text_.size() && (text_[pos_] == 'd' || text_[pos_] == 'D');
        if (isDate) ++pos_;
        // A number may not run into a name, so "12abc" is one error and not two tokens.
        if (pos_ < text_.size() && IsIdentChar(text_[pos_])) Error("Invalid number");
        const char* end = number.data() + number.size();
        if (isFloat || isDate) {
            auto result = std::from_chars(number.data(), end, float_);
            if (result.ec != std::errc() || !std::isfinite(float_)) Error("Invalid number");
            token_ = isDate ? TToken::Date : TToken::Float;
        } else {
            auto result = std::from_chars(number.data(), end, integer_);
            // Values outside the 64-bit range stop here instead of wrapping round.
            if (result.ec != std::errc()) Error("Integer out of range");
            token_ = TToken::Integer;
        }
    }

    std::string_view text_;
    TWriter& w_;
    size_t pos_ = 0;
    size_t tokenStart_ = 0;
    int line_ = 1;
    TToken token_ = TToken::End;
    // These hold data for the current kind of token only: tokenText_ for Ident and String, symbol_
    // for Symbol, integer_ for Integer, float_ for Float and Date. Otherwise they keep stale
    // content, so token_ has to be tested first.
    std::string tokenText_;
    char symbol_ = 0;
    int64_t integer_ = 0;
    double float_ = 0;
};

} // namespace

void ObjectBinaryToText(TStream& Input, TStream& Output) {
    TComponentFrame frame = ReadComponentFrame(Input);
    // Moving the state out is fine here, since Convert uses only the frame's names.
    TMemoryStream state(std::move(frame.State));
    TReader reader(state, kMaxDepth);
    std::string text = TTextWriter(reader).Convert(frame);
    // Bytes left over after the outermost list mean a damaged frame; the check comes before the
    // output, so nothing is written for one.
    if (state.GetPosition() != state.GetSize()) throw EReadError("Invalid stream format");
    Output.WriteString(text);
}

void ObjectTextToBinary(TStream& Input, TStream& Output) {
    int64_t start = Input.GetPosition();
    std::string text(static_cast<size_t>(Input.GetSize() - start), '\0');
    Input.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    // The parser writes here, so a syntax error halfway through leaves Output untouched.
    TMemoryStream state;
    TWriter writer(state);
    TTextParser parser(text, writer);
    TComponentFrame frame;
    parser.Object(frame.Name, frame.ClassName);
    frame.State = state.DataString();
    // All the rest of Input was read above. Stepping back to the end of this object's text lets
    // the next call read a component that follows it.
    Input.SetPosition(start + static_cast<int64_t>(parser.Consumed()));
    WriteComponentFrame(Output, frame);
}

} // namespace rtl
