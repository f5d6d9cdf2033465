// The toggling text-style actions: Bold, Italic, Underline and Strikeout
// (a font style bit), All Capitals and Overline (an extra style bit), and
// the text directions. A toggle removes its bit when it is Checked (all
// the selection has it), else adds it; a direction is simply set.
#pragma once

#include "platform/gui/Font.h"
#include "richtext/actions/text/RPACheckedTextStyles.h"
#include "richtext/model/RPTypes.h"

namespace richtext {

class TrvActionFontStyle : public TrvActionCheckedTextStyles {
public:
    RTL_DECLARE_CLASS;
    gui::TFontStyle FontStyle = gui::fsBold;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    // What, beyond the bit, a style needs to count as having FontStyle.
    virtual bool StyleMatches(const TFontInfo& /*Info*/) const { return true; }
    bool StyleQualifies(const TFontInfo& Info) const override;
};

class TrvActionFontBold : public TrvActionFontStyle {
public:
    TrvActionFontBold();
    RTL_DECLARE_CLASS;
};

class TrvActionFontItalic : public TrvActionFontStyle {
public:
    TrvActionFontItalic();
    RTL_DECLARE_CLASS;
};

// Only a plain underline counts; applying it sets a plain underline.
class TrvActionFontUnderline : public TrvActionFontStyle {
public:
    TrvActionFontUnderline();
    RTL_DECLARE_CLASS;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool StyleMatches(const TFontInfo& Info) const override;
};

class TrvActionFontStrikeout : public TrvActionFontStyle {
public:
    TrvActionFontStrikeout();
    RTL_DECLARE_CLASS;
};

class TrvActionFontStyleEx : public TrvActionCheckedTextStyles {
public:
    RTL_DECLARE_CLASS;
    TRPFontStyleEx FontStyleEx = rpfsAllCaps;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool StyleQualifies(const TFontInfo& Info) const override;
};

class TrvActionFontAllCaps : public TrvActionFontStyleEx {
public:
    TrvActionFontAllCaps();
    RTL_DECLARE_CLASS;
};

class TrvActionFontOverline : public TrvActionFontStyleEx {
public:
    TrvActionFontOverline();
    RTL_DECLARE_CLASS;
};

class TrvActionTextBiDi : public TrvActionCheckedTextStyles {
public:
    RTL_DECLARE_CLASS;
    TRPBiDiMode BiDiMode = rpbdUnspecified;
    void ApplyConversion(TCustomRichPaneEdit& Editor, TFontInfo& Info, int32_t StyleNo,
                         int32_t UserData) override;

protected:
    bool StyleQualifies(const TFontInfo& Info) const override;
};

class TrvActionTextLTR : public TrvActionTextBiDi {
public:
    TrvActionTextLTR();
    RTL_DECLARE_CLASS;
};

class TrvActionTextRTL : public TrvActionTextBiDi {
public:
    TrvActionTextRTL();
    RTL_DECLARE_CLASS;
};

} // namespace richtext
