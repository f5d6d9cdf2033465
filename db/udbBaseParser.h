// The pieces between the token scanner and the expression grammar: the base
// of the engine's parsers (token cursor and first-error message), the list
// of tables that names resolve against, and the expression tree that the
// grammar builds and the evaluator walks. Parsers never raise on bad input:
// they keep the first error and its token.
#pragma once

#include "platform/data/FieldTypes.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "udbDataUnit.h"
#include "udbParserUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {

enum TUdbExprOperator : uint8_t {
    coNOTDEFINED,
    coISBLANK,
    coNOTBLANK,
    coEQ,
    coNE,
    coGT,
    coLT,
    coGE,
    coLE,
    coNOT,
    coAND,
    coOR,
    coTUPLE2,
    coFIELD2,
    coCONST2,
    coMINUS,
    coADD,
    coSUB,
    coMUL,
    coDIV,
    coMOD,
    coREM,
    coSUM,
    coCOUNT,
    coMIN,
    coMAX,
    coAVG,
    coCONT,
    coUDF2,
    coCONTINUE2,
    coLIKE,
    coIN,
    coLIST2,
    coUPPER,
    coLOWER,
    coFUNC2,
    coLISTELEM2,
    coASSIGN,
    ueoSUBQUERY,
    ueoOUTERFIELD,
    ueoPARAMETER,
    ueoCASE,
    ueoNULLIF,
    ueoCOALESCE,
};

enum TUdbExprNodeKind : uint8_t {
    enkUnknown,
    enField,
    enConst,
    enkParam,
    enkRelOperator,
    enkArithOperator,
    enkLogicalOperator,
    enkFunc,
    enkNonRelPredicate,
    enkSubquery,
    enkCase,
};

using TUdbTokenKinds = rtl::TSet<TUdbTokenKind, 128>;

class TUdbExprNode;
class TUdbExprDataProvider;

// The base of the engine's parsers: a cursor over the tokens of one
// section and the first error met.
class TBaseParser {
public:
    // Handed the parser and the node at a subquery, or at a field name that
    // no table of the query knows; answers whether it took care of it.
    using TSubqueryHandler = std::function<bool(TBaseParser& parser, TUdbExprNode& node)>;

    enum : uint8_t {
        poArithmetic = 0x01, // arithmetic operators, aggregate and string functions
        poCase = 0x08,       // CASE, NULLIF and COALESCE
        poParameters = 0x10,
        poAggregateText = 0x20, // keep the written text of an aggregate call
        poSubqueries = 0x40,
    };

    TBaseParser() = default;
    TBaseParser(const TBaseParser&) = delete;
    TBaseParser& operator=(const TBaseParser&) = delete;
    virtual ~TBaseParser() = default;

    virtual void Reset();
    // Stores both; takes the first token unless one is current already.
    virtual bool Parse(uint8_t options, TParserStack* tokens);

    void NextToken();
    TUdbTokenKind TokenKind() const { return Token ? Token->Kind : stUnknown; }
    // The kind of the token n places after the current one, 0 beyond the end.
    TUdbTokenKind PeekKind(int32_t n) const;
    bool TokenIs(const char* word) const;
    bool AtEnd() const;

    // Keeps only the first error, with a copy of its token (so the message
    // never depends on the token queue's lifetime).
    void SetError(const TParserToken* token, const std::string& message);
    bool HasError() const { return !ErrorText.empty(); }
    void ClearError();
    // The message, then " Character %d. Token '%s'" when a token is known.
    std::string ErrorMessage() const;

    // Continues from another parser's position (a sub-parser hands back).
    void TakeTokenFrom(const TBaseParser& other);
    void DropLastTokenText();
    void SetSubqueryHandler(TSubqueryHandler handler) { OnSubquery = std::move(handler); }

    TParserStack* Tokens = nullptr;
    uint8_t Options = 0;
    TParserToken* Token = nullptr;
    std::string ErrorText;
    const TParserToken* ErrorToken = nullptr; // the parser's copy, or nullptr
    std::string ConsumedText;
    TUdbTokenKinds Terminators{stEnd};
    bool StopAtRightParen = false;
    TSubqueryHandler OnSubquery;

private:
    TParserToken ErrorTokenCopy;
};

// The data set behind a table of the list, as far as the parser asks it:
// whether it has a field of a name that the stored layout may lack.
class TExprTableDataSet {
public:
    virtual ~TExprTableDataSet() = default;
    virtual bool HasField(const std::string& fieldName) const = 0;
};

// One table that names in an expression resolve against.
class TTableNameItem : public rtl::TCollectionItem {
public:
    RTL_DECLARE_CLASS;
    void Assign(const rtl::TPersistent& Source) override;

