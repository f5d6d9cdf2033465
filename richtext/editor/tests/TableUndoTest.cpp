// Undo of table changes in an editor: every operation and property change
// of a table, undone and redone, gives back the document exactly (its dump
// and its RPF bytes) over random tables and random operation sequences;
// undo hands back the very rows and pictures a change took, and tables
// outside an editor or with undo off record nothing.
#include "EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/editor/RPTableTemporalEditor.h"
#include "richtext/editor/RPTableUndoRecords.h"
#include "richtext/model/RPStyleTemplates.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/table/RPTableProps.h"

#include <QCoreApplication>
#include <random>
#include <sstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

template <class T> void DumpProps(std::ostream& Out, const T& Object, rtl::TPropTable<T> Table) {
    for (const rtl::TPropInfo<T>& info : Table) {
        Out << info.Name << '=';
        if (info.Kind == rtl::TPropKind::String)
            Out << info.GetStr(Object);
        else
            Out << info.GetOrd(Object);
        Out << ' ';
    }
}

void DumpBackground(std::ostream& Out, const TRPBackground* Background) {
    if (!Background) return;
    Out << "background " << Background->Style;
    if (const gui::TGraphic* image = Background->GetImage())
        Out << " picture " << image->GetWidth() << 'x' << image->GetHeight();
    Out << '\n';
}

void DumpDocument(std::ostream& Out, const TCustomRPData& Doc, int Depth);

void DumpTable(std::ostream& Out, const TRPTableItemInfo& Table, int Depth) {
    DumpProps(Out, Table, RPTableProps());
    Out << '\n';
    DumpBackground(Out, Table.Background.get());
    for (int32_t r = 0; r < Table.GetRowCount(); ++r) {
        const TRPTableRow& row = *Table.Rows->GetRow(r);
        Out << "row " << r << " valign " << int(row.VAlign) << " break " << row.PageBreakBefore
            << '\n';
        for (int32_t c = 0; c < row.Count(); ++c) {
            const TRPTableCellData* cell = row.GetCell(c);
            if (!cell) {
                Out << " (" << r << ',' << c << ") covered\n";
                continue;
            }
            Out << " (" << r << ',' << c << ") span " << cell->RowSpan << 'x' << cell->ColSpan
                << ' ';
            DumpProps(Out, *cell, RPTableCellProps());
            Out << '\n';
            DumpBackground(Out, cell->Background.get());
            DumpDocument(Out, *cell, Depth + 1);
        }
    }
}

void DumpDocument(std::ostream& Out, const TCustomRPData& Doc, int Depth) {
    for (int32_t i = 0; i < Doc.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *Doc.GetItem(i);
        Out << std::string(static_cast<size_t>(Depth) * 2, ' ') << "item " << item.StyleNo
            << " para " << item.ParaNo << " options " << int(item.ItemOptions) << " '"
            << Doc.GetRawItemText(i) << "'\n";
        if (const auto* table = dynamic_cast<const TRPTableItemInfo*>(&item))
            DumpTable(Out, *table, Depth);
    }
}

class TableUndo : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Data().AddText("before", 0, 0);
    }
    TRPTableItemInfo* Insert(std::unique_ptr<TRPTableItemInfo> Table) {
        TRPTableItemInfo* table = Table.get();
        Table->ParaNo = 0;
        Data().AddItem({}, std::move(Table));
        Data().AddText("after", 0, 0);
        editor->FormatDocument();
        return table;
    }
    TRPTableItemInfo* AddTable(int32_t Rows, int32_t Cols) {
        return Insert(TRPTableItemInfo::CreateWith(Rows, Cols, &Data()));
    }
    std::string Dump() {
        std::ostringstream out;
        DumpDocument(out, Data(), 0);
        return out.str();
    }
    struct TState {
        std::string Dump;
        std::string Rpf;
        bool operator==(const TState&) const = default;
    };
    TState State() { return {Dump(), Rpf(*editor)}; }
    void Undo() {
        Data().UndoList.Undo(Data());
        editor->FormatDocument();
    }
    void Redo() {
        Data().RedoList.Redo(Data());
        editor->FormatDocument();
    }
};

