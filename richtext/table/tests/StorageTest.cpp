// Tables in RPF: the component stream of the table and its cells (the
// property tables, the cell list with its spans, the rows' alignment and
// page breaks), the item record in binary and hexadecimal form, saving a
// selection, and damaged data, which must end in a clear failure.
#include "richtext/table/tests/TableTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/rtl/PropTable.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPSeqItem.h"
#include "richtext/model/tests/FixtureFiles.h"
#include "richtext/table/RPTableBackground.h"
#include "richtext/table/RPTableProps.h"
#include "richtext/table/RPTableStream.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

// Walks the property table and writes each value whether or not it equals its default, so a
// default that was lost or changed in loading also shows up when two dumps are compared. Values
// that are not strings are written as their ordinal numbers.
template <class T> std::string Props(const T& object, rtl::TPropTable<T> table) {
    std::string s;
    for (const auto& info : table)
        s += std::string(info.Name) + "=" +
             (info.Kind == rtl::TPropKind::String ? info.GetStr(object)
                                                  : std::to_string(info.GetOrd(object))) +
             ";";
    return s;
}

// Declared ahead because DumpTable and DumpDoc call each other: a table dumps its cell documents,
// and a document dumps the tables among its items.
std::string DumpDoc(const TCustomRPData& data, int depth = 0);

// Every property, row, span and cell document of a table, nested tables
// included.
std::string DumpTable(const TRPTableItemInfo& t, int depth) {
    std::string s = Props(t, RPTableProps()) + "\n";
    // The picture goes in with its class and its whole content in hexadecimal, so two pictures of
    // the same size but with different pixels give different dumps.
    if (const gui::TGraphic* image = t.GetBackgroundImage())
        s += "picture " + image->ClassName() + " " + RPFGraphicToHex(*image) + "\n";
    s += "filename=" + t.BackgroundImageFileName + "\n";
    for (int32_t r = 0; r < t.GetRowCount(); ++r) {
        const TRPTableRow& row = *t.Rows->GetRow(r);
        s += "row " + std::to_string(row.VAlign) + " " + std::to_string(row.PageBreakBefore) + "\n";
        for (int32_t c = 0; c < row.Count(); ++c) {
            const TRPTableCellData* cell = row.GetCell(c);
            if (!cell) {
                // A covered slot gets a line of its own, which keeps the following cells in their
                // places and makes a shifted grid visible.
                s += " .\n";
                continue;
            }
            s += " " + std::to_string(cell->RowSpan) + "x" + std::to_string(cell->ColSpan) + " " +
                 Props(*cell, RPTableCellProps()) + "\n";
            if (const gui::TGraphic* image = cell->GetBackgroundImage())
                s += " picture " + image->ClassName() + " " + RPFGraphicToHex(*image) + "\n";
            s += DumpDoc(*cell, depth + 1);
        }
    }
    return s;
}

std::string DumpDoc(const TCustomRPData& data, int depth) {
    std::string s;
    for (int32_t i = 0; i < data.GetItemCount(); ++i) {
        const TCustomRPItemInfo& item = *data.GetItem(i);
        // Two spaces for each level of nesting tell the items of a cell from those of the document
        // around it.
        s += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(item.StyleNo) + "/" +
             std::to_string(item.ParaNo) + " '" + data.GetRawItemText(i) + "'\n";
        if (auto* table = dynamic_cast<const TRPTableItemInfo*>(&item))
            s += DumpTable(*table, depth);
    }
    return s;
}

} // namespace

