#include "richtext/actions/color/RPAColorActions.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/CustomControl.h"
#include "richtext/actions/dialogs/RPColorPicker.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/actions/framework/RPAEvents.h"
#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/actions/framework/RPAStyleConversion.h"
#include "richtext/actions/framework/RPATextStyles.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"

#include <algorithm>

namespace richtext {

using namespace gui;

RTL_DEFINE_CLASS(TrvActionCustomColor, TrvAction);
RTL_DEFINE_CLASS(TrvActionFontCustomColor, TrvActionCustomColor);
RTL_DEFINE_CLASS(TrvActionFontColor, TrvActionFontCustomColor);
RTL_DEFINE_CLASS(TrvActionFontBackColor, TrvActionFontCustomColor);
RTL_DEFINE_CLASS(TrvActionParaCustomColor, TrvActionCustomColor);
RTL_DEFINE_CLASS(TrvActionParaColor, TrvActionParaCustomColor);
RTL_DEFINE_CLASS(TrvActionParaColorAndPadding, TrvActionParaColor);
RTL_DEFINE_CLASS(TrvActionColor, TrvActionCustomColor);

namespace {
// What the colour dialog starts on when there is no colour.
constexpr TColor NoColorStart = 0x0000FFFF;
} // namespace

class TrvActionCustomColor::TWatch : public rtl::TComponent {
public:
    explicit TWatch(TrvActionCustomColor& Action) : action_(Action) {}
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override {
        if (Operation != rtl::opRemove) return;
        if (&AComponent == action_.pickerEditor_) action_.pickerEditor_ = nullptr;
        if (&AComponent == action_.callerControl_) action_.callerControl_ = nullptr;
    }

private:
    TrvActionCustomColor& action_;
};

TrvActionCustomColor::TrvActionCustomColor() : watch_(std::make_unique<TWatch>(*this)) {}

TrvActionCustomColor::~TrvActionCustomColor() {
    // A picker that outlives its action applies nothing.
    if (picker_) picker_->OnClosed = nullptr;
    SetPickerEditor(nullptr);
    SetCallerControl(nullptr);
}

void TrvActionCustomColor::SetCallerControl(TControl* Value) {
    if (Value == callerControl_) return;
    if (callerControl_ && callerControl_ != pickerEditor_)
        callerControl_->RemoveFreeNotification(watch_.get());
    callerControl_ = Value;
    if (callerControl_) callerControl_->FreeNotification(watch_.get());
}

void TrvActionCustomColor::SetPickerEditor(TCustomRichPaneEdit* Value) {
    if (Value == pickerEditor_) return;
    if (pickerEditor_ && pickerEditor_ != callerControl_)
        pickerEditor_->RemoveFreeNotification(watch_.get());
    pickerEditor_ = Value;
    if (pickerEditor_) pickerEditor_->FreeNotification(watch_.get());
}

void TrvActionCustomColor::SetColor(TColor Value) {
    color_ = Value;
    if (RPASettings().AddColorNameToHints) Localize();
}

void TrvActionCustomColor::Localize() {
    if (MessageId == 0) return;
    TrvAction::Localize();
    if (!RPASettings().AddColorNameToHints || UserInterface != rpacNone) return;
    const std::string hint = RPAGetMessage(MessageId + 1);
    const size_t bar = hint.find('|');
    const std::string shortHint = hint.substr(0, bar);
    const std::string longHint = bar == std::string::npos ? hint : hint.substr(bar + 1);
    SetHint(shortHint + " (" + RPAGetColorName(color_) + ")|" + longHint);
}

void TrvActionCustomColor::ExecuteTarget(TWinControl* Target) {
    // A second press of the tool button closes the open picker.
    if (picker_) return picker_->FormClose();
    switch (UserInterface) {
    case rpacNone:
        if (TCustomRichPaneEdit* edit = GetControl(Target)) ApplyColor(*edit, 0);
        return;
    case rpacColorDialog:
        return AskWithDialog(Target);
    case rpacAdvanced:
        return OpenPicker(Target);
    }
}

void TrvActionCustomColor::AskWithDialog(TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    std::unique_ptr<TColorDialog> own;
    TColorDialog* dialog = RPAColorDialog(ColorDialog);
    if (!dialog) {
        own = std::make_unique<TColorDialog>();
        dialog = own.get();
    }
    const TColor current = GetCurrentColor(*edit);
    dialog->Color = current == clNone ? NoColorStart : current;
    if (OnShowColorPicker) OnShowColorPicker(*this);
    const bool confirmed = dialog->Execute();
    if (confirmed) {
        SetColor(dialog->Color);
        ApplyColor(*edit, 0);
    }
    if (OnHideColorPicker) OnHideColorPicker(*this);
}

void TrvActionCustomColor::OpenPicker(TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    closedPicker_.reset();
    SetPickerEditor(edit);
    picker_ = std::make_unique<TfrmColor>();
    picker_->OnClosed = [this](TfrmColor&) { ColorPickerDestroyed(); };
    picker_->Init(AutoColor, RPAColorDialog(ColorDialog), GetCurrentColor(*edit));
    if (OnShowColorPicker) OnShowColorPicker(*this);
    // Run by a tool button, the picker drops down under it; from a menu
    // or a shortcut it opens at the mouse.
    if (auto* button = dynamic_cast<TWinControl*>(ActionComponent))
        picker_->PopupBelowControl(*button);
    else
        picker_->PopupAtCursor();
}

void TrvActionCustomColor::ColorPickerDestroyed() {
    // The picker is inside its own call: it is freed later.
    closedPicker_ = std::move(picker_);
    TfrmColor& picker = *closedPicker_;
    if (picker.Chosen) {
        SetColor(picker.SelectedColor);
        // An editor destroyed while the picker was open gets nothing.
        if (pickerEditor_) ApplyColor(*pickerEditor_, 0);
    }
    if (OnHideColorPicker) OnHideColorPicker(*this);
    SetPickerEditor(nullptr);
}

// ---- text colours ----

void TrvActionFontCustomColor::ApplyColor(TCustomRichPaneEdit& Edit, int32_t UserData) {
    RPARunStyleConversion(
        Edit, &TCustomRichPaneEdit::OnStyleConversion, &RPASetStyleConversionHandler,
        [this](TCustomRichPaneEdit& Sender, int32_t StyleNo, int32_t User, bool AppliedToText,
               int32_t& NewStyleNo) {
            RPAConvertTextStyle(
                *this, Sender, StyleNo, AppliedToText, NewStyleNo,
                [&](TFontInfo& Info) { ModifyTextStyle(Sender, Info, StyleNo, User); });
        },
        [&] { Edit.ConvertTextStyles(UserData); });
}

namespace {
const TFontInfo& CaretTextStyle(TCustomRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    return *inner.GetStyle()->GetTextStyles().GetItem(inner.GetEffectiveCurTextStyle());
}
const TParaInfo& CaretParaStyle(TCustomRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    return *inner.GetStyle()->GetParaStyles().GetItem(inner.GetCurParaStyleNo());
}
} // namespace

TrvActionFontColor::TrvActionFontColor() {
    MessageId = 184;
    color_ = AutoColor = clWindowText;
}

TColor TrvActionFontColor::GetCurrentColor(TCustomRichPaneEdit& Edit) {
    return CaretTextStyle(Edit).Color;
}

void TrvActionFontColor::ModifyTextStyle(TCustomRichPaneEdit&, TFontInfo& Info, int32_t, int32_t) {
    Info.Color = color_;
}

TrvActionFontBackColor::TrvActionFontBackColor() {
    MessageId = 186;
}

TColor TrvActionFontBackColor::GetCurrentColor(TCustomRichPaneEdit& Edit) {
    return CaretTextStyle(Edit).BackColor;
}

void TrvActionFontBackColor::ModifyTextStyle(TCustomRichPaneEdit&, TFontInfo& Info, int32_t,
                                             int32_t) {
    if (Info.Jump && Info.HoverBackColor == Info.BackColor) Info.HoverBackColor = color_;
    Info.BackColor = color_;
}

// ---- paragraph colours ----

void TrvActionParaCustomColor::ApplyColor(TCustomRichPaneEdit& Edit, int32_t UserData) {
    RPARunStyleConversion(
        Edit, &TCustomRichPaneEdit::OnParaStyleConversion, &RPASetParaStyleConversionHandler,
        [this](TCustomRichPaneEdit& Sender, int32_t StyleNo, int32_t User, bool,
               int32_t& NewStyleNo) {
            TRPStyle& sheet = *Sender.GetStyle();
            TParaInfos& styles = sheet.GetParaStyles();
            if (styles.GetItem(StyleNo)->Options.Contains(rppaoStyleProtect)) return;
            NewStyleNo = RPAConvertedStyleNo<TParaInfo>(
                *this, sheet, styles, StyleNo, RPAllParaInfoProperties,
                [&](TParaInfo& Info) { ModifyParaStyle(Sender, Info, StyleNo, User); });
        },
        [&] { Edit.ConvertParaStyles(UserData); });
}

TrvActionParaColor::TrvActionParaColor() {
    MessageId = 100;
}

TColor TrvActionParaColor::GetCurrentColor(TCustomRichPaneEdit& Edit) {
    return CaretParaStyle(Edit).Background.Color;
}

void TrvActionParaColor::ModifyParaStyle(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Info.Background.Color = color_;
}

void TrvActionParaColorAndPadding::ModifyParaStyle(TCustomRichPaneEdit& Editor, TParaInfo& Info,
                                                   int32_t StyleNo, int32_t UserData) {
    TrvActionParaColor::ModifyParaStyle(Editor, Info, StyleNo, UserData);
    TRPRect& offsets = Info.Background.BorderOffsets;
    if (paddingSides_.Left) {
        offsets.Left = padding_.Left;
        Info.LeftIndent = std::max(Info.LeftIndent, padding_.Left);
    }
    if (paddingSides_.Top) {
        offsets.Top = padding_.Top;
        Info.SpaceBefore = std::max(Info.SpaceBefore, padding_.Top);
    }
    if (paddingSides_.Right) {
        offsets.Right = padding_.Right;
        Info.RightIndent = std::max(Info.RightIndent, padding_.Right);
    }
    if (paddingSides_.Bottom) {
        offsets.Bottom = padding_.Bottom;
        Info.SpaceAfter = std::max(Info.SpaceAfter, padding_.Bottom);
    }
}

// ---- the editor's background ----

TrvActionColor::TrvActionColor() {
    MessageId = 72;
    color_ = AutoColor = clWindow;
}

TColor TrvActionColor::GetCurrentColor(TCustomRichPaneEdit& Edit) {
    return Edit.Color != clNone ? Edit.Color : Edit.GetStyle()->Color;
}

void TrvActionColor::ApplyColor(TCustomRichPaneEdit& Edit, int32_t) {
    Edit.Color = color_;
    // The background is part of the saved document only with this option.
    if (Edit.RPFOptions.Contains(rpfoSaveBack)) Edit.Modified = true;
    Edit.Invalidate();
    RPAEvents().DoBackgroundChange(*this, Edit);
}

} // namespace richtext