// A table of random size with random merges, texts, looks and pictures,
// made before it goes into the document.
std::unique_ptr<TRPTableItemInfo> RandomTable(std::mt19937& Rng, TCustomRPData& Doc) {
    const auto pick = [&](int32_t n) {
        return std::uniform_int_distribution<int32_t>(0, std::max(n - 1, 0))(Rng);
    };
    auto table = TRPTableItemInfo::CreateWith(1 + pick(4), 1 + pick(4), &Doc);
    TRPTableRows& rows = *table->Rows;
    for (int i = pick(3); i > 0; --i)
        rows.MergeCells({pick(rows.Count()), pick(rows.GetColCount()), 1 + pick(3), 1 + pick(3)},
                        true, pick(2));
    const gui::TBitmap picture(3, 2);
    rows.ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t c) {
        cell.Clear();
        for (int32_t i = pick(3); i >= 0; --i)
            cell.AddText("t" + std::to_string(r) + std::to_string(c) + std::to_string(i), pick(3),
                         i == 0 || pick(2) ? pick(3) : -1);
        cell.Color = pick(2) ? gui::clNone : 0x102030 * (1 + pick(5));
        cell.BestWidth = pick(3) == 0 ? -(10 + pick(40)) : pick(3) * 30;
        cell.BestHeight = pick(2) * 15 * (1 + pick(3));
        cell.VAlign = static_cast<TRPCellVAlign>(pick(4));
        if (pick(5) == 0) cell.SetBackgroundImage(&picture);
        if (pick(4) == 0) cell.Hint = "hint";
    });
    table->BorderWidth = pick(3);
    table->CellBorderWidth = pick(2);
    return table;
}

// One random operation or property change; false when it refused its
// arguments (which must change nothing).
void RandomChange(std::mt19937& Rng, TRPTableItemInfo& T) {
    const auto pick = [&](int32_t n) {
        return std::uniform_int_distribution<int32_t>(0, std::max(n - 1, 0))(Rng);
    };
    const int32_t rows = T.GetRowCount(), cols = T.GetColCount();
    const int32_t r = pick(rows), c = pick(cols);
    int32_t cr = 0, cc = 0;
    T.Rows->GetCoveringCell(r, c, cr, cc);
    const gui::TBitmap picture(2 + pick(3), 2);
    switch (pick(18)) {
    case 0:
        T.InsertCols(pick(cols + 1), 1 + pick(2), pick(cols + 1) - 1, false);
        break;
    case 1:
        T.InsertRows(pick(rows + 1), 1 + pick(2), pick(rows + 1) - 1, false);
        break;
    case 2:
        if (rows > 1) T.DeleteRows(r, 1 + pick(2), pick(2));
        break;
    case 3:
        if (cols > 1) T.DeleteCols(c, 1 + pick(2), pick(2));
        break;
    case 4:
        T.MergeCells(r, c, 1 + pick(3), 1 + pick(3), pick(2));
        break;
    case 5:
        T.Select(r, c, pick(rows - r), pick(cols - c));
        T.UnmergeSelectedCells(pick(2), pick(2));
        break;
    case 6:
        T.Select(r, c, pick(rows - r), pick(cols - c));
        T.SplitSelectedCellsVertically(1 + pick(3));
        break;
    case 7:
        T.Select(r, c, pick(rows - r), pick(cols - c));
        T.SplitSelectedCellsHorizontally(1 + pick(3));
        break;
    case 8:
        T.Select(r, c, pick(rows - r), pick(cols - c));
        T.DeleteInnerSelection();
        break;
    case 9: {
        static const char* const names[] = {"BorderWidth",   "Color",        "CellPadding",
                                            "BestWidth",     "CellHSpacing", "BorderStyle",
                                            "HOutermostRule"};
        const char* name = names[pick(7)];
        T.SetIntProperty(name, std::string_view(name) == "BorderStyle"      ? pick(5)
                               : std::string_view(name) == "HOutermostRule" ? pick(2)
                                                                            : pick(6) * 7);
        break;
    }
    case 10: {
        static const char* const names[] = {"Color",  "BestWidth",       "BestHeight",
                                            "VAlign", "BackgroundStyle", "BorderColor"};
        const char* name = names[pick(6)];
        const std::string_view n(name);
        T.SetCellIntProperty(name,
                             n == "VAlign"            ? pick(4)
                             : n == "BackgroundStyle" ? pick(4)
                             : n == "BestWidth"       ? pick(3) * 20 - 20
                                                      : pick(4) * 11,
                             cr, cc);
        break;
    }
    case 11:
        T.SetCellStrProperty(pick(2) ? "Hint" : "BackgroundImageFileName",
                             pick(2) ? "x" + std::to_string(pick(9)) : "", cr, cc);
        break;
    case 12:
        T.SetCellVisibleBorders(pick(2), pick(2), pick(2), pick(2), cr, cc);
        break;
    case 13:
        T.SetCellBackgroundImage(pick(3) ? &picture : nullptr, cr, cc);
        break;
    case 14:
        T.SetBackgroundImage(pick(3) ? &picture : nullptr);
        break;
    case 15:
        T.DeleteEmptyCols();
        break;
    case 16:
        T.Select(r, c, pick(rows - r), pick(cols - c));
        T.ApplyToCells(pick(6), pick(3), pick(2));
        break;
    default:
        T.Select(r, c, pick(rows - r), pick(cols - c));
        T.MergeSelectedCells(pick(2));
        break;
    }
}

} // namespace

