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
#include <cstdio>
#include <functional>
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
    // A document of paragraphs of style 0, unmodified, the caret at
    // (ItemNo, Offset).
    void Start(std::initializer_list<const char*> Paragraphs, int32_t ItemNo, int32_t Offset) {
        editor->Clear();
        for (const char* p : Paragraphs)
            Data().AddText(p, 0, 0);
        editor->FormatDocument();
        Data().SetCaretAtItem(ItemNo, Offset);
        editor->Modified = false;
    }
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
        copy->SetBounds(0, 0, editor->GetWidth(), editor->GetHeight());
        EXPECT_TRUE(copy->LoadRPFFromStream(stream));
        copy->FormatDocument();
        return Layout(copy->EditData());
    }
    // Undoing every group gives Before back, redoing them the bytes of now;
    // the layout stays equal to a full one at every step.
    void CheckUndoRedo(const std::string& Before, const std::string& What) {
        const std::string after = Rpf(*editor);
        CheckLayout(What);
        for (int32_t undone = 1; Data().UndoList.Count() > 0; ++undone) {
            editor->Undo();
            CheckLayout(What + " undo " + std::to_string(undone));
        }
        EXPECT_EQ(Rpf(*editor), Before) << What;
        for (int32_t redone = 1; Data().RedoList.Count() > 0; ++redone) {
            editor->Redo();
            CheckLayout(What + " redo " + std::to_string(redone));
        }
        EXPECT_EQ(Rpf(*editor), after) << What;
    }
    // The editor's layout, made in parts by edits, equals a full layout.
    void CheckLayout(const std::string& What) {
        const std::vector<std::string> partial = Layout(Data()), full = FullLayoutOfCopy();
        for (size_t i = 0; i < std::min(partial.size(), full.size()); ++i)
            ASSERT_EQ(partial[i], full[i]) << What;
        ASSERT_EQ(partial.size(), full.size()) << What;
    }
    // One line per item: "P" a paragraph start, "L" a new line, "+" going
    // on in the line, "^" a page break before it; then the style and the
    // text (UTF-8), or the kind of a non-text item.
    static std::string DumpLines(TRPEditRPData& d) {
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
    // Items in one line: "P" a paragraph start, "L" a line break, "+" an
    // item continuing its line; then the text (UTF-16 beyond ASCII as
    // \uXXXX), "[M]" a list marker, "[#style]" another item, and the
    // style ("s"), paragraph style ("p"), page break ("pb") and checkpoint
    // ("cp") where they are not plain.
    static std::string Dump(const TRPEditRPData& d) {
        std::string out;
        for (int32_t i = 0; i < d.GetItemCount(); ++i) {
            const TCustomRPItemInfo& item = *d.GetItem(i);
            if (!out.empty()) out += ' ';
            out += item.IsParaStart() ? "P" : (item.GetBR() ? "L" : "+");
            if (item.StyleNo == rpsListMarker) {
                out += "[M]";
            } else if (item.StyleNo < 0) {
                out += "[" + std::to_string(item.StyleNo) + "]";
            } else {
                out += '\'';
                if (item.ItemOptions & rpioUnicode) {
                    for (char16_t ch : RPRawToWideString(d.GetRawItemText(i))) {
                        char hex[8];
                        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(ch));
                        out += ch < 0x80 ? std::string(1, static_cast<char>(ch)) : hex;
                    }
                } else {
                    out += d.GetRawItemText(i);
                }
                out += '\'';
                if (item.StyleNo != 0) out += "s" + std::to_string(item.StyleNo);
            }
            if (item.ParaNo != 0) out += "p" + std::to_string(item.ParaNo);
            if (item.GetPageBreakBefore()) out += "pb";
            if (item.Checkpoint) out += "cp";
        }
        return out;
    }

    // Each item as "text/style/para", a continuing item marked with "+".
    std::string Items() {
        std::string out;
        TRPEditRPData& d = Data();
        for (int32_t i = 0; i < d.GetItemCount(); ++i) {
            if (i > 0) out += " ";
            if (!d.GetItem(i)->IsParaStart()) out += "+";
            std::string text = d.GetRawItemText(i);
            if (RPIsUnicodeText(d.GetItemOptions(i)))
                text = "u:" + rtl::Utf16ToUtf8(RPRawToWideString(text));
            out += text + "/" + std::to_string(d.GetItemStyle(i)) + "/" +
                   std::to_string(d.GetItemPara(i));
        }
        return out;
    }
    // Runs the operation (in a group of Type unless ugtNone: the operation
    // opens its own); checks the layout, then that Undo and Redo give back
    // the items and the RPF bytes. Answers the number of records.
    int32_t Recorded(TRPUndoGroupType Type, const std::function<void()>& Operation,
                     bool CompareBytes = true) {
        const std::string before = Rpf(*editor), items = Items();
        const int32_t groups = Data().UndoList.Count();
        if (Type != ugtNone) Data().BeginUndoItem(Type, false);
        Operation();
        if (Type != ugtNone) Data().EndUndoItem();
        CheckLayout("after");
        const std::string after = Rpf(*editor), changed = Items();
        int32_t records = 0;
        if (Data().UndoList.Count() > groups)
            records = Data().UndoList.GetItem(Data().UndoList.Count() - 1)->Count();
        if (records == 0) return 0;
        Data().UndoList.Undo(Data());
        CheckLayout("undo");
        EXPECT_EQ(Items(), items);
        if (CompareBytes) {
            EXPECT_EQ(Rpf(*editor), before);
        }
        Data().RedoList.Redo(Data());
        CheckLayout("redo");
        EXPECT_EQ(Items(), changed);
        if (CompareBytes) {
            EXPECT_EQ(Rpf(*editor), after);
        }
        return records;
    }
    TRPStyle sheet;
    std::unique_ptr<TRichPaneEdit> editor;
};

} // namespace richtext::testing
