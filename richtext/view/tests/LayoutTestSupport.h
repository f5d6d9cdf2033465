// What the layout tests share: the screen at 96 pixels per inch with the
// test fonts, a style sheet of fixed metrics, an offscreen document laid
// out on it, and helpers that append texts, tabs, pictures, breaks and list
// markers and read back the draw items.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"
#include "richtext/view/RPLayoutDump.h"
#include "richtext/view/RPLayoutRPData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace richtext::testing {

// Text styles: 0 Liberation Sans 10, 1 Liberation Sans 16, 2 DejaVu Sans 10
// holding UTF-16 text, 3 a hyperlink (Liberation Sans 10). Paragraph style
// 0 is plain; tests add the others they need. List style 0: bullets with
// level 0 at marker indent 10, text indent 30.
inline void FillLayoutSheet(TRPStyle& Sheet) {
    TFontInfos& texts = Sheet.GetTextStyles();
    texts.Clear();
    auto add = [&](const char* face, int32_t size) -> TFontInfo& {
        TFontInfo& style = *texts.Add();
        style.FontName = face;
        style.Size = size;
        return style;
    };
    add("Liberation Sans", 10);
    add("Liberation Sans", 16);
    add("DejaVu Sans", 10).Unicode = true;
    add("Liberation Sans", 10).Jump = true;
    Sheet.GetParaStyles().Clear();
    Sheet.GetParaStyles().Add();
    Sheet.GetListStyles().Clear();
    TRPListLevel& level = *Sheet.GetListStyles().Add()->Levels.Add();
    level.ListType = rplstBullet;
    level.MarkerIndent = 10;
    level.LeftIndent = 30;
    level.FirstIndent = 0;
}

// The offscreen document with what a view would show recorded: selection
// events, scroll ranges handed over, checkpoints reported; and a vertical
// scroll bar of ScrollBarWidth pixels that takes its room from the client
// width once the document is taller than the client.
class TRecordingRPData : public TRPLayoutRPData {
public:
    using TRPLayoutRPData::TRPLayoutRPData;

    int32_t SelectEvents = 0;
    int32_t ScrollRangeCalls = 0;
    int32_t ScrollBarWidth = 0;
    int32_t WidthWithoutBar = 600;
    bool ReportCheckpoints = false;
    rtl::TComponent* ParentControl = nullptr; // the view's window, if any
    TCPEventKind CheckpointKind = cpeNone;
    std::vector<TRPCPInfo*> Reported;
    std::function<void()> OnSelect;

    void DoSelect() override {
        ++SelectEvents;
        if (OnSelect) OnSelect();
    }
    void AdjustScrollRange(int32_t Width, int32_t Height, bool Redraw) override {
        ++ScrollRangeCalls;
        TRPLayoutRPData::AdjustScrollRange(Width, Height, Redraw);
        if (ScrollBarWidth > 0)
            ClientWidth =
                Height > ClientHeight ? WidthWithoutBar - ScrollBarWidth : WidthWithoutBar;
    }
    rtl::TComponent* GetParentControl() const override { return ParentControl; }
    // Whether the view would have the focus, and would let the user edit.
    bool Focused = false;
    bool Editable = false;
    bool ControlFocused() const override { return Focused; }
    bool AcceptsEdits() const override { return Editable; }
    bool IsAssignedOnCheckpointVisible() const override { return ReportCheckpoints; }
    TCPEventKind GetCPEventKind() const override { return CheckpointKind; }
    void DoCheckpointVisible(TRPCPInfo* Checkpoint) override { Reported.push_back(Checkpoint); }

    // The mouse's events: hyperlinks activated, hyperlinks entered (-1:
    // left), words double-clicked, the last cursor set; AllowDrag answers
    // whether a drag of the selection may start.
    std::vector<int32_t> JumpsRaised, HoverMoves;
    std::vector<std::string> DblClicks;
    bool AllowDrag = false;
    TCursor Cursor = 0;
    void DoJump(int32_t Id) override { JumpsRaised.push_back(Id); }
    bool IsAssignedOnJump() const override { return true; }
    void DoRPMouseMove(int32_t Id) override { HoverMoves.push_back(Id); }
    void DoRPDblClick(const std::string& Word, int32_t) override { DblClicks.push_back(Word); }
    bool IsAssignedOnRPDblClick() const override { return true; }
    bool CanStartDrag() override { return AllowDrag; }
    void SetControlCursor(TCursor Value) override { Cursor = Value; }
};

