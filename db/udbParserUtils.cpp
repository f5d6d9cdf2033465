/*
 * Breaks SQL text into tokens and sorts them into one stack per clause. TUdbPreParser::Execute
 * drives it: NextToken calls Scan, which finds where a token ends, and plain words go on to
 * KeywordKind, which looks them up and may read ahead to join pairs such as IS NULL. The scanner's
 * position can be saved and restored, which is how a look ahead is undone. The mappers serve
 * twice, first to recognise a word's kind and later to give its token a SubCode. SetText comes
 * before Execute, and GetSection looks in the stacks Execute built.
 */
#include "udbParserUtils.h"

#include "platform/data/FieldTypes.h"
#include "platform/rtl/SysUtils.h"
#include "udbConsts.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace udb {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The keywords that stand for one kind whatever follows them.
const std::unordered_map<std::string_view, TUdbTokenKind>& Keywords() {
    // Keys must be upper case, as KeywordKind looks up the upper-cased word. A word whose kind
    // depends on what follows, such as IS or ORDER, must stay out, since a hit here ends the
    // search. The entry for || works because the scanner takes | as a character of a word.
    static const std::unordered_map<std::string_view, TUdbTokenKind> table = {
        {"ADD", ustAddWord},
        {"ALL", ustAll},
        {"ALTER", ustAlter},
        {"AND", stAnd},
        {"ANY", ustAny},
        {"AS", ustAS},
        {"ASC", stAscending},
        {"ASCENDING", stAscending},
        {"AUTOINC", ustAutoInc},
        {"BETWEEN", ustBetween},
        {"BLOB", ustBlob},
        {"BOOLEAN", ustBoolean},
        {"CASE", ustCase},
        {"CAST", ustCast},
        {"CHAR", ustChar},
        {"CHARACTER", ustChar},
        {"CHARACTER_LENGTH", ustCharLength},
        {"CHAR_LENGTH", ustCharLength},
        {"COALESCE", ustCoalesce},
        {"COLUMN", ustColumn},
        {"CREATE", ustCreate},
        {"CROSS", ustCross},
        {"CURRENT_DATE", ustCurrentDate},
        {"CURRENT_TIME", ustCurrentTime},
        {"CURRENT_TIMESTAMP", ustCurrentTimestamp},
        {"DATE", ustDate},
        {"DATETIME", ustTimeStamp},
        {"DAY", ustDay},
        {"DECIMAL", ustDecimal},
        {"DELETE", ustDelete},
        {"DESC", stDescending},
        {"DESCENDING", stDescending},
        {"DROP", ustDrop},
        {"ELSE", ustElse},
        {"END", ustEndAsText},
        {"ESCAPE", ustEscape},
        {"EXISTS", ustExists},
        {"EXTRACT", ustExtract},
        {"FALSE", ustFalse},
        {"FLOAT", ustNumeric},
        {"FROM", stFrom},
        {"FULL", ustFull},
        {"HAVING", stHaving},
        {"HOUR", ustHour},
        {"IDENT_CURRENT", ustIdentCurrent},
        {"IN", ustIn},
        {"INDEX", ustIndex},
        {"INNER", ustInner},
        {"INSERT", ustInsert},
        {"INT", ustInt},
        {"INTEGER", ustInt},
        {"INTO", ustInto},
        {"JOIN", ustJoin},
        {"LEFT", ustLeft},
        {"LIKE", stLike},
        {"MINUTE", ustMinute},
        {"MONEY", ustMoney},
        {"MONTH", ustMonth},
        {"NATURAL", ustNatural},
        {"NULL", ustNull},
        {"NULLIF", ustNullif},
        {"NUMERIC", ustNumeric},
        {"ON", ustOn},
        {"OR", stOr},
        {"OUTER", ustOuter},
        {"PLAN", stPlan},
        {"POSITION", ustPosition},
        {"RIGHT", ustRight},
        {"SECOND", ustSecond},
        {"SELECT", stSelect},
        {"SET", ustSet},
        {"SMALLINT", ustSmallInt},
        {"SOME", ustSome},
        {"TABLE", ustTable},
        {"TEMPORARY", ustTemporary},
        {"THEN", ustThen},
        {"TIME", ustTime},
        {"TIMESTAMP", ustTimeStamp},
        {"TO", ustTo},
        {"TRUE", ustTrue},
        {"TYPE", ustType},
        {"UNION", stUnion},
        {"UNIQUE", ustUnique},
        {"UPDATE", ustUpdate},
        {"USING", ustUsing},
        {"VALUES", ustValues},
        {"VARCHAR", ustVarChar},
        {"WHEN", ustWhen},
        {"WHERE", stWhere},
        {"YEAR", ustYear},
        {"||", ustConcatenate},
    };
    return table;
}

} // namespace

