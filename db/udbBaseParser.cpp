/*
 * Moves a cursor over a stack of tokens, looks names up in a list of tables, and builds, converts
 * and copies expression trees. Parse stores the token stack and NextToken pops from it, so peeking
 * and the end test see only what follows the current token. Reset must come before a parser is
 * reused, since Parse keeps a token that is already current. A tree's nodes are owned by their
 * expression and also linked in a chain; a node can own a further expression for a subquery, so
 * copying a tree recurses through both.
 */
#include "udbBaseParser.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

namespace udb {

// ---- TBaseParser ----

void TBaseParser::Reset() {
    // Terminators, StopAtRightParen and the subquery handler are settings and keep their values
    // here.
    Tokens = nullptr;
    Options = 0;
    Token = nullptr;
    ErrorText.clear();
    ErrorToken = nullptr;
    ConsumedText.clear();
}

bool TBaseParser::Parse(uint8_t options, TParserStack* tokens) {
    Options = options;
    Tokens = tokens;
    // A token taken over with TakeTokenFrom is still to be parsed, and popping another here would
    // skip it.
    if (!Token) NextToken();
    return true;
}

void TBaseParser::NextToken() {
    // Past the last token this leaves Token null, which TokenKind reports as stUnknown, and
    // ConsumedText stays as it was.
    Token = Tokens && Tokens->Count() > 0 ? Tokens->Pop() : nullptr;
    if (Token) ConsumedText += Token->RawText;
}

TUdbTokenKind TBaseParser::PeekKind(int32_t n) const {
    // The current token is already popped, so n = 1 reads index 0 of the stack.
    TParserToken* token = Tokens ? Tokens->Peek(n - 1) : nullptr;
    return token ? token->Kind : stUnknown;
}

bool TBaseParser::TokenIs(const char* word) const {
    return Token && rtl::SameText(Token->Text, word);
}

bool TBaseParser::AtEnd() const {
    // The count leaves out the current token, so the result is true even while the last token is
    // still current. A right parenthesis ends the section only when StopAtRightParen is set or
    // Terminators holds it.
    TUdbTokenKind kind = TokenKind();
    return !Tokens || Tokens->Count() == 0 || Terminators.Contains(kind) || kind == stUnknown ||
           kind == stEnd || (kind == stRParen && StopAtRightParen);
}

void TBaseParser::SetError(const TParserToken* token, const std::string& message) {
    // HasError goes by the text, so only a non-empty message holds back later ones.
    if (HasError()) return;
    if (token) ErrorTokenCopy = *token;
    ErrorToken = token ? &ErrorTokenCopy : nullptr;
    ErrorText = message;
}

void TBaseParser::ClearError() {
    ErrorText.clear();
    ErrorToken = nullptr;
}

std::string TBaseParser::ErrorMessage() const {
    if (!ErrorToken) return ErrorText;
    return ErrorText + rtl::Format(" Character %d. Token '%s'",
                                   {int64_t(ErrorToken->Column), ErrorToken->Text});
}

void TBaseParser::TakeTokenFrom(const TBaseParser& other) {
    // Tokens is left alone, so carrying on from here relies on both parsers reading the same
    // stack.
    Token = other.Token;
    if (Token) ConsumedText += " " + Token->Text;
}

void TBaseParser::DropLastTokenText() {
    if (!Token) return;
    const std::string& raw = Token->RawText;
    // Cuts the text only when it ends with the token's raw text: "(a)" with ")" current becomes
    // "(a". The token itself stays current.
    if (ConsumedText.size() >= raw.size() &&
        ConsumedText.compare(ConsumedText.size() - raw.size(), raw.size(), raw) == 0)
        ConsumedText.resize(ConsumedText.size() - raw.size());
}

// ---- Tables ----

RTL_DEFINE_CLASS(TTableNameItem, rtl::TCollectionItem);

void TTableNameItem::Assign(const rtl::TPersistent& Source) {
    auto* source = dynamic_cast<const TTableNameItem*>(&Source);
    if (!source) return TCollectionItem::Assign(Source);
    Alias = source->Alias;
    TableName = source->TableName;
    Fields = source->Fields;
    Table = source->Table;
}

void TTableNameItem::SetFields(const TInternalFields& fields) {
    // A new layout replaces the pointer and the old one is not changed, because other items may
    // share it through Assign.
    auto copy = std::make_shared<TInternalFields>();
    copy->Assign(fields);
    Fields = std::move(copy);
}

data::TFieldType TTableNameItem::FieldDataType(const std::string& fieldName) const {
    const TInternalFieldItem* field = Fields ? Fields->FindField(fieldName) : nullptr;
    return field ? field->GetDataType() : data::ftUnknown;
}

int32_t TTableNameItem::FieldSize(const std::string& fieldName) const {
    const TInternalFieldItem* field = Fields ? Fields->FindField(fieldName) : nullptr;
    if (!field) return 0;
    if (IsTextFieldType(field->GetDataType())) return field->DisplaySize();
    return field->GetDataType() == data::ftBytes ? field->FieldSize : 0;
}

TTableNameItem* TTableList::FindTable(const std::string& name) const {
    if (name.empty() && Count() == 1) return Items(0);
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (rtl::AnsiSameText(Items(i)->Alias, name) ||
            rtl::AnsiSameText(Items(i)->TableName, name))
            return Items(i);
    return nullptr;
}

TTableNameItem* TTableList::FindTableWithField(const std::string& fieldName) const {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Items(i)->GetFields() && Items(i)->GetFields()->FindField(fieldName)) return Items(i);
    return nullptr;
}

bool TTableList::FindDataSetField(const std::string& fieldName) const {
    const TExprTableDataSet* table = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->Table) continue;
        // With two data sets the owner of the field is ambiguous, so the answer is false even if
        // just one of them has it.
        if (table) return false; // more than one
        table = Items(i)->Table;
    }
    return table && table->HasField(fieldName);
}

