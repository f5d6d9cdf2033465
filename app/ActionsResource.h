// The one instance of each rich-text editing action that the main window's
// tool bars, menus and the editor's context menu use, with the pictures
// they show: made once at start, before the tables and the main window,
// and read by name (rpAction + the command + "1"). Includes every action
// class, so that its users see them whole.
#pragma once

#include "platform/gui/Action.h"
#include "platform/gui/ImageList.h"
#include "richtext/actions/color/RPABackgroundAction.h"
#include "richtext/actions/color/RPAColorActions.h"
#include "richtext/actions/color/RPAFillColorAction.h"
#include "richtext/actions/edit/RPAEditActions.h"
#include "richtext/actions/file/RPAFileIOActions.h"
#include "richtext/actions/file/RPANewOpenActions.h"
#include "richtext/actions/file/RPASaveAction.h"
#include "richtext/actions/find/RPAFindActions.h"
#include "richtext/actions/insert/RPAInsertActions.h"
#include "richtext/actions/insert/RPAInsertHyperlink.h"
#include "richtext/actions/list/RPAListActions.h"
#include "richtext/actions/list/RPAPageActions.h"
#include "richtext/actions/para/RPAIndentActions.h"
#include "richtext/actions/para/RPAParaToggleActions.h"
#include "richtext/actions/para/RPAParagraphActions.h"
#include "richtext/actions/print/RPAPrintActions.h"
#include "richtext/actions/table/RPAInsertTableAction.h"
#include "richtext/actions/table/RPAItemPropertiesAction.h"
#include "richtext/actions/table/RPATableCellActions.h"
#include "richtext/actions/table/RPATablePropertiesAction.h"
#include "richtext/actions/text/RPAFontActions.h"
#include "richtext/actions/text/RPAFontSizeActions.h"
#include "richtext/actions/text/RPAFontStyleActions.h"

#include <string_view>

