// Style templates: default names, the "Normal" fallback, ids, parent chains
// without loops, and applying templates to text and paragraph styles.
#include "richtext/model/RPStyle.h"

#include <gtest/gtest.h>
#include <set>

using namespace richtext;

namespace {

// Each test gets its own fixture and so a fresh sheet. The templates reference is bound to the
// sheet's own collection, so sheet must be declared first. Changes made through templates are
// therefore seen by anything that works on the sheet.
class RPStyleTemplates : public ::testing::Test {
protected:
    TRPStyle sheet;
    TRPStyleTemplateCollection& templates = sheet.GetStyleTemplates();

    // An empty name leaves the default name that the collection gave the new template. Tests keep
    // the returned references while they add more templates, so adding must not move the existing
    // ones.
    TRPStyleTemplate& Add(const std::string& name = {}) {
        TRPStyleTemplate& t = *templates.Add();
        if (!name.empty()) t.SetName(name);
        return t;
    }
    // Stores the templates with the given parent ids, as a damaged file
    // might hold them, and reads them back.
    void LoadParents(std::initializer_list<std::pair<TRPStyleTemplate*, TRPStyleTemplate*>> links) {
        // Writing the stream by hand gets round SetParentId, which throws on a loop. Only name, id
        // and parent id are written, so other settings of a template do not make the trip. Fetch
        // templates by index again afterwards instead of using references from before the call.
        rtl::TMemoryStream s;
        rtl::TWriter w(s);
        w.WriteCollectionBegin();
        for (int32_t i = 0; i < templates.Count(); ++i) {
            TRPStyleTemplate* t = templates.GetItem(i);
            w.WriteListBegin();
            w.WritePropName("Name");
            w.WriteString(t->GetName());
            w.WritePropName("IDProp");
            w.WriteInteger(t->GetId());
            // The child is matched by address, so {&self, &self} writes a template's own id as its
            // parent. A template without a link gets no ParentId at all.
            for (auto [child, parent] : links)
                if (child == t) {
                    w.WritePropName("ParentId");
                    w.WriteInteger(parent->GetId());
                }
            w.WriteListEnd();
        }
        // The end written inside the loop closes one template, this one closes the collection
        // opened by WriteCollectionBegin.
        w.WriteListEnd();
        s.SetPosition(0);
        RPReadStyleCollection(s, templates);
    }
};

} // namespace

TEST_F(RPStyleTemplates, DefaultNamesCountUpWhileOthersExist) {
    EXPECT_EQ(Add().GetName(), "Style 1");
    EXPECT_EQ(Add().GetName(), "Style 2");
    EXPECT_EQ(Add().GetName(), "Style 3");
    // This leaves "Style 2" and "Style 3". The next name is "Style 4", so the freed number 1 is
    // not used again.
    templates.Delete(0);
    EXPECT_EQ(Add().GetName(), "Style 4");
    templates.Clear();
    EXPECT_EQ(Add().GetName(), "Style 1"); // alone again: the numbering restarts
    templates.GetItem(0)->SetName("Style 2");
    EXPECT_EQ(Add().GetName(), "Style 3"); // taken names are skipped
    // A format without a number cannot loop for ever.
    templates.DefStyleName = "Same";
    // Two templates may end up with the same name, so a name does not identify a template; the id
    // does.
    EXPECT_EQ(Add().GetName(), "Same");
    EXPECT_EQ(Add().GetName(), "Same");
}

TEST_F(RPStyleTemplates, RenamingToNormalMakesTheFallback) {
    TRPStyleTemplate& a = Add();
    EXPECT_EQ(templates.GetNormalStyleTemplate(), nullptr);
    a.SetName("Normal");
    EXPECT_EQ(templates.GetNormalStyleTemplate(), &a);
    a.SetName("normal"); // names are compared case-sensitively
    EXPECT_EQ(templates.GetNormalStyleTemplate(), nullptr);
    a.SetName("Normal");
    // The deleted template was the fallback. The collection must forget it, or
    // GetNormalStyleTemplate would return a pointer to a destroyed object.
    templates.Delete(0);
    EXPECT_EQ(templates.GetNormalStyleTemplate(), nullptr);
}

TEST_F(RPStyleTemplates, IdsAreNeverZeroAndUniqueInTheCollection) {
    // A fixed seed makes the drawn ids repeat from run to run.
    RPSeedStyleIds(7);
    for (int i = 0; i < 50; ++i)
        Add();
    std::set<TRPStyleTemplateId> ids;
    for (int32_t i = 0; i < templates.Count(); ++i) {
        TRPStyleTemplateId id = templates.GetItem(i)->GetId();
        EXPECT_GT(id, 0);
        EXPECT_EQ(templates.GetItem(i)->GetId(), id); // drawn once
        ids.insert(id);
    }
    // The set drops duplicates, so 50 entries for 50 templates mean that no two ids are equal.
    EXPECT_EQ(ids.size(), 50u);
    // FindById returns a position in the collection, not a template, and -1 when nothing matches.
    EXPECT_EQ(templates.FindById(templates.GetItem(17)->GetId()), 17);
    EXPECT_EQ(templates.FindById(0), -1);
}

