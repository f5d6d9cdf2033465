// The colour actions: text colour, text background, paragraph background
// (with padding) and the editor's background. Each asks for its colour not
// at all, through the desktop's colour dialog, or through the drop-down
// picker, which stays open while other commands run and applies its
// choice to the editor it opened for, unless that editor is gone by then.
#pragma once

#include "platform/gui/Colors.h"
#include "richtext/actions/framework/RPAAction.h"
#include "richtext/model/RPStyleRects.h"

#include <functional>
#include <memory>

namespace gui {
class TColorDialog;
class TControl;
} // namespace gui

namespace richtext {

class TfrmColor;
class TFontInfo;
class TParaInfo;

enum TrvaColorInterface { rpacNone, rpacColorDialog, rpacAdvanced };

class TrvActionCustomColor : public TrvAction {
public:
    TrvActionCustomColor();
    ~TrvActionCustomColor() override;
    RTL_DECLARE_CLASS;

    // The tool button the application shows the action on (kept until it
    // goes); where the picker opens depends on what ran the action, not
    // on it.
    gui::TControl* GetCallerControl() const { return callerControl_; }
    void SetCallerControl(gui::TControl* Value);
    gui::TColor GetColor() const { return color_; }
    // With the panel's AddColorNameToHints the hint names the colour.
    void SetColor(gui::TColor Value);
    TrvaColorInterface UserInterface = rpacAdvanced;
    // The colour the picker's first button applies (clNone: "Transparent").
    gui::TColor AutoColor = gui::clNone;
    // The colour dialog to use (none: the control panel's, else one made
    // for each run).
    gui::TColorDialog* ColorDialog = nullptr;
    std::function<void(TrvActionCustomColor&)> OnShowColorPicker, OnHideColorPicker;

    // The open picker, else nil.
    TfrmColor* GetColorPicker() const { return picker_.get(); }
    TCustomRichPaneEdit* GetPickerEditor() const { return pickerEditor_; }

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Localize() override;

    virtual void ApplyColor(TCustomRichPaneEdit& Edit, int32_t UserData) = 0;
    virtual gui::TColor GetCurrentColor(TCustomRichPaneEdit& Edit) = 0;

protected:
    gui::TColor color_ = gui::clNone;

private:
    class TWatch;
    void AskWithDialog(gui::TWinControl* Target);
    void OpenPicker(gui::TWinControl* Target);
    void SetPickerEditor(TCustomRichPaneEdit* Value);
    // The picker closed: its choice goes to the editor it opened for.
    void ColorPickerDestroyed();

    // Told when the caller control or the picker's editor goes away; a
    // watch of its own, so that the action's Control link stays apart.
    std::unique_ptr<TWatch> watch_;
    gui::TControl* callerControl_ = nullptr;
    TCustomRichPaneEdit* pickerEditor_ = nullptr;
    std::unique_ptr<TfrmColor> picker_;
    // A picker that closed inside its own call, freed at the next opening.
    std::unique_ptr<TfrmColor> closedPicker_;
};

// Colours of the selected text styles.
class TrvActionFontCustomColor : public TrvActionCustomColor {
public:
    RTL_DECLARE_CLASS;
    void ApplyColor(TCustomRichPaneEdit& Edit, int32_t UserData) override;
    virtual void ModifyTextStyle(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                                 int32_t UserData) = 0;
};

class TrvActionFontColor : public TrvActionFontCustomColor {
public:
    TrvActionFontColor();
    RTL_DECLARE_CLASS;
    gui::TColor GetCurrentColor(TCustomRichPaneEdit& Edit) override;
    void ModifyTextStyle(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

// A hyperlink whose hover background equalled its background follows it.
class TrvActionFontBackColor : public TrvActionFontCustomColor {
public:
    TrvActionFontBackColor();
    RTL_DECLARE_CLASS;
    gui::TColor GetCurrentColor(TCustomRichPaneEdit& Edit) override;
    void ModifyTextStyle(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

// Colours of the selected paragraph styles.
class TrvActionParaCustomColor : public TrvActionCustomColor {
public:
    RTL_DECLARE_CLASS;
    void ApplyColor(TCustomRichPaneEdit& Edit, int32_t UserData) override;
    virtual void ModifyParaStyle(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                                 int32_t UserData) = 0;
};

class TrvActionParaColor : public TrvActionParaCustomColor {
public:
    TrvActionParaColor();
    RTL_DECLARE_CLASS;
    gui::TColor GetCurrentColor(TCustomRichPaneEdit& Edit) override;
    void ModifyParaStyle(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;
};

// Also sets the background's padding on the sides PaddingSides names,
// raising the matching indent or space to at least the padding.
class TrvActionParaColorAndPadding : public TrvActionParaColor {
public:
    RTL_DECLARE_CLASS;
    const TRPRect& GetPadding() const { return padding_; }
    void SetPadding(const TRPRect& Value) { padding_.Assign(Value); }
    const TRPBooleanRect& GetPaddingSides() const { return paddingSides_; }
    void SetPaddingSides(const TRPBooleanRect& Value) { paddingSides_.Assign(Value); }
    void ModifyParaStyle(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

private:
    TRPRect padding_;
    TRPBooleanRect paddingSides_{true};
};

// The editor's own background colour.
class TrvActionColor : public TrvActionCustomColor {
public:
    TrvActionColor();
    RTL_DECLARE_CLASS;
    void ApplyColor(TCustomRichPaneEdit& Edit, int32_t UserData) override;
    gui::TColor GetCurrentColor(TCustomRichPaneEdit& Edit) override;
};

} // namespace richtext