// Relies on the order of TUdbTokenKind: a kind placed between stSelect and stForUpdate becomes a
// section keyword, which opens a new section in Execute.
bool IsSectionKeyword(TUdbTokenKind kind) {
    return (kind >= stSelect && kind <= stForUpdate) || kind == ustInsert || kind == ustDelete ||
           kind == ustUpdate;
}

// ---- TUdbTokenParser ----

void TUdbTokenParser::SetText(const std::string& text) {
    Text = text;
    Current = 0;
    Line = Column = TokenColumn = 1;
    LastKind = LastSectionKind = stUnknown;
    Qualified = false;
    TokenStart = NoStart;
    RawText.clear();
    UnclosedBracketFrom = NoStart;
}

TUdbTokenKind TUdbTokenParser::NextToken(std::string& tokenText) {
    TokenColumn = Column;
    RawText.clear();
    // LastSectionKind changes after the scan, so while a word is being classified it still names
    // the section the word stands in; the DISTINCT test in KeywordKind needs that.
    TUdbTokenKind kind = Scan(tokenText);
    LastKind = kind;
    if (IsSectionKeyword(kind)) LastSectionKind = kind;
    return kind;
}

// RawText is saved as a length, because it only grows while one token is scanned. A state must
// therefore be restored before the next NextToken, which clears RawText. UnclosedBracketFrom is
// left out on purpose: it is a fact about the text and holds wherever the scanner stands.
TUdbTokenParser::TState TUdbTokenParser::Save() const {
    return {Current,         Line,      Column,     TokenColumn,   LastKind,
            LastSectionKind, Qualified, TokenStart, RawText.size()};
}

void TUdbTokenParser::Restore(const TState& state) {
    Current = state.Current;
    Line = state.Line;
    Column = state.Column;
    TokenColumn = state.TokenColumn;
    LastKind = state.LastKind;
    LastSectionKind = state.LastSectionKind;
    Qualified = state.Qualified;
    TokenStart = state.TokenStart;
    RawText.resize(state.RawLength);
}

void TUdbTokenParser::Advance() {
    char c = At(Current);
    // Standing still at the end lets callers advance once too often without harm, as ScanComment
    // does after an unclosed comment.
    if (c == '\0') return;
    // Line breaks are not added to RawText, while token texts cut out of Text keep them.
    if (c == '\r' || c == '\n') {
        ++Line;
        Column = 1;
        ++Current;
        // CR LF, LF CR, CR CR and LF LF are each one line break.
        if (At(Current) == '\r' || At(Current) == '\n') ++Current;
        return;
    }
    RawText += c;
    ++Column;
    ++Current;
}

void TUdbTokenParser::MarkStart() {
    // Later calls within the same token change nothing, so Scan can call this for each character
    // of a word.
    if (TokenStart != NoStart) return;
    TokenStart = Current;
    TokenColumn = Column;
}

void TUdbTokenParser::AdvanceWhile(const char* characters) {
    // The test for the end must come first: strchr also finds the terminating zero, and Advance
    // does not move there, so the loop would never finish.
    while (At(Current) != '\0' && std::strchr(characters, At(Current)))
        Advance();
}

TUdbTokenKind TUdbTokenParser::FinishWord(std::string& tokenText) {
    tokenText = Text.substr(TokenStart, Current - TokenStart);
    // While peeking, a word is returned unclassified. KeywordKind could otherwise look ahead again
    // and join further words to the one LookAheadWord wants to compare.
    return Peeking ? stFieldName : KeywordKind(tokenText);
}

