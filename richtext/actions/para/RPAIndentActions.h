// Increase and decrease indent: the left indent, or the right one in
// right-to-left paragraphs, moves by IndentStep (increase up to IndentMax,
// decrease not below 0, keeping a hanging first line within the margin and
// the text clear of the border), and list paragraphs change their level
// with it, all as one undo step.
#pragma once

#include "richtext/actions/framework/RPAParaStyles.h"

namespace richtext {

class TrvActionIndent : public TrvActionParaStyles {
public:
    RTL_DECLARE_CLASS;
    int32_t IndentStep = 24;
    void ExecuteTarget(gui::TWinControl* Target) override;

protected:
    // The list level shift that goes with the indent step.
    virtual int32_t LevelShift() const = 0;
};

class TrvActionIndentInc : public TrvActionIndent {
public:
    TrvActionIndentInc();
    RTL_DECLARE_CLASS;
    // The published default is the value a new action starts with.
    static constexpr int32_t DefaultIndentMax = 200;
    int32_t IndentMax = DefaultIndentMax;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    int32_t LevelShift() const override { return 1; }
};

class TrvActionIndentDec : public TrvActionIndent {
public:
    TrvActionIndentDec();
    RTL_DECLARE_CLASS;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    int32_t LevelShift() const override { return -1; }
};

} // namespace richtext