TEST_F(TableUndo, EveryChangeUndoesAndRedoesExactly) {
    std::mt19937 rng(20261212);
    int undone = 0;
    for (int round = 0; round < 24; ++round) {
        Data().Clear();
        Data().AddText("before", 0, 0);
        TRPTableItemInfo* table = Insert(RandomTable(rng, Data()));
        ASSERT_TRUE(table->Rows->CheckGrid());
        const TState start = State();
        for (int step = 0; step < 14; ++step) {
            const TState before = State();
            const int32_t groups = Data().UndoList.Count();
            const std::string where = "round " + std::to_string(round) + " step " +
                                      std::to_string(step) + "\n" + before.Dump;
            try {
                RandomChange(rng, *table);
            } catch (const ERichPaneError&) {
                // Refused arguments change nothing.
                table->Deselect();
                editor->FormatDocument();
                ASSERT_TRUE(State() == before) << where;
                continue;
            }
            table->Deselect();
            editor->FormatDocument();
            ASSERT_TRUE(table->Rows->CheckGrid()) << where;
            const TState after = State();
            if (Data().UndoList.Count() == groups) {
                ASSERT_TRUE(after == before) << where << "---- changed without undo\n"
                                             << after.Dump;
                continue;
            }
            ASSERT_EQ(Data().UndoList.Count(), groups + 1) << where;
            Undo();
            ASSERT_EQ(Dump(), before.Dump) << where;
            ASSERT_TRUE(State() == before) << where;
            Redo();
            ASSERT_EQ(Dump(), after.Dump) << where;
            ASSERT_TRUE(State() == after) << where;
            ++undone;
        }
        // The whole history of the round, undone to its start and redone.
        const TState end = State();
        const int32_t groups = Data().UndoList.Count();
        for (int32_t i = 0; i < groups; ++i)
            Undo();
        ASSERT_TRUE(State() == start) << "round " << round;
        for (int32_t i = 0; i < groups; ++i)
            Redo();
        ASSERT_TRUE(State() == end) << "round " << round;
    }
    EXPECT_GT(undone, 150);
}

