// Control items with real controls of the widget library: their width as
// a share of the document's, placing and parenting in the view, printing
// as the control's picture (centred, or split across pages), their RPF
// records with the control's component stream (only registered classes are
// made), and the texts the view gives for HTML, RTF and plain text.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPItemPrint.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "richtext/model/tests/RPFTestSupport.h"
#include "richtext/model/tests/RPItemTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace richtext;
using namespace richtext::testing;

namespace {

class RPControls : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        gui::SetScreenPixelsPerInch(96);
        gui::RegisterControlClasses();
        RPRegisterDocumentControlClass(gui::TButton::StaticClass());
        data.ParentControl = &view;
    }
    void TearDown() override { RPUnregisterDocumentControlClass(gui::TButton::StaticClass()); }

    gui::TPanel view; // the view's window
    TRPStyle sheet;
    TItemDocument data{&sheet};

    static std::unique_ptr<TRPControlItemInfo> Item(std::unique_ptr<gui::TControl> control) {
        auto item = std::make_unique<TRPControlItemInfo>();
        item->Control = std::move(control);
        return item;
    }
    static std::unique_ptr<gui::TButton> Button(int32_t width, int32_t height,
                                                const std::string& caption = "OK") {
        auto button = std::make_unique<gui::TButton>();
        button->SetBounds(0, 0, width, height);
        button->SetCaption(caption);
        return button;
    }
    static gui::TControl& ControlOf(const TCustomRPItemInfo& item) {
        return static_cast<gui::TControl&>(*static_cast<const TRPControlItemInfo&>(item).Control);
    }
};

} // namespace

// 50 percent of a 600-pixel document with a 1-pixel gap: a 298-pixel
// control in a 300-pixel item; while printing only the draw item follows.
TEST_F(RPControls, PercentWidthsFollowTheDocument) {
    auto item = Item(Button(80, 24));
    item->PercentWidth = 50;
    TRPDrawLineInfo drawItem;
    int32_t descent = -1, shift = -1;
    item->AdjustToDocWidth(600, drawItem, descent, shift, nullptr, &data, nullptr, false, false,
                           false);
    EXPECT_EQ(ControlOf(*item).GetWidth(), 298);
    EXPECT_EQ(drawItem.Width, 300);
    EXPECT_EQ(drawItem.Height, 26);
    EXPECT_EQ(descent, 1);
    EXPECT_EQ(shift, 0);
    EXPECT_TRUE(item->GetStyleBoolProperty(isqSizedOnDevice, sheet));

    TRPScreenDeviceInfo printer{96, 96, 192, 192, 0, 0};
    item->AdjustToDocWidth(1000, drawItem, descent, shift, &printer, &data, nullptr, true, false,
                           false);
    EXPECT_EQ(ControlOf(*item).GetWidth(), 298);
    EXPECT_EQ(drawItem.Width, 500);
    EXPECT_EQ(drawItem.Height, 52);
    EXPECT_EQ(descent, 2);

    // A share narrower than the gaps gives the control no width, never a
    // negative one.
    item->PercentWidth = 1;
    item->Spacing = 5;
    item->AdjustToDocWidth(100, drawItem, descent, shift, nullptr, &data, nullptr, false, false,
                           false);
    EXPECT_EQ(ControlOf(*item).GetWidth(), 0);
    EXPECT_EQ(drawItem.Width, 1);

    // Without a percent width the control keeps its width.
    item->PercentWidth = 0;
    ControlOf(*item).SetWidth(80);
    item->AdjustToDocWidth(100, drawItem, descent, shift, nullptr, &data, nullptr, false, false,
                           false);
    EXPECT_EQ(ControlOf(*item).GetWidth(), 80);
    EXPECT_EQ(descent, 5);
    EXPECT_FALSE(item->GetStyleBoolProperty(isqSizedOnDevice, sheet));
    EXPECT_EQ(item->GetMinWidth(nullptr, nullptr, nullptr), 90);
    item->PercentWidth = 30;
    EXPECT_EQ(item->GetMinWidth(&printer, nullptr, nullptr), 40);
}

