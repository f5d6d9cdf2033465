// The paragraph command (indents, spaces, alignment, line spacing,
// pagination, tabs) and the paragraph border and background command: each
// gathers what the selected paragraphs share (GatherSelection) and applies
// the valid values to every selected paragraph style; with UserInterface
// what was gathered is shown in the command's dialog first.
#pragma once

#include "richtext/actions/framework/RPAParaStyles.h"
#include "richtext/actions/styles/RPAParaBorderValues.h"
#include "richtext/actions/styles/RPAParagraphValues.h"

namespace richtext {

// Visits each paragraph style of the selection once (the caret's first
// item alone without a selection) through TakeFirst and Intersect.
class TrvActionGatheringParaStyles : public TrvActionParaStyles {
public:
    RTL_DECLARE_CLASS;
    bool UserInterface = true;

    void ExecuteTarget(gui::TWinControl* Target) override;
    void GatherSelection(TCustomRichPaneEdit& Edit);
    void VisitItem(TCustomRPData& RPData, int32_t ItemNo, TCustomRichPaneEdit& View,
                   TRPAWalkData& UserData) override;

protected:
    // The dialog on the gathered values; True when it was confirmed and
    // its values were read back.
    virtual bool AskUser(TCustomRichPaneEdit& Edit) = 0;
    virtual void ResetValues(const TRPStyle& Sheet) = 0;
    virtual void TakeFirst(const TParaInfo& Info) = 0;
    virtual void Intersect(const TParaInfo& Info) = 0;
};

class TrvActionParagraph : public TrvActionGatheringParaStyles {
public:
    TrvActionParagraph();
    RTL_DECLARE_CLASS;
    TRPAParagraphValues Values;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool AskUser(TCustomRichPaneEdit& Edit) override;
    void ResetValues(const TRPStyle& Sheet) override;
    void TakeFirst(const TParaInfo& Info) override { Values.TakeFirst(Info); }
    void Intersect(const TParaInfo& Info) override { Values.Intersect(Info); }
};

class TrvActionParaBorder : public TrvActionGatheringParaStyles {
public:
    TrvActionParaBorder();
    RTL_DECLARE_CLASS;
    TRPAParaBorderValues Values;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool AskUser(TCustomRichPaneEdit& Edit) override;
    void ResetValues(const TRPStyle& Sheet) override;
    void TakeFirst(const TParaInfo& Info) override { Values.TakeFirst(Info); }
    void Intersect(const TParaInfo& Info) override { Values.Intersect(Info); }
};

} // namespace richtext
