// The undo and redo lists of the editor: groups of reversible records,
// newest last. Undoing a group performs its records backwards; each records
// its reverse into a group on the other list, so redo is undo run on the
// redo list. Typing merges into one record per run of characters and is
// given back one character per step.
#pragma once

#include "richtext/model/RPClasses.h"
#include "richtext/model/RPViewServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

class TCustomRichPaneEdit;
class TCustomRPData;

// The numbers are reported by the editor.
enum TRPUndoGroupType : uint8_t {
    ugtNone = 0,
    ugtDelete = 1,
    ugtInsert = 2,
    ugtPara = 3,
    ugtTextEntry = 4,
    ugtInsertPageBreak = 5,
    ugtRemovePageBreak = 6,
    ugtTyping = 7,
    ugtTag = 8,
    ugtTextStyle = 9,
    ugtModifyItem = 13,
    ugtList = 14
};

// Bytes of the last character of raw UTF-16 text: 4 for a surrogate
// pair, which typing and its undo treat as one character.
int32_t RPLastCharBytes(std::string_view Text);

// The action code of typing records.
constexpr uint8_t rpuaTyping = 11;

// One group: its records in recording order, the caret when it was opened.
class TRPUndoInfos : public TRPList<TRPUndoInfo> {
public:
    std::string GroupText;
    TRPUndoGroupType GroupType = ugtNone;
    int32_t CaretItem = -1;
    int32_t CaretOffset = -1;

    // Typing gives back one character per performance, a composite record
    // one nested group; others are done after one.
    bool IsFinished() const;
    // Performs the records backwards on Data and repairs layout, selection
    // and caret.
    void Perform(TRPEditRPData& Data);
    void SetOwnerList(TRPUndoList* List);
    // The group holds one typing record.
    bool IsTypingGroup() const;
};

class TRPUndoList : public TRPList<TRPUndoInfos> {
public:
    explicit TRPUndoList(TCustomRPData* AOwnerData) : OwnerData(AOwnerData) {}

    TCustomRPData* OwnerData;
    // -1 no limit, 0 recording off.
    int32_t UndoLimit = -1;
    // Above 0: edits join the last group.
    int32_t GroupDepth = 0;

    bool BeginItem(TRPUndoGroupType GroupType, const std::string& GroupText, int32_t CaretItem,
                   int32_t CaretOffset, TCustomRichPaneEdit* Editor);
    // ERichPaneError "Can't modify empty undo list" without a group,
    // "Incorrect adding into undo list" into a typing group.
    void AddInfo(std::unique_ptr<TRPUndoInfo> Record, TCustomRichPaneEdit* Editor);
    void AddInfos(std::unique_ptr<TRPUndoInfos> Group, TCustomRichPaneEdit* Editor);
    // Adds a finished group as a step of its own: last, or, while an
    // operation records into the last group (Recording, or group mode),
    // just before that one, so that the operation's records never join it.
    // Nothing without recording.
    void AddSeparateGroup(std::unique_ptr<TRPUndoInfos> Group, bool Recording);
    void AddTyping(int32_t ItemIndex, int32_t Offset, bool IsUnicode, TCustomRichPaneEdit* Editor);
    void AddUntyping(const std::string& Text, int32_t ItemIndex, int32_t Offset,
                     TCustomRichPaneEdit* Editor);
    void DropEmptyLastGroup();
    TRPUndoGroupType GetLastGroupType() const;
    void ChangeGroupDepth(bool Increase) { GroupDepth += Increase ? 1 : -1; }
    // ERichPaneError "Undo buffer is empty" on an empty list.
    void Undo(TRPEditRPData& Data);
    void Redo(TRPEditRPData& Data);
    // After Group was performed: freed when it is finished, else kept for
    // the next step with its caret moved.
    void FinishGroup(TRPUndoInfos* Group);

private:
    TRPUndoInfos* LastGroup() const { return Count() > 0 ? GetItem(Count() - 1) : nullptr; }
    void Perform(TRPEditRPData& Data, bool IsRedo);
};

class TRPRedoList : public TRPUndoList {
public:
    using TRPUndoList::TRPUndoList;
};

} // namespace richtext