TEST_F(RPStyleTemplates, ParentsWithoutLoops) {
    TRPStyleTemplate& a = Add();
    TRPStyleTemplate& b = Add();
    TRPStyleTemplate& c = Add();
    // The chain becomes c under b under a.
    b.SetParentId(a.GetId());
    c.SetParentId(b.GetId());
    EXPECT_EQ(c.GetParent(), &b);
    // Only direct children are listed: c hangs below b and does not appear here.
    EXPECT_EQ(a.GetChildren(), std::vector<TRPStyleTemplate*>{&b});
    try {
        // With c under b under a, putting a under c would close the ring a, c, b, a. The check has
        // to follow the whole chain, not just the direct parent.
        a.SetParentId(c.GetId());
        FAIL() << "a loop was accepted";
    } catch (const ERichPaneError& e) {
        EXPECT_STREQ(e.what(), "Circular references are not allowed");
    }
    // The refused call must leave a as it was, without a parent and with the id at -1.
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(a.GetParentId(), -1);
    EXPECT_THROW(a.SetParentId(a.GetId()), ERichPaneError);

    // A parent id naming no template keeps its value and links nothing.
    a.SetParentId(12345);
    EXPECT_EQ(a.GetParentId(), 12345);
    EXPECT_EQ(a.GetParent(), nullptr);

    // A template that leaves takes its links with it.
    templates.Delete(b.GetIndex());
    EXPECT_EQ(c.GetParent(), nullptr);
    EXPECT_EQ(c.GetParentId(), -1);
    EXPECT_TRUE(a.GetChildren().empty());
}

TEST_F(RPStyleTemplates, AStoredLoopIsBrokenWhenLoadedAndApplyingEnds) {
    TRPStyleTemplate& a = Add("A");
    TRPStyleTemplate& b = Add("B");
    TRPStyleTemplate& self = Add("Self");
    a.ValidTextProperties = {rpfiColor};
    a.TextStyle.Color = gui::clRed;
    LoadParents({{&a, &b}, {&b, &a}, {&self, &self}});
    // The collection has been read back from the stream, so the templates are fetched anew by
    // index.
    TRPStyleTemplate& a2 = *templates.GetItem(0);
    TRPStyleTemplate& b2 = *templates.GetItem(1);
    TRPStyleTemplate& self2 = *templates.GetItem(2);
    // One link of the loop was made, the one that would close it was not.
    EXPECT_TRUE((a2.GetParent() == &b2) != (b2.GetParent() == &a2));
    // A template that names itself is a loop of one. The link is refused and the stored id is
    // dropped as well.
    EXPECT_EQ(self2.GetParent(), nullptr);
    EXPECT_EQ(self2.GetParentId(), -1);
    TFontInfo style;
    // Applying climbs from parent to parent, so with an unbroken loop these calls would not
    // return.
    b2.ApplyToTextStyle(style, nullptr, true); // ends
    a2.ApplyToTextStyle(style, nullptr, true);
}

TEST_F(RPStyleTemplates, ApplyingTakesTheTemplatesPropertiesAndTheRestFromStyle0) {
    TFontInfo& text0 = *sheet.GetTextStyles().GetItem(0);
    // The four sizes differ on purpose: 12 in style 0, 30 in the template, 20 in the style and 10
    // by default. A result of 12 can only come from style 0.
    text0.Size = 12;
    TRPStyleTemplate& t = Add();
    t.ValidTextProperties = {rpfiColor};
    t.TextStyle.Color = gui::clRed;
    t.TextStyle.Size = 30; // not valid in the template

    TFontInfo style;
    style.Size = 20;
    style.Style = {gui::fsBold};
    // Colour and bold count as changed by hand. The template covers colour, so with Record it
    // overwrites the colour and takes the mark away; bold is not covered and keeps both value and
    // mark.
    style.ModifiedProperties = {rpfiColor, rpfiBold};
    t.ApplyToTextStyle(style, nullptr, true);
    EXPECT_EQ(style.Color, gui::clRed);
    EXPECT_EQ(style.Size, 12);                      // from style 0
    EXPECT_TRUE(style.Style.Contains(gui::fsBold)); // still modified by hand
    EXPECT_EQ(style.ModifiedProperties, TRPFontInfoProperties{rpfiBold});
    EXPECT_EQ(style.StyleTemplateId, t.GetId());

    // Without Record, a property changed by hand keeps its value.
    TFontInfo kept;
    kept.Color = gui::clBlue;
    kept.ModifiedProperties = {rpfiColor};
    // Without Record the template's id is not stored either, so StyleTemplateId stays -1.
    t.ApplyToTextStyle(kept, nullptr, false);
    EXPECT_EQ(kept.Color, gui::clBlue);
    EXPECT_EQ(kept.StyleTemplateId, -1);
}

