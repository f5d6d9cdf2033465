// Lists applied to, shifted in and removed from the selected paragraphs as
// one undo group, and the renumbering of the paragraphs after them: the
// markers after each case, the layout made in parts equal to a full one,
// and Undo and Redo giving back the RPF bytes.
#include "EditTestSupport.h"

#include "richtext/editor/RPUndoRecords.h"
#include "richtext/model/RPMarker.h"

#include <random>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditListsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Lists 1 and 2 number with text on three levels.
        for (int32_t list = 1; list <= 2; ++list) {
            TRPListInfo& info = *sheet.GetListStyles().Add();
            for (const char* format : {"%0:s.", "%0:s.%1:s.", "%0:s.%1:s.%2:s."}) {
                TRPListLevel& level = *info.Levels.Add();
                level.ListType = rplstDecimal;
                level.FormatString = format;
                // Right-aligned numbers take their own width.
                level.MarkerAlignment = rpmaRight;
                level.MarkerIndent = 24;
                level.LeftIndent = 30;
            }
        }
    }
    // Paragraphs "p0".."pN", each with the marker (list, level) given, or
    // none for a list of -1.
    void Fill(const std::vector<std::pair<int32_t, int32_t>>& Markers) {
        for (size_t p = 0; p < Markers.size(); ++p) {
            Data().AddText("p" + std::to_string(p), 0, 0);
            if (Markers[p].first >= 0)
                Data().SetItemListInfo(Data().GetItemCount() - 1, Markers[p].first, false, 0, 0,
                                       Markers[p].second);
        }
        editor->FormatDocument();
    }
    // Each paragraph as list.level:number, "-" without a marker.
    std::string Paragraphs() {
        std::string out;
        TRPEditRPData& d = Data();
        for (int32_t i = 0; i < d.GetItemCount(); ++i) {
            if (!d.GetItem(i)->IsParaStart()) continue;
            if (!out.empty()) out += " ";
            if (auto* m = dynamic_cast<TRPMarkerItemInfo*>(d.GetItem(i)))
                out += std::to_string(m->ListNo) + "." + std::to_string(m->Level) + ":" +
                       m->MarkerText;
            else
                out += "-";
        }
        return out;
    }
    // The item of paragraph P's text.
    int32_t TextOf(int32_t P) {
        TRPEditRPData& d = Data();
        for (int32_t i = 0; i < d.GetItemCount(); ++i)
            if (d.GetRawItemText(i) == "p" + std::to_string(P)) return i;
        return -1;
    }
    void SelectParagraphs(int32_t From, int32_t To) {
        if (From == To) {
            Data().SetCaretAtItem(TextOf(From), 2);
            return;
        }
        Data().SetCaretAtItem(TextOf(To), 2);
        Data().SetSelectionBounds(TextOf(From), 1, TextOf(To), 2);
    }
};

