// An offscreen editor over the layout tests' style sheet (with spaced,
// justified and centred paragraph styles), its document, and the draw
// items of a layout in a comparable form.
#pragma once

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/Streams.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace richtext::testing {

class EditorTest : public GuiTest {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        GuiTest::SetUp();
        FillLayoutSheet(sheet);
        TParaInfos& paras = sheet.GetParaStyles();
        TParaInfo& spaced = *paras.Add();
        spaced.SpaceBefore = 6;
        spaced.SpaceAfter = 9;
        paras.Add()->Alignment = rpaJustify;
        paras.Add()->Alignment = rpaCenter;
        editor = MakeEditor();
    }
    std::unique_ptr<TRichPaneEdit> MakeEditor() {
        auto e = std::make_unique<TRichPaneEdit>();
        e->SetStyle(&sheet);
        e->SetBounds(0, 0, 260, 300);
        return e;
    }

public:
    TRPEditRPData& Data() { return editor->EditData(); }

protected:
    static std::string Rpf(TRichPaneEdit& e) {
        rtl::TMemoryStream stream;
        e.SaveRPFToStream(stream, false);
        return stream.DataString();
    }
    // Every draw item as one line of text.
    static std::vector<std::string> Layout(TRPEditRPData& d) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < d.DrawLines.Count(); ++i) {
            const TRPDrawLineInfo& x = *d.DrawLines.GetItem(i);
            std::ostringstream line;
            line << i << ": item " << x.ItemNo << " at " << x.Left << "," << x.Top << " size "
                 << x.Width << "x" << x.Height << " text " << x.TextOffset << "+" << x.CharCount
                 << " justify " << x.JustifyExtra << " below " << x.ExtraSpaceBelow
                 << (x.LineStart ? " line" : "");
            out.push_back(line.str());
        }
        out.push_back("height " + std::to_string(d.LayoutHeight) + " width " +
                      std::to_string(d.LayoutWidth) + " wrap " + std::to_string(d.WrapWidth));
        return out;
    }

    // The full layout of a copy made through RPF.
    std::vector<std::string> FullLayoutOfCopy() {
        rtl::TMemoryStream stream(Rpf(*editor));
        std::unique_ptr<TRichPaneEdit> copy = MakeEditor();
        EXPECT_TRUE(copy->LoadRPFFromStream(stream));
        copy->FormatDocument();
        return Layout(copy->EditData());
    }
    // The editor's layout, made in parts by edits, equals a full layout.
    void CheckLayout(const std::string& What) {
        const std::vector<std::string> partial = Layout(Data()), full = FullLayoutOfCopy();
        for (size_t i = 0; i < std::min(partial.size(), full.size()); ++i)
            ASSERT_EQ(partial[i], full[i]) << What;
        ASSERT_EQ(partial.size(), full.size()) << What;
    }

    TRPStyle sheet;
    std::unique_ptr<TRichPaneEdit> editor;
};

} // namespace richtext::testing
