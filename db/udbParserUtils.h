// The first stages of reading the engine's SQL-like text language: the
// token scanner with its keyword table, the stored tokens and the token queue
// of one section, the mappers of function and type words, and the
// pre-parser that cuts a whole text into sections. Scanning never fails:
// every text yields tokens, errors are the grammar's to find.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace udb {

// Token kinds. The numbers matter: kinds are tested by value and by range.
enum TUdbTokenKind : uint8_t {
    stUnknown,
    stTableName,
    stTableAlias,
    stFieldName,
    stAscending,
    stDescending,
    stSelect,
    stFrom,
    stWhere,
    stGroupBy,
    stHaving,
    stUnion,
    stPlan,
    stOrderBy,
    stForUpdate,
    stEnd,
    stPredicate,
    stValue,
    ustStringLiteral,
    stIsNull,
    stIsNotNull,
    stLike,
    stAnd,
    stOr,
    stNumber,
    stComment,
    stDistinct,
    stComma,
    stLParen,
    stRParen,
    ustAdd,
    ustSub,
    ustMult,
    ustDiv,
    ustBetween,
    ustAS,
    ustCase,
    ustWhen,
    ustThen,
    ustElse,
    ustNullif,
    ustCoalesce,
    ustJoin,
    ustInner,
    ustOuter,
    ustLeft,
    ustRight,
    ustCross,
    ustNatural,
    ustFull,
    ustAggFunc,
    ustFunc,
    ustDataType,
    ustParameter,
    ustCast,
    ustNot,
    ustIn,
    ustCompOperator,
    ustNull,
    ustTrue,
    ustFalse,
    ustStrFunc,
    ustFor,
    ustConcatenate,
    ustOn,
    ustUsing,
    ustEscape,
    ustNotLike,
    ustNotBetween,
    ustNotIn,
    ustChar,
    ustInt,
    ustSmallInt,
    ustFloat,
    ustDate,
    ustTime,
    ustTimeStamp,
    ustDecimal,
    ustVarChar,
    ustNumeric,
    ustBoolean,
    ustMoney,
    ustBlob,
    ustExtract,
    ustYear,
    ustMonth,
    ustDay,
    ustHour,
    ustMinute,
    ustSecond,
    ustCurrentDate,
    ustCurrentTime,
    ustCurrentTimestamp,
    ustAll,
    ustExists,
    ustAny,
    ustSome,
    ustInsert,
    ustInto,
    ustValues,
    ustDelete,
    ustUpdate,
    ustSet,
    ustCreate,
    ustTable,
    ustAddWord,
    ustDrop,
    ustAlter,
    ustColumn,
    ustPrimaryKey,
    ustIndex,
    ustAutoInc,
    ustUnique,
    ustType,
    ustTo,
    ustTemporary,
    ustIdentCurrent,
    ustCharLength,
    ustPosition,
    ustEndAsText,
};
constexpr int UdbTokenKindCount = ustEndAsText + 1;

// SELECT, FROM, WHERE, ... and INSERT, DELETE, UPDATE: the kinds that open
// a section of a statement.
bool IsSectionKeyword(TUdbTokenKind kind);

// Cuts a text into classified tokens.
class TUdbTokenParser {
public:
    // Stores a copy of the text and starts at its beginning.
    void SetText(const std::string& text);
    // The next token's kind and text; stEnd with an empty text at the end of
    // the text, and again on every further call.
    TUdbTokenKind NextToken(std::string& tokenText);

    int32_t GetLine() const { return Line; }
    int32_t GetColumn() const { return Column; }
    int32_t GetTokenColumn() const { return TokenColumn; }
    TUdbTokenKind GetLastKind() const { return LastKind; }
    TUdbTokenKind GetLastSectionKind() const { return LastSectionKind; }
    // Every character the last token consumed, blanks included, line breaks
    // left out.
    const std::string& GetRawText() const { return RawText; }

private:
    struct TState {
        size_t Current;
        int32_t Line, Column, TokenColumn;
        TUdbTokenKind LastKind, LastSectionKind;
        bool Qualified;
        size_t TokenStart;
        size_t RawLength; // the raw text only grows between a save and a restore
    };
    static constexpr size_t NoStart = std::string::npos;

