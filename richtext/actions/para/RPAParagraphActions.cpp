#include "richtext/actions/para/RPAParagraphActions.h"

#include "richtext/actions/framework/RPARoutines.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"

namespace richtext {

RTL_DEFINE_CLASS(TrvActionGatheringParaStyles, TrvActionParaStyles);
RTL_DEFINE_CLASS(TrvActionParagraph, TrvActionGatheringParaStyles);
RTL_DEFINE_CLASS(TrvActionParaBorder, TrvActionGatheringParaStyles);

namespace {
struct TGatherWalk : TRPAWalkData {
    explicit TGatherWalk(const TRPStyle& Sheet) : Sheet(Sheet) {}
    const TRPStyle& Sheet;
    int32_t LastParaNo = -1;
};
} // namespace

void TrvActionGatheringParaStyles::ExecuteTarget(gui::TWinControl* Target) {
    TCustomRichPaneEdit* edit = GetControl(Target);
    if (!edit) return;
    if (UserInterface) return GatherSelection(*edit);
    ConvertSelection(*edit, 0);
}

void TrvActionGatheringParaStyles::GatherSelection(TCustomRichPaneEdit& Edit) {
    TCustomRichPaneEdit& inner = Edit.GetInnermostEditor();
    ResetValues(*inner.GetStyle());
    int32_t first = 0, last = 0;
    RPAGetTrimmedSelection(inner, first, last);
    TGatherWalk walk(*inner.GetStyle());
    if (inner.SelectionExists())
        WalkItems(inner.RPData(), inner, first, last, walk);
    else
        VisitItem(inner.RPData(), first, inner, walk);
}

void TrvActionGatheringParaStyles::VisitItem(TCustomRPData& RPData, int32_t ItemNo,
                                             TCustomRichPaneEdit&, TRPAWalkData& UserData) {
    auto& walk = static_cast<TGatherWalk&>(UserData);
    const int32_t paraNo = RPData.GetItemPara(ItemNo);
    if (paraNo == walk.LastParaNo) return;
    const TParaInfo& style = *walk.Sheet.GetParaStyles().GetItem(paraNo);
    if (walk.LastParaNo < 0)
        TakeFirst(style);
    else
        Intersect(style);
    walk.LastParaNo = paraNo;
}

TrvActionParagraph::TrvActionParagraph() {
    MessageId = 84;
}

void TrvActionParagraph::ResetValues(const TRPStyle& Sheet) {
    // Tab stops are not offered while tabs are typed as spaces.
    Values.Reset(Sheet.SpacesInTab <= 0);
}

void TrvActionParagraph::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Values.ApplyTo(Info);
}

TrvActionParaBorder::TrvActionParaBorder() {
    MessageId = 108;
}

void TrvActionParaBorder::ResetValues(const TRPStyle&) {
    Values.ValidProperties = RPAllParaBorderProperties;
}

void TrvActionParaBorder::ApplyConversion(TCustomRichPaneEdit&, TParaInfo& Info, int32_t, int32_t) {
    Values.ApplyTo(Info);
}

} // namespace richtext
