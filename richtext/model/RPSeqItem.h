// Numbered-sequence items: labels whose text is a number counted over all
// sequence items of the same name (case-insensitive) in a document tree,
// and the tree's sequence list that keeps them in document order.
// Registered as kind -202. A sequence item writes itself to RTF as a SEQ
// field and to RPF without its text, which renumbering rebuilds.
#pragma once

#include "richtext/model/RPLabelItem.h"
#include "richtext/model/RPNumberingList.h"

namespace richtext {

class TRPSeqItemInfo;

// The sequence items of a root document in document order (not owned).
class TRPSeqList : public TRPNumberingList<TRPSeqItemInfo> {};

class TRPSeqItemInfo : public TRPLabelItemInfo {
public:
    TRPSeqItemInfo() { StyleNo = rpsSequence; }
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPSeqItemInfo> CreateWith(TCustomRPData* RPData,
                                                      const std::string& SeqName,
                                                      TRPSeqType NumberType, int32_t TextStyleNo,
                                                      int32_t StartFrom, bool Reset);

    int32_t ListIndex = -1; // position in the sequence list, kept by the list
    int32_t Counter = 0;
    int32_t StartFrom = 0;
    bool Reset = false;
    std::string SeqName = "trichpane";
    std::string FormatString; // one %s for the number text; empty: the number alone

    virtual TRPSeqType GetNumberType() const { return numberType_; }
    virtual void SetNumberType(TRPSeqType Value) { numberType_ = Value; }
    // The text of a number in the number type, through FormatString when
    // it is set (a FormatString that does not fit shows the number alone).
    std::string GetNumberText(int32_t N) const;
    // Text := the number text of Counter.
    void UpdateText();
    // The position in the list; -1 when not in it or without a list.
    int32_t GetIndexInList(const TRPSeqList* List);

    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& AData) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& AData, TRPUndoInfo* UndoInfo) override;
    // {\field{\*\fldinst {SEQ name switches}}{\fldrslt {text}}}
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo, int32_t LineCount,
                     int32_t BodyMode, std::string& Name, bool& BinaryNext) override;

private:
    TRPSeqType numberType_ = rpseqDecimal;
};

// The text of N in a number type: decimal digits, letters (A..Z, AA, ...)
// or Roman numerals (I..MMMCMXCIX; "?" for 0 and below), lower case for
// the lower kinds. Roman numerals end at 3999: larger numbers are written
// in decimal digits, so that no counter makes a text of millions of M's.
std::string RPNumberText(int32_t N, TRPSeqType SeqType);
// Counter arithmetic of documents: numbers wrap around at 32 bits.
int32_t RPAddToCounter(int32_t Counter, int32_t Add);
// The name in a SEQ field: as it is, or quoted when blanks, quotes or
// backslashes would split or end it.
std::string RPSeqFieldName(std::string_view SeqName);

// Renumbers the items named as item Index from there to the end.
void RPRenumberSequence(TRPSeqList& List, int32_t Index);
// Inserts Item right after Prev (at the start without one).
void RPInsertSeqInList(TRPSeqList& List, TRPSeqItemInfo& Item, TRPSeqItemInfo* Prev);

} // namespace richtext