// ---- TUdbExprNode ----

TUdbExprNode::TUdbExprNode() = default;
// Defined here, where TUdbExpr is a complete type, as deleting the subquery expression requires.
TUdbExprNode::~TUdbExprNode() = default;

TUdbExpr& TUdbExprNode::Subquery() {
    if (!SubqueryExpr) SubqueryExpr = std::make_unique<TUdbExpr>();
    return *SubqueryExpr;
}

void TUdbExprNode::Assign(const TUdbExprNode& source) {
    Size = source.Size;
    // These still point into the source's tree; CopySubtree replaces them with copies right after
    // its call.
    Left = source.Left;
    Right = source.Right;
    Operator = source.Operator;
    Kind = source.Kind;
    Scope = source.Scope;
    DataType = source.DataType;
    Qualifiers = source.Qualifiers;
    Token = source.Token;
    Value = source.Value;
    UpperCase = source.UpperCase;
    PartialCompare = source.PartialCompare;
    CompareLength = source.CompareLength;
    Tables.Assign(source.Tables);
    DataProvider = source.DataProvider;
    OriginalOperator = source.OriginalOperator;
    OriginalValue = source.OriginalValue;
    // Dropped first, so a source without a subquery, or with an empty one, leaves none behind.
    SubqueryExpr.reset();
    if (source.SubqueryExpr && source.SubqueryExpr->Nodes)
        Subquery().CopyTree(source.SubqueryExpr->Nodes);
}

void TUdbExprNode::ConvertValue(data::TFieldType dataType) {
    if (!Value.IsNull()) {
        switch (dataType) {
        case data::ftString:
            Value = rtl::VarToStr(Value);
            Size = static_cast<int32_t>(Value.RawString().size());
            break;
        case data::ftSmallint:
        case data::ftInteger:
            Value = rtl::VarToInt(Value);
            break;
        case data::ftBoolean:
            Value = rtl::VarToBool(Value);
            break;
        case data::ftFloat:
            Value = rtl::VarToDouble(Value);
            break;
        case data::ftCurrency:
            // The currency variant is built from a whole number of ten-thousandths: 12.34 becomes
            // 123400.
            Value = rtl::TVariant::Currency(rtl::Round(rtl::VarToDouble(Value) * 10000));
            break;
        case data::ftDate:
        case data::ftDateTime:
            Value = rtl::TVariant::Date(rtl::VarToDateTime(Value));
            break;
        default:
            break;
        }
    }
    DataType = dataType;
}

// ---- TUdbExpr ----

TUdbExprNode* TUdbExpr::AddNode(TUdbExprNodeKind kind, TUdbExprOperator op,
                                const rtl::TVariant& value, TUdbExprNode* left, TUdbExprNode* right,
                                const TParserToken* token) {
    // Nodes are held by pointer, so the links between them stay valid when the vector grows.
    Owned.push_back(std::make_unique<TUdbExprNode>());
    TUdbExprNode* node = Owned.back().get();
    node->Kind = kind;
    node->Operator = node->OriginalOperator = op;
    node->Value = node->OriginalValue = value;
    node->Left = left;
    node->Right = right;
    if (token) node->Token = *token;
    // Taken from the expression as it stands now; changing its flags later does not reach nodes
    // already added.
    node->UpperCase = UpperCase;
    node->PartialCompare = PartialCompare;
    // The newest node goes first, so a root added after its operands already heads the chain.
    node->Next = Nodes;
    Nodes = node;
    return node;
}

TUdbExprNode* TUdbExpr::AddSizedNode(TUdbExprNodeKind kind, TUdbExprOperator op,
                                     const rtl::TVariant& value, TUdbExprNode* left,
                                     TUdbExprNode* right, const TParserToken* token,
                                     data::TFieldType dataType, int32_t size) {
    TUdbExprNode* node = AddNode(kind, op, value, left, right, token);
    node->DataType = dataType;
    node->Size = size;
    return node;
}

void TUdbExpr::Clear() {
    // Every pointer to a node of this expression dangles after this call.
    Nodes = nullptr;
    Owned.clear();
}

TUdbExprNode* TUdbExpr::CopySubtree(const TUdbExprNode* node) {
    if (!node) return nullptr;
    TUdbExprNode* copy = AddNode(enkUnknown, coNOTDEFINED, {}, nullptr, nullptr, nullptr);
    // Overwrites the flags AddNode took from this expression with the source's, but leaves Next
    // alone, which keeps the new chain intact.
    copy->Assign(*node);
    copy->Left = CopySubtree(node->Left);
    copy->Right = CopySubtree(node->Right);
    for (const TUdbExprNode* arg : node->Args)
        copy->Args.push_back(CopySubtree(arg));
    return copy;
}

TUdbExprNode* TUdbExpr::CopyTree(const TUdbExprNode* root) {
    // A parent is added before its operands, so copying a + b into an empty expression gives the
    // chain b, a, +. Moving the root makes it +, b, a.
    TUdbExprNode* copy = CopySubtree(root);
    if (copy) MoveToFront(copy);
    return copy;
}

void TUdbExpr::MoveToFront(TUdbExprNode* node) {
    if (Nodes == node) return;
    // The chain is singly linked, so the predecessor has to be searched for. A node that is not in
    // the chain changes nothing, but a null one would match the last node's Next and be
    // dereferenced, hence the check in CopyTree.
    for (TUdbExprNode* n = Nodes; n; n = n->Next) {
        if (n->Next == node) {
            n->Next = node->Next;
            node->Next = Nodes;
            Nodes = node;
            return;
        }
    }
}

} // namespace udb