    char At(size_t position) const { return position < Text.size() ? Text[position] : '\0'; }
    TState Save() const;
    void Restore(const TState& state);
    void Advance();
    void MarkStart();
    TUdbTokenKind Scan(std::string& tokenText);
    TUdbTokenKind FinishWord(std::string& tokenText);
    // A quoted token; false when the quote is never closed, and the opening
    // character then continues a word.
    bool ScanQuoted(std::string& tokenText, TUdbTokenKind& kind);
    TUdbTokenKind ScanComment(std::string& tokenText);
    void AdvanceWhile(const char* characters);
    TUdbTokenKind KeywordKind(std::string& word);
    bool LookAheadWord(const char* word, std::string& tokenText, bool peekOnly);

    std::string Text;
    size_t Current = 0;
    int32_t Line = 1;
    int32_t Column = 1;
    int32_t TokenColumn = 1;
    TUdbTokenKind LastKind = stUnknown;
    TUdbTokenKind LastSectionKind = stUnknown;
    bool Qualified = false;
    size_t TokenStart = NoStart;
    std::string RawText;
    // A look-ahead only compares the next token's text, so it scans words
    // without classifying them: keyword look-aheads never nest.
    bool Peeking = false;
    // A "[" from here on has no "]" after it (nor does any later one).
    size_t UnclosedBracketFrom = NoStart;
};

// One scanned token as the parsers keep it.
class TParserToken {
public:
    int32_t Column = 0;
    int32_t Line = 0;
    TUdbTokenKind Kind = stUnknown;
    TUdbTokenKind Section = stUnknown;
    std::string Text;
    int32_t SubCode = 0; // the mapper code of a function or type word
    std::string RawText;
};

// The tokens of one section in reading order: pushed at the bottom, popped
// at the top. The tokens belong to the pre-parser.
class TParserStack {
public:
    explicit TParserStack(TUdbTokenKind kind = stUnknown) : Kind(kind) {}

    TParserToken* Push(TParserToken* token);
    TParserToken* Top() const { return Tokens.empty() ? nullptr : Tokens.back(); }
    TParserToken* Pop();
    // The token n places below the top (0 is the top); nullptr beyond.
    TParserToken* Peek(int32_t n) const;
    int32_t Count() const { return static_cast<int32_t>(Tokens.size()); }
    void Clear() { Tokens.clear(); }

    TUdbTokenKind Kind;

private:
    std::deque<TParserToken*> Tokens; // index 0 is the bottom
};

// Maps a function or type word (and, for two-word names, the next word) to
// a code; words are compared ignoring case.
class TBaseMapper {
public:
    virtual ~TBaseMapper() = default;
    // How many words form the name, 0 when it is none of the mapper's.
    virtual int32_t Matches(const std::string& word, const std::string* nextWord);
    virtual int32_t Code(const std::string& word, const std::string* nextWord) = 0;

    int32_t WordCount = 0;
};

// COUNT 1, AVG 2, SUM 3, MAX 4, MIN 5.
class TAggFuncMapper : public TBaseMapper {
public:
    int32_t Code(const std::string& word, const std::string* nextWord) override;
};

// Type words to field type codes; DOUBLE PRECISION is two words.
class TDataTypeMapper : public TBaseMapper {
public:
    int32_t Code(const std::string& word, const std::string* nextWord) override;
};

// SUBSTRING 1, UPPER 2, LOWER 3, TRIM 4, LTRIM 5, RTRIM 6.
class TStrFuncMapper : public TBaseMapper {
public:
    enum : int32_t { sfSubstring = 1, sfUpper, sfLower, sfTrim, sfLTrim, sfRTrim };
    int32_t Code(const std::string& word, const std::string* nextWord) override;
};

// Scans a whole text into sections of tokens. In filter mode the whole text
// is one WHERE section; otherwise every section keyword opens a section of
// its own kind (the tokens before the first one form an stUnknown section).
// Every section ends with an stEnd token.
class TUdbPreParser {
public:
    void SetText(const std::string& text);
    void SetFilterMode(bool flag) { FilterMode = flag; }
    void Execute();
    // The last section of that kind, nullptr when none; kind must be a
    // section keyword.
    TParserStack* GetSection(TUdbTokenKind kind) const;
    void ClearSections() { Sections.clear(); }
    void ClearTokens() { AllTokens.clear(); }

private:
    TParserStack* NewSection(TUdbTokenKind kind);
    TParserToken* NewToken(TUdbTokenKind kind, TUdbTokenKind section, const std::string& text,
                           const TUdbTokenParser& scanner);

    std::vector<std::unique_ptr<TParserStack>> Sections;
    std::string Text;
    bool FilterMode = false;
    std::vector<std::unique_ptr<TParserToken>> AllTokens;
};

} // namespace udb