TUdbTokenKind TUdbTokenParser::Scan(std::string& tokenText) {
    TokenStart = NoStart;
    Qualified = false;
    // TokenStart tells whether a word is under way. A delimiter that ends a word is not consumed,
    // so the next call starts on it: "a,b" gives a, then the comma, then b.
    for (;;) {
        const char c = At(Current);
        const bool inWord = TokenStart != NoStart;
        switch (c) {
        case '\0':
            if (inWord) return FinishWord(tokenText);
            // The end of the text is stEnd with an empty text, whereas a semicolon is stEnd with
            // the text ";". Execute tells them apart by that.
            tokenText.clear();
            return stEnd;
        case '\t':
        case '\n':
        case '\r':
        case ' ':
            if (inWord) return FinishWord(tokenText);
            Advance();
            continue;
        case '"':
        case '#':
        case '\'':
        case '[':
        case '`': {
            TUdbTokenKind kind;
            // On false the opening character has become part of a word, and the loop goes on
            // collecting that word.
            if (ScanQuoted(tokenText, kind)) return kind;
            continue;
        }
        case '(':
        case ')':
        case ',':
        case ';':
        case '*':
            if (inWord) return FinishWord(tokenText);
            MarkStart();
            Advance();
            tokenText = c;
            return c == '('   ? stLParen
                   : c == ')' ? stRParen
                   : c == ',' ? stComma
                   : c == ';' ? stEnd
                              : ustMult;
        case '+':
        case '-':
            if (inWord) return FinishWord(tokenText);
            MarkStart();
            Advance();
            // A sign directly before a digit or point belongs to the number: "-1.5" is one
            // stNumber, but "- 1" is ustSub followed by a number. The digits and points are taken
            // as a run, without checking how many points there are.
            if (IsDigit(At(Current)) || At(Current) == '.') {
                AdvanceWhile("0123456789.");
                tokenText = Text.substr(TokenStart, Current - TokenStart);
                return stNumber;
            }
            tokenText = c;
            return c == '+' ? ustAdd : ustSub;
        case '.':
            // A word before a point is a table name without any keyword lookup. The point stays
            // for the next call, which sets Qualified: "Orders.Price" gives stTableName "Orders",
            // then stFieldName "Price".
            if (inWord) {
                tokenText = Text.substr(TokenStart, Current - TokenStart);
                return stTableName;
            }
            Qualified = true;
            Advance();
            continue;
        case '/':
            if (inWord) return FinishWord(tokenText);
            MarkStart();
            if (At(Current + 1) == '*' || At(Current + 1) == '/') return ScanComment(tokenText);
            Advance();
            // A lone slash goes through KeywordKind, which turns it into ustDiv.
            return FinishWord(tokenText);
        case ':':
            // Inside a word a colon is an ordinary character. At the start of a token it is a
            // ustParameter by itself, and the parameter's name follows as the next token.
            if (inWord) break;
            MarkStart();
            Advance();
            tokenText = c;
            return ustParameter;
        case '<':
        case '=':
        case '>':
            if (inWord) return FinishWord(tokenText);
            MarkStart();
            AdvanceWhile("<=>");
            tokenText = Text.substr(TokenStart, Current - TokenStart);
            return ustCompOperator;
        default:
            // Digits start a number only at the start of a token, so "Col1" stays one word, while
            // "12ab" gives the number 12 and then the word ab.
            if (IsDigit(c) && !inWord) {
                MarkStart();
                AdvanceWhile("0123456789.");
                tokenText = Text.substr(TokenStart, Current - TokenStart);
                return stNumber;
            }
            break;
        }
        // A character of a word.
        MarkStart();
        Advance();
    }
}

TUdbTokenKind TUdbTokenParser::ScanComment(std::string& tokenText) {
    if (At(Current + 1) == '*') {
        Advance();
        Advance();
        while (At(Current) != '\0' && !(At(Current) == '*' && At(Current + 1) == '/'))
            Advance();
        Advance();
        Advance();
    } else {
        while (At(Current) != '\0' && At(Current) != '\r' && At(Current) != '\n')
            Advance();
    }
    tokenText = Text.substr(TokenStart, Current - TokenStart);
    return stComment;
}