TEST_F(EditListsTest, OperationsOnTheSelectedParagraphs) {
    using M = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        const char* name;
        M markers;
        int32_t from, to, operation, list, level;
        const char* paragraphs;
    };
    const Case cases[] = {
        {"bullets on three paragraphs", M{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, 0, 2, 0, 0, 0,
         "0.0:\xB7 0.0:\xB7 0.0:\xB7 -"},
        {"numbers, old levels kept", M{{-1, 0}, {2, 2}, {-1, 0}}, 0, 2, 0, 1, -1,
         "1.0:1. 1.2:1.1.1. 1.0:2."},
        {"deepest level stays", M{{1, 2}, {1, 0}}, 0, 1, 2, 0, 1, "1.2:1.1.1. 1.1:1.2."},
        {"below level 0", M{{1, 1}, {1, 0}}, 0, 1, 2, 0, -1, "1.0:1. 1.0:2."},
        {"removal from a mixed selection", M{{1, 0}, {-1, 0}, {1, 0}, {1, 0}}, 0, 2, 1, 0, 0,
         "- - - 1.0:1."},
        {"caret paragraph only", M{{-1, 0}, {-1, 0}}, 1, 1, 0, 1, 0, "- 1.0:1."},
        {"shift leaves unmarked paragraphs", M{{-1, 0}, {1, 0}}, 0, 1, 2, 0, 1, "- 1.1:1.1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Fill(c.markers);
        SelectParagraphs(c.from, c.to);
        const int32_t groups = Data().UndoList.Count();
        Recorded(ugtNone,
                 [&] { Data().ApplyListOperation(c.operation, c.list, c.level, 0, false); });
        EXPECT_EQ(Paragraphs(), c.paragraphs);
        ASSERT_EQ(Data().UndoList.Count(), groups + 1);
        EXPECT_EQ(Data().UndoList.GetLastGroupType(), ugtList);
    }
}

TEST_F(EditListsTest, StartFromOnlyForTheFirstParagraph) {
    Fill({{-1, 0}, {-1, 0}, {-1, 0}});
    SelectParagraphs(1, 2);
    Recorded(ugtNone, [&] { Data().ApplyListOperation(0, 1, 0, 7, true); });
    EXPECT_EQ(Paragraphs(), "- 1.0:7. 1.0:8.");
}

TEST_F(EditListsTest, ANewListInTheMiddleRenumbersTheParagraphsAfterIt) {
    // Numbers from 10 up are wider: the renumbered paragraphs must be laid
    // out again, which the layout check finds out.
    Fill(std::vector<std::pair<int32_t, int32_t>>(12, {1, 0}));
    SelectParagraphs(1, 3);
    Recorded(ugtNone, [&] { Data().ApplyListOperation(0, 2, 0, 0, false); });
    EXPECT_EQ(Paragraphs(), "1.0:1. 2.0:1. 2.0:2. 2.0:3. 1.0:2. 1.0:3. 1.0:4. 1.0:5. 1.0:6. 1.0:7. "
                            "1.0:8. 1.0:9.");
    const TRPUndoInfos& group = *Data().UndoList.GetItem(Data().UndoList.Count() - 1);
    auto* reformat = dynamic_cast<const TRPUndoReformateRange*>(group.GetItem(group.Count() - 1));
    ASSERT_NE(reformat, nullptr);
    EXPECT_EQ(reformat->LastItemIndex, Data().GetItemCount() - 1);
    Data().UndoList.Undo(Data());
    EXPECT_EQ(Paragraphs(),
              "1.0:1. 1.0:2. 1.0:3. 1.0:4. 1.0:5. 1.0:6. 1.0:7. 1.0:8. 1.0:9. 1.0:10. "
              "1.0:11. 1.0:12.");
    CheckLayout("undone");
}

TEST_F(EditListsTest, AffectedListsOfARange) {
    Fill({{0, 0}, {1, 0}, {2, 1}, {1, 0}, {-1, 0}});
    TRPEditRPData::TRPAffectedLists lists;
    ASSERT_TRUE(Data().CollectAffectedLists(TextOf(0), TextOf(2), true, lists));
    // The bullet list numbers nothing.
    ASSERT_EQ(lists.ListNos.Count(), 2);
    EXPECT_EQ(lists.ListNos.GetItem(0), 1);
    EXPECT_EQ(lists.ListNos.GetItem(1), 2);
    EXPECT_EQ(lists.MarkerPosition, 1);
    EXPECT_EQ(lists.LastItem, TextOf(2));
    ASSERT_TRUE(Data().CollectAffectedLists(TextOf(0), TextOf(2), false, lists));
    EXPECT_EQ(lists.MarkerPosition, 1);
    EXPECT_FALSE(Data().CollectAffectedLists(TextOf(4), TextOf(4), true, lists));
}

} // namespace

