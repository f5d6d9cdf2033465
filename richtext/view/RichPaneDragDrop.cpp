// A view as the end of a drag: drags over it go through its drop target to
// the hooks an editor overrides; a press inside the selection drags the
// selection out in the formats copying writes.
#include "platform/gui/CustomControl.h"
#include "richtext/model/RPClasses.h"
#include "richtext/view/RPDropSource.h"
#include "richtext/view/RichPane.h"

namespace richtext {

uint32_t TCustomRichPane::DragEnter(const gui::TDataSource& Data, gui::TPoint Pos,
                                    gui::TShiftState Shift, uint32_t Allowed) {
    if (!dropTarget_) dropTarget_ = std::make_unique<TRPDropTarget>(*this);
    return dropTarget_->DragEnter(Data, Pos, Shift, Allowed);
}

uint32_t TCustomRichPane::DragOver(gui::TPoint Pos, gui::TShiftState Shift, uint32_t Allowed) {
    return dropTarget_ ? dropTarget_->DragOver(Pos, Shift, Allowed) : gui::deNone;
}

void TCustomRichPane::DragLeave() {
    if (dropTarget_) dropTarget_->DragLeave();
}

uint32_t TCustomRichPane::Drop(const gui::TDataSource& Data, gui::TPoint Pos,
                               gui::TShiftState Shift, uint32_t Allowed) {
    return dropTarget_ ? dropTarget_->Drop(Data, Pos, Shift, Allowed) : gui::deNone;
}

// ---- the drag source ----

bool TRichPaneRPData::CanStartDrag() {
    return !dropSource_ && !GetOptions().Contains(rpoDisallowDrag);
}

bool TRichPaneRPData::InitDragging(std::shared_ptr<TRPDropSource>& DropSource, uint32_t& Allowed) {
    dropSource_ = std::make_shared<TRPDropSource>(RichPane);
    DropSource = dropSource_;
    Allowed = gui::deCopy | (CanDragMove() ? uint32_t{gui::deMove} : 0u);
    return true;
}

void TRichPaneRPData::DoneDragging(bool /*DeleteSource*/) {
    if (dropSource_) dropSource_->Detach();
    dropSource_.reset();
}

void TRichPaneRPData::DoDragDrop() {
    // A release already made the press a click.
    if (!(State & rpstDragPending)) return;
    State &= ~rpstDragPending;
    State |= rpstDragSourceRemovable | rpstDragNotStarted;
    TRPFinally clear([this] { State &= ~(rpstDragSourceRemovable | rpstDragNotStarted); });
    uint32_t effect = gui::deNone;
    // The loop starts only while the button that pressed is held.
    if (gui::TCustomControl::CurrentShiftState().Contains(gui::ssLeft)) {
        std::shared_ptr<TRPDropSource> source;
        uint32_t allowed = 0;
        if (InitDragging(source, allowed)) {
            State &= ~rpstDragNotStarted;
            try {
                effect = RichPane.StartDrag(source, allowed);
            } catch (...) {
                DoneDragging(false);
                throw;
            }
            DoneDragging(effect == gui::deMove && (State & rpstDragSourceRemovable));
        }
    }
    if (effect != gui::deNone || !(State & rpstDragNotStarted)) return;
    // A click: the caret goes where the pointer is.
    const gui::TPoint p = RichPane.CursorPos();
    ClickInsideSelection(p.X, p.Y);
}

void TRichPaneRPData::ClickInsideSelection(int32_t X, int32_t Y) {
    TCustomRPFormattedData* data = nullptr;
    int32_t itemNo = -1, offs = 0;
    bool onContainer = false;
    FindItemAtPoint(X + GetHScrollOffset(), Y + GetVScrollOffset(), false, data, itemNo, offs,
                    onContainer);
    if (itemNo < 0) return;
    auto* edited = dynamic_cast<TCustomRPFormattedData*>(data->Edit());
    if (!edited) return;
    edited->SetSelectionBounds(itemNo, offs, itemNo, offs);
    edited->InvalidateControl();
}

} // namespace richtext