// Reads a quoted token from its opening character. Without a closing one it rewinds, takes the
// opening character as part of a word and answers false, leaving kind unset.
bool TUdbTokenParser::ScanQuoted(std::string& tokenText, TUdbTokenKind& kind) {
    const size_t opening = Current;
    const char quote = At(opening);
    const char closing = quote == '[' ? ']' : quote;
    const TState saved = Save();
    bool closed = false;
    // A bracket that found no closing one up to the end means no later bracket can find one
    // either. Skipping the search keeps a text with many unclosed brackets from being read to its
    // end for each of them.
    if (quote != '[' || UnclosedBracketFrom == NoStart || opening < UnclosedBracketFrom) {
        MarkStart();
        Advance();
        while (At(Current) != '\0') {
            if (At(Current) != closing) {
                Advance();
            } else if (At(Current + 1) != closing) {
                closed = true;
                break;
            } else {
                // A doubled quote inside the text; for the other quotes only
                // the last of a run closes.
                Advance();
                if (quote == '"' || quote == '\'') Advance();
            }
        }
    }
    if (!closed) {
        if (quote == '[') UnclosedBracketFrom = opening;
        // The opening character is then just a character of a word.
        Restore(saved);
        MarkStart();
        Advance();
        return false;
    }
    Advance();
    const std::string word = Text.substr(TokenStart, Current - TokenStart);
    if (quote == '[') {
        tokenText = word.substr(1, word.size() - 2);
    } else if (word[0] != quote) {
        tokenText.clear(); // a quote inside a word
    } else {
        tokenText.clear();
        // Drops the outer quotes and halves doubled ones: 'it''s' becomes it's, and '' becomes an
        // empty text.
        for (size_t i = 1; i + 1 < word.size(); ++i) {
            tokenText += word[i];
            if (word[i] == closing && word[i + 1] == closing) ++i;
        }
    }
    // The order matters: after a point a quoted name is a field even if another point follows. So
    // "Orders"."Price" gives a table name and then a field name, and only an unqualified
    // single-quoted text becomes a string literal.
    if (Qualified || quote == '[')
        kind = stFieldName;
    else if (At(Current) == '.')
        kind = stTableName;
    else
        kind = quote == '\'' ? ustStringLiteral : stValue;
    return true;
}

// Scans one more token and compares it with word. On a match it is added to tokenText after a
// blank, in the spelling of the text, and stays consumed unless peekOnly. A comment between two
// words is a token too, so it keeps them from being joined.
bool TUdbTokenParser::LookAheadWord(const char* word, std::string& tokenText, bool peekOnly) {
    const TState saved = Save();
    const bool wasPeeking = Peeking;
    Peeking = true;
    std::string next;
    // Calls Scan rather than NextToken, so LastKind and LastSectionKind keep their values.
    Scan(next);
    Peeking = wasPeeking;
    const bool matched = rtl::SameText(next, word);
    if (matched) tokenText += " " + next;
    if (!matched || peekOnly) Restore(saved);
    return matched;
}