class LayoutTest : public GuiTest {
public:
    void SetUp() override {
        GuiTest::SetUp();
        FillLayoutSheet(sheet);
        doc = std::make_unique<TRecordingRPData>(&sheet);
    }

    // A paragraph style derived from style 0 by Change; its number.
    template <class Change> int32_t AddPara(Change change) {
        TParaInfo& para = *sheet.GetParaStyles().Add();
        change(para);
        return sheet.GetParaStyles().Count() - 1;
    }
    // Text in a new paragraph of ParaNo, or (ParaNo -1) continuing the line.
    int32_t Text(const std::string& text, int32_t styleNo = 0, int32_t paraNo = 0) {
        doc->AddText(text, styleNo, paraNo);
        return doc->GetItemCount() - 1;
    }
    int32_t UnicodeText(std::u16string_view text, int32_t paraNo = 0) {
        doc->AppendUnicodeTextWithTag(text, 2, paraNo, {});
        return doc->GetItemCount() - 1;
    }
    // Text that starts a new line inside the paragraph.
    int32_t LineBreakText(const std::string& text, int32_t styleNo = 0) {
        const int32_t n = Text(text, styleNo, -1);
        doc->GetItem(n)->SetBR(true);
        return n;
    }
    int32_t Item(std::unique_ptr<TCustomRPItemInfo> item, int32_t paraNo) {
        item->ParaNo = paraNo;
        doc->AddItem({}, std::move(item));
        return doc->GetItemCount() - 1;
    }
    int32_t Tab() {
        auto tab = std::make_unique<TRPTabItemInfo>();
        tab->TextStyleNo = 0;
        return Item(std::move(tab), -1);
    }
    int32_t Picture(int32_t width, int32_t height, TRPVAlign valign = rpvaBaseline,
                    int32_t paraNo = -1) {
        auto picture = TRPGraphicItemInfo::CreateWith(
            doc.get(), std::make_unique<gui::TBitmap>(width, height), valign);
        picture->Spacing = 0;
        return Item(std::move(picture), paraNo);
    }
    int32_t Break(int32_t paraNo = 0) {
        return Item(TRPBreakItemInfo::CreateWith(doc.get(), 1, blsSolid, gui::clNone), paraNo);
    }
    int32_t Marker(int32_t paraNo = 0) {
        return Item(TRPMarkerItemInfo::CreateWith(doc.get(), 0, 0, 1, false), paraNo);
    }

    void Format(int32_t width) { doc->FormatAt(width); }
    const TRPDrawLineInfo& D(int32_t i) const { return *doc->DrawLines.GetItem(i); }
    int32_t Count() const { return doc->DrawLines.Count(); }
    // The characters of a draw item as one-byte or UTF-8 text.
    std::string Shown(int32_t i) const {
        const std::string raw = doc->DrawLines.GetDrawItemText(i, *doc);
        return RPIsUnicodeText(doc->GetItemOptions(D(i).ItemNo))
                   ? rtl::Utf16ToUtf8(RPRawToWideString(raw))
                   : raw;
    }
    // The draw items of every line, by index.
    std::vector<std::vector<int32_t>> Lines() const {
        std::vector<std::vector<int32_t>> lines;
        for (int32_t i = 0; i < Count(); ++i) {
            if (D(i).LineStart || lines.empty()) lines.emplace_back();
            lines.back().push_back(i);
        }
        return lines;
    }
    // Width of a text in text style StyleNo.
    int32_t TextWidth(const std::string& text, int32_t styleNo = 0) {
        gui::TBitmap surface(1, 1);
        sheet.ApplyTextStyle(surface.Canvas(), styleNo, false, 0, false, rpbdUnspecified);
        return RPTextWidth(text, surface.Canvas(), 0);
    }

    TRPStyle sheet;
    std::unique_ptr<TRecordingRPData> doc;
};

} // namespace richtext::testing