// The actions: (class, component name), grouped as the menus group them.
#define CHAT_ACTIONS(X)                                                                            \
    /* File */                                                                                     \
    X(TrvActionNew, rpActionNew1)                                                                  \
    X(TrvActionOpen, rpActionOpen1)                                                                \
    X(TrvActionSave, rpActionSave1)                                                                \
    X(TrvActionSaveAs, rpActionSaveAs1)                                                            \
    X(TrvActionExport, rpActionExport1)                                                            \
    X(TrvActionPrintPreview, rpActionPrintPreview1)                                                \
    X(TrvActionPrint, rpActionPrint1)                                                              \
    X(TrvActionQuickPrint, rpActionQuickPrint1)                                                    \
    X(TrvActionPageSetup, rpActionPageSetup1)                                                      \
    /* Edit */                                                                                     \
    X(TrvActionCut, rpActionCut1)                                                                  \
    X(TrvActionCopy, rpActionCopy1)                                                                \
    X(TrvActionPaste, rpActionPaste1)                                                              \
    X(TrvActionPasteSpecial, rpActionPasteSpecial1)                                                \
    X(TrvActionSelectAll, rpActionSelectAll1)                                                      \
    X(TrvActionUndo, rpActionUndo1)                                                                \
    X(TrvActionRedo, rpActionRedo1)                                                                \
    X(TrvActionFind, rpActionFind1)                                                                \
    X(TrvActionFindNext, rpActionFindNext1)                                                        \
    X(TrvActionReplace, rpActionReplace1)                                                          \
    X(TrvActionCharCase, rpActionCharCase1)                                                        \
    /* Text */                                                                                     \
    X(TrvActionFonts, rpActionFonts1)                                                              \
    X(TrvActionFontEx, rpActionFontEx1)                                                            \
    X(TrvActionFontBold, rpActionFontBold1)                                                        \
    X(TrvActionFontItalic, rpActionFontItalic1)                                                    \
    X(TrvActionFontUnderline, rpActionFontUnderline1)                                              \
    X(TrvActionFontStrikeout, rpActionFontStrikeout1)                                              \
    X(TrvActionFontGrow, rpActionFontGrow1)                                                        \
    X(TrvActionFontShrink, rpActionFontShrink1)                                                    \
    X(TrvActionFontGrowOnePoint, rpActionFontGrowOnePoint1)                                        \
    X(TrvActionFontShrinkOnePoint, rpActionFontShrinkOnePoint1)                                    \
    X(TrvActionFontAllCaps, rpActionFontAllCaps1)                                                  \
    X(TrvActionFontOverline, rpActionFontOverline1)                                                \
    X(TrvActionFontColor, rpActionFontColor1)                                                      \
    X(TrvActionFontBackColor, rpActionFontBackColor1)                                              \
    /* Paragraph */                                                                                \
    X(TrvActionParagraph, rpActionParagraph1)                                                      \
    X(TrvActionIndentInc, rpActionIndentInc1)                                                      \
    X(TrvActionIndentDec, rpActionIndentDec1)                                                      \
    X(TrvActionWordWrap, rpActionWordWrap1)                                                        \
    X(TrvActionAlignLeft, rpActionAlignLeft1)                                                      \
    X(TrvActionAlignRight, rpActionAlignRight1)                                                    \
    X(TrvActionAlignCenter, rpActionAlignCenter)                                                   \
    X(TrvActionAlignJustify, rpActionAlignJustify1)                                                \
    X(TrvActionParaColor, rpActionParaColor1)                                                      \
    X(TrvActionLineSpacing100, rpActionLineSpacing1001)                                            \
    X(TrvActionLineSpacing150, rpActionLineSpacing1501)                                            \
    X(TrvActionLineSpacing200, rpActionLineSpacing2001)                                            \
    X(TrvActionParaBorder, rpActionParaBorder1)                                                    \
    /* Table */                                                                                    \
    X(TrvActionInsertTable, rpActionInsertTable1)                                                  \
    X(TrvActionTableInsertRowsAbove, rpActionTableInsertRowsAbove1)                                \
    X(TrvActionTableInsertRowsBelow, rpActionTableInsertRowsBelow1)                                \
    X(TrvActionTableInsertColLeft, rpActionTableInsertColLeft1)                                    \
    X(TrvActionTableInsertColRight, rpActionTableInsertColRight1)                                  \
    X(TrvActionTableDeleteRows, rpActionTableDeleteRows1)                                          \
    X(TrvActionTableDeleteCols, rpActionTableDeleteCols1)                                          \
    X(TrvActionTableDeleteTable, rpActionTableDeleteTable1)                                        \
    X(TrvActionTableMergeCells, rpActionTableMergeCells1)                                          \
    X(TrvActionTableSplitCells, rpActionTableSplitCells1)                                          \
    X(TrvActionTableSelectTable, rpActionTableSelectTable1)                                        \
    X(TrvActionTableSelectRows, rpActionTableSelectRows1)                                          \
    X(TrvActionTableSelectCols, rpActionTableSelectCols1)                                          \
    X(TrvActionTableSelectCell, rpActionTableSelectCell1)                                          \
    X(TrvActionTableCellVAlignTop, rpActionTableCellVAlignTop1)                                    \
    X(TrvActionTableCellVAlignMiddle, rpActionTableCellVAlignMiddle1)                              \
    X(TrvActionTableCellVAlignBottom, rpActionTableCellVAlignBottom1)                              \
    X(TrvActionTableCellVAlignDefault, rpActionTableCellVAlignDefault1)                            \
    X(TrvActionTableProperties, rpActionTableProperties1)                                          \
    X(TrvActionTableGrid, rpActionTableGrid1)                                                      \
    X(TrvActionTableCellLeftBorder, rpActionTableCellLeftBorder1)                                  \
    X(TrvActionTableCellRightBorder, rpActionTableCellRightBorder1)                                \
    X(TrvActionTableCellTopBorder, rpActionTableCellTopBorder1)                                    \
    X(TrvActionTableCellBottomBorder, rpActionTableCellBottomBorder1)                              \
    X(TrvActionTableCellAllBorders, rpActionTableCellAllBorders1)                                  \
    X(TrvActionTableCellNoBorders, rpActionTableCellNoBorders1)                                    \
    /* Miscellaneous */                                                                            \
    X(TrvActionColor, rpActionColor1)                                                              \
    X(TrvActionFillColor, rpActionFillColor1)                                                      \
    X(TrvActionInsertPageBreak, rpActionInsertPageBreak1)                                          \
    X(TrvActionRemovePageBreak, rpActionRemovePageBreak1)                                          \
    X(TrvActionItemProperties, rpActionItemProperties1)                                            \
    X(TrvActionBackground, rpActionBackground1)                                                    \
    X(TrvActionShowSpecialCharacters, rpActionShowSpecialCharacters1)                              \
    /* Insert */                                                                                   \
    X(TrvActionInsertFile, rpActionInsertFile1)                                                    \
    X(TrvActionInsertPicture, rpActionInsertPicture1)                                              \
    X(TrvActionInsertHLine, rpActionInsertHLine1)                                                  \
    X(TrvActionInsertHyperlink, rpActionInsertHyperlink1)                                          \
    X(TrvActionInsertSymbol, rpActionInsertSymbol1)                                                \
    /* List */                                                                                     \
    X(TrvActionParaList, rpActionParaList1)                                                        \
    X(TrvActionParaBullets, rpActionParaBullets1)                                                  \
    X(TrvActionParaNumbering, rpActionParaNumbering1)                                              \
    /* Right to left */                                                                            \
    X(TrvActionTextRTL, rpActionTextRTL1)                                                          \
    X(TrvActionTextLTR, rpActionTextLTR1)                                                          \
    X(TrvActionParaRTL, rpActionParaRTL1)                                                          \
    X(TrvActionParaLTR, rpActionParaLTR1)

