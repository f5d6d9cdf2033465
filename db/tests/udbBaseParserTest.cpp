/*
 * Tests the pieces under the SQL and filter parsers: the token cursor, the list of tables with
 * their fields, and the expression tree. The cursor test runs the pre-parser first, because
 * TBaseParser walks the tokens of a section that Execute has already split. The table and tree
 * tests build their objects by hand and need neither a parser nor a database.
 */
#include "udbTestSupport.h"

#include "db/udbBaseParser.h"

#include <gtest/gtest.h>

using namespace udb;
using namespace udbtest;

namespace {

// Stands in for an open table and knows one field, "Calc", which is absent from the field lists
// below; finding it shows that the data set itself was asked.
class TFakeDataSet : public TExprTableDataSet {
public:
    bool HasField(const std::string& name) const override { return name == "Calc"; }
};

void AddPeopleFields(TInternalFields& fields) {
    const struct {
        const char* name;
        data::TFieldType type;
        int32_t size;
    } defs[] = {{"Name", data::ftString, 21},
                {"Wide", data::ftWideString, 42},
                {"Raw", data::ftBytes, 6},
                {"Age", data::ftInteger, -1}};
    for (const auto& d : defs)
        AddField(fields, d.name, d.type, d.size);
}

} // namespace

TEST(BaseParser, CursorAndTheFirstError) {
    TUdbPreParser pre;
    pre.SetFilterMode(true);
    pre.SetText("Name = 'x' ) y");
    pre.Execute();
    TBaseParser parser;
    parser.Parse(TBaseParser::poArithmetic, pre.GetSection(stWhere));
    // Parse already stands on the first token, so no NextToken is needed before reading it.
    EXPECT_EQ(parser.TokenKind(), stFieldName);
    EXPECT_EQ(parser.PeekKind(1), ustCompOperator);
    EXPECT_EQ(parser.PeekKind(2), ustStringLiteral);
    // Peeking past the last token answers stUnknown, and none of the peeks moves the cursor.
    EXPECT_EQ(parser.PeekKind(9), stUnknown);
    EXPECT_TRUE(parser.TokenIs("NAME"));
    EXPECT_FALSE(parser.AtEnd());
    parser.NextToken();
    parser.NextToken();
    parser.NextToken();
    EXPECT_EQ(parser.TokenKind(), stRParen);
    EXPECT_FALSE(parser.AtEnd());
    // The cursor stays on the same parenthesis; only the flag turns it into an end, as a nested
    // expression needs.
    parser.StopAtRightParen = true;
    EXPECT_TRUE(parser.AtEnd());
    // The text includes the token the cursor stands on, so a caller stopping at the parenthesis
    // has to drop it, along with the space before it.
    EXPECT_EQ(parser.ConsumedText, "Name = 'x' )");
    parser.DropLastTokenText();
    EXPECT_EQ(parser.ConsumedText, "Name = 'x'");

    // Columns count from 1: Name takes 1 to 4, the operator 6, the literal 8 to 10, the
    // parenthesis 12 and y 14.
    parser.NextToken(); // y, column 14
    parser.SetError(parser.Token, "Invalid token");
    parser.NextToken();
    // The first error is kept until ClearError, so this later one does not replace the message or
    // its position.
    parser.SetError(parser.Token, "second");
    EXPECT_EQ(parser.ErrorMessage(), "Invalid token Character 14. Token 'y'");
    EXPECT_TRUE(parser.AtEnd()); // at the final stEnd
    parser.ClearError();
    EXPECT_FALSE(parser.HasError());
    // Without a token the message carries no position or token text.
    parser.SetError(nullptr, "plain");
    EXPECT_EQ(parser.ErrorMessage(), "plain");

    TBaseParser empty;
    TParserStack none;
    empty.Parse(0, &none);
    // An empty stack leaves Token null, so AtEnd has to be asked before Token is used.
    EXPECT_EQ(empty.Token, nullptr);
    EXPECT_TRUE(empty.AtEnd());
}

TEST(TableList, FindsTablesAndFields) {
    TFakeDataSet dataSet;
    TTableList tables;
    TTableNameItem* people = tables.Add();
    people->TableName = "people";
    TInternalFields fields;
    AddPeopleFields(fields);
    people->SetFields(fields);
    EXPECT_EQ(tables.FindTable(""), people); // one table: its alias may be empty
    people->Table = &dataSet;
    EXPECT_EQ(people->FieldDataType("name"), data::ftString);
    EXPECT_EQ(people->FieldDataType("none"), data::ftUnknown);
    // The declared sizes become lengths in characters: 21 gives 20 and the wide 42 gives 42 / 2 -
    // 1 = 20. Raw bytes keep their 6, and the -1 of an integer becomes 0.
    EXPECT_EQ(people->FieldSize("Name"), 20);
    EXPECT_EQ(people->FieldSize("Wide"), 20);
    EXPECT_EQ(people->FieldSize("Raw"), 6);
    EXPECT_EQ(people->FieldSize("Age"), 0);
    EXPECT_TRUE(tables.FindDataSetField("Calc"));
    EXPECT_FALSE(tables.FindDataSetField("Other"));

    TTableNameItem* orders = tables.Add();
    orders->TableName = "orders";
    orders->Alias = "o";
    TInternalFields orderFields;
    orderFields.Add()->FieldName = "Total";
    orders->SetFields(orderFields);
    // An alias or a table name finds the table, whatever the case of its letters.
    EXPECT_EQ(tables.FindTable("O"), orders);
    EXPECT_EQ(tables.FindTable("PEOPLE"), people);
    EXPECT_EQ(tables.FindTable("x"), nullptr);
    EXPECT_EQ(tables.FindTableWithField("total"), orders);
    EXPECT_EQ(tables.FindTableWithField("Age"), people);
    EXPECT_EQ(tables.FindTableWithField("nothing"), nullptr);

    TTableList copy;
    copy.Assign(tables);
    EXPECT_EQ(copy.Items(0)->FieldDataType("Age"), data::ftInteger);
    EXPECT_EQ(copy.Items(1)->Alias, "o");
    // The copy points at the same data set; it is not duplicated.
    EXPECT_EQ(copy.Items(0)->Table, &dataSet);
}