TEST_F(RPStyleTemplates, TheNearestTemplateWinsThenNormal) {
    // This template is never set as a parent. It takes part through its name alone, as the last
    // source after the chain.
    TRPStyleTemplate& normal = Add("Normal");
    normal.ValidTextProperties = {rpfiSize, rpfiFontName};
    normal.TextStyle.Size = 11;
    normal.TextStyle.FontName = "Courier New";
    TRPStyleTemplate& parent = Add();
    parent.ValidTextProperties = {rpfiColor, rpfiSize};
    parent.TextStyle.Color = gui::clGreen;
    parent.TextStyle.Size = 16;
    TRPStyleTemplate& child = Add();
    child.SetParentId(parent.GetId());
    child.ValidTextProperties = {rpfiColor};
    child.TextStyle.Color = gui::clMaroon;

    TFontInfo style;
    // Colour is in child and parent, and child wins with maroon. Size is in parent and "Normal",
    // and parent wins with 16 over 11. The font name is only in "Normal".
    child.ApplyToTextStyle(style, nullptr, true);
    EXPECT_EQ(style.Color, gui::clMaroon);
    EXPECT_EQ(style.Size, 16);
    EXPECT_EQ(style.FontName, "Courier New");

    // A paragraph's template adds what the text template leaves open.
    TRPStyleTemplate& heading = Add();
    heading.ValidTextProperties = {rpfiBold};
    heading.TextStyle.Style = {gui::fsBold};
    TParaInfo para;
    para.StyleTemplateId = heading.GetId();
    TFontInfo inPara;
    // The text template goes first and supplies maroon; heading then adds bold, which the chain of
    // child does not set.
    child.ApplyToTextStyle(inPara, &para, true);
    EXPECT_TRUE(inPara.Style.Contains(gui::fsBold));
    EXPECT_EQ(inPara.Color, gui::clMaroon);
}

TEST_F(RPStyleTemplates, ParagraphsAndResets) {
    TParaInfo& para0 = *sheet.GetParaStyles().GetItem(0);
    para0.SpaceAfter = 9;
    TRPStyleTemplate& t = Add();
    t.ValidParaProperties1 = {rppiLeftIndent};
    t.ValidParaProperties2 = {rppiKeepWithNext};
    t.ParaStyle.LeftIndent = 40;
    t.ParaStyle.Options = {rppaoKeepWithNext};
    TParaInfo para;
    para.RightIndent = 3;
    // Both indents are marked as changed by hand. The template covers only the left one, so it
    // becomes 40 and loses its mark, while the right one keeps 3 and stays marked.
    para.ModifiedProperties1 = {rppiRightIndent, rppiLeftIndent};
    t.ApplyToParaStyle(para, true);
    EXPECT_EQ(para.LeftIndent, 40);
    EXPECT_TRUE(para.Options.Contains(rppaoKeepWithNext));
    EXPECT_EQ(para.SpaceAfter, 9);
    EXPECT_EQ(para.RightIndent, 3);
    EXPECT_EQ(para.ModifiedProperties1, TRPParaInfoProperties{rppiRightIndent});
    EXPECT_EQ(para.StyleTemplateId, t.GetId());

    // A reset also drops what was changed by hand, which applying had kept: the right indent goes
    // from 3 to 0.
    templates.ResetParaStyle(para);
    EXPECT_EQ(para.LeftIndent, 0);
    EXPECT_EQ(para.RightIndent, 0);
    EXPECT_TRUE(para.ModifiedProperties1.Empty());
    EXPECT_EQ(para.StyleTemplateId, -1);

    TFontInfo text;
    text.Size = 50;
    text.ModifiedProperties = {rpfiSize};
    templates.ResetTextStyle(text, nullptr);
    EXPECT_EQ(text.Size, 10);
    EXPECT_TRUE(text.ModifiedProperties.Empty());
}

TEST_F(RPStyleTemplates, CopiesOfACollectionKeepTheirParentLinks) {
    TRPStyleTemplate& a = Add("A");
    TRPStyleTemplate& b = Add("B");
    b.SetParentId(a.GetId());
    TRPStyle other;
    other.SetStyleTemplates(templates);
    TRPStyleTemplateCollection& copy = other.GetStyleTemplates();
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItem(1)->GetName(), "B");
    // The parent must be the copy's own item. A link carried over as a plain pointer would lead
    // into the source collection and dangle once that is gone.
    EXPECT_EQ(copy.GetItem(1)->GetParent(), copy.GetItem(0));
}