// Undo puts back the very rows a deletion took; redo takes them again into
// its record; the history frees rows held only by records.
TEST_F(TableUndo, DeletedRowsComeBackAsTheSameObjects) {
    TRPTableItemInfo* t = AddTable(4, 2);
    const TRPTableRow* row1 = t->Rows->GetRow(1);
    const TRPTableCellData* cell = t->GetCell(2, 1);
    t->DeleteRows(1, 2, false);
    ASSERT_EQ(t->GetRowCount(), 2);
    EXPECT_EQ(cell->GetTable(), nullptr);
    Undo();
    EXPECT_EQ(t->Rows->GetRow(1), row1);
    EXPECT_EQ(t->GetCell(2, 1), cell);
    EXPECT_EQ(cell->GetTable(), t);
    Redo();
    const auto& group = *Data().UndoList.GetItem(Data().UndoList.Count() - 1);
    const TRPUndoDeleteRows* record = nullptr;
    for (int32_t i = 0; i < group.Count(); ++i)
        if (auto* r = dynamic_cast<const TRPUndoDeleteRows*>(group.GetItem(i))) record = r;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->Saved.Rows.size(), 2u);
    EXPECT_EQ(record->Saved.Rows[0].get(), row1);
    Data().Clear();
}

// A picture change keeps the replaced picture object itself: undo gives
// back that object, and the one set moves on to the redo record.
TEST_F(TableUndo, APictureChangeGivesBackTheSameObject) {
    TRPTableItemInfo* t = AddTable(1, 1);
    const gui::TBitmap first(4, 4), second(2, 2);
    t->SetCellBackgroundImage(&first, 0, 0);
    const gui::TGraphic* kept = t->GetCell(0, 0)->GetBackgroundImage();
    t->SetCellBackgroundImage(&second, 0, 0);
    const gui::TGraphic* set = t->GetCell(0, 0)->GetBackgroundImage();
    ASSERT_NE(set, kept);
    Undo();
    EXPECT_EQ(t->GetCell(0, 0)->GetBackgroundImage(), kept);
    Redo();
    EXPECT_EQ(t->GetCell(0, 0)->GetBackgroundImage(), set);
    Undo();
    Undo();
    EXPECT_EQ(t->GetCell(0, 0)->Background, nullptr);
}

// Both paddings change as one step of two records.
TEST_F(TableUndo, CellPaddingIsOneStepOfTwoRecords) {
    TRPTableItemInfo* t = AddTable(2, 2);
    t->SetIntProperty("CellPadding", 5);
    ASSERT_EQ(Data().UndoList.Count(), 1);
    const TRPUndoInfos& group = *Data().UndoList.GetItem(0);
    std::vector<std::string> names;
    for (int32_t i = 0; i < group.Count(); ++i)
        if (auto* r = dynamic_cast<const TRPUndoModifyItemIntProperty*>(group.GetItem(i)))
            names.push_back(r->PropName);
    EXPECT_EQ(names, (std::vector<std::string>{"CellHPadding", "CellVPadding"}));
    Undo();
    EXPECT_EQ(t->CellHPadding, 1);
    EXPECT_EQ(t->CellVPadding, 1);
    // The same value again records nothing.
    t->SetIntProperty("CellPadding", 1);
    EXPECT_EQ(Data().UndoList.Count(), 0);
}

