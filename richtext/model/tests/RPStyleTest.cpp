/*
 * Checks how one style collection is merged into another, and what the shared style base copies
 * and defaults to. A small style kind stands in for the real ones: it answers the merge's
 * questions about equality, similarity, search group and exclusive targets from plain integers.
 * Make builds a collection from short specs, MergeCollection fills a list that gives the target
 * index for each source index, and the tests compare that list and then the appended styles. Mode
 * 0 looks for equal styles and appends the rest, mode 1 maps to the most similar style, and mode 2
 * appends every style. One test changes the global RPResetStandardFlag and has to set it back.
 */
#include "richtext/model/RPStyle.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

// A style kind for the tests: a value, a reference to another style, and
// (like a numbered list) the wish to keep its target to itself.
class TTestStyle : public TCustomRPInfo {
public:
    static rtl::TPersistentClass StaticClass() {
        return rtl::DefineClass<TTestStyle, TCustomRPInfo>("TTestStyle");
    }
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }

    int32_t Value = 0;
    int32_t NextStyleNo = -1;
    bool Numbered = false;
    int32_t Group = 0;

    // Copies its own fields only from another TTestStyle, then hands over to the base class, which
    // copies the shared ones such as name, base style and template id.
    void Assign(const rtl::TPersistent& Source) override {
        if (auto* s = dynamic_cast<const TTestStyle*>(&Source)) {
            Value = s->Value;
            NextStyleNo = s->NextStyleNo;
            Numbered = s->Numbered;
            Group = s->Group;
        }
        TCustomRPInfo::Assign(Source);
    }
    // Only Value decides; both flags are ignored. The cast is unchecked, so v must be a
    // TTestStyle.
    bool IsEqualStyle(const TCustomRPInfo& v, bool, bool) const override {
        return static_cast<const TTestStyle&>(v).Value == Value;
    }
    // Called on the source style, with v from the target. NextStyleNo counts in the source, so it
    // is translated through mapping before it is compared. With mapping {1, 2}, a source reference
    // 0 equals a target reference 1. A negative reference, or one not mapped yet, counts as equal.
    bool IsEqualMapped(const TCustomRPInfo& v, const TRPIntegerList& mapping) const override {
        auto& t = static_cast<const TTestStyle&>(v);
        if (!IsEqualStyle(v, true, false)) return false;
        return NextStyleNo < 0 || NextStyleNo >= mapping.Count() ||
               mapping.GetItem(NextStyleNo) == t.NextStyleNo;
    }
    // The negated distance makes 0 the best score. For 11, both 10 and 12 score -1.
    int32_t GetSimilarity(const TCustomRPInfo& v) const override {
        return -std::abs(static_cast<const TTestStyle&>(v).Value - Value);
    }
    bool TakesMergeTarget() const override { return Numbered; }
    // The lower group is searched first: 0 for targets of the same Group, 1 for the others.
    int32_t MergeSearchGroup(const TCustomRPInfo& target) const override {
        return static_cast<const TTestStyle&>(target).Group == Group ? 0 : 1;
    }
    void RenumberReferences(const TRPIntegerList& mapping, const TRPIntegerList*) override {
        NextStyleNo = MapReference(NextStyleNo, mapping);
    }
};

struct Spec {
    int32_t value;
    int32_t next = -1;
    int32_t base = -1;
    bool numbered = false;
    int32_t group = 0;
};

// The collection creates its items from the class it is given and has no owner. References are
// stored unchecked, so a spec may point outside the collection.
std::unique_ptr<TCustomRPInfos> Make(std::initializer_list<Spec> specs) {
    auto styles = std::make_unique<TCustomRPInfos>(TTestStyle::StaticClass(), nullptr);
    for (const Spec& s : specs) {
        auto* style = static_cast<TTestStyle*>(styles->Add());
        style->Value = s.value;
        style->NextStyleNo = s.next;
        style->BaseStyleNo = s.base;
        style->Numbered = s.numbered;
        style->Group = s.group;
        style->StyleName = "S" + std::to_string(s.value);
    }
    return styles;
}

TTestStyle& At(const TCustomRPInfos& styles, int32_t i) {
    return *static_cast<TTestStyle*>(styles.GetInfo(i));
}

} // namespace

