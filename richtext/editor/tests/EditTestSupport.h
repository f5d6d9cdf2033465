// An offscreen editor over the layout tests' style sheet (with spaced,
// justified and centred paragraph styles), its document, and the draw
// items of a layout in a comparable form.
#pragma once

#include "platform/gui/Graphic.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Streams.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPItem.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace richtext::testing {

class EditorTest : public GuiTest {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        GuiTest::SetUp();
        // Pictures come back from RPF by their class names.
        gui::RegisterGraphicClasses();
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
    // The partially reformatted layout equals a full one.
    void CheckLayout(const std::string& What) {
        const std::vector<std::string> partial = Layout(Data()), full = FullLayoutOfCopy();
        for (size_t i = 0; i < std::min(partial.size(), full.size()); ++i)
            ASSERT_EQ(partial[i], full[i]) << What;
        ASSERT_EQ(partial.size(), full.size()) << What;
    }
    // One line per item: "P" a paragraph start, "L" a new line, "+" going
    // on in the line, "^" a page break before it; then the style and the
    // text (UTF-8), or the kind of a non-text item.
    static std::string Dump(TRPEditRPData& d) {
        std::string out;
        for (int32_t i = 0; i < d.GetItemCount(); ++i) {
            const TCustomRPItemInfo& item = *d.GetItem(i);
            out += item.IsParaStart() ? "P" : item.GetBR() ? "L" : "+";
            if (item.GetPageBreakBefore()) out += "^";
            if (item.StyleNo >= 0) {
                const std::string& raw = d.GetRawItemText(i);
                out += std::to_string(item.StyleNo) + " '" +
                       (RPIsUnicodeText(item.ItemOptions) ? rtl::Utf16ToUtf8(RPRawToWideString(raw))
                                                          : rtl::AnsiToUtf8(raw)) +
                       "'";
            } else {
                out += "item" + std::to_string(item.StyleNo);
            }
            out += "\n";
        }
        return out;
    }

    TRPStyle sheet;
    std::unique_ptr<TRichPaneEdit> editor;
};

} // namespace richtext::testing