// A cell's look copied from another cell is one step; its ordinal
// properties are one record holding every old value.
TEST_F(TableUndo, CellAttributesCopiedFromAnotherCellAreOneStep) {
    TRPTableItemInfo* t = AddTable(1, 2);
    TRPTableCellData& source = *t->GetCell(0, 0);
    source.Color = 0x2040C0;
    source.BorderColor = gui::clBlue;
    source.VAlign = rpcBottom;
    source.Hint = "look";
    source.BestWidth = 40;
    source.BestHeight = 30;
    source.VisibleBorders->Left = false;
    const gui::TBitmap picture(3, 3);
    source.SetBackgroundImage(&picture);
    editor->FormatDocument();
    const TState start = State();
    t->AssignCellAttributesWithUndo(0, 1, source, true, 2, 1);
    editor->FormatDocument();
    const TRPTableCellData& target = *t->GetCell(0, 1);
    EXPECT_EQ(target.Color, source.Color);
    EXPECT_EQ(target.BorderColor, gui::clBlue);
    EXPECT_EQ(target.VAlign, rpcBottom);
    EXPECT_EQ(target.Hint, "look");
    EXPECT_EQ(target.BestWidth, 20);
    EXPECT_EQ(target.BestHeight, 30);
    EXPECT_FALSE(target.VisibleBorders->Left);
    ASSERT_NE(target.GetBackgroundImage(), nullptr);
    ASSERT_EQ(Data().UndoList.Count(), 1);
    const TRPUndoInfos& group = *Data().UndoList.GetItem(0);
    int32_t ordinals = 0;
    for (int32_t i = 0; i < group.Count(); ++i)
        if (auto* r = dynamic_cast<const TRPUndoModifyCellIntProperties*>(group.GetItem(i))) {
            ++ordinals;
            // Colour, border colour, alignment and both wanted sizes.
            EXPECT_GE(r->PropertyValues.size(), 5u);
        }
    EXPECT_EQ(ordinals, 1);
    const TState copied = State();
    Undo();
    EXPECT_TRUE(State() == start);
    Redo();
    EXPECT_TRUE(State() == copied);
}

// Several properties set by name are set all or none: a name that cannot
// be set leaves the ones before it unchanged and records nothing; a list
// that can be set is one record, undone as a whole.
TEST_F(TableUndo, PropertiesSetByNameAreAllOrNone) {
    TRPTableItemInfo* t = AddTable(1, 2);
    TRPTableCellData* cell = t->GetCell(0, 1);
    const int32_t item = Data().GetItemNo(t);
    const TState start = State();
    // As the table's recorder sets a cell's properties.
    const auto set = [&](const std::vector<std::pair<std::string, int64_t>>& values) {
        EXPECT_TRUE(Data().BeginUndoItem(ugtModifyItem, false));
        TRPFinally end([&] { Data().EndUndoItem(); });
        auto* r = static_cast<TRPUndoModifyCellIntProperties*>(Data().SetItemIntPropertiesByName(
            item, cell, values, true, true, std::make_unique<TRPUndoModifyCellIntProperties>()));
        if (r) {
            r->RowIndex = 0;
            r->ColumnIndex = 1;
        }
        return r;
    };
    const auto records = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < Data().UndoList.Count(); ++i)
            n += Data().UndoList.GetItem(i)->Count();
        return n;
    };
    // Set from the last entry to the first: the colour and width go in
    // before the unknown name is reached.
    EXPECT_THROW(set({{"NoSuchProperty", 1}, {"Color", 0x123456}, {"BestWidth", 40}}),
                 rtl::Exception);
    EXPECT_TRUE(State() == start) << "nothing is left changed";
    EXPECT_EQ(records(), 0) << "and nothing recorded";

    const TRPUndoModifyCellIntProperties* record =
        set({{"Color", 0x123456}, {"BestWidth", 40}, {"VAlign", cell->VAlign}});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->PropertyValues.size(), 2u) << "only the values that change";
    EXPECT_EQ(cell->Color, 0x123456);
    EXPECT_EQ(cell->BestWidth, 40);
    EXPECT_EQ(records(), 1);
    const TState changed = State();
    Undo();
    EXPECT_TRUE(State() == start);
    Redo();
    EXPECT_TRUE(State() == changed);
}

