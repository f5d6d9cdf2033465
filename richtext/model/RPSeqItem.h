// Numbered-sequence items: labels whose text is a number counted over all
// sequence items of the same name (case-insensitive) in a document tree,
// and the tree's sequence list that keeps them in document order.
// Registered as kind -202. Declared here with the numbering the document's
// list operations run and its RPF form; the RTF form comes with its own
// part.
#pragma once

#include "richtext/model/RPLabelItem.h"

#include <vector>

namespace richtext {

class TRPSeqItemInfo;

// The sequence items of a root document in document order (not owned).
class TRPSeqList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    TRPSeqItemInfo* GetItem(int32_t Index) const { return items_.at(static_cast<size_t>(Index)); }
    int32_t IndexOf(const TRPSeqItemInfo* Item) const;
    void Insert(int32_t Index, TRPSeqItemInfo* Item);
    void Delete(int32_t Index);

private:
    std::vector<TRPSeqItemInfo*> items_;
};

class TRPSeqItemInfo : public TRPLabelItemInfo {
public:
    TRPSeqItemInfo() { StyleNo = rpsSequence; }
    static rtl::TPersistentClass StaticClass();
    rtl::TPersistentClass ClassType() const override { return StaticClass(); }
    static std::unique_ptr<TRPSeqItemInfo> CreateWith(TCustomRPData* RPData,
                                                      const std::string& SeqName,
                                                      TRPSeqType NumberType, int32_t TextStyleNo,
                                                      int32_t StartFrom, bool Reset);

    int32_t ListIndex = -1; // cached position in the sequence list
    int32_t Counter = 0;
    int32_t StartFrom = 0;
    bool Reset = false;
    std::string SeqName = "trichpane";
    std::string FormatString; // one %s for the number text; empty: the number alone

    virtual TRPSeqType GetNumberType() const { return numberType_; }
    virtual void SetNumberType(TRPSeqType Value) { numberType_ = Value; }
    // The text of a number in the number type (low 7 bits), through
    // FormatString when it is set.
    std::string GetNumberText(int32_t N) const;
    // Text := the number text of Counter.
    void UpdateText();
    // The position in the list: the cached one when it still holds, else
    // searched (and cached); -1 without a list.
    int32_t GetIndexInList(const TRPSeqList* List);
    void AssignProperties(const TCustomRPItemInfo& Source) override;

    // RPF: SeqName, NumberType, Reset, StartFrom, the label's fields, the
    // item name, FormatString and the extra properties; the text is not
    // stored (numbering makes it).
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& RPData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* RPData, int32_t LineNo,
                     int32_t LineCount, int32_t BodyMode, std::string& Name,
                     bool& BinaryNext) override;

private:
    TRPSeqType numberType_ = rpseqDecimal;
};

// Renumbers the items named as item Index from there to the end.
void RPRenumberSequence(TRPSeqList& List, int32_t Index);
// Inserts Item right after Prev (at the start without one).
void RPInsertSeqInList(TRPSeqList& List, TRPSeqItemInfo& Item, TRPSeqItemInfo* Prev);

} // namespace richtext
