// The routines the editing actions and their dialogs share: dialog titles
// from captions, the shown names of colours, the trimmed selection, the
// conversion handlers of an editor and the editors inside it, the
// cell-selection tests and colouring of tables, and repainting every view.
#pragma once

#include "platform/gui/Action.h"
#include "platform/gui/Colors.h"
#include "richtext/editor/RichPaneEdit.h"

#include <functional>
#include <string>
#include <typeinfo>

namespace richtext {

class TCustomRPItemInfo;
class TRPTableItemInfo;
class TRPTableCellData;

// The first action of the list of class T or a descendant; nil when none.
template <class T> T* RPAFindOwnedComponent(const gui::TActionList& Owner) {
    for (int32_t i = 0; i < Owner.Count(); ++i)
        if (auto* found = dynamic_cast<T*>(&Owner.GetAction(i))) return found;
    return nullptr;
}

// The caption without "&" and without a trailing "..." (when more than
// two characters remain): "&Open..." gives "Open".
std::string RPACaptionToTitle(std::string Caption);
// "Transparent" for clNone, "Auto" for the window, face and text colours,
// the palette's name of a palette colour, else "RGB(r,g,b)".
std::string RPAGetColorName(gui::TColor Color);

// Stores the handler as OnStyleConversion (OnParaStyleConversion) of the
// editor and of every in-place editor inside it.
void RPASetStyleConversionHandler(TCustomRichPaneEdit& Edit,
                                  const TRPStyleConversionEvent& Handler);
void RPASetParaStyleConversionHandler(TCustomRichPaneEdit& Edit,
                                      const TRPStyleConversionEvent& Handler);

// The normalised selection's items, less an end item that holds no
// selected character (unless nothing is selected).
void RPAGetTrimmedSelection(TCustomRichPane& View, int32_t& StartItemNo, int32_t& EndItemNo);
// The one item of the trimmed selection, else nil.
TCustomRPItemInfo* RPAGetSingleSelectedItem(TCustomRichPane& View);

// Whether the innermost editor of Edit holds a multi-cell table selection
// (the commands that insert at the caret are off then).
bool RPAHasMultiCellSelection(TCustomRichPaneEdit& Edit);

// Visits the cells of the selection's rectangle (the edited cell when
// nothing is selected) row by row, each covering cell once, until Visit
// answers False.
using TRPASelectedCellVisit = std::function<bool(int32_t Row, int32_t Col, TRPTableCellData&)>;
void RPAForEachSelectedCell(TRPTableItemInfo& Table, const TRPASelectedCellVisit& Visit);
// Whether a covering cell of the selected cells (the edited cell counting)
// spans more than one column / row.
bool RPASelectionHasColSpan(TRPTableItemInfo& Table);
bool RPASelectionHasRowSpan(TRPTableItemInfo& Table);
// The background colour shared by every selected cell; False when no cell
// is selected or two differ.
bool RPAGetSelectedCellsColor(TRPTableItemInfo& Table, gui::TColor& Color);
// Colours every selected cell (or the edited one) as one undo step.
void RPASetSelectedCellsColor(TCustomRichPaneEdit& Edit, TRPTableItemInfo& Table,
                              gui::TColor Color);

// Runs Work as one undo step of Edit (an item-change group with the group
// depth raised, lowered again however Work ends).
void RPAModifyInOneStep(TCustomRichPaneEdit& Edit, const std::function<void()>& Work);

// Repaints every rich-text view of every window on the screen, those
// inside other controls too.
void RPAInvalidateAllRichPanes();

} // namespace richtext
