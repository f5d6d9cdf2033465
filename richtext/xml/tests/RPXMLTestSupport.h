// What the XML component's tests share: a document laid out offscreen on
// the layout tests' style sheet with a component bound to it, and the
// documents that together hold every item kind and style feature.
#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/RPMarker.h"
#include "richtext/model/RPUni.h"
#include "richtext/table/RPTableItem.h"
#include "richtext/view/tests/LayoutTestSupport.h"
#include "richtext/xml/RPXMLLayoutPane.h"
#include "richtext/xml/RichPaneXML.h"

#include <QPainter>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace richtext::testing {

// A bitmap of two colours: the top-left pixel (the mask colour of image
// lists) and the rest.
inline std::unique_ptr<gui::TBitmap> TwoColourBitmap(int32_t Width, int32_t Height,
                                                     gui::TColor Color) {
    auto bitmap = std::make_unique<gui::TBitmap>(Width, Height);
    bitmap->Canvas().Brush.Color = Color;
    bitmap->Canvas().FillRect(gui::Bounds(0, 0, Width, Height));
    bitmap->Canvas().Brush.Color = gui::clWhite;
    bitmap->Canvas().FillRect(gui::Bounds(0, 0, 1, 1));
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

// A sheet, a document laid out on it and a component saving and loading it.
struct XmlDoc {
    XmlDoc() : data(&sheet), pane(data) {
        FillLayoutSheet(sheet);
        const char* names[] = {"Normal", "Big", "Unicode", "Link"};
        for (int32_t i = 0; i < 4; ++i)
            sheet.GetTextStyles().GetItem(i)->StyleName = names[i];
        xml.RichPane = &pane;
    }
    std::string Save() {
        rtl::TMemoryStream stream;
        xml.SaveToStream(stream);
        return stream.DataString();
    }
    void Load(const std::string& body) {
        rtl::TMemoryStream stream;
        stream.WriteString(body);
        stream.SetPosition(0);
        xml.LoadFromStream(stream);
    }
    // ParaNo -1 continues the paragraph of the item before.
    void AddItem(std::unique_ptr<TCustomRPItemInfo> item, int32_t paraNo = 0,
                 std::string name = {}) {
        item->ParaNo = paraNo;
        data.AddItem(std::move(name), std::move(item));
    }
    void AddUnicode(std::u16string_view text, int32_t styleNo, int32_t paraNo) {
        data.AppendUnicodeTextWithTag(text, styleNo, paraNo, {});
    }

    TRPStyle sheet;
    TRPLayoutRPData data;
    TRPXMLLayoutPane pane;
    TRichPaneXML xml;
    gui::TImageList images; // the application's bullet pictures
};

// Text in the Western, Greek, Cyrillic and Turkish character sets, as
// bytes of their code pages: "Déjà vu ÿ", "Ελληνικά", "Русский",
// "Türkçe ş ğ ı".
inline std::vector<std::pair<gui::TFontCharset, std::string>> CodePageTexts() {
    return {{gui::ANSI_CHARSET, "D\xE9j\xE0 vu \xFF"},
            {gui::GREEK_CHARSET, "\xC5\xEB\xEB\xE7\xED\xE9\xEA\xDC"},
            {gui::RUSSIAN_CHARSET, "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"},
            {gui::TURKISH_CHARSET, "T\xFCrk\xE7"
                                   "e \xFE\xF0\xFD"}};
}

struct XmlDocCase {
    const char* name;
    std::function<void(XmlDoc&)> build;
};

// Every item kind and style feature, a few to a document.
inline std::vector<XmlDocCase> XmlDocCases() {
    return {
        {"paragraphs",
         [](XmlDoc& d) {
             d.data.AddText("Ahoj", 0, 0);
             d.data.AddText(" sv\xECte & <lidi>", 1, -1);
             d.data.AddText("druh\xFD odstavec", 0, 0);
             d.data.AddText("", 0, 0);
         }},
        {"unicode",
         [](XmlDoc& d) {
             d.AddUnicode(u"\u00A5 \u0161 \U0001F600 a\tb\r\nc \u0001", 2, 0);
             d.data.AddText("po", 0, -1);
         }},
        {"links and line breaks",
         [](XmlDoc& d) {
             TRPOptions options = d.data.GetOptions();
             options.Include(rpoTagsArePChars);
             d.data.SetOptions(options);
             d.data.AddText("see ", 0, 0);
             d.data.AppendTextWithTag("https://example.com/?a=1&b=\"2\"", 3, -1,
                                      {0, "https://example.com/?a=1&b=\"2\""});
             auto next = RPCreateItemByStyleNo(&d.data, 0);
             next->SetBR(true);
             d.data.AddItem("second line", std::move(next));
             d.data.GetItem(0)->Hint = "a hint";
         }},
        {"breaks, tabs and checkpoints",
         [](XmlDoc& d) {
             d.data.AddText("before", 0, 0);
             d.AddItem(TRPBreakItemInfo::CreateWith(&d.data, 3, bls3D, gui::clRed));
             d.AddItem(TRPBreakItemInfo::CreateWith(&d.data, 1, blsSolid, gui::clNone));
             d.data.AddText("a", 1, 0);
             auto tab = std::make_unique<TRPTabItemInfo>();
             tab->TextStyleNo = 1;
             d.AddItem(std::move(tab), -1);
             d.data.AddText("b", 0, -1);
             d.data.CreateCheckpoint(0, {7, ""}, "start", false);
             d.data.CreateCheckpoint(3, {}, "mid", true);
             d.data.GetItem(3)->SetPageBreakBefore(true);
             d.data.GetItem(0)->Tag.Number = 42;
         }},
        {"pictures",
         [](XmlDoc& d) {
             auto picture = TRPGraphicItemInfo::CreateWith(
                 &d.data, TwoColourBitmap(4, 3, gui::clBlue), rpvaMiddle);
             picture->ImageWidth = 8;
             picture->Alt = "a \"blue\" box";
             picture->Resizable = false;
             picture->VShift = -2;
             picture->VShiftAbs = true;
             d.AddItem(std::move(picture), 0, "box");
             auto bitmap = TwoColourBitmap(2, 2, gui::clLime);
             bitmap->SetTransparent(true);
             bitmap->SetTransparentMode(gui::tmFixed);
             bitmap->SetTransparentColor(gui::clLime);
             auto hot = TRPHotGraphicItemInfo::CreateWith(&d.data, std::move(bitmap), rpvaBaseline);
             hot->DeleteProtect = true;
             d.AddItem(std::move(hot), -1, "hot");
         }},
        {"bullets and hotspots",
         [](XmlDoc& d) {
             d.images.SetSize(3, 3);
             d.images.AddMasked(*TwoColourBitmap(3, 3, gui::clRed), gui::clWhite);
             d.images.AddMasked(*TwoColourBitmap(3, 3, gui::clGreen), gui::clWhite);
             for (int32_t index : {0, 0, 1}) {
                 auto bullet = std::make_unique<TRPBulletItemInfo>();
                 bullet->ImageList = &d.images;
                 bullet->ImageIndex = index;
                 bullet->Alt = "dot";
                 d.AddItem(std::move(bullet), 0, "b");
             }
             auto hotspot = std::make_unique<TRPHotspotItemInfo>();
             hotspot->ImageList = &d.images;
             hotspot->ImageIndex = 0;
             hotspot->HotImageIndex = 1;
             d.AddItem(std::move(hotspot), -1, "spot");
         }},
        {"lists and styles",
         [](XmlDoc& d) {
             TFontInfo& font = *d.sheet.GetTextStyles().Add();
             font.StyleName = "Fancy";
             font.FontName = "DejaVu Serif";
             font.Size = 12;
             font.Color = gui::clMaroon;
             font.BackColor = 0x00123456;
             font.CharScale = 90;
             font.CharSpacing = 2;
             font.Charset = gui::EASTEUROPE_CHARSET;
             font.Style.Include(gui::fsBold);
             font.Style.Include(gui::fsUnderline);
             font.StyleEx.Include(rpfsAllCaps);
             font.Protection.Include(rpprDeleteProtect);
             font.SubSuperScriptType = rpsssSuperScript;
             font.BiDiMode = rpbdRightToLeft;
             font.Jump = true;
             font.HoverColor = gui::clRed;
             font.HoverEffects.Include(rpheUnderline);
             font.NextStyleNo = 0;
             TParaInfo& para = *d.sheet.GetParaStyles().Add();
             para.StyleName = "Indented";
             para.Alignment = rpaJustify;
             para.LeftIndent = 20;
             para.FirstIndent = -10;
             para.SpaceBefore = 4;
             para.LineSpacing = 150;
             para.Border.Style = rpbDouble;
             para.Border.Color = gui::clNavy;
             para.Border.VisibleBorders.Top = false;
             para.Border.BorderOffsets.Left = 3;
             para.Background.Color = gui::clYellow;
             para.Options.Include(rppaoNoWrap);
             para.Options.Include(rppaoKeepWithNext);
             para.Tabs.Add()->SetPosition(100);
             TRPTabInfo& tab = *para.Tabs.Add();
             tab.SetPosition(200);
             tab.Align = rptaRight;
             tab.Leader = ".";
             TRPListInfo& list = *d.sheet.GetListStyles().Add();
             list.StyleName = "Numbers";
             TRPListLevel& decimal = *list.Levels.Add();
             decimal.ListType = rplstDecimal;
             decimal.FormatString = "%0:s.";
             decimal.GetFont().SetColor(gui::clGreen);
             decimal.GetFont().SetStyle(gui::TFontStyles{gui::fsItalic});
             decimal.MarkerAlignment = rpmaRight;
             decimal.Options.Exclude(rploContinuous);
             TRPListLevel& uni = *list.Levels.Add();
             uni.ListType = rplstUnicodeBullet;
             uni.FormatStringW = u"\u2022";
             TRPListLevel& picture = *list.Levels.Add();
             picture.ListType = rplstPicture;
             auto marker = TwoColourBitmap(2, 2, gui::clPurple);
             picture.SetPicture(marker.get());
             d.data.AddItem({}, TRPMarkerItemInfo::CreateWith(&d.data, 1, 0, 0, true));
             d.data.AddText("first", 4, -1);
             d.data.AddItem({}, TRPMarkerItemInfo::CreateWith(&d.data, 1, 1, 1, false));
             d.data.AddText("second", 0, -1);
             d.data.AddText("indented", 0, 1);
         }},
        {"controls",
         [](XmlDoc& d) {
             auto control = std::make_unique<TRPControlItemInfo>();
             control->Control = std::make_unique<rtl::TComponent>();
             control->Control->Name = "Widget1";
             control->Resizable = true;
             d.AddItem(std::move(control), 0, "ctl");
         }},
        {"tables",
         [](XmlDoc& d) {
             d.data.AddText("before", 0, 0);
             auto table = TRPTableItemInfo::CreateWith(3, 3, &d.data);
             TRPTableItemInfo& t = *table;
             t.BorderWidth = 2;
             t.BorderStyle = rptbLoweredColor;
             t.CellBorderStyle = rptbColor;
             t.CellHPadding = t.CellVPadding = 3;
             t.Color = gui::clYellow;
             t.HOutermostRule = true;
             t.HeadingRowCount = 1;
             t.TextColSeparator = "; ";
             t.Options.Include(rptoNoCellSelect);
             t.Options.Exclude(rptoRowSizing);
             t.Options.Include(rptoHideGridLines);
             t.PrintOptions.Include(rptoWhiteBackground);
             t.VisibleBorders->Left = false;
             t.SetBackgroundImage(TwoColourBitmap(2, 2, gui::clTeal).get());
             t.SetBackgroundStyle(rpbsCentered);
             for (int32_t c = 1; c < 3; ++c)
                 (void)t.Rows->GetRow(0)->SetItem(c, nullptr);
             t.GetCell(0, 0)->ColSpan = 3;
             (void)t.Rows->GetRow(2)->SetItem(2, nullptr);
             t.GetCell(1, 2)->RowSpan = 2;
             t.Rows->GetRow(1)->VAlign = rpcMiddle;
             t.Rows->GetRow(2)->PageBreakBefore = true;
             TRPTableCellData& head = *t.GetCell(0, 0);
             head.Clear();
             head.AddText("heading", 1, 0);
             head.Color = gui::clSilver;
             head.VAlign = rpcBottom;
             head.Hint = "the head";
             head.BestWidth = -50;
             head.VisibleBorders->Top = false;
             head.SetBackgroundImage(TwoColourBitmap(1, 2, gui::clRed).get());
             TRPTableCellData& holder = *t.GetCell(1, 0);
             holder.Clear();
             auto inner = TRPTableItemInfo::CreateWith(1, 2, &holder);
             inner->CellHSpacing = inner->BorderVSpacing = -1; // borders that overlap
             inner->GetCell(0, 1)->Clear();
             inner->GetCell(0, 1)->AddText("nested", 0, 0);
             holder.AddItem({}, std::move(inner));
             d.AddItem(std::move(table), 0);
             d.data.AddText("after", 0, 0);
         }},
        {"lists in tables",
         [](XmlDoc& d) {
             TRPListLevel& level = *d.sheet.GetListStyles().GetItem(0)->Levels.GetItem(0);
             level.ListType = rplstDecimal;
             level.FormatString = "%0:s.";
             const auto numbered = [](TCustomRPData& data, const std::string& text) {
                 data.AddItem({}, TRPMarkerItemInfo::CreateWith(&data, 0, 0, 1, false));
                 data.AddText(text, 0, -1);
             };
             numbered(d.data, "before");
             auto table = TRPTableItemInfo::CreateWith(2, 1, &d.data);
             TRPTableCellData& cell = *table->GetCell(0, 0);
             cell.Clear();
             numbered(cell, "in a cell");
             numbered(cell, "twice");
             TRPTableCellData& holder = *table->GetCell(1, 0);
             holder.Clear();
             auto inner = TRPTableItemInfo::CreateWith(1, 1, &holder);
             inner->GetCell(0, 0)->Clear();
             numbered(*inner->GetCell(0, 0), "nested");
             holder.AddItem({}, std::move(inner));
             d.AddItem(std::move(table), 0);
             numbered(d.data, "after");
         }},
        {"text in the code pages of its styles",
         [](XmlDoc& d) {
             for (const auto& [charset, bytes] : CodePageTexts()) {
                 TFontInfo& style = *d.sheet.GetTextStyles().Add();
                 style.Charset = charset;
                 style.StyleName = "Charset " + std::to_string(charset);
                 d.data.AddText(bytes, d.sheet.GetTextStyles().Count() - 1, 0);
             }
         }},
    };
}

// The case of that name, for tests that start from one document.
inline XmlDocCase XmlDocCaseNamed(std::string_view Name) {
    for (XmlDocCase& c : XmlDocCases())
        if (c.name == Name) return c;
    throw std::invalid_argument("no document case " + std::string(Name));
}

// The application's control handlers the control case needs.
inline void UseNamedControls(TRichPaneXML& xml) {
    xml.OnSaveControl = [](TRichPaneXML&, rtl::TComponent& c, std::string& s) { s = c.Name; };
    xml.OnLoadControl = [](TRichPaneXML&, const std::string& s,
                           std::unique_ptr<rtl::TComponent>& c) {
        c = std::make_unique<rtl::TComponent>();
        c->Name = s;
    };
}

} // namespace richtext::testing