namespace {

// Seeded random selections with a text style, a paragraph style (set or
// converted) or a list operation on them: after each the layout made in
// parts equals a full one, and undoing everything gives back the RPF bytes
// from before, redoing everything those from after.
TEST_F(EditListsTest, RandomOperationsKeepLayoutAndUndoRedo) {
    std::mt19937 rng;
    auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
    const char* words[] = {"lorem ", "ipsum", " dolor sit ", "amet", "consectetur elit "};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SetUp();
        rng.seed(seed);
        editor->CurStyleConversion = [](TCustomRichPaneEdit&, int32_t Old, int32_t, int32_t User,
                                        bool Text, int32_t& New,
                                        bool) { New = Text ? User : (Old + User) % 4; };
        editor->Clear();
        TRPEditRPData& d = Data();
        for (int32_t p = 0; p < 10; ++p) {
            const int32_t para = pick(4);
            for (int32_t i = 0, n = 1 + pick(3); i < n; ++i) {
                std::string text;
                for (int32_t w = pick(4); w >= 0; --w)
                    text += words[pick(5)];
                const int32_t style = pick(4);
                if (style == 2)
                    d.AppendUnicodeTextWithTag(std::u16string(text.begin(), text.end()), 2,
                                               i == 0 ? para : -1, {});
                else
                    d.AppendRawText(text, style, i == 0 ? para : -1, {});
            }
            if (pick(3) == 0)
                d.SetItemListInfo(d.GetItemCount() - 1, 1 + pick(2), false, 0, 0, pick(3));
        }
        editor->FormatDocument();
        const std::string start = Rpf(*editor);
        for (int32_t step = 0; step < 20; ++step) {
            SCOPED_TRACE(step);
            const int32_t count = d.GetItemCount();
            int32_t a = pick(count), b = pick(count);
            auto offset = [&](int32_t i) {
                return d.GetItemStartOffset(i) +
                       pick(d.GetItemEndOffset(i) - d.GetItemStartOffset(i) + 1);
            };
            int32_t ao = offset(a), bo = offset(b);
            d.MoveOffListMarker(a, ao, true);
            d.MoveOffListMarker(b, bo, true);
            d.SetCaretAtItem(b, bo);
            if (pick(4) != 0) d.SetSelectionBounds(a, ao, b, bo);
            switch (pick(4)) {
            case 0:
                d.ApplyStyleConversion(pick(4), 0, pick(4) == 0);
                break;
            case 1:
                d.BeginUndoItem(ugtPara, true);
                d.ApplyParaStyleCore(pick(4), pick(2) * 2);
                d.EndUndoItem();
                break;
            case 2:
                d.ApplyListOperation(pick(3), 1 + pick(2), pick(5) - 2, 1 + pick(3), pick(2) == 0);
                break;
            default:
                d.ApplyListOperation(0, 1 + pick(2), pick(3), 0, false);
                break;
            }
            CheckLayout("step");
            if (HasFailure()) return;
        }
        const std::string end = Rpf(*editor);
        EXPECT_GT(d.UndoList.Count(), 10);
        while (d.UndoList.Count() > 0) {
            d.UndoList.Undo(d);
            CheckLayout("undo");
            if (HasFailure()) return;
        }
        ASSERT_EQ(Rpf(*editor), start);
        while (d.RedoList.Count() > 0) {
            d.RedoList.Redo(d);
            CheckLayout("redo");
            if (HasFailure()) return;
        }
        ASSERT_EQ(Rpf(*editor), end);
    }
}

TEST_F(EditListsTest, InsertedTextAndMarkersStayInTheirLists) {
    // The new paragraphs of text typed into a list item become items too,
    // and the numbers after them (the ninth item turning tenth, wider)
    // are laid out again, also by Undo and Redo.
    Fill(std::vector<std::pair<int32_t, int32_t>>(9, {1, 0}));
    Data().SetCaretAtItem(TextOf(0), 3);
    std::string before = Rpf(*editor);
    ASSERT_TRUE(editor->InsertText("x\ry", false));
    EXPECT_EQ(Paragraphs(),
              "1.0:1. 1.0:2. 1.0:3. 1.0:4. 1.0:5. 1.0:6. 1.0:7. 1.0:8. 1.0:9. 1.0:10.");
    EXPECT_EQ(Data().GetRawItemText(1), "p0x");
    EXPECT_EQ(Data().GetRawItemText(3), "y");
    CheckUndoRedo(before, "text in a list");

    // A numbered marker put into an empty paragraph goes on with the list
    // before it when the lists are equal in their levels.
    editor->Clear();
    Data().AddText("p0", 0, 0);
    Data().SetItemListInfo(0, 1, false, 0, 0, 0);
    Data().AddText("", 0, 0);
    Data().AddText("p2", 0, 0);
    Data().SetItemListInfo(3, 1, false, 0, 0, 0);
    editor->FormatDocument();
    EXPECT_EQ(Paragraphs(), "1.0:1. - 1.0:2.");
    Data().SetCaretAtItem(2, 1);
    before = Rpf(*editor);
    ASSERT_TRUE(editor->InsertItem("", TRPMarkerItemInfo::CreateWith(&Data(), 2, 0, 0, false)));
    EXPECT_EQ(Paragraphs(), "1.0:1. 1.0:2. 1.0:3.");
    CheckUndoRedo(before, "marker");
}

} // namespace
