// The smart popup button, its properties, and its place beside its item.
#include "richtext/view/RPSmartPopup.h"

#include "platform/gui/Action.h"
#include "richtext/view/RichPane.h"

#include <algorithm>

namespace richtext {

// Button is not copied, because it refers to the button living in this object's own view.
void TRPSmartPopupProperties::Assign(const TRPSmartPopupProperties& Source) {
    ImageList = Source.ImageList;
    ImageIndex = Source.ImageIndex;
    Color = Source.Color;
    HoverColor = Source.HoverColor;
    LineColor = Source.LineColor;
    HoverLineColor = Source.HoverLineColor;
    ShortCut = Source.ShortCut;
    ButtonType = Source.ButtonType;
    Hint = Source.Hint;
    Menu = Source.Menu;
    Position = Source.Position;
}

bool TRPSmartPopupProperties::IsShortCut(uint16_t Key, gui::TShiftState Shift) const {
    // Zero means no shortcut; without this test, a key that translates to 0 would match.
    return ShortCut != 0 && gui::ShortCutOfKey(Key, Shift) == ShortCut;
}

TRPSmartPopupButton::TRPSmartPopupButton(TCustomRichPane& View) : view_(View) {
    SetParent(&View);
    View.GetSmartPopupProperties().Button = this;
    OnClick = [this](gui::TButton&) { RunClick(); };
}

TRPSmartPopupButton::~TRPSmartPopupButton() {
    TRPSmartPopupProperties& properties = view_.GetSmartPopupProperties();
    // Another button may have registered since, so the pointer is cleared only if it still names
    // this one.
    if (properties.Button == this) properties.Button = nullptr;
}

// Hides and unregisters the button but leaves the object alive, since the call may come from
// inside its own click handler.
void TRPSmartPopupButton::Retire() {
    retired_ = true;
    SetVisible(false);
    TRPSmartPopupProperties& properties = view_.GetSmartPopupProperties();
    if (properties.Button == this) properties.Button = nullptr;
}

void TRPSmartPopupButton::RunClick() {
    // The handler often changes the document, which retires the button; it
    // is freed once the click has returned to the event loop.
    struct ClickScope {
        TRPSmartPopupButton& Button;
        ~ClickScope() {
            // Clicks can nest, so only the outermost one posts the message. The destructor also
            // runs when the handler throws, which keeps the count right.
            if (--Button.clicking_ == 0 && Button.retired_)
                gui::TCustomControl::PostEvent(Button.view_, RPFreeSmartPopupMessage);
        }
    };
    ++clicking_;
    ClickScope scope{*this};
    if (view_.OnSmartPopupClick) view_.OnSmartPopupClick(view_, *this);
}

void TRichPaneRPData::FreeSmartPopup() {
    if (!SmartPopupButton) return;
    SmartPopupButton->Retire();
    // Ownership passes to the retired list, leaving the slot empty: a second call returns early,
    // and a new button can be created before the old one is freed.
    retiredSmartPopups_.push_back(std::move(SmartPopupButton));
    gui::TCustomControl::PostEvent(RichPane, RPFreeSmartPopupMessage);
}

void TRichPaneRPData::FreeRetiredSmartPopups() {
    // Buttons that cannot be freed yet stay in the list for a later pass.
    std::erase_if(retiredSmartPopups_, [](const auto& Button) { return Button->CanBeFreed(); });
}

void TCustomRichPane::RemoveSmartPopup() {
    if (auto* root = dynamic_cast<TRichPaneRPData*>(rpData_->GetRealRootData()))
        root->FreeSmartPopup();
}

void TRichPaneRPData::PlaceSmartPopup(TCustomRPFormattedData& RPData) {
    TRPSmartPopupButton* button = SmartPopupButton.get();
    // Data other than the button's own is ignored, so this may be called for any formatted data.
    if (!button || RPData.GetSourceRPData() != button->RPData) return;
    auto* data = dynamic_cast<TCustomRPFormattedData*>(RPData.GetRPData());
    if (!data) return;
    // ItemNo is only a cached index. If an insertion moves the item from 4 to 5, the pointer
    // comparison fails and the index is looked up again.
    if (button->ItemNo < 0 || button->ItemNo >= data->GetItemCount() ||
        data->GetItem(button->ItemNo) != button->Item)
        button->ItemNo = data->GetItemNo(button->Item);
    int32_t drawNo = -1, drawOffset = 0;
    if (button->ItemNo >= 0 && data->DrawLines.Count() > 0) {
        try {
            // The item's end offset picks the draw line, so an item wrapped over three lines has
            // its button beside the last one.
            data->ItemToDrawItem(button->ItemNo, data->GetItemEndOffset(button->ItemNo), drawNo,
                                 drawOffset);
        } catch (const std::exception&) {
            // A failed lookup counts as not laid out, and the button is retired below.
            drawNo = -1;
        }
    }
    if (drawNo < 0 || drawNo >= data->DrawLines.Count()) {
        FreeSmartPopup(); // its item is gone or not laid out
        return;
    }
    const TRPDrawLineInfo& d = *data->DrawLines.GetItem(drawNo);
    int32_t x = 0, y = 0;
    // Draw lines are measured from the origin of their own data, so adding it turns them into
    // document coordinates.
    data->GetContentOrigin(x, y);
    x += d.Left;
    y += d.Top;
    const int32_t width = button->GetWidth(), height = button->GetHeight();
    // The button sits diagonally outside the chosen corner. For a line at (100, 50) and a 20 by 16
    // button, top left gives (80, 34).
    switch (RichPane.GetSmartPopupProperties().Position) {
    case rpsppTopLeft:
        x -= width;
        y -= height;
        break;
    case rpsppTopRight:
        x += d.Width;
        y -= height;
        break;
    case rpsppBottomRight:
        x += d.Width;
        y += d.Height;
        break;
    case rpsppBottomLeft:
        x -= width;
        y += d.Height;
        break;
    }
    // Keeps the right and bottom edges within the document or the window, whichever is larger.
    // VScrollMax counts steps, so it is multiplied into pixels first.
    x = std::min(x, std::max(RichPane.HScrollMax, RichPane.ClientWidth()) - width);
    y = std::min(y, std::max(RichPane.VScrollMax * RichPane.VScrollStep, RichPane.ClientHeight()) -
                        height);
    button->SetLeft(x - GetHScrollOffset());
    // The top goes through SetControlTop because it may lie far outside the window; the true value
    // is kept for later scrolling.
    RichPane.SetControlTop(*button, y - GetVScrollOffset());
}

void TRichPaneRPData::UpdateSmartPopupPosition() {
    if (!SmartPopupButton || !SmartPopupButton->RPData) return;
    // PlaceSmartPopup may retire the button, so SmartPopupButton can be empty afterwards.
    if (auto* data = dynamic_cast<TCustomRPFormattedData*>(SmartPopupButton->RPData->GetRPData()))
        PlaceSmartPopup(*data);
}

TRPSmartPopupProperties& TCustomRichPane::GetSmartPopupProperties() {
    // Created on first use, so callers, the button's constructor among them, can rely on getting
    // an object.
    if (!smartPopupProperties_)
        smartPopupProperties_ = std::make_unique<TRPSmartPopupProperties>(*this);
    return *smartPopupProperties_;
}

} // namespace richtext
