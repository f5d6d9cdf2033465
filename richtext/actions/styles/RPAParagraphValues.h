// What the paragraph command applies to the selected paragraph styles:
// indents, spaces, alignment, line spacing in percent, the two pagination
// options and tab stops, each only when its member is in ValidProperties.
// Gathering over the selection keeps the members all styles share.
#pragma once

#include "richtext/model/RPStylePara.h"

namespace richtext {

enum TRPAParaProperty {
    rpapFirstIndent,
    rpapLeftIndent,
    rpapRightIndent,
    rpapSpaceBefore,
    rpapSpaceAfter,
    rpapAlignment,
    rpapLineSpacing,
    rpapKeepLinesTogether,
    rpapKeepWithNext,
    rpapTabs
};
using TRPAParaProperties = rtl::TSet<TRPAParaProperty, 10>;
inline const TRPAParaProperties RPAllParaProperties = TRPAParaProperties::FromMask(0x3FF);

class TRPAParagraphValues {
public:
    TRPAParagraphValues();

    TRPAParaProperties ValidProperties;
    TRPAlignment Alignment = rpaLeft;
    int32_t FirstIndent = 0, LeftIndent = 0, RightIndent = 0, SpaceBefore = 0, SpaceAfter = 0;
    int32_t LineSpacing = 100; // percent
    bool KeepLinesTogether = false, KeepWithNext = false;
    TRPTabInfos Tabs;
    TRPIntegerList TabsToDelete;
    bool DeleteAllTabs = false;

    // Starts a gathering: every member valid (tabs only with TabsValid),
    // nothing to delete.
    void Reset(bool TabsValid);
    void TakeFirst(const TCustomRPParaInfo& Para);
    void Intersect(const TCustomRPParaInfo& Para);
    // The valid members into Para, then its indents and spaces kept clear
    // of its border, then the tab stops deleted and added.
    void ApplyTo(TCustomRPParaInfo& Para) const;

    // The line spacing of a style in percent, or -1 when it is a space
    // between lines (other than none) that no percentage gives.
    static int32_t PercentLineSpacing(const TCustomRPParaInfo& Para);
};

} // namespace richtext
