/*
 * Finds where a table's changes are recorded and brackets its operations there. A table has a
 * target only while it is inserted in a document whose undo is enabled. The group and terminator
 * guards keep their target from construction to destruction, and do nothing when it is empty.
 */
#include "richtext/table/RPTableUndo.h"

#include "richtext/table/RPTableItem.h"

#include <exception>

namespace richtext {

TRPTableUndoRecorder* RPTableUndoRecorder = nullptr;

TRPTableUndoTarget TRPTableItemInfo::GetUndoTarget() {
    TCustomRPData* doc = Rows->MainRPData;
    if (!(TableState & rptsInserted) || !doc || !RPTableUndoRecorder ||
        !RPTableUndoRecorder->IsUndoEnabled(*doc))
        return {};
    const int32_t itemNo = GetOwnItemNo();
    if (itemNo < 0) return {};
    return {RPTableUndoRecorder, doc, itemNo};
}

TRPTableUndoTarget TRPTableRows::GetUndoTarget() const {
    // Steps on a grid that is not its table's own go unrecorded.
    return Table && Table->Rows.get() == this ? Table->GetUndoTarget() : TRPTableUndoTarget{};
}

TRPTableUndoGroup::TRPTableUndoGroup(TRPTableItemInfo& Table) : target_(Table.GetUndoTarget()) {
    opened_ = target_ && target_.Recorder->BeginGroup(*target_.Doc);
}

TRPTableUndoGroup::~TRPTableUndoGroup() {
    if (opened_) target_.Recorder->EndGroup(*target_.Doc);
}

// Keeping the number of errors already in flight lets the destructor tell a failure inside the
// bracket from one that was passing before it.
TRPTableTerminators::TRPTableTerminators(const TRPTableUndoTarget& Target)
    : target_(Target), uncaught_(std::uncaught_exceptions()) {
    if (target_) target_.Recorder->Terminator(*target_.Doc, target_.ItemNo, true);
}

TRPTableTerminators::~TRPTableTerminators() noexcept(false) {
    if (!target_) return;
    // While an error passes, the closing record is best effort: the error
    // says more than a second one would.
    if (std::uncaught_exceptions() > uncaught_) {
        try {
            target_.Recorder->Terminator(*target_.Doc, target_.ItemNo, false);
        } catch (...) {
        }
        return;
    }
    target_.Recorder->Terminator(*target_.Doc, target_.ItemNo, false);
}

} // namespace richtext