namespace richtext {
// Declaring the name is enough for a function that returns a pointer to it. Code that casts to the
// class or calls its methods needs the full definition.
class TrvCustomAction;
}

namespace chatapp {

// Holds the pictures, the actions and one typed pointer per action. To add an action, put its
// class and name in CHAT_ACTIONS: the member, the object and its name all follow from that entry.
// Its picture does not, and needs an entry under the same name in the table of ActionImages.cpp;
// without one the program still builds and the action has image index -1. Removing an entry takes
// the member away too, so code that still uses it stops compiling, whereas a lookup by name
// compiles as before and returns nullptr.
class TrvActionsResource {
public:
    // When this returns, each rpAction member points to a live action and stays valid for as long
    // as this object keeps its action list. Nothing is created later on demand, so code that reads
    // the members must run after construction.
    TrvActionsResource();
    // Ends the life of the actions too, so pointers taken from the members or from FindAction must
    // not be used afterwards.
    ~TrvActionsResource();
    // A memberwise copy would leave the rpAction pointers of the copy aimed at actions owned by
    // the original's list, and they would dangle once the original was destroyed. Pass this object
    // by reference or pointer.
    TrvActionsResource(const TrvActionsResource&) = delete;
    // Assignment is barred for the same reason: the pointers would no longer match the list beside
    // them.
    TrvActionsResource& operator=(const TrvActionsResource&) = delete;

    // The pictures first: the list outlives the actions that show them.
    gui::TImageList ImageList1;
    // Owns the actions that the rpAction members point to. Taking an action out of this list and
    // destroying it would leave its member dangling, because nothing resets the pointer. Its place
    // after ImageList1 has to be kept, since members are destroyed from the last declared to the
    // first.
    gui::TActionList ActionList1;

    // The action with this component name; nullptr for none.
    richtext::TrvCustomAction* FindAction(std::string_view Name) const;

// Each member has the exact class of its action rather than a common base, so settings found in
// one class only, such as IndentMax or ImagePrefix, can be reached without a cast. CHAT_ACTIONS
// puts no separator between its entries, so the macro passed to it has to bring its own semicolon.
// The null value covers the time before the constructor's body assigns the members.
#define CHAT_ACTION_MEMBER(Class, Name) richtext::Class* Name = nullptr;
    // The first entry becomes richtext::TrvActionNew* rpActionNew1 = nullptr; and the rest follow
    // in the same way. The member names are also the names FindAction accepts, and they must be
    // given in full: rpActionLineSpacing1501 is the command LineSpacing150 with a 1 added, while
    // rpActionAlignCenter has no 1 at its end.
    CHAT_ACTIONS(CHAT_ACTION_MEMBER)
#undef CHAT_ACTION_MEMBER
};

} // namespace chatapp
