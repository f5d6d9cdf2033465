// Published properties of items set by name with undo: the route every
// property change of a table (or of one of its cells) takes in an editor.
#include "richtext/editor/RPEditRPData.h"
#include "richtext/editor/RPUndoRecords.h"

namespace richtext {

namespace {

rtl::IPublished& TargetOf(TCustomRPItemInfo& Item, rtl::IPublished* Target) {
    if (Target) return *Target;
    auto* published = dynamic_cast<rtl::IPublished*>(&Item);
    if (!published) throw ERichPaneError("The item has no published properties");
    return *published;
}

// Adds Record for item Index when a list records; answers it.
template <class R>
R* AddPropertyRecord(TRPUndoList* List, TCustomRichPaneEdit* Editor, std::unique_ptr<R> Record,
                     int32_t Index, rtl::IPublished* Target) {
    if (!List || !Record) return nullptr;
    Record->ActionCode = rpuaModifyItem;
    Record->ItemIndex = Index;
    Record->TargetObject = Target;
    R* added = Record.get();
    List->AddInfo(std::move(Record), Editor);
    return added;
}

// Runs Change between the item's two notifications.
template <class F> void ChangeProperty(TCustomRPItemInfo& Item, F Change) {
    Item.BeforePropertyChange();
    TRPFinally after([&] { Item.AfterPropertyChange(); });
    Change();
}

} // namespace

TRPUndoModifyItemIntProperty* TRPEditRPData::SetItemIntPropertyByName(
    int32_t Index, rtl::IPublished* Target, std::string_view PropName, int64_t Value,
    bool ChangesSize, bool ChangesWidth, std::unique_ptr<TRPUndoModifyItemIntProperty> Record) {
    TCustomRPItemInfo& item = *GetItem(Index);
    rtl::IPublished& target = TargetOf(item, Target);
    const int64_t old = target.GetOrdPropByName(PropName);
    if (old == Value) return nullptr;
    if (Record) {
        Record->PropName = PropName;
        Record->SavedValue = old;
        Record->ChangesSize = ChangesSize;
        Record->ChangesWidth = ChangesWidth;
    }
    TRPUndoModifyItemIntProperty* added =
        AddPropertyRecord(GetActiveUndoList(), Editor(), std::move(Record), Index, Target);
    ChangeProperty(item, [&] { target.SetOrdPropByName(PropName, Value); });
    return added;
}

TRPUndoModifyItemStrProperty*
TRPEditRPData::SetItemStrPropertyByName(int32_t Index, rtl::IPublished* Target,
                                        std::string_view PropName, const std::string& Text,
                                        std::unique_ptr<TRPUndoModifyItemStrProperty> Record) {
    TCustomRPItemInfo& item = *GetItem(Index);
    rtl::IPublished& target = TargetOf(item, Target);
    std::string old = target.GetStrPropByName(PropName);
    if (old == Text) return nullptr;
    if (Record) {
        Record->PropName = PropName;
        Record->SavedText = std::move(old);
    }
    TRPUndoModifyItemStrProperty* added =
        AddPropertyRecord(GetActiveUndoList(), Editor(), std::move(Record), Index, Target);
    ChangeProperty(item, [&] { target.SetStrPropByName(PropName, Text); });
    return added;
}

TRPUndoModifyItemIntProperties* TRPEditRPData::SetItemIntPropertiesByName(
    int32_t Index, rtl::IPublished* Target,
    const std::vector<std::pair<std::string, int64_t>>& Values, bool ChangesSize, bool ChangesWidth,
    std::unique_ptr<TRPUndoModifyItemIntProperties> Record) {
    TCustomRPItemInfo& item = *GetItem(Index);
    rtl::IPublished& target = TargetOf(item, Target);
    if (Record) {
        Record->ChangesSize = ChangesSize;
        Record->ChangesWidth = ChangesWidth;
    }
    // The names set so far with their old values, in the order set.
    std::vector<std::pair<std::string, int64_t>> set;
    ChangeProperty(item, [&] {
        try {
            for (auto it = Values.rbegin(); it != Values.rend(); ++it) {
                const int64_t old = target.GetOrdPropByName(it->first);
                if (old == it->second) continue;
                target.SetOrdPropByName(it->first, it->second);
                set.emplace_back(it->first, old);
            }
        } catch (...) {
            // All or none: a value refused undoes those set before it, so
            // nothing is left changed without its undo record.
            for (auto it = set.rbegin(); it != set.rend(); ++it)
                target.SetOrdPropByName(it->first, it->second);
            throw;
        }
    });
    if (set.empty()) return nullptr;
    if (Record) Record->PropertyValues = std::move(set);
    return AddPropertyRecord(GetActiveUndoList(), Editor(), std::move(Record), Index, Target);
}

} // namespace richtext