TEST(RPStyleMerge, IntoAnEmptyCollection) {
    auto source = Make({{1}, {2}});
    TRPIntegerList mapping;
    auto empty = Make({});
    empty->MergeCollection(*source, 1, mapping, nullptr);
    // No target: style 0 rather than -1, the break item's kind.
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(empty->Count(), 0);

    auto target = Make({{7}});
    // Mode 2 compares nothing: values 1 and 2 land behind the existing 7, at 1 and 2.
    target->MergeCollection(*source, 2, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(At(*target, 2).Value, 2);
    EXPECT_FALSE(At(*target, 2).Standard);
    EXPECT_TRUE(At(*target, 0).Standard);
}

TEST(RPStyleMerge, IdenticalCollectionsMapOntoThemselves) {
    auto target = Make({{1}, {2, 0}, {3, 1}});
    auto source = Make({{1}, {2, 0}, {3, 1}});
    TRPIntegerList mapping;
    // Source 2 refers to source 1, which is already mapped to 1 when the two are compared.
    target->MergeCollection(*source, 0, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(target->Count(), 3);
}

TEST(RPStyleMerge, AppendedCopiesAreRenumberedIntoTheTarget) {
    auto target = Make({{5}, {1}});
    // Source 0 equals target 1; source 1 is new and refers to source 0 as
    // its base and next style; source 2 refers outside the source.
    auto source = Make({{1}, {9, 0, 0}, {8, 7, 1}});
    TRPIntegerList mapping;
    target->MergeCollection(*source, 0, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(At(*target, 2).Value, 9);
    // Source 0 was mapped to target 1, so both references of the copy change from 0 to 1.
    EXPECT_EQ(At(*target, 2).BaseStyleNo, 1);
    EXPECT_EQ(At(*target, 2).NextStyleNo, 1);
    EXPECT_FALSE(At(*target, 2).Standard);
    EXPECT_EQ(At(*target, 3).BaseStyleNo, 2);
    EXPECT_EQ(At(*target, 3).NextStyleNo, -1); // outside the source: none
    // The flag is global, so it must be true again at the end or later merges in this program
    // would keep Standard.
    RPResetStandardFlag = false;
    auto again = Make({});
    again->MergeCollection(*source, 2, mapping, nullptr);
    EXPECT_TRUE(At(*again, 0).Standard);
    RPResetStandardFlag = true;
}

TEST(RPStyleMerge, NumberedStylesNeverShareATarget) {
    auto target = Make({{4, -1, -1, true}});
    auto source = Make({{4, -1, -1, true}, {4, -1, -1, true}, {4}});
    TRPIntegerList mapping;
    // Source 0 takes the only equal target. Source 1 is equal too but finds it taken, and the
    // plain source 2 may not share it either, so both are appended.
    target->MergeCollection(*source, 0, mapping, nullptr);
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(target->Count(), 3);
}

TEST(RPStyleMerge, MostSimilarWithinTheBestGroup) {
    auto target = Make({{10, -1, -1, false, 1}, {50}, {12, -1, -1, false, 1}, {48}});
    auto source = Make({{11, -1, -1, false, 1}, {11}, {49}});
    TRPIntegerList mapping;
    // Source 1 (11) is nearer to 10 and 12, but they are in another group, so it goes to 48 at
    // index 3. Source 2 (49) is as far from 50 as from 48, and the first, index 1, wins.
    target->MergeCollection(*source, 1, mapping, nullptr);
    // Source 0 searches its own group (10 and 12 tie: the first wins);
    // the others search the styles of group 0.
    EXPECT_EQ(mapping.Items(), (std::vector<int32_t>{0, 3, 1}));
    EXPECT_EQ(target->Count(), 4);
}

TEST(RPStyleBase, AssignNamesAndDefaults) {
    auto styles = Make({{1}, {2}});
    rtl::TStringList names;
    // A string list receives the style names. A destination that cannot take styles, such as a
    // font, raises EConvertError.
    names.Assign(*styles);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Get(1), "S2");
    gui::TFont font;
    EXPECT_THROW(font.Assign(*styles), rtl::EConvertError);

    TCustomRPInfo& a = *styles->GetInfo(0);
    a.BaseStyleNo = 1;
    a.Standard = false;
    a.StyleTemplateId = 5;
    TCustomRPInfo& b = *styles->GetInfo(1);
    b.Assign(a);
    EXPECT_EQ(b.StyleName, "S1");
    EXPECT_EQ(b.BaseStyleNo, 1);
    EXPECT_FALSE(b.Standard);
    EXPECT_EQ(b.StyleTemplateId, 5);
    EXPECT_EQ(b.GetDisplayName(), "S1");

    TFontInfo text;
    EXPECT_EQ(text.StyleName, "Font Style");
    EXPECT_EQ(text.FontName, "Arial");
    EXPECT_EQ(text.Size, 10);
    EXPECT_EQ(text.Color, gui::clWindowText);
    EXPECT_EQ(text.BackColor, gui::clNone);
    EXPECT_EQ(text.Charset, 1);
    EXPECT_EQ(text.CharScale, 100);
    EXPECT_EQ(text.NextStyleNo, -1);
    EXPECT_EQ(text.BaseStyleNo, -1);
    EXPECT_TRUE(text.Standard);
}