    // Keeps a copy of the layout. Copies of the item share that copy, which
    // nobody changes afterwards.
    void SetFields(const TInternalFields& fields);
    const TInternalFields* GetFields() const { return Fields.get(); }

    // The field's type code, 0 when absent.
    data::TFieldType FieldDataType(const std::string& fieldName) const;
    // The size a field definition gives: the display size of a text, the
    // data size of bytes, else 0; 0 when absent.
    int32_t FieldSize(const std::string& fieldName) const;

    std::string Alias;
    std::string TableName;
    const TExprTableDataSet* Table = nullptr; // not owned

private:
    std::shared_ptr<const TInternalFields> Fields;
};

class TTableList : public rtl::TCollection {
public:
    TTableList() : TCollection(TTableNameItem::StaticClass()) {}
    TTableNameItem* Add() { return static_cast<TTableNameItem*>(TCollection::Add()); }
    TTableNameItem* Items(int32_t index) const {
        return static_cast<TTableNameItem*>(GetItem(index));
    }
    // With an empty name and one table, that table; else the last whose
    // alias or name equals the name ignoring case.
    TTableNameItem* FindTable(const std::string& name) const;
    // The last table whose layout holds the field.
    TTableNameItem* FindTableWithField(const std::string& fieldName) const;
    // Whether the one table with a data set has the field there.
    bool FindDataSetField(const std::string& fieldName) const;
};

class TUdbExpr;

// One node of an expression tree. Nodes belong to their expression's chain;
// Left, Right and Args only point at other nodes of it.
class TUdbExprNode {
public:
    TUdbExprNode();
    ~TUdbExprNode();
    TUdbExprNode(const TUdbExprNode&) = delete;
    TUdbExprNode& operator=(const TUdbExprNode&) = delete;

    // Everything but Args and Next; the subquery as a copy of its tree.
    void Assign(const TUdbExprNode& source);
    // Unless the value is Null, converts it to the variant type of the field
    // type; then DataType := dataType.
    void ConvertValue(data::TFieldType dataType);

    // The subquery expression, made on first use.
    TUdbExpr& Subquery();
    const TUdbExpr* GetSubquery() const { return SubqueryExpr.get(); }

    int32_t Size = -1; // length of a character result, -1 when unknown
    TUdbExprNode* Left = nullptr;
    TUdbExprNode* Right = nullptr;
    TUdbExprNode* Next = nullptr;
    TUdbExprOperator Operator = coNOTDEFINED;
    TUdbExprNodeKind Kind = enkUnknown;
    uint8_t Scope = 0; // 0 depends on the record, 2 constant
    data::TFieldType DataType = data::ftUnknown;
    std::vector<TUdbExprNode*> Args;
    std::vector<TParserToken> Qualifiers; // the table-name token of table.field
    TParserToken Token;
    rtl::TVariant Value; // constant value, field name, or function name
    bool UpperCase = false;
    bool PartialCompare = false;
    int32_t CompareLength = -1;
    TTableList Tables;
    TUdbExprDataProvider* DataProvider = nullptr; // not owned
    TUdbExprOperator OriginalOperator = coNOTDEFINED;
    rtl::TVariant OriginalValue;

private:
    std::unique_ptr<TUdbExpr> SubqueryExpr;
};

// One parsed expression; it owns all its nodes, which form a chain from
// Nodes (the root first).
class TUdbExpr {
public:
    TUdbExpr() = default;
    TUdbExpr(const TUdbExpr&) = delete;
    TUdbExpr& operator=(const TUdbExpr&) = delete;

    TUdbExprNode* AddNode(TUdbExprNodeKind kind, TUdbExprOperator op, const rtl::TVariant& value,
                          TUdbExprNode* left, TUdbExprNode* right, const TParserToken* token);
    TUdbExprNode* AddSizedNode(TUdbExprNodeKind kind, TUdbExprOperator op,
                               const rtl::TVariant& value, TUdbExprNode* left, TUdbExprNode* right,
                               const TParserToken* token, data::TFieldType dataType, int32_t size);
    void Clear();
    // Copies the tree under root (its Args with their trees too) into this
    // expression; the copy's root becomes the first node of the chain.
    TUdbExprNode* CopyTree(const TUdbExprNode* root);
    void MoveToFront(TUdbExprNode* node);
    int32_t NodeCount() const { return static_cast<int32_t>(Owned.size()); }

    TUdbExprNode* Nodes = nullptr;
    bool UpperCase = false;
    bool PartialCompare = false;
    std::string Text;

private:
    TUdbExprNode* CopySubtree(const TUdbExprNode* node);

    std::vector<std::unique_ptr<TUdbExprNode>> Owned;
};

} // namespace udb
