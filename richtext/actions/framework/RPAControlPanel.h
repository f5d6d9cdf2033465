// The control panel: the settings that every editing action shares. The
// values are kept once for the program (RPASettings, RPAEvents), so every
// panel shows and changes the same ones and they hold with no panel at all;
// a panel adds only the forgetting of the editor and print component it
// names when they are destroyed.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/rtl/Classes.h"
#include "richtext/actions/framework/RPAEvents.h"

#include <string>

namespace gui {
class TColorDialog;
}

namespace richtext {

class TCustomRichPaneEdit;
class TRPPrint;

// The program-wide settings with the values they start with.
struct TRPASettings {
    bool UseXPThemes = true;
    std::string DialogFontName = "MS Sans Serif";
    TCustomRichPaneEdit* DefaultControl = nullptr;
    // The colour dialog of the colour actions and of the dialogs they
    // open; none: each makes its own.
    gui::TColorDialog* ColorDialog = nullptr;
    gui::TPenStyle TableGridStyle = gui::psDot;
    std::string RPFFilter; // message 230 of the language current at start
    std::string DefaultExt = "rpf";
    std::string RPFormatTitle = "RichPane Format";
    std::string DefaultFileName = "Untitled.rpf";
    TrvFileSaveFilter DefaultFileFormat = ffeRPF;
    int32_t DefaultCustomFilterIndex = 1;
    bool AutoDeleteUnusedStyles = true;
    bool ActionsEnabled = true;
    bool UseHelpFiles = true;
    bool AddColorNameToHints = true;
    int32_t DefaultMargin = 5;
    gui::TColor DefaultColor = gui::clWindow;
    TRPPrint* RPPrint = nullptr;
    bool ShowSoftPageBreaks = true;
    bool RPFLocalizable = true;
    bool XMLLocalizable = true;
    TRPASearchScope SearchScope = rpssAskUser;
};

TRPASettings& RPASettings();

class TRPAControlPanel : public rtl::TComponent {
public:
    TRPAControlPanel() = default;
    // The editor and the print component are no longer named by anyone.
    ~TRPAControlPanel() override;
    RTL_DECLARE_CLASS;

    TRPASettings& Settings() const { return RPASettings(); }
    TRPAEvents& Events() const { return RPAEvents(); }

    TCustomRichPaneEdit* GetDefaultControl() const { return RPASettings().DefaultControl; }
    void SetDefaultControl(TCustomRichPaneEdit* Value);
    TRPPrint* GetRPPrint() const { return RPASettings().RPPrint; }
    void SetRPPrint(TRPPrint* Value);
    gui::TPenStyle GetTableGridStyle() const { return RPASettings().TableGridStyle; }
    // Also the style of the tables' grid lines, unless the grid is hidden.
    void SetTableGridStyle(gui::TPenStyle Value);
    // The current interface language; setting selects one (relabelling
    // nothing by itself).
    std::string GetLanguage() const;
    void SetLanguage(const std::string& Value);

    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;
};

} // namespace richtext
