#include "app/ActionsResource.h"

#include "app/ActionImages.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Input.h"

#include <memory>

namespace chatapp {

namespace {

// Short-cut keys: a key code with the shift bits of the actions.
constexpr uint16_t Ctrl = 0x4000, Shift = 0x2000, Alt = 0x8000;
constexpr uint16_t KeyF3 = 0x72, KeyClear = 0x0C;

template <class T> T* Make(gui::TActionList& List, const char* Name) {
    T& action = List.Add(std::make_unique<T>());
    action.Name = Name;
    action.ImageIndex = ActionImageIndex(Name);
    return &action;
}

} // namespace

TrvActionsResource::TrvActionsResource() {
    ImageList1.SetSize(16, 16);
    FillActionImages(ImageList1);
#define CHAT_ACTION_MAKE(Class, Name) Name = Make<richtext::Class>(ActionList1, #Name);
    CHAT_ACTIONS(CHAT_ACTION_MAKE)
#undef CHAT_ACTION_MAKE
    // The tool buttons and menus show the states for the caret's place.
    ActionList1.SetIdleUpdates(true);

    // The values that differ from the classes' own.
    rpActionNew1->ShortCut = Ctrl | 'N';
    rpActionOpen1->ShortCut = Ctrl | 'O';
    rpActionSave1->ShortCut = Ctrl | 'S';
    rpActionPrint1->ShortCut = Ctrl | 'P';
    rpActionCut1->ShortCut = Ctrl | 'X';
    rpActionCopy1->ShortCut = Ctrl | 'C';
    rpActionPaste1->ShortCut = Ctrl | 'V';
    rpActionSelectAll1->ShortCut = Ctrl | 'A';
    rpActionUndo1->ShortCut = Ctrl | 'Z';
    rpActionRedo1->ShortCut = Ctrl | 'Y';
    rpActionFontBold1->ShortCut = Ctrl | 'B';
    rpActionFontItalic1->ShortCut = Ctrl | 'I';
    rpActionFontUnderline1->ShortCut = Ctrl | 'U';
    rpActionFind1->ShortCut = Ctrl | 'F';
    rpActionFindNext1->ShortCut = KeyF3;
    rpActionReplace1->ShortCut = Ctrl | 'H';
    rpActionInsertPageBreak1->ShortCut = Ctrl | gui::VK_RETURN;
    rpActionItemProperties1->ShortCut = Alt | gui::VK_RETURN;
    rpActionCharCase1->ShortCut = Shift | KeyF3;
    rpActionTableSelectTable1->ShortCut = Alt | KeyClear;
    rpActionIndentInc1->IndentMax = 200;
    rpActionSaveAs1->DialogTitle = "Save As";
    rpActionExport1->DialogTitle = "Export";
    rpActionExport1->ImagePrefix = "img";
    rpActionExport1->SaveOptions = {};
    rpActionTableInsertRowsBelow1->AllowMultiple = true;
    rpActionColor1->SetColor(gui::clWindow);
    rpActionColor1->SetHint("Background|Changes a background color of the document");
    rpActionInsertPicture1->VAlign = richtext::rpvaBaseline;
    rpActionInsertPicture1->DefaultExt = "bmp";
    rpActionInsertHyperlink1->SpaceFiller = " ";
}

TrvActionsResource::~TrvActionsResource() = default;

richtext::TrvCustomAction* TrvActionsResource::FindAction(std::string_view Name) const {
    for (int32_t i = 0; i < ActionList1.Count(); ++i)
        if (ActionList1.GetAction(i).Name == Name)
            return static_cast<richtext::TrvCustomAction*>(&ActionList1.GetAction(i));
    return nullptr;
}

} // namespace chatapp
