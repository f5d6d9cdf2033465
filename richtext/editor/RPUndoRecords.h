// The undo records of the editor's item list, one class per kind of
// reversible step. A primitive of TRPEditRPData creates the record before
// it changes the document; the record's Undo calls the opposite primitive,
// which records the reverse into whatever list records then. Records
// address items by index and own only what they took out of the document.
// The records of tables are in RPTableUndoRecords.h.
#pragma once

#include "richtext/editor/RPEditRPData.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace richtext {

// Action codes.
constexpr uint8_t rpuaReformat = 0, rpuaDeleteItem = 1, rpuaDeleteItems = 2,
                  rpuaDeleteSubstring = 3, rpuaInsertItem = 4, rpuaInsertItems = 5,
                  rpuaInsertSubstring = 6, rpuaNewLine = 7, rpuaLineBreak = 8, rpuaPara = 9,
                  rpuaPageBreak = 10, rpuaTag = 12, rpuaStyle = 13, rpuaCheckpoint = 14,
                  rpuaModifyItem = 15, rpuaChangeText = 16;

// ---- bases ----

class TRPUndoItemNoInfo : public TRPUndoInfo {
public:
    int32_t ItemIndex = -1;
    // The last item whose paragraph state the step also changed; -1 none.
    int32_t LastItemIndex = -1;
    void GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData& Data) override;
};

class TRPUndoStringInfo : public TRPUndoItemNoInfo {
public:
    std::string ItemText;
};

class TRPUndoSubStringInfo : public TRPUndoStringInfo {
public:
    int32_t Offset = 0;
};

// Holds an item object taken out of the document, freed as the document
// frees items when the record goes first.
class TRPUndoItemInfo : public TRPUndoStringInfo {
public:
    ~TRPUndoItemInfo() override;
    std::unique_ptr<TCustomRPItemInfo> StoredItem;
};

class TRPUndoStringItemListInfo : public TRPUndoInfo {
public:
    ~TRPUndoStringItemListInfo() override;
    TRPStoredItems ItemList;
};

class TRPUndoItemRangeInfo : public TRPUndoStringItemListInfo {
public:
    int32_t FirstIndex = 0;
    int32_t LastItemIndex = -1;
    void GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData& Data) override;
};

class TRPUndoListInfo : public TRPUndoInfo {
public:
    std::vector<int32_t> Values;
};

// A step whose width effect is judged by one item's minimal width.
class TRPUndoWidthInfo : public TRPUndoItemNoInfo {
public:
    int32_t OldMinWidth = 0;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
};

// ---- records ----