TEST_F(RPControls, AnswersAndResizeHandles) {
    auto item = Item(Button(80, 24));
    EXPECT_FALSE(item->GetBoolProperty(iqMouseResizable));
    item->Resizable = true;
    EXPECT_TRUE(item->GetBoolProperty(iqMouseResizable));
    item->PercentWidth = 50;
    EXPECT_FALSE(item->GetBoolProperty(iqMouseResizable));
    for (TRPItemQuery q : {iqValid, iqHoldsFocus, iqLiveResize})
        EXPECT_TRUE(item->GetBoolProperty(q)) << q;
    EXPECT_FALSE(item->GetStyleBoolProperty(isqFocusRect, sheet));
    EXPECT_TRUE(item->GetStyleBoolProperty(isqCurrentHighlight, sheet));
    EXPECT_EQ(item->GetWidth(), 82);
    EXPECT_EQ(item->GetImageHeight(sheet), 24);

    // Only a windowed control that takes the focus is a tab stop.
    auto edit = Item(std::make_unique<gui::TEdit>());
    ControlOf(*edit).SetParent(&view);
    EXPECT_TRUE(edit->GetStyleBoolProperty(isqTabStop, sheet));
    ControlOf(*edit).SetEnabled(false);
    EXPECT_FALSE(edit->GetStyleBoolProperty(isqTabStop, sheet));
    auto panel = Item(std::make_unique<gui::TPanel>());
    EXPECT_FALSE(panel->GetStyleBoolProperty(isqTabStop, sheet));
    // Any other component is kept but has no size.
    TRPControlItemInfo plain;
    plain.Control = std::make_unique<rtl::TComponent>();
    EXPECT_TRUE(plain.GetBoolProperty(iqValid));
    EXPECT_EQ(plain.GetWidth(), 2);
    EXPECT_FALSE(plain.GetStyleBoolProperty(isqTabStop, sheet));
}

TEST_F(RPControls, PlacedInTheViewAndMovedToAndFromUndo) {
    std::vector<int64_t> placed;
    RPUpdateControlTop = [&](rtl::TComponent& control) { placed.push_back(control.Tag); };
    data.AddItem("button", Item(Button(80, 24)));
    RPUpdateControlTop = nullptr;
    auto& item = static_cast<TRPControlItemInfo&>(*data.GetItem(0));
    gui::TControl& control = ControlOf(item);
    EXPECT_EQ(control.GetParent(), &view); // inserted: in the view, hidden
    EXPECT_FALSE(control.GetVisible());

    RPUpdateControlTop = [&](rtl::TComponent& c) { placed.push_back(c.Tag); };
    item.PlaceAt(10, 20, true);
    item.PlaceAt(30, 40, false);
    RPUpdateControlTop = nullptr;
    EXPECT_EQ(control.GetLeft(), 31);
    EXPECT_EQ(control.Tag, 41);
    EXPECT_EQ(placed, std::vector<int64_t>{21});
    EXPECT_TRUE(control.GetVisible());
    item.ReadRPFExtraProperty("visible=0");
    EXPECT_FALSE(control.GetVisible()); // a control in the view follows at once

    data.ControlActions.clear();
    item.DetachFromDocument(0, data, nullptr);
    EXPECT_EQ(control.GetParent(), nullptr);
    item.ReattachToDocument(0, data);
    EXPECT_EQ(control.GetParent(), &view);
    EXPECT_EQ(data.ControlActions,
              (std::vector<TRPControlAction>{rpcaMoveToUndoList, rpcaMoveFromUndoList}));
    // Kept detached: no parent at all.
    auto detached = Item(Button(10, 10));
    std::string text;
    detached->BeforeInsert(&data, text, true);
    EXPECT_EQ(ControlOf(*detached).GetParent(), nullptr);
}