class Storage : public TableTest {
public:
    // Sets the wanted form in the document's own options and leaves it there, so later saves by
    // other means use the form chosen last.
    std::string Save(TCustomRPData& data, bool binary) {
        TRPFOptions options = data.GetRPFOptions();
        if (binary)
            options.Include(rpfoSaveBinary);
        else
            options.Exclude(rpfoSaveBinary);
        data.SetRPFOptions(options);
        rtl::TMemoryStream stream;
        EXPECT_TRUE(data.SaveRPFToStream(stream, false, gui::clNone, nullptr, nullptr));
        return stream.DataString();
    }
    // Reads into a new document that shares the style sheet. The document is returned even when
    // the load was expected to fail, so a caller can look at it or load into it again.
    std::unique_ptr<TRecordingRPData> Load(const std::string& bytes, bool expectOk = true) {
        auto copy = std::make_unique<TRecordingRPData>(&sheet);
        rtl::TMemoryStream stream(bytes);
        gui::TColor color = gui::clNone;
        EXPECT_EQ(copy->LoadRPFFromStream(stream, color, nullptr, nullptr), expectOk);
        return copy;
    }
    // Save -> load -> save: the same dump and the same bytes, both forms.
    void ExpectRoundTrip() {
        for (bool binary : {true, false}) {
            // The first save is the reference. The dump compares what was understood, and the
            // second save also catches differences in the stream that the dump does not print.
            const std::string first = Save(*doc, binary);
            std::unique_ptr<TRecordingRPData> copy = Load(first);
            EXPECT_EQ(DumpDoc(*copy), DumpDoc(*doc)) << (binary ? "binary" : "hex");
            EXPECT_EQ(Save(*copy, binary), first) << (binary ? "binary" : "hex");
        }
    }
    // A table with merges, spans, borders, overlapping cells, backgrounds and
    // a nested table.
    TRPTableItemInfo* RichTable() {
        TRPTableItemInfo* t = AddTable(3, 3, [](TRPTableItemInfo& t) {
            t.BorderWidth = 2;
            t.BorderStyle = rptbColor;
            t.CellBorderStyle = rptbRaisedColor;
            t.Options.Include(rptoHideGridLines);
            t.PrintOptions.Exclude(rptoRowsSplit);
            t.CellHPadding = 4;
            t.CellVPadding = 2;
            // Borders that overlap, as the spacing dialogs and RTF set them.
            t.CellHSpacing = t.CellVSpacing = t.BorderVSpacing = -1;
            t.HeadingRowCount = 1;
            t.TextColSeparator = "\t";
            t.BackgroundImageFileName = "back.png";
            t.VisibleBorders->Left = false;
            gui::TBitmap picture(2, 2);
            t.SetBackgroundImage(&picture);
            t.SetBackgroundStyle(rpbsTiled);
        });
        // The merged areas take (0, 0) with (0, 1) and (1, 2) with (2, 2). Slots (0, 1) and (2, 2)
        // are null from here on, and the cells used below must be others.
        Merge(*t, 0, 0, 1, 2);
        Merge(*t, 1, 2, 2, 1);
        t->Rows->GetRow(1)->VAlign = rpcBottom;
        t->Rows->GetRow(2)->PageBreakBefore = true;
        SetCellText(*t, 0, 0, "head");
        SetCellText(*t, 1, 2, "tall", 1);
        TRPTableCellData& cell = *t->GetCell(1, 0);
        cell.Color = gui::clYellow;
        cell.VAlign = rpcMiddle;
        cell.BestWidth = -30;
        cell.Hint = "a hint";
        cell.VisibleBorders->Bottom = false;
        // Its size differs from the table's 2x2 picture, so mixing up the two backgrounds would
        // show in the dump.
        gui::TBitmap picture(1, 3);
        cell.SetBackgroundImage(&picture);
        // A table inside cell (2, 0).
        TRPTableCellData& outer = *t->GetCell(2, 0);
        // Clearing removes the empty text a new cell starts with, so the nested table becomes the
        // cell's only item.
        outer.Clear();
        auto inner = TRPTableItemInfo::CreateWith(1, 2, &outer);
        inner->Color = gui::clAqua;
        inner->GetCell(0, 1)->Clear();
        inner->GetCell(0, 1)->AddText("deep", 0, 0);
        outer.AddItem({}, std::move(inner));
        return t;
    }
};

TEST_F(Storage, RoundTripsInBothForms) {
    RichTable();
    Text("after");
    ExpectRoundTrip();
    // Comparing dumps would also pass if the nested text were missing from both, so its presence
    // is checked separately.
    EXPECT_NE(DumpDoc(*doc).find("deep"), std::string::npos);
    // The documents seed the RPF reader's fuzz target.
    const std::filesystem::path folder = RP_FUZZ_CORPUS_DIR;
    std::filesystem::create_directories(folder);
    for (bool binary : {true, false})
        std::ofstream(folder / (binary ? "table-binary.rpf" : "table-hex.rpf"), std::ios::binary)
            << Save(*doc, binary);
}