// Without undo (limit 0) and outside a document nothing is recorded, and
// the changes are made all the same.
TEST_F(TableUndo, NothingRecordsWithoutUndoOrADocument) {
    TRPTableItemInfo* t = AddTable(2, 2);
    editor->SetUndoLimit(0);
    EXPECT_EQ(t->GetUndoItemNo(), -1);
    t->InsertRows(0, 1, -1, false);
    t->SetCellIntProperty("Color", 0x123456, 0, 0);
    EXPECT_EQ(t->GetRowCount(), 3);
    EXPECT_EQ(t->GetCell(0, 0)->Color, 0x123456);
    EXPECT_EQ(Data().UndoList.Count(), 0);

    auto loose = TRPTableItemInfo::CreateWith(2, 2, nullptr);
    EXPECT_EQ(loose->GetUndoItemNo(), -1);
    loose->MergeCells(0, 0, 2, 2, true);
    EXPECT_EQ(loose->GetCell(0, 0)->ColSpan, 2);
}

// Text edited in a cell reaches the document's undo as one step of its
// own holding the cell editor's groups, also while an operation records
// (it goes before the operation's step). Undoing it opens the cell's
// editor again with the groups, where the last of them is taken back.
TEST_F(TableUndo, ACellsEditingIsOneStepThatReopensTheCellsEditor) {
    editor->SetVisible(true);
    TRPTableItemInfo* t = AddTable(1, 2);
    TRPTableCellData& cell = *t->GetCell(0, 1);
    cell.Clear();
    cell.AddText("abc", 0, 0);
    editor->FormatDocument();
    const TState start = State();
    t->EditCell(0, 1);
    auto* cellEditor = dynamic_cast<TCustomRichPaneEdit*>(editor->GetInplaceEditor());
    ASSERT_NE(cellEditor, nullptr);
    TRPEditRPData& d = cellEditor->EditData();
    for (const auto& [pos, text] : {std::pair{2, "XY"}, std::pair{1, ">"}}) {
        ASSERT_TRUE(d.BeginUndoItem(ugtInsert, false));
        d.UndoableInsertSubstring(0, pos, text);
        d.EndUndoItem();
    }
    // A table operation begins: the cell's steps come first, on their own.
    Data().BeginUndoItem(ugtModifyItem, true);
    Data().ChangeUndoGroupDepth(true);
    t->InsertRows(1, 1, -1, false);
    Data().ChangeUndoGroupDepth(false);
    Data().EndUndoItem();
    // (The operation closed the cell's editor.)
    ASSERT_EQ(Data().UndoList.Count(), 2);
    EXPECT_EQ(Data().UndoList.GetItem(0)->Count(), 1);
    EXPECT_EQ(cell.GetRawItemText(0), ">aXYbc");
    const auto pump = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    Undo();
    EXPECT_EQ(t->GetRowCount(), 1);
    // (Undone as the editor does it: laid out in the performance, for a
    // layout of the whole document anew would close the editor again.)
    Data().UndoList.Undo(Data());
    pump();
    int32_t row = -1, col = -1;
    TRPTableCellEditor* open = t->GetOpenCellEditor(row, col);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(0, 1));
    EXPECT_EQ(open->GetDocument().GetRawItemText(0), "aXYbc");
    EXPECT_EQ(Data().UndoList.Count(), 0);
    editor->Undo();
    pump();
    t->DestroyEditor(true);
    editor->FormatDocument();
    EXPECT_TRUE(State() == start);
}

