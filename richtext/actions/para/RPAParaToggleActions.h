// The paragraph buttons: the four alignments, the two directions (a left
// alignment turns right with the direction and back), word wrap (Checked
// while the paragraph wraps; executing then stops the wrapping) and the
// single, one-and-a-half and double line spacings.
#pragma once

#include "richtext/actions/para/RPACheckedParaStyles.h"
#include "richtext/model/RPTypes.h"

namespace richtext {

// Shared part of the alignment buttons: ApplyConversion writes Alignment into the style and
// ParaQualifies compares with it, so a new button needs only a constructor that sets the value.
class TrvActionAlignment : public TrvActionCheckedParaStyles {
public:
    RTL_DECLARE_CLASS;
    // Without a derived constructor to change it, the command aligns left.
    TRPAlignment Alignment = rpaLeft;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool ParaQualifies(const TParaInfo& Info) const override;
};

class TrvActionAlignLeft : public TrvActionAlignment {
public:
    TrvActionAlignLeft();
    RTL_DECLARE_CLASS;
};

class TrvActionAlignRight : public TrvActionAlignment {
public:
    TrvActionAlignRight();
    RTL_DECLARE_CLASS;
};

class TrvActionAlignCenter : public TrvActionAlignment {
public:
    TrvActionAlignCenter();
    RTL_DECLARE_CLASS;
};

class TrvActionAlignJustify : public TrvActionAlignment {
public:
    TrvActionAlignJustify();
    RTL_DECLARE_CLASS;
};

// Shared part of the direction buttons. Unlike the alignment commands it may change a second
// field, because left and right alignment are swapped along with the direction.
class TrvActionParaBiDi : public TrvActionCheckedParaStyles {
public:
    RTL_DECLARE_CLASS;
    // The derived constructors replace this with a definite direction, which ParaQualifies then
    // looks for.
    TRPBiDiMode BiDiMode = rpbdUnspecified;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool ParaQualifies(const TParaInfo& Info) const override;
};

class TrvActionParaLTR : public TrvActionParaBiDi {
public:
    TrvActionParaLTR();
    RTL_DECLARE_CLASS;
};

class TrvActionParaRTL : public TrvActionParaBiDi {
public:
    TrvActionParaRTL();
    RTL_DECLARE_CLASS;
};

// The setting is stored in the style as a negative option, rppaoNoWrap, while the button shows the
// positive state. ApplyConversion and ParaQualifies both work on the stored option.
class TrvActionWordWrap : public TrvActionCheckedParaStyles {
public:
    TrvActionWordWrap();
    RTL_DECLARE_CLASS;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool ParaQualifies(const TParaInfo& Info) const override;
    // ParaQualifies passes for paragraphs that do not wrap, so passing must not check the button.
    // Changing this alone would also reverse what executing does, because ApplyConversion reads
    // the checked state.
    bool CheckedWhenAllPass() const override { return false; }
};

// Shared part of the spacing buttons; a paragraph matches only if both the number and the percent
// type agree.
class TrvActionLineSpacing : public TrvActionCheckedParaStyles {
public:
    RTL_DECLARE_CLASS;
    int32_t LineSpacing = 100; // percent
    void ApplyConversion(TCustomRichPaneEdit& Editor, TParaInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool ParaQualifies(const TParaInfo& Info) const override;
};

class TrvActionLineSpacing100 : public TrvActionLineSpacing {
public:
    TrvActionLineSpacing100();
    RTL_DECLARE_CLASS;
};

class TrvActionLineSpacing150 : public TrvActionLineSpacing {
public:
    TrvActionLineSpacing150();
    RTL_DECLARE_CLASS;
};

class TrvActionLineSpacing200 : public TrvActionLineSpacing {
public:
    TrvActionLineSpacing200();
    RTL_DECLARE_CLASS;
};

} // namespace richtext