TUdbTokenKind TUdbTokenParser::KeywordKind(std::string& word) {
    if (word.empty()) return stEnd;
    const std::string upper = rtl::UpperCase(word);
    // A qualified word with another first letter is a field name at once, so the ORDER of
    // "T.Order" is not looked up and does not swallow a BY.
    if (!std::strchr("ABCDEFINST", upper[0])) {
        if (upper == "*") return ustMult;
        if (upper == "/") return ustDiv;
        if (upper == ";") return stEnd;
        if (Qualified) return stFieldName;
    }
    auto keyword = Keywords().find(upper);
    if (keyword != Keywords().end()) return keyword->second;

    if (upper == "IS") {
        if (LookAheadWord("NULL", word, false)) return stIsNull;
        // LookAheadWord undoes only its own step. If NOT matches but NULL does not, the scanner
        // must also go back before NOT, and the word is cut to the two letters of IS; NOT then
        // comes as the next token.
        const TState beforeNot = Save();
        if (LookAheadWord("NOT", word, false)) {
            if (LookAheadWord("NULL", word, false)) return stIsNotNull;
            Restore(beforeNot);
            word.resize(2);
        }
        return stValue;
    }
    if (upper == "NOT") {
        if (LookAheadWord("LIKE", word, false)) return ustNotLike;
        if (LookAheadWord("BETWEEN", word, false)) return ustNotBetween;
        if (LookAheadWord("IN", word, false)) return ustNotIn;
        return ustNot;
    }
    if (upper == "FOR") return LookAheadWord("UPDATE", word, false) ? stForUpdate : ustFor;
    // Without its second word, GROUP, ORDER or PRIMARY falls through to the end and becomes a
    // field name.
    if (upper == "GROUP" && LookAheadWord("BY", word, false)) return stGroupBy;
    if (upper == "ORDER" && LookAheadWord("BY", word, false)) return stOrderBy;
    if (upper == "PRIMARY" && LookAheadWord("KEY", word, false)) return ustPrimaryKey;
    // Only peeks, since the parenthesis must still come as a token of its own. LENGTH without one
    // is a field name.
    if (upper == "LENGTH" && LookAheadWord("(", word, true)) return ustCharLength;
    if (upper == "DISTINCT") return LastSectionKind == stSelect ? stDistinct : stFieldName;

    if (TAggFuncMapper().Matches(word, nullptr)) return ustAggFunc;
    // The keyword table has already taken most type names under kinds of their own, such as CHAR
    // and DATE. Of the mapper's words only DEC and REAL get here as ustDataType; DOUBLE needs its
    // next word, which is not passed.
    if (TDataTypeMapper().Matches(word, nullptr)) return ustDataType;
    if (TStrFuncMapper().Matches(word, nullptr)) return ustStrFunc;
    return stFieldName;
}

// ---- TParserStack ----

TParserToken* TParserStack::Push(TParserToken* token) {
    // Push adds at the front and Pop takes from the back, so tokens come out in the order they
    // were pushed, that is, in text order. The stack holds plain pointers; the tokens belong to
    // the pre-parser's AllTokens.
    Tokens.push_front(token);
    return token;
}

TParserToken* TParserStack::Pop() {
    TParserToken* top = Top();
    if (top) Tokens.pop_back();
    return top;
}

// Counts from the end Pop takes from: 0 is the token pushed first of those left, 1 the one after
// it. Out of range gives null.
TParserToken* TParserStack::Peek(int32_t n) const {
    if (n < 0 || n >= Count()) return nullptr;
    return Tokens[Tokens.size() - 1 - n];
}

// ---- Mappers ----

int32_t TBaseMapper::Matches(const std::string& word, const std::string* nextWord) {
    // Answers how many words the match covers, 0 for none. The count is reset first because Code
    // raises it to 2 for DOUBLE PRECISION and does not lower it again.
    WordCount = 1;
    return Code(word, nextWord) != 0 ? WordCount : 0;
}

namespace {
struct TWordCode {
    const char* Word;
    // Must not be 0, which CodeOf returns for a word not in the table.
    int32_t Code;
};
template <size_t N> int32_t CodeOf(const TWordCode (&table)[N], const std::string& word) {
    for (const TWordCode& entry : table)
        if (rtl::SameText(word, entry.Word)) return entry.Code;
    return 0;
}
} // namespace

int32_t TAggFuncMapper::Code(const std::string& word, const std::string*) {
    static const TWordCode table[] = {{"COUNT", 1}, {"AVG", 2}, {"SUM", 3}, {"MAX", 4}, {"MIN", 5}};
    return CodeOf(table, word);
}

int32_t TDataTypeMapper::Code(const std::string& word, const std::string* nextWord) {
    static const TWordCode table[] = {
        {"CHARACTER", data::ftString},  {"CHAR", data::ftString},
        {"VARCHAR", data::ftString},    {"NUMERIC", data::ftFloat},
        {"DECIMAL", data::ftFloat},     {"DEC", data::ftFloat},
        {"FLOAT", data::ftFloat},       {"REAL", data::ftFloat},
        {"INTEGER", data::ftInteger},   {"INT", data::ftInteger},
        {"SMALLINT", data::ftSmallint}, {"DATE", data::ftDate},
        {"TIME", data::ftTime},         {"TIMESTAMP", data::ftDateTime},
    };
    if (rtl::SameText(word, "DOUBLE")) {
        // DOUBLE is a type only together with PRECISION, so a caller that passes no next word gets
        // 0 for it.
        if (!nextWord || !rtl::SameText(*nextWord, "PRECISION")) return 0;
        WordCount = 2;
        return data::ftFloat;
    }
    return CodeOf(table, word);
}