// A style applied to several cells is one step; undo gives back every
// cell's own styles, and cells the application keeps from editing stay.
TEST_F(TableUndo, AStyleAppliedToCellsIsOneStep) {
    TRPTableItemInfo* t = AddTable(2, 2);
    t->Rows->ForEachCell([](TRPTableCellData& cell, int32_t r, int32_t c) {
        cell.Clear();
        cell.AddText("a", r, c);
        cell.AddText("b", c, -1);
    });
    t->OnCellEditing = [](TRPTableItemInfo&, int32_t r, int32_t c, bool, bool& allow) {
        allow = r != 1 || c != 1;
    };
    editor->FormatDocument();
    const TState start = State();
    t->ApplyToCells(1, 2, false);
    editor->FormatDocument();
    ASSERT_EQ(Data().UndoList.Count(), 1);
    EXPECT_EQ(t->GetCell(0, 1)->GetItem(0)->StyleNo, 2);
    EXPECT_EQ(t->GetCell(1, 0)->GetItem(1)->StyleNo, 2);
    EXPECT_EQ(t->GetCell(1, 1)->GetItem(0)->StyleNo, 1);
    const TState styled = State();
    Undo();
    EXPECT_TRUE(State() == start);
    Redo();
    EXPECT_TRUE(State() == styled);
}

// Style conversions and style templates applied to several cells are one
// step each: every cell's text or paragraphs take the new style, undo
// gives the cells back exactly and redo styles them again.
TEST_F(TableUndo, ConversionsAndTemplatesAppliedToCellsAreOneStepEach) {
    TRPStyleTemplate& red = *sheet.GetStyleTemplates().Add();
    red.ValidTextProperties = {rpfiColor};
    red.TextStyle.Color = gui::clRed;
    TRPStyleTemplate& indented = *sheet.GetStyleTemplates().Add();
    indented.ValidParaProperties1 = {rppiLeftIndent};
    indented.ParaStyle.LeftIndent = 24;
    const auto toUserData = [](TCustomRichPaneEdit&, int32_t, int32_t User, bool, int32_t& New) {
        New = User;
    };
    editor->OnStyleConversion = toUserData;
    editor->OnParaStyleConversion = toUserData;
    const TParaInfos& paras = sheet.GetParaStyles();
    const TFontInfos& texts = sheet.GetTextStyles();
    struct TCase {
        int32_t Kind;
        int32_t UserData;
        std::function<bool(const TCustomRPItemInfo&)> Styled;
    };
    const TCase cases[] = {
        {2, 1, [](const TCustomRPItemInfo& i) { return i.ParaNo == 1; }},
        {3, 2, [](const TCustomRPItemInfo& i) { return i.StyleNo == 2; }},
        {4, 1,
         [&](const TCustomRPItemInfo& i) { return paras.GetItem(i.ParaNo)->LeftIndent == 24; }},
        {5, 0,
         [&](const TCustomRPItemInfo& i) { return texts.GetItem(i.StyleNo)->Color == gui::clRed; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind));
        Data().Clear();
        Data().AddText("before", 0, 0);
        TRPTableItemInfo* t = AddTable(2, 2);
        t->Rows->ForEachCell([](TRPTableCellData& cell, int32_t r, int32_t c) {
            cell.Clear();
            cell.AddText("a" + std::to_string(r), 0, 0);
            cell.AddText("b" + std::to_string(c), 0, 0);
        });
        // The application keeps one cell from editing: it stays as it was.
        t->OnCellEditing = [](TRPTableItemInfo&, int32_t r, int32_t c, bool, bool& allow) {
            allow = r != 1 || c != 1;
        };
        editor->FormatDocument();
        const std::string start = Dump();
        const int32_t groups = Data().UndoList.Count();
        t->ApplyToCells(c.Kind, c.UserData, false);
        editor->FormatDocument();
        ASSERT_EQ(Data().UndoList.Count(), groups + 1);
        t->Rows->ForEachCell([&](TRPTableCellData& cell, int32_t r, int32_t col) {
            for (int32_t i = 0; i < cell.GetItemCount(); ++i)
                EXPECT_EQ(c.Styled(*cell.GetItem(i)), r != 1 || col != 1) << r << ',' << col;
        });
        const TState styled = State();
        Undo();
        EXPECT_EQ(Dump(), start);
        Redo();
        EXPECT_TRUE(State() == styled);
    }
}