// Tables nested in cells, each level down to the deepest a document holds
// (what a message body or a paste can bring): every depth reads back, and
// the text form grows with the depth as the binary one does, since a
// sub-document inside a table's data is turned into hexadecimal once.
TEST_F(Storage, NestedTablesRoundTripAtEveryDepth) {
    // Starting afresh at each depth lets the trace name the first depth that fails.
    for (int32_t depth = 1; depth <= kMaxTableNesting; ++depth) {
        SCOPED_TRACE(depth);
        doc->Clear();
        TCustomRPData* data = doc.get();
        for (int32_t level = 0; level < depth; ++level) {
            auto table = TRPTableItemInfo::CreateWith(1, 1, data);
            // The cell is fetched before the table is moved into the document. The item stays
            // alive there, so the pointer holds and becomes the place for the next level.
            TRPTableCellData* cell = table->GetCell(0, 0);
            data->AddItem({}, std::move(table));
            data = cell;
        }
        data->AddText("core", 0, 0);
        const std::string binary = Save(*doc, true);
        const std::string text = Save(*doc, false);
        // Hexadecimal takes two characters for each byte, which gives the factor 2; the 200 leaves
        // room for the parts around it. Converting again at each level would double the size each
        // time, so three levels would come to about 8 times the binary size and fail here.
        ASSERT_LE(text.size(), 2 * binary.size() + 200);
        for (const std::string* bytes : {&binary, &text})
            ASSERT_EQ(DumpDoc(*Load(*bytes)), DumpDoc(*doc));
    }
}

// Markers and sequence items in cells count with the document's own, in
// document order, also when a load reads a cell before its table is in the
// document (and a nested cell before both tables are).
TEST_F(Storage, ListsInCellsAreCountedInDocumentOrder) {
    // The markers use the first level of the first list style, so that style must exist in the
    // sheet. The format puts a full stop after the number, as in "1.".
    TRPListLevel& level = *sheet.GetListStyles().GetItem(0)->Levels.GetItem(0);
    level.ListType = rplstDecimal;
    level.FormatString = "%0:s.";
    // Adds one paragraph of three items: a marker, a sequence item and the text. The -1 as
    // paragraph number keeps the last two on the marker's line. The item positions used after
    // loading rest on this count of three.
    const auto numbered = [](TCustomRPData& data, const std::string& text) {
        data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 0, 0, 1, false));
        auto seq = TRPSeqItemInfo::CreateWith(&data, "Figure", rpseqDecimal, 0, 1, false);
        seq->ParaNo = -1;
        data.AddItem({}, std::move(seq));
        data.AddText(text, 0, -1);
    };
    numbered(*doc, "before");
    TRPTableItemInfo* t = AddTable(2, 1);
    TRPTableCellData& cell = *t->GetCell(0, 0);
    cell.Clear();
    // The cells are filled after the table has joined the document, while the nested table is
    // filled before it is added to its cell. Both ways must give the same numbering.
    numbered(cell, "in a cell");
    TRPTableCellData& holder = *t->GetCell(1, 0);
    holder.Clear();
    auto inner = TRPTableItemInfo::CreateWith(1, 1, &holder);
    inner->GetCell(0, 0)->Clear();
    numbered(*inner->GetCell(0, 0), "nested");
    holder.AddItem({}, std::move(inner));
    numbered(*doc, "after");

    const std::filesystem::path folder = RP_FUZZ_CORPUS_DIR;
    std::filesystem::create_directories(folder);
    for (bool binary : {true, false}) {
        const std::string saved = Save(*doc, binary);
        std::ofstream(folder / (binary ? "lists-binary.rpf" : "lists-hex.rpf"), std::ios::binary)
            << saved;
        std::unique_ptr<TRecordingRPData> copy = Load(saved);
        // Items 0 to 2 are the first paragraph, so the table is item 3 and the last paragraph
        // starts at item 4.
        auto& table = dynamic_cast<TRPTableItemInfo&>(*copy->GetItem(3));
        auto& nested = dynamic_cast<TRPTableItemInfo&>(*table.GetCell(1, 0)->GetItem(0));
        // Each paragraph: the marker, then the sequence item.
        const std::vector<TCustomRPData*> inOrder = {copy.get(), table.GetCell(0, 0),
                                                     nested.GetCell(0, 0), copy.get()};
        const TRPMarkerList* markers = copy->GetMarkerList(false);
        const TRPSeqList* seqs = copy->GetSeqList(false);
        // This must stop the test on failure, since both pointers are used right after.
        ASSERT_TRUE(markers && seqs);
        ASSERT_EQ(markers->Count(), 4);
        ASSERT_EQ(seqs->Count(), 4);
        for (int32_t i = 0; i < 4; ++i) {
            // The document appears twice in the order: its first marker is item 0 and its last one
            // is item 4. In the two cells the marker is the first item.
            const int32_t first = i == 3 ? 4 : 0;
            // The addresses are compared, so the lists must point at the items that really stand
            // in the loaded documents. The third entry, for example, is the nested cell's marker,
            // with the text "3.".
            EXPECT_EQ(markers->GetItem(i), inOrder[i]->GetItem(first)) << i;
            EXPECT_EQ(seqs->GetItem(i), inOrder[i]->GetItem(first + 1)) << i;
            EXPECT_EQ(markers->GetItem(i)->MarkerText, std::to_string(i + 1) + ".");
            EXPECT_EQ(seqs->GetItem(i)->Text, std::to_string(i + 1));
        }
    }
}