int32_t TStrFuncMapper::Code(const std::string& word, const std::string*) {
    static const TWordCode table[] = {{"SUBSTRING", sfSubstring}, {"UPPER", sfUpper},
                                      {"LOWER", sfLower},         {"TRIM", sfTrim},
                                      {"LTRIM", sfLTrim},         {"RTRIM", sfRTrim}};
    return CodeOf(table, word);
}

// ---- TUdbPreParser ----

void TUdbPreParser::SetText(const std::string& text) {
    ClearSections();
    Text = text;
}

TParserStack* TUdbPreParser::NewSection(TUdbTokenKind kind) {
    // Sections are held by pointer, so the returned stack stays in place when the list grows.
    Sections.push_back(std::make_unique<TParserStack>(kind));
    return Sections.back().get();
}

// Takes position and raw text from the scanner as it stands, so it must be called before the next
// token is read.
TParserToken* TUdbPreParser::NewToken(TUdbTokenKind kind, TUdbTokenKind section,
                                      const std::string& text, const TUdbTokenParser& scanner) {
    auto token = std::make_unique<TParserToken>();
    token->Kind = kind;
    token->Section = section;
    token->Text = text;
    token->Line = scanner.GetLine();
    token->Column = scanner.GetTokenColumn();
    token->RawText = scanner.GetRawText();
    AllTokens.push_back(std::move(token));
    return AllTokens.back().get();
}

// Splits the text at its section keywords. "SELECT A FROM T" gives an stSelect section with A and
// stEnd, and an stFrom section with T and stEnd; the keywords themselves are not pushed. In filter
// mode the whole text is one stWhere section, and section keywords are pushed like other tokens.
void TUdbPreParser::Execute() {
    ClearSections();
    TUdbTokenParser scanner;
    scanner.SetText(Text);
    TParserStack* section = FilterMode ? NewSection(stWhere) : nullptr;
    std::string text;
    for (;;) {
        TUdbTokenKind kind = scanner.NextToken(text);
        if (!FilterMode && IsSectionKeyword(kind)) {
            // Closes the previous section with an empty stEnd, so that a reader of any section
            // finds its end the same way as in the last one.
            if (section) section->Push(NewToken(stEnd, section->Kind, "", scanner));
            section = NewSection(kind);
            continue;
        }
        // Tokens before the first section keyword, or the lone stEnd of an empty text, go into an
        // stUnknown section.
        if (!section) section = NewSection(stUnknown);
        section->Push(NewToken(kind, section->Kind, text, scanner));
        // A semicolon has a text and does not stop the loop; what follows it is still read.
        if (kind == stEnd && text.empty()) break;
    }
    TAggFuncMapper aggregates;
    TDataTypeMapper types;
    TStrFuncMapper functions;
    for (const auto& token : AllTokens) {
        // Passes no next word, just as KeywordKind did, so the word that gave the token its kind
        // is found again here.
        if (token->Kind == ustAggFunc) token->SubCode = aggregates.Code(token->Text, nullptr);
        if (token->Kind == ustDataType) token->SubCode = types.Code(token->Text, nullptr);
        if (token->Kind == ustStrFunc) token->SubCode = functions.Code(token->Text, nullptr);
    }
}

TParserStack* TUdbPreParser::GetSection(TUdbTokenKind kind) const {
    UDB_ASSERT(IsSectionKeyword(kind), "Invalid section request in GetSection");
    // Searches from the last section back: with two SELECTs in the text, the second one is
    // returned.
    for (auto it = Sections.rbegin(); it != Sections.rend(); ++it)
        if ((*it)->Kind == kind) return it->get();
    return nullptr;
}

} // namespace udb
