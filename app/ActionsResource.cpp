/*
 * Builds the set of rich-text editing actions and gives each one its name, picture and, where
 * needed, its own settings. The constructor fills the image list, then expands CHAT_ACTIONS so
 * that Make creates one action per entry and stores its address in the member of the same name.
 * Only after that are shortcuts, dialog titles and other values set through those members, which
 * are null until the expansion has run. ActionList1 takes ownership of the actions, and FindAction
 * searches that same list, so a member and a lookup by name lead to the same object.
 */
#include "app/ActionsResource.h"

#include "app/ActionImages.h"
#include "platform/gui/Action.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Input.h"

#include <memory>

namespace chatapp {

namespace {

// Function keys have consecutive virtual key codes, so two past F1 is F3.
constexpr uint16_t KeyF3 = gui::VK_F1 + 2;

// Creates one action, hands it to List and returns a plain pointer for the matching member. Name
// serves twice: as the key FindAction compares with, and as the key to the picture table, so both
// must be spelled exactly as in CHAT_ACTIONS.
template <class T> T* Make(gui::TActionList& List, const char* Name) {
    T& action = List.Add(std::make_unique<T>());
    action.Name = Name;
    // The index is the picture's position in the table that FillActionImages walks, so it fits a
    // list filled by that function and left in that order. A name without an entry there gets -1,
    // with no error at build or run time.
    action.ImageIndex = ActionImageIndex(Name);
    // Ownership has passed to List, so the caller must not delete this pointer or use it once the
    // list has gone.
    return &action;
}

} // namespace

// The order of the steps matters: pictures, then actions, then the values that need the actions to
// exist. A setting moved above the expansion of CHAT_ACTIONS would write through a null pointer.
TrvActionsResource::TrvActionsResource() {
    ImageList1.SetSize(16, 16);
    FillActionImages(ImageList1);
#define CHAT_ACTION_MAKE(Class, Name) Name = Make<richtext::Class>(ActionList1, #Name);
    // For the first entry this expands to rpActionNew1 = Make<richtext::TrvActionNew>(ActionList1,
    // "rpActionNew1"); and so on in the order of the list. The # operator turns the member's name
    // into the string, so the two cannot drift apart.
    CHAT_ACTIONS(CHAT_ACTION_MAKE)
#undef CHAT_ACTION_MAKE
    // The tool buttons and menus show the states for the caret's place.
    ActionList1.SetIdleUpdates(true);

    // The values that differ from the classes' own.
    rpActionNew1->ShortCut = gui::scCtrl | 'N';
    // A shortcut is a modifier flag combined with a virtual key code. For letters that code equals
    // the capital's character code, so the literal has to be 'O': a small 'o' would name a
    // different key.
    rpActionOpen1->ShortCut = gui::scCtrl | 'O';
    rpActionSave1->ShortCut = gui::scCtrl | 'S';
    rpActionPrint1->ShortCut = gui::scCtrl | 'P';
    rpActionCut1->ShortCut = gui::scCtrl | 'X';
    rpActionCopy1->ShortCut = gui::scCtrl | 'C';
    rpActionPaste1->ShortCut = gui::scCtrl | 'V';
    rpActionSelectAll1->ShortCut = gui::scCtrl | 'A';
    rpActionUndo1->ShortCut = gui::scCtrl | 'Z';
    rpActionRedo1->ShortCut = gui::scCtrl | 'Y';
    rpActionFontBold1->ShortCut = gui::scCtrl | 'B';
    rpActionFontItalic1->ShortCut = gui::scCtrl | 'I';
    rpActionFontUnderline1->ShortCut = gui::scCtrl | 'U';
    rpActionFind1->ShortCut = gui::scCtrl | 'F';
    rpActionFindNext1->ShortCut = KeyF3;
    rpActionReplace1->ShortCut = gui::scCtrl | 'H';
    rpActionInsertPageBreak1->ShortCut = gui::scCtrl | gui::VK_RETURN;
    rpActionItemProperties1->ShortCut = gui::scAlt | gui::VK_RETURN;
    // Shares its key with rpActionFindNext1, which uses F3 alone; the Shift flag is all that tells
    // the two shortcuts apart.
    rpActionCharCase1->ShortCut = gui::scShift | KeyF3;
    // VK_CLEAR is the key code of the 5 on the numeric keypad while Num Lock is off, so this is
    // not the same as Alt with the 5 of the top row.
    rpActionTableSelectTable1->ShortCut = gui::scAlt | gui::VK_CLEAR;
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

// The members need no code here: the action list is destroyed first and the image list after it,
// in reverse order of declaration. The rpAction pointers own nothing and are simply dropped.
TrvActionsResource::~TrvActionsResource() = default;

// Compares names one by one from the start of the list and returns the first exact match, capitals
// included. The result is not const although the method is, so a caller can change the action it
// finds.
richtext::TrvCustomAction* TrvActionsResource::FindAction(std::string_view Name) const {
    // The downcast in this loop is not checked at run time. It holds only while each action in
    // ActionList1 derives from TrvCustomAction, which matters to anyone adding an action to this
    // public list by other means than CHAT_ACTIONS.
    for (int32_t i = 0; i < ActionList1.Count(); ++i)
        if (ActionList1.GetAction(i).Name == Name)
            return static_cast<richtext::TrvCustomAction*>(&ActionList1.GetAction(i));
    // An unknown or empty name ends here as well, so callers that take names from tables have to
    // test the result before using it.
    return nullptr;
}

} // namespace chatapp