// RPF that once ended the program, kept in fixtures/: each loads (or fails
// cleanly), also into a document that held it.
TEST_F(Storage, FixturesLoadIntoADocumentTwice) {
    // Maps each fixture to whether its load should succeed. A file that has to fail belongs here
    // too, with false.
    const std::map<std::string, bool> loads = {{"lists-in-cells.rpf", true}};
    const std::map<std::string, std::string> files = ReadFixtures(RP_RPF_FIXTURES_DIR);
    for (const auto& [name, rpf] : files) {
        SCOPED_TRACE(name);
        const bool expected = loads.contains(name) && loads.at(name);
        std::unique_ptr<TRecordingRPData> copy = Load(rpf, expected);
        rtl::TMemoryStream again(rpf);
        gui::TColor color = gui::clNone;
        // The second load goes into the document that already holds the first result, so clearing
        // the old items and their list entries is exercised as well.
        EXPECT_EQ(copy->LoadRPFFromStream(again, color, nullptr, nullptr), expected);
    }
    // A fixture added without an entry above, or an entry whose file is gone, makes the counts
    // differ.
    EXPECT_EQ(files.size(), loads.size());
}

TEST_F(Storage, AnEmptyTableAndAMinimalOne) {
    // A table without rows must survive saving and loading and stay an item of the document, not
    // vanish.
    TRPTableItemInfo* t = AddTable(0, 0);
    AddTable(1, 1);
    ExpectRoundTrip();
    std::unique_ptr<TRecordingRPData> copy = Load(Save(*doc, true));
    auto* empty = dynamic_cast<TRPTableItemInfo*>(copy->GetItem(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRowCount(), 0);
    (void)t;
}

TEST_F(Storage, WhatTheComponentHolds) {
    TRPTableItemInfo* t = AddTable(3, 3);
    // One slot of the nine becomes covered and has no entry in the cell list, which leaves the 8
    // counted below.
    Merge(*t, 0, 0, 1, 2);
    rtl::TMemoryStream frame;
    rtl::WriteComponent(frame, TRPTableSW(*t));
    const std::string bytes = frame.DataString();
    // All defaults: no table property and no row list is written.
    EXPECT_EQ(bytes.find("T."), std::string::npos);
    EXPECT_EQ(bytes.find("RowVAlign"), std::string::npos);
    EXPECT_EQ(bytes.find("RowPageBreakBefore"), std::string::npos);
    // 8 cell entries: one TD frame each.
    size_t frames = 0;
    // The search starts at offset 4 to pass over the signature of the table's own frame, so only
    // the frames of the cells are counted.
    for (size_t at = bytes.find("TPF0", 4); at != std::string::npos;
         at = bytes.find("TPF0", at + 1))
        ++frames;
    EXPECT_EQ(frames, 8u);

    // The paddings: none stored at 1 and 1, one when they differ, the
    // shared one when they are equal.
    const auto stored = [&](std::string_view name) {
        // Looks the property up by name and asks whether it would be written with the values the
        // table has at that moment, so the order of the changes below matters.
        return rtl::IsPropStored(*t, *rtl::FindProp(RPTableProps(), name));
    };
    EXPECT_FALSE(stored("CellPadding") || stored("CellHPadding") || stored("CellVPadding"));
    t->CellVPadding = 3;
    EXPECT_TRUE(stored("CellVPadding"));
    EXPECT_FALSE(stored("CellHPadding") || stored("CellPadding"));
    t->CellHPadding = 3;
    // With both paddings at 3 the single shared property is enough to restore them.
    EXPECT_TRUE(stored("CellPadding"));
}

TEST_F(Storage, SavingHeadingRowsAndARangeOfRows) {
    // Rows 0 and 1 are headings. The alignments set next run 0, 1, 2, 0, 1, 2 and serve to
    // recognise the rows after reading.
    TRPTableItemInfo* t = AddTable(6, 1, [](TRPTableItemInfo& t) { t.HeadingRowCount = 2; });
    for (int32_t r = 0; r < 6; ++r)
        t->Rows->GetRow(r)->VAlign = static_cast<TRPCellVAlign>(r % 3);
    rtl::TMemoryStream frame;
    // Starts at row 3 and column 0 and takes 3 rows and 1 column; the first true adds the heading
    // rows in front. Row 2 is neither heading nor in the range, so it is left out.
    rtl::WriteComponent(frame, TRPTableSW(*t, {3, 0, 3, 1, true, false}));
    TRPTableItemInfo* u = AddTable(1, 1);
    // Reading starts from the front of what was just written, and the reader replaces the 1x1 grid
    // of the new table.
    frame.SetPosition(0);
    TRPTableSW reader(*u);
    rtl::ReadComponent(frame, reader);
    ASSERT_EQ(u->GetRowCount(), 5); // rows 0, 1, 3, 4, 5
    std::vector<int32_t> valign;
    for (int32_t r = 0; r < 5; ++r)
        valign.push_back(u->Rows->GetRow(r)->VAlign);
    EXPECT_EQ(valign, std::vector<int32_t>({0, 1, 0, 1, 2}));
}

TEST_F(Storage, ASelectionKeepsACellComingFromAbove) {
    TRPTableItemInfo* t = AddTable(4, 2);
    Merge(*t, 0, 0, 3, 1);
    SetCellText(*t, 0, 0, "from above");
    SetCellText(*t, 2, 1, "selected");
    SetCellText(*t, 3, 1, "outside");
    rtl::TMemoryStream frame;
    // Rows 1 and 2 are written with both columns. The merged cell starts above them in row 0, so
    // its slot in row 1 is null and the writer has to find the cell that covers it.
    rtl::WriteComponent(frame, TRPTableSW(*t, {1, 0, 2, 2, false, false}));
    TRPTableItemInfo* u = AddTable(1, 1);
    frame.SetPosition(0);
    TRPTableSW reader(*u);
    rtl::ReadComponent(frame, reader);
    EXPECT_TRUE(u->Rows->CheckGrid());
    ASSERT_EQ(u->GetRowCount(), 2);
    // Of the three rows the cell spanned, two lie in the range, so the span is cut to 2 and the
    // cell moves to the top row of the new grid. The text from (2, 1) arrives at (1, 1) in the
    // same way.
    EXPECT_EQ(u->GetCell(0, 0)->RowSpan, 2);
    EXPECT_EQ(u->GetCell(0, 0)->GetRawItemText(0), "from above");
    EXPECT_EQ(u->GetCell(1, 1)->GetRawItemText(0), "selected");
}

TEST_F(Storage, OnlyTheSelectedCellsKeepTheirContent) {
    TRPTableItemInfo* t = AddTable(2, 2);
    TRPOptions options = doc->GetOptions();
    // The document must allow selection before cells are selected in it.
    options.Include(rpoAllowSelection);
    doc->SetOptions(options);
    for (int32_t c = 0; c < 2; ++c) {
        SetCellText(*t, 0, c, "top");
        SetCellText(*t, 1, c, "bottom");
    }
    // The last two numbers count further rows and columns beyond the first cell: 0 and 1 select
    // (1, 0) and (1, 1), which is the whole bottom row.
    t->Select(1, 0, 0, 1);
    rtl::TMemoryStream stream;
    t->SaveRPFSelection(stream, *doc, 0, 0);
    const std::string record = stream.DataString();
    // Six characters give twelve digits, so the searches below look for a real pattern. An empty
    // one would be found in any record.
    EXPECT_EQ(RPFStringToHex("bottom").size(), 12u);
    EXPECT_NE(record.find(RPFStringToHex("bottom")), std::string::npos);
    // The cells of the top row may keep their place in the grid, but their text must not reach the
    // record.
    EXPECT_EQ(record.find(RPFStringToHex("top")), std::string::npos);
}

TEST_F(Storage, AFileNameAddsAnExtraLine) {
    TRPTableItemInfo* t = AddTable(1, 1);
    const std::string without = Save(*doc, false);
    t->BackgroundImageFileName = "x.png";
    const std::string with = Save(*doc, false);
    EXPECT_NE(with.find("filename=x.png\r\n"), std::string::npos);
    // The second number in the record's head grows from 3 to 4 with the extra line. A reader that
    // relies on this count would lose its place if the line were added without it.
    EXPECT_NE(with.find("-60 4 "), std::string::npos);
    EXPECT_NE(without.find("-60 3 "), std::string::npos);
}

// Cell lists that end early or run long, spans beyond the grid or over
// other cells, sizes beyond the limits, and pictures of other classes.
TEST_F(Storage, DamagedCellListsAreReadErrorsOrClamped) {
    // Builds a table component by hand with the cell property alone. The callback writes the row
    // count, the column count and the list; the list end written after it closes the properties.
    const auto frameWith = [](const std::function<void(rtl::TWriter&)>& cells) {
        rtl::TMemoryStream state;
        rtl::TWriter w(state);
        w.WritePropName("C");
        cells(w);
        w.WriteListEnd();
        rtl::TMemoryStream frame;
        rtl::WriteComponentFrame(frame, {"TRPTableSW", "", state.DataString()});
        return frame.DataString();
    };
    // Writes one entry: the column span first, then the row span, then a cell frame without
    // properties. So cell(w, 1, 2) is one column wide and two rows high.
    const auto cell = [](rtl::TWriter& w, int32_t colSpan, int32_t rowSpan) {
        w.WriteInteger(colSpan);
        w.WriteInteger(rowSpan);
        rtl::TMemoryStream td;
        rtl::TMemoryStream state;
        rtl::TWriter(state).WriteListEnd();
        rtl::WriteComponentFrame(td, {"TD", "", state.DataString()});
        w.WriteBinary(td.DataString());
    };
    const auto read = [&](const std::string& bytes) {
        // Each call adds another table to the document, which owns it, so the returned pointer
        // stays usable after the read.
        TRPTableItemInfo* t = AddTable(1, 1);
        rtl::TMemoryStream stream(bytes);
        TRPTableSW reader(*t);
        rtl::ReadComponent(stream, reader);
        return t;
    };
    // Too few entries, too many entries.
    const std::string early = frameWith([&](rtl::TWriter& w) {
        // The grid has four slots but the list ends after one 1x1 cell, so three slots would be
        // left without a cell.
        w.WriteInteger(2);
        w.WriteInteger(2);
        w.WriteListBegin();
        cell(w, 1, 1);
        w.WriteListEnd();
    });
    EXPECT_THROW(read(early), rtl::EReadError);
    // The single slot is filled by the first entry, and the second one has nowhere to go.
    const std::string longer = frameWith([&](rtl::TWriter& w) {
        w.WriteInteger(1);
        w.WriteInteger(1);
        w.WriteListBegin();
        cell(w, 1, 1);
        cell(w, 1, 1);
        w.WriteListEnd();
    });
    EXPECT_THROW(read(longer), rtl::EReadError);
    // A huge grid is refused before anything is made.
    for (const auto& grid : {std::pair{1000000, 1000000}, std::pair{70000, 1}, std::pair{1, -3}}) {
        // The first pair asks for 10^12 slots, which does not fit in 32 bits, so the product must
        // not be what a plain 32-bit check relies on. The second goes too far in one direction
        // only, and the third has a negative count.
        const int rows = grid.first, cols = grid.second;
        const std::string huge = frameWith([&](rtl::TWriter& w) {
            w.WriteInteger(rows);
            w.WriteInteger(cols);
            w.WriteListBegin();
            // The one entry claims the whole grid, so for the two large grids the list would be
            // complete and the refusal has to come from the size.
            cell(w, rows, cols);
            w.WriteListEnd();
        });
        EXPECT_THROW(read(huge), rtl::EReadError);
    }
    // Spans outside the grid and over a cell read before are cut.
    const std::string spans = frameWith([&](rtl::TWriter& w) {
        // Entries go to the free slots row by row. The first takes (0, 0) and (1, 0), so the
        // second lands at (0, 1), where one column and two rows are left of its 9 by 9.
        w.WriteInteger(2);
        w.WriteInteger(2);
        w.WriteListBegin();
        cell(w, 1, 2); // (0,0) down both rows
        cell(w, 9, 9); // (0,1): cut to 1 column, 2 rows
        w.WriteListEnd();
    });
    TRPTableItemInfo* t = read(spans);
    EXPECT_TRUE(t->Rows->CheckGrid());
    EXPECT_EQ(std::vector<int32_t>({t->GetCell(0, 1)->RowSpan, t->GetCell(0, 1)->ColSpan}),
              std::vector<int32_t>({2, 1}));
    const std::string overlap = frameWith([&](rtl::TWriter& w) {
        w.WriteInteger(2);
        w.WriteInteger(2);
        w.WriteListBegin();
        cell(w, 1, 2); // (0,0) over both rows
        cell(w, 1, 1); // (0,1)
        // Slot (1, 0) is already covered from above, so the third entry must skip it and go to (1,
        // 1).
        cell(w, 1, 1); // (1,1)
        w.WriteListEnd();
    });
    EXPECT_TRUE(read(overlap)->Rows->CheckGrid());
    // A row list longer than the table is read to its end.
    const std::string valign = frameWith([&](rtl::TWriter& w) {
        w.WriteInteger(1);
        w.WriteInteger(1);
        w.WriteListBegin();
        cell(w, 1, 1);
        w.WriteListEnd();
        w.WritePropName("RowVAlign");
        w.WriteListBegin();
        // The table has one row, so four of these values have no row to go to. They must still be
        // read, or the reader would not stand at the list's end.
        for (int i = 0; i < 5; ++i)
            w.WriteInteger(2);
        w.WriteListEnd();
    });
    EXPECT_EQ(read(valign)->Rows->GetRow(0)->VAlign, rpcBottom);
    // A picture class outside the allow-list.
    rtl::TMemoryStream picture;
    // The name's length, the name itself and a picture size of 0 follow one another. The lengths
    // are in order here, so the class name is the reason for the refusal.
    RPFWriteInt32(picture, 9);
    picture.WriteBuffer("TMetafile", 9);
    RPFWriteInt32(picture, 0);
    picture.SetPosition(0);
    EXPECT_THROW(RPReadBackgroundImgBytes(picture), ERichPaneError);
}

TEST_F(Storage, DamagedRecordsFailTheLoad) {
    RichTable();
    for (bool binary : {true, false}) {
        const std::string good = Save(*doc, binary);
        // Fixed seeds, one for each form, make the damage repeatable.
        std::mt19937 rng(binary ? 7 : 8);
        for (int i = 0; i < 150; ++i) {
            std::string bad = good;
            const size_t at = std::uniform_int_distribution<size_t>(0, bad.size() - 1)(rng);
            // Each third round cuts the data at the chosen place, possibly down to nothing; the
            // others overwrite one byte there. The new byte may equal the old one or hit plain
            // text, so a load may well succeed and its result is not checked.
            if (i % 3 == 0)
                bad.resize(at);
            else
                bad[at] = static_cast<char>(rng());
            auto copy = std::make_unique<TRecordingRPData>(&sheet);
            rtl::TMemoryStream stream(bad);
            gui::TColor color = gui::clNone;
            (void)copy->LoadRPFFromStream(stream, color, nullptr, nullptr);
            // Whatever was read keeps the covering rule.
            for (int32_t n = 0; n < copy->GetItemCount(); ++n) {
                auto* t = dynamic_cast<TRPTableItemInfo*>(copy->GetItem(n));
                // Items that are not tables pass. A failed load may leave tables behind, and these
                // have to be sound as well.
                EXPECT_TRUE(!t || t->Rows->CheckGrid());
            }
        }
    }
}

TEST_F(Storage, PropertiesByName) {
    TRPTableItemInfo* t = AddTable(2, 2);
    t->SetIntProperty("BorderWidth", 3);
    EXPECT_EQ(t->BorderWidth, 3);
    EXPECT_TRUE(t->TableState & rptsInserted); // the mark is back
    // The shared padding has no field of its own: setting it writes both paddings, and reading it
    // gives their mean.
    t->SetIntProperty("CellPadding", 4);
    EXPECT_EQ(std::vector<int32_t>({t->CellHPadding, t->CellVPadding}),
              std::vector<int32_t>({4, 4}));
    t->CellHPadding = 2;
    t->CellVPadding = 3;
    EXPECT_EQ(t->GetCellPadding(), 2); // 2.5 to the even neighbour
    // A style set before its picture waits for it.
    t->SetIntProperty("BackgroundStyle", rpbsCentered);
    gui::TBitmap picture(2, 2);
    t->SetBackgroundImage(&picture);
    EXPECT_EQ(t->GetBackgroundStyle(), rpbsCentered);
    t->SetBackgroundImage(nullptr);
    // Removing the picture alone does not settle it, because the centred style could still wait
    // for a new one; the colour style ends that.
    t->SetIntProperty("BackgroundStyle", rpbsColor);
    EXPECT_EQ(t->Background, nullptr); // no picture, colour style: nothing kept
    EXPECT_THROW(t->SetIntProperty("NoSuchProperty", 1), rtl::EPropertyError);
    // The integer setter refuses this property instead of converting the number.
    EXPECT_THROW(t->SetIntProperty("TextRowSeparator", 1), rtl::EPropertyError);

    t->SetCellIntProperty("VAlign", rpcBottom, 1, 1);
    EXPECT_EQ(t->GetCell(1, 1)->VAlign, rpcBottom);
    t->SetCellStrProperty("Hint", "h", 0, 1);
    EXPECT_EQ(t->GetCell(0, 1)->Hint, "h");
    // The four flags stand for left, top, right and bottom, followed by the row and the column, so
    // left and bottom are hidden here.
    t->SetCellVisibleBorders(false, true, true, false, 0, 0);
    EXPECT_FALSE(t->GetCell(0, 0)->VisibleBorders->Left);
    EXPECT_FALSE(t->GetCell(0, 0)->VisibleBorders->Bottom);
    // Row 2 does not exist in a 2x2 table, and the bad index gives the table's own error, not the
    // property one.
    EXPECT_THROW(t->SetCellIntProperty("Color", 0, 2, 0), ERichPaneError);

    // A table without a document must accept the same setters, so they cannot count on having one
    // to notify.
    auto loose = TRPTableItemInfo::CreateWith(1, 1, nullptr);
    loose->SetIntProperty("HRuleWidth", 5);
    EXPECT_EQ(loose->HRuleWidth, 5);
}

// Setting a cell's property by name repaints the table's document.
TEST_F(Storage, CellSettersRepaint) {
    // Counts the repaint requests that reach the document.
    struct TCountingRPData : TRecordingRPData {
        using TRecordingRPData::TRecordingRPData;
        int32_t Invalidations = 0;
        void InvalidateControl() override { ++Invalidations; }
    } counting(&sheet);
    auto table = TRPTableItemInfo::CreateWith(1, 2, &counting);
    TRPTableItemInfo* t = table.get();
    counting.AddItem({}, std::move(table));
    // Taken after the table was added, so that repaints caused by the insertion do not count.
    const int32_t before = counting.Invalidations;
    t->SetCellIntProperty("BestHeight", 40, 0, 1);
    t->SetCellStrProperty("BackgroundImageFileName", "a.png", 0, 0);
    t->SetCellVisibleBorders(true, false, true, true, 0, 0);
    // One repaint for each of the three kinds of setter: integer, string and visible borders.
    EXPECT_EQ(counting.Invalidations - before, 3);
    // Setting the value the cell already has must not cause a repaint, so the count stays at 3.
    t->SetCellIntProperty("BestHeight", 40, 0, 1); // unchanged: nothing to do
    EXPECT_EQ(counting.Invalidations - before, 3);
    EXPECT_EQ(t->GetCell(0, 1)->BestHeight, 40);
}