TEST(ExprTree, ChainCopyAndAssign) {
    TUdbExpr expr;
    // Set before any node is added, because new nodes take the flag over from the expression.
    expr.UpperCase = true;
    TParserToken op;
    op.Text = "=";
    TUdbExprNode* field =
        expr.AddSizedNode(enField, coFIELD2, "Name", nullptr, nullptr, nullptr, data::ftString, 20);
    TUdbExprNode* one = expr.AddNode(enConst, coCONST2, 1.0, nullptr, nullptr, nullptr);
    TUdbExprNode* two = expr.AddNode(enConst, coCONST2, 2.0, nullptr, nullptr, nullptr);
    TUdbExprNode* in = expr.AddNode(enkNonRelPredicate, coIN, {}, field, nullptr, &op);
    // The arguments are also links of the expression's own chain; Args only refers to them.
    in->Args = {one, two};
    in->Subquery().AddNode(enConst, coCONST2, "sub", nullptr, nullptr, nullptr);
    EXPECT_EQ(expr.Nodes, in); // new nodes go first
    EXPECT_EQ(in->Next, two);
    EXPECT_TRUE(in->UpperCase);
    EXPECT_EQ(in->CompareLength, -1);
    EXPECT_EQ(in->OriginalOperator, coIN);
    EXPECT_EQ(field->Size, 20);

    // The field was added first and so stood last; the chain is now field, in, two, one.
    expr.MoveToFront(field);
    EXPECT_EQ(expr.Nodes, field);
    EXPECT_EQ(field->Next, in);

    TUdbExpr target;
    TUdbExprNode* copy = target.CopyTree(in);
    EXPECT_EQ(target.Nodes, copy);
    // The four are in, its field and its two arguments. The subquery's node lies in a chain of its
    // own and is not counted.
    EXPECT_EQ(target.NodeCount(), 4);
    ASSERT_EQ(copy->Args.size(), 2u);
    EXPECT_NE(copy->Args[1], two);
    EXPECT_EQ(copy->Args[1]->Value, rtl::TVariant(2.0));
    EXPECT_NE(copy->Left, field);
    EXPECT_EQ(copy->Left->Value, rtl::TVariant("Name"));
    EXPECT_EQ(copy->Token.Text, "=");
    ASSERT_NE(copy->GetSubquery(), nullptr);
    EXPECT_EQ(copy->GetSubquery()->Nodes->Value, rtl::TVariant("sub"));
    int32_t chained = 0;
    // Walking the chain checks that each copied node was linked exactly once, which the count
    // alone would not show.
    for (TUdbExprNode* n = target.Nodes; n; n = n->Next)
        ++chained;
    EXPECT_EQ(chained, 4);

    TUdbExprNode plain;
    plain.Assign(*in);
    EXPECT_TRUE(plain.Args.empty()); // Args and Next are not copied
    EXPECT_EQ(plain.Next, nullptr);
    // Unlike CopyTree, Assign shares the child: Left is the source's own node, still in expr.
    EXPECT_EQ(plain.Left, field);
}

TEST(ExprTree, ConvertValue) {
    TUdbExprNode node;
    node.Value = 12.0;
    node.ConvertValue(data::ftString);
    EXPECT_EQ(node.Value, rtl::TVariant("12"));
    // Size follows the new text: 12.0 becomes "12", two characters without a decimal part.
    EXPECT_EQ(node.Size, 2);
    EXPECT_EQ(node.DataType, data::ftString);
    node.ConvertValue(data::ftInteger);
    EXPECT_EQ(node.Value, rtl::TVariant(int32_t(12)));
    // A null stays null through a conversion, yet the node still takes the new data type.
    node.Value = rtl::TVariant::Null();
    node.ConvertValue(data::ftFloat);
    EXPECT_TRUE(node.Value.IsNull());
    EXPECT_EQ(node.DataType, data::ftFloat);
    node.Value = "2007-01-15";
    node.ConvertValue(data::ftDate);
    EXPECT_EQ(node.Value.Type(), rtl::varDate);
    // The date is held as a floating-point day number, so it can be compared with EncodeDate
    // directly.
    EXPECT_EQ(node.Value.RawFloat(), rtl::EncodeDate(2007, 1, 15));
}