TEST_F(RPControls, FramesWhenSelectedAndNothingWhenInvisible) {
    sheet.SelColor = gui::clBlue;
    sheet.CurrentItemColor = gui::clLime;
    auto item = Item(Button(20, 10));
    ImageCanvas surface(40, 30);
    item->Paint(5, 5, *surface.canvas, {rpidsSelected, rpidsControlFocused, rpidsCurrent}, sheet,
                nullptr);
    surface.canvas->ReleasePainter();
    EXPECT_EQ(surface.image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(surface.image.pixelColor(26, 16), QColor(Qt::blue));
    EXPECT_EQ(surface.image.pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(surface.image.pixelColor(27, 17), QColor(Qt::green));
    EXPECT_EQ(surface.image.pixelColor(15, 10), QColor(Qt::white)); // the control paints itself

    item->Visible = false;
    ImageCanvas hidden(40, 30);
    item->Paint(5, 5, *hidden.canvas, {rpidsSelected, rpidsControlFocused, rpidsCurrent}, sheet,
                nullptr);
    hidden.canvas->ReleasePainter();
    EXPECT_EQ(hidden.image.pixelColor(5, 5), QColor(Qt::white));
    gui::TBitmap target(30, 20);
    EXPECT_FALSE(item->PrintToBitmap(target, false, &data, nullptr, -1, rpcmColor));
    data.RPFOptions = {};
    EXPECT_EQ(WriteRecord(*item, data, "b"), "-5 2 0 0 1 0 0\r\nb\r\nvisible=0\r\n");
}

// An 80 x 24 button prints as a push-button frame with its caption,
// centred on the bitmap the printer gives.
TEST_F(RPControls, PrintedAsTheControlsPictureCentred) {
    auto item = Item(Button(80, 24, "Go"));
    gui::TBitmap target(100, 40);
    ASSERT_TRUE(item->PrintToBitmap(target, false, &data, nullptr, -1, rpcmColor));
    const QImage image = target.ToImage();
    EXPECT_EQ(image.pixelColor(10, 8), gui::ToQColor(gui::clBtnHighlight));
    EXPECT_EQ(image.pixelColor(89, 31), gui::ToQColor(gui::cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(9, 8), QColor(Qt::white));
    QRect ink;
    for (int y = 10; y < 30; ++y)
        for (int x = 12; x < 88; ++x)
            if (image.pixelColor(x, y).lightness() < 100) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(std::abs(ink.left() + ink.right() - 99), 3);
    // A smaller bitmap grows to the picture.
    gui::TBitmap small(10, 10);
    item->PrintToBitmap(small, false, &data, nullptr, -1, rpcmColor);
    EXPECT_EQ(small.GetWidth(), 80);
    EXPECT_EQ(small.GetHeight(), 24);

    // The print component may give the picture itself.
    data.OnPrintComponent = [](rtl::TComponent&) { return SolidBitmap(4, 4, gui::clRed); };
    gui::TBitmap given(8, 8);
    item->PrintToBitmap(given, false, &data, nullptr, -1, rpcmColor);
    data.OnPrintComponent = nullptr;
    EXPECT_EQ(given.ToImage().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(given.ToImage().pixelColor(1, 1), QColor(Qt::white));

    // A control too large for a picture prints as nothing rather than
    // allocating a gigabyte.
    auto huge = Item(Button(gui::kMaxGraphicSide, gui::kMaxGraphicSide));
    EXPECT_FALSE(huge->PrintToBitmap(small, false, &data, nullptr, -1, rpcmColor));
    EXPECT_EQ(small.GetWidth(), 80);
}

TEST_F(RPControls, TallControlsSplitAcrossPagesLikePictures) {
    auto panel = std::make_unique<gui::TPanel>();
    panel->SetBounds(0, 0, 50, 200);
    panel->SetColor(gui::clRed);
    auto item = Item(std::move(panel));
    TRPScreenDeviceInfo printer{96, 96, 96, 96, 0, 0};
    EXPECT_EQ(
        dynamic_cast<TRPMultiImagePrintInfo*>(item->CreatePrintingDrawItem(&data, printer).get()),
        nullptr);
    item->MinHeightOnPage = 30;
    std::unique_ptr<TRPDrawLineInfo> drawItem = item->CreatePrintingDrawItem(&data, printer);
    auto* split = dynamic_cast<TRPMultiImagePrintInfo*>(drawItem.get());
    ASSERT_NE(split, nullptr);
    ASSERT_TRUE(split->InitSplit());
    ASSERT_TRUE(split->SplitAt(100));
    // The second part starts 98 rows down the control: its bottom edge
    // (dark) lands 102 - 1 rows down the part.
    gui::TBitmap part(50, 102);
    item->PrintToBitmap(part, false, &data, split, 1, rpcmColor);
    const QImage image = part.ToImage();
    EXPECT_EQ(image.pixelColor(25, 50), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(25, 101), QColor(Qt::red));
}

// ---- RPF ----

// Controls in a document are hidden when inserted and shown (or not) as
// their item says when placed: the record of a placed control reads back
// into one that, placed, writes the same record.
TEST_F(RPControls, RecordsCarryTheComponentStreamOfRegisteredClasses) {
    for (const TRPFOptions& mode :
         {TRPFOptions{rpfoSaveControlsBody}, TRPFOptions{rpfoSaveControlsBody, rpfoSaveBinary}}) {
        data.RPFOptions = mode;
        auto item = Item(Button(70, 22, "Press"));
        item->Control->Name = "Button1";
        item->MinHeightOnPage = 4;
        item->Resizable = true;
        item->Visible = false;
        std::string text;
        item->BeforeInsert(&data, text, false);
        item->PlaceAt(0, 0, true);
        data.ControlActions.clear();
        const std::string record = WriteRecord(*item, data, "ctl");
        EXPECT_EQ(data.ControlActions,
                  (std::vector<TRPControlAction>{rpcaBeforeRPFSave, rpcaAfterRPFSave}));
        const std::string bodyMode = mode.Contains(rpfoSaveBinary) ? "2" : "0";
        EXPECT_TRUE(record.starts_with("-5 6 0 0 " + bodyMode +
                                       " 0 0\r\nctl\r\nTButton\r\nminheightonpage=4\r\n"
                                       "resizable=1\r\nvisible=0\r\n"));
        std::string name;
        std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data, &name);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(name, "ctl");
        auto& read = static_cast<TRPControlItemInfo&>(*back);
        auto* button = dynamic_cast<gui::TButton*>(read.Control.get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Name, "Button1");
        EXPECT_EQ(button->GetCaption(), "Press");
        EXPECT_EQ(button->GetBoundsRect(), gui::Bounds(1, 0, 70, 22));
        EXPECT_EQ(button->GetParent(), &view);
        read.PlaceAt(0, 0, true);
        EXPECT_EQ(WriteRecord(read, data, name), record);
    }
    EXPECT_EQ(data.Warnings, TRPFWarnings{});
}

TEST_F(RPControls, DocumentsWithControlsLoadIntoTheViewAndSaveAgainUnchanged) {
    for (const TRPFOptions& mode :
         {TRPFOptions{rpfoSaveControlsBody}, TRPFOptions{rpfoSaveControlsBody, rpfoSaveBinary}}) {
        TItemDocument source(&sheet), copy(&sheet);
        source.RPFOptions = copy.RPFOptions = mode;
        source.ParentControl = copy.ParentControl = &view;
        source.AddText("text", 0, 0);
        auto item = Item(Button(60, 20, "One"));
        item->PercentWidth = 40;
        source.AddItem("first", std::move(item));
        source.AddItem("second", Item(Button(30, 20, "Two")));
        for (int32_t i = 1; i < 3; ++i)
            static_cast<TRPControlItemInfo&>(*source.GetItem(i)).PlaceAt(0, 0, true);
        const std::string bytes = SaveToString(source);
        ASSERT_TRUE(LoadFromString(copy, bytes));
        ASSERT_EQ(copy.GetItemCount(), 3);
        for (int32_t i = 1; i < 3; ++i) {
            EXPECT_EQ(ControlOf(*copy.GetItem(i)).GetParent(), &view);
            static_cast<TRPControlItemInfo&>(*copy.GetItem(i)).PlaceAt(0, 0, true);
        }
        EXPECT_EQ(static_cast<gui::TButton&>(ControlOf(*copy.GetItem(2))).GetCaption(), "Two");
        EXPECT_EQ(SaveToString(copy), bytes);
    }
}

// A class named in a document is made only when it is registered as a
// document control; otherwise the read fails with the warning, or, when
// unknown controls are ignored, the item is left without a control.
TEST_F(RPControls, UnregisteredClassesAreNeverMade) {
    data.RPFOptions = {rpfoSaveControlsBody};
    auto item = Item(std::make_unique<gui::TEdit>());
    const std::string record = WriteRecord(*item, data);
    EXPECT_EQ(ReadRecord(record, data), nullptr);
    EXPECT_EQ(data.Warnings, TRPFWarnings{rpfwUnknownCtrls});
    data.RPFOptions += TRPFOptions{rpfoIgnoreUnknownCtrls};
    std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetBoolProperty(iqValid));
    // A registered class with a body that is not its stream.
    data.RPFOptions = {};
    const std::string bad =
        "-5 3 0 0 0 0 0\r\nctl\r\nTButton\r\n" + RPFStringToHex("TPF0junk") + "\r\n";
    EXPECT_EQ(ReadRecord(bad, data), nullptr);
}

TEST_F(RPControls, ControlsWithoutBodyAreAskedOfTheApplication) {
    data.RPFOptions = {};
    auto item = Item(Button(30, 10));
    const std::string record = WriteRecord(*item, data, "named");
    EXPECT_EQ(record, "-5 1 0 0 1 0 0\r\nnamed\r\n");
    data.Controls = [](const std::string&) -> std::unique_ptr<rtl::TComponent> {
        return Button(5, 5);
    };
    std::unique_ptr<TCustomRPItemInfo> back = ReadRecord(record, data);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(data.ControlRequests, std::vector<std::string>{"named"});
    EXPECT_EQ(ControlOf(*back).GetParent(), &view);
    EXPECT_FALSE(ControlOf(*back).GetVisible());
}

TEST_F(RPControls, HTMLRTFAndTextComeFromTheView) {
    auto item = Item(Button(30, 10));
    rtl::TMemoryStream html, rtf;
    int32_t counter = 0;
    TRPHTMLBulletInfos bullets;
    item->SaveToHTML(html, data, 0, "/out/", "", counter, gui::clNone, {}, false, bullets);
    EXPECT_EQ(html.DataString(), "");
    data.ComponentText = "from view";
    item->SaveToHTML(html, data, 0, "/out/", "", counter, gui::clNone, {}, false, bullets);
    EXPECT_EQ(html.DataString(), "from view TButton 1");
    TRPColorList colors;
    TRPIntegerList offsets;
    TRPRTFFontTable fonts;
    item->SaveRTF(rtf, data, 0, 0, colors, fonts, offsets, offsets, 15);
    EXPECT_EQ(rtf.DataString(), "from view TButton 2");
    EXPECT_EQ(item->AsText(80, &data, false), "from view TButton 0");
}