class TRPUndoReformateRange : public TRPUndoItemNoInfo {
public:
    bool FullReformat = false;
    bool RequiresRootReformat() const override { return FullReformat; }
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoInsertItemInfo : public TRPUndoItemNoInfo {
public:
    bool MayChangeWidth = false;
    bool AffectsDocWidthBefore(TRPEditRPData& Data) override;
    bool AffectsDocWidthAfter(TRPEditRPData&) override { return MayChangeWidth; }
    void Undo(TRPEditRPData& Data) override;
    int32_t GetItemDelta() const override { return -1; }
};

class TRPUndoDeleteItemInfo : public TRPUndoItemInfo {
public:
    bool MayChangeWidth = false;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
    int32_t GetItemDelta() const override { return 1; }
};

class TRPUndoInsertItemsInfo : public TRPUndoItemNoInfo {
public:
    bool MayChangeWidth = false;
    int32_t ItemCount = 0;
    bool AffectsDocWidthBefore(TRPEditRPData& Data) override;
    bool AffectsDocWidthAfter(TRPEditRPData&) override { return MayChangeWidth; }
    void Undo(TRPEditRPData& Data) override;
    int32_t GetItemDelta() const override { return -ItemCount; }
};

class TRPUndoDeleteItemsInfo : public TRPUndoItemRangeInfo {
public:
    int32_t EndIndex = -1;
    bool MayChangeWidth = false;
    int32_t StoredCount = 0;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
    int32_t GetItemDelta() const override { return StoredCount; }
};

class TRPUndoInsertSubstringInfo : public TRPUndoWidthInfo {
public:
    int32_t Offset = 0;
    int32_t CharCount = 0;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoDeleteSubstringInfo : public TRPUndoSubStringInfo {
public:
    int32_t OldMinWidth = 0;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

// Typed characters at Offset of a text item, given back one per Undo.
class TRPUndoTypingInfo : public TRPUndoInsertSubstringInfo {
public:
    bool IsUnicode = false;
    void Undo(TRPEditRPData& Data) override;
};

// Characters that undoing typing removed, newest first; Redo puts back the
// oldest of them.
class TRPRedoTypingInfo : public TRPUndoSubStringInfo {
public:
    int32_t OldMinWidth = 0;
    bool IsUnicode = false;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoChangeTextInfo : public TRPUndoStringInfo {
public:
    int32_t OldMinWidth = 0;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoModifyItemInfo : public TRPUndoItemInfo {
public:
    bool AffectsDocWidthBefore(TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoReplaceItemInfo : public TRPUndoItemInfo {
public:
    int32_t ReplacedIndex = -1;
    bool RequiresFormat() const override { return false; }
    // The replaced item is what the step touched.
    void GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoResizeInfo : public TRPUndoWidthInfo {
public:
    int32_t ControlWidth = 0;
    int32_t ControlHeight = 0;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoStyleNoInfo : public TRPUndoWidthInfo {
public:
    int32_t OldStyleIndex = 0;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoAssociatedTextStyleNoInfo : public TRPUndoStyleNoInfo {
public:
    void Undo(TRPEditRPData& Data) override;
};

// Paragraph styles of ItemCount items from ItemIndex set to one style.
class TRPUndoParaInfo : public TRPUndoItemNoInfo {
public:
    bool MayChangeWidth = false;
    int32_t ParaIndex = 0;
    int32_t ItemCount = 0;
    bool AffectsDocWidthAfter(TRPEditRPData&) override { return MayChangeWidth; }
    void GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

// Each item's own paragraph style from FirstIndex on.
class TRPUndoParaListInfo : public TRPUndoListInfo {
public:
    bool MayChangeWidth = false;
    int32_t FirstIndex = 0;
    bool AffectsDocWidthAfter(TRPEditRPData&) override { return MayChangeWidth; }
    void GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoNewLineInfo : public TRPUndoItemNoInfo {
public:
    bool MayChangeWidth = false;
    bool WasSameParagraph = false;
    int32_t OldParaIndex = -1;
    bool AffectsDocWidthAfter(TRPEditRPData&) override { return MayChangeWidth; }
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoBRInfo : public TRPUndoItemNoInfo {
public:
    bool WasLineBreak = false;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoPageBreakInfo : public TRPUndoItemNoInfo {
public:
    bool HadPageBreak = false;
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoExtraIntProperty : public TRPUndoWidthInfo {
public:
    int32_t SavedValue = 0;
    TRPExtraItemProperty Property{};
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoExtraStrProperty : public TRPUndoItemNoInfo {
public:
    std::string OldText;
    TRPExtraItemStrProperty Property{};
    bool RequiresFormat() const override { return false; }
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoTagInfo : public TRPUndoItemNoInfo {
public:
    TRPTag OldTag;
    bool TagsAreText = false;
    bool RequiresFormat() const override { return false; }
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoAddCPInfo : public TRPUndoItemNoInfo {
public:
    void Undo(TRPEditRPData& Data) override;
};

class TRPUndoDeleteCPInfo : public TRPUndoItemNoInfo {
public:
    std::unique_ptr<TRPCPInfo> SavedCheckpoint;
    bool TagsAreText = false;
    void Undo(TRPEditRPData& Data) override;
};

// A property change of an item; the width questions are asked only when
// the change may resize the item.
class TRPUndoModifyItemProps : public TRPUndoItemNoInfo {
public:
    int32_t OldMinWidth = 0;
    bool ChangesWidth = false;
    bool ChangesSize = false;
    // Whose published property changed: a part of the item (a table
    // cell), or the item itself when none.
    rtl::IPublished* TargetObject = nullptr;
    bool RequiresFormat() const override { return ChangesSize; }
    bool AffectsDocWidthBefore(TRPEditRPData& Data) override;
    bool AffectsDocWidthAfter(TRPEditRPData& Data) override;
};

// Brackets a series of property records so that the width is measured
// once for all of them.
class TRPUndoModifyItemTerminator : public TRPUndoModifyItemProps {
public:
    TRPUndoModifyItemTerminator() {
        ActionCode = rpuaModifyItem;
        ChangesWidth = ChangesSize = true;
    }
    bool IsOpening = false;
    void Undo(TRPEditRPData& Data) override;
};

// An ordinal published property set by name; its Undo sets the old value
// back by name, which records the reverse in a record of the same class.
class TRPUndoModifyItemIntProperty : public TRPUndoModifyItemProps {
public:
    std::string PropName;
    int64_t SavedValue = 0;
    virtual std::unique_ptr<TRPUndoModifyItemIntProperty> NewReverse() const {
        return std::make_unique<TRPUndoModifyItemIntProperty>();
    }
    // Copies what a subclass adds into the reverse record.
    virtual void InitReverseInfo(TRPUndoModifyItemIntProperty&) const {}
    void Undo(TRPEditRPData& Data) override;
};

// Several ordinal properties set by name in one step: the names with
// their old values; Undo sets them back in one call, recording the values
// it replaces in a record of the same class.
class TRPUndoModifyItemIntProperties : public TRPUndoModifyItemProps {
public:
    std::vector<std::pair<std::string, int64_t>> PropertyValues;
    virtual std::unique_ptr<TRPUndoModifyItemIntProperties> NewReverse() const {
        return std::make_unique<TRPUndoModifyItemIntProperties>();
    }
    virtual void InitReverseInfo(TRPUndoModifyItemIntProperties&) const {}
    void Undo(TRPEditRPData& Data) override;
};

// The same for a text property.
class TRPUndoModifyItemStrProperty : public TRPUndoModifyItemProps {
public:
    std::string PropName;
    std::string SavedText;
    bool RequiresFormat() const override { return false; }
    virtual std::unique_ptr<TRPUndoModifyItemStrProperty> NewReverse() const {
        return std::make_unique<TRPUndoModifyItemStrProperty>();
    }
    virtual void InitReverseInfo(TRPUndoModifyItemStrProperty&) const {}
    void Undo(TRPEditRPData& Data) override;
};

// A record holding a nested list of groups (the steps of an item's own
// editor, such as a table cell's); one nested group is undone per step.
class TRPCompositeUndo : public TRPUndoInfo {
public:
    int32_t ItemIndex = -1;
    bool ForRedo = false;
    std::unique_ptr<TRPUndoList> NestedList;
    bool RequiresFormat() const override { return false; }
    void GetAffectedRange(int32_t& FirstItem, int32_t& LastItem, TRPEditRPData& Data) override;
    void Undo(TRPEditRPData& Data) override;
};

} // namespace richtext
