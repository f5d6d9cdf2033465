/*
 * Gathers the font attributes that several text styles share, shows them in a dialog's fields and
 * writes the chosen ones back to a style. ValidProperties ties the steps together: a value counts
 * only while its flag is in that set, whatever the value field holds. TakeFirst loads the values
 * of one style and Intersect drops the flag of each value on which a further style differs.
 * RPAFillFontDialog turns the remaining flags into dialog state, with missing flags shown as
 * undecided. RPAReadFontDialog rebuilds the set from the decided fields, and ApplyTo changes just
 * those attributes.
 */
#include "richtext/actions/styles/RPAFontExValues.h"

#include "platform/rtl/SysUtils.h"

#include <cstdlib>

namespace richtext {

using namespace gui;

namespace {

// Each font-style member with the bit of Style it stands for.
struct StyleMember {
    TRPFontExProperty Property;
    TFontStyle Style;
};
// ApplyTo runs this table before it tests the target for underline, so the underline row has to
// stay here for that test to see the new state.
constexpr StyleMember StyleMembers[] = {
    {rpfxBold, fsBold}, {rpfxItalic, fsItalic}, {rpfxUnderline, fsUnderline}};

} // namespace

// Attributes of Info whose flag is missing keep their value, so styles that differ in, say, size
// still differ in it after a change of colour.
void TRPAFontExValues::ApplyTo(TCustomRPFontInfo& Info) const {
    const TRPFontExProperties& v = ValidProperties;
    if (v.Contains(rpfxFontName)) Info.FontName = Font.GetName();
    if (v.Contains(rpfxSize)) Info.Size = Font.GetSize();
    if (v.Contains(rpfxCharset)) Info.Charset = Font.GetCharset();
    if (v.Contains(rpfxColor)) Info.Color = Font.GetColor();
    // Set works both ways: a valid flag whose bit is off in Font clears the bit in Info.
    for (const StyleMember& m : StyleMembers)
        if (v.Contains(m.Property)) Info.Style.Set(m.Style, Font.GetStyle().Contains(m.Style));
    // This tests the style as the loop above left it, not as it came in. With rpfxUnderline valid
    // and the bit off, Info ends up without underline and its type and colour stay untouched; text
    // that was already underlined takes them even if rpfxUnderline is not valid.
    if (Info.Style.Contains(fsUnderline)) {
        if (v.Contains(rpfxUnderlineType)) Info.UnderlineType = UnderlineType;
        if (v.Contains(rpfxUnderlineColor)) Info.UnderlineColor = UnderlineColor;
    }
    if (v.Contains(rpfxStrikeOut))
        Info.Style.Set(fsStrikeOut, Font.GetStyle().Contains(fsStrikeOut));
    if (v.Contains(rpfxOverline)) Info.StyleEx.Set(rpfsOverline, StyleEx.Contains(rpfsOverline));
    if (v.Contains(rpfxAllCaps)) Info.StyleEx.Set(rpfsAllCaps, StyleEx.Contains(rpfsAllCaps));
    if (v.Contains(rpfxVShift)) Info.VShift = VShift;
    if (v.Contains(rpfxCharScale)) Info.CharScale = CharScale;
    if (v.Contains(rpfxCharSpacing)) Info.CharSpacing = CharSpacing;
    if (v.Contains(rpfxSubSuperScriptType)) Info.SubSuperScriptType = SubSuperScriptType;
}

// Copies the values but leaves ValidProperties alone, so the caller has to put in the flags that
// Intersect will narrow down.
void TRPAFontExValues::TakeFirst(const TCustomRPFontInfo& Info) {
    Font.SetName(Info.FontName);
    Font.SetSize(Info.Size);
    Font.SetColor(Info.Color);
    Font.SetStyle(Info.Style);
    Font.SetCharset(Info.Charset);
    StyleEx = Info.StyleEx;
    VShift = Info.VShift;
    CharScale = Info.CharScale;
    CharSpacing = Info.CharSpacing;
    SubSuperScriptType = Info.SubSuperScriptType;
    UnderlineType = Info.UnderlineType;
    UnderlineColor = Info.UnderlineColor;
}

// Flags are only ever removed here and the stored values stay those already held. Each further
// style is thus compared with the same values, and a flag once lost does not return when a later
// style agrees. For sizes 10, 12, 10 the second style drops rpfxSize and the third leaves it
// dropped.
void TRPAFontExValues::Intersect(const TCustomRPFontInfo& Info) {
    TRPFontExProperties& v = ValidProperties;
    const TFontStyles style = Font.GetStyle();
    auto keepIf = [&](TRPFontExProperty p, bool same) {
        if (!same) v.Exclude(p);
    };
    // Names that differ only in letter case count as the same font.
    keepIf(rpfxFontName, rtl::SameText(Font.GetName(), Info.FontName));
    keepIf(rpfxSize, Font.GetSize() == Info.Size);
    keepIf(rpfxCharset, Font.GetCharset() == Info.Charset);
    keepIf(rpfxColor, Font.GetColor() == Info.Color);
    keepIf(rpfxBold, style.Contains(fsBold) == Info.Style.Contains(fsBold));
    keepIf(rpfxItalic, style.Contains(fsItalic) == Info.Style.Contains(fsItalic));
    keepIf(rpfxUnderline, style.Contains(fsUnderline) == Info.Style.Contains(fsUnderline));
    keepIf(rpfxStrikeOut, style.Contains(fsStrikeOut) == Info.Style.Contains(fsStrikeOut));
    keepIf(rpfxOverline, StyleEx.Contains(rpfsOverline) == Info.StyleEx.Contains(rpfsOverline));
    keepIf(rpfxAllCaps, StyleEx.Contains(rpfsAllCaps) == Info.StyleEx.Contains(rpfsAllCaps));
    keepIf(rpfxVShift, VShift == Info.VShift);
    keepIf(rpfxCharScale, CharScale == Info.CharScale);
    keepIf(rpfxCharSpacing, CharSpacing == Info.CharSpacing);
    keepIf(rpfxSubSuperScriptType, SubSuperScriptType == Info.SubSuperScriptType);
    // A style without underline has no say on underline type and colour, so it cannot make them
    // undecided.
    if (Info.Style.Contains(fsUnderline)) {
        keepIf(rpfxUnderlineType, UnderlineType == Info.UnderlineType);
        keepIf(rpfxUnderlineColor, UnderlineColor == Info.UnderlineColor);
    }
}

// Most fields are written only when their flag is valid, so Dialog must arrive with its undecided
// defaults; the others keep whatever it held.
void RPAFillFontDialog(const TRPAFontExValues& Values, TRPAFontDialogValues& Dialog) {
    const TRPFontExProperties& v = Values.ValidProperties;
    const TFontStyles style = Values.Font.GetStyle();
    auto check = [&](TRPFontExProperty p, bool on, TCheckBoxState& box) {
        box = !v.Contains(p) ? cbGrayed : on ? cbChecked : cbUnchecked;
    };
    check(rpfxBold, style.Contains(fsBold), Dialog.Bold);
    check(rpfxItalic, style.Contains(fsItalic), Dialog.Italic);
    check(rpfxStrikeOut, style.Contains(fsStrikeOut), Dialog.StrikeOut);
    check(rpfxOverline, Values.StyleEx.Contains(rpfsOverline), Dialog.Overline);
    check(rpfxAllCaps, Values.StyleEx.Contains(rpfsAllCaps), Dialog.AllCaps);
    if (v.Contains(rpfxUnderline)) {
        if (!style.Contains(fsUnderline)) {
            Dialog.UnderlineIndex = 0;
            Dialog.UnderlineColorEnabled = false;
        } else {
            Dialog.UnderlineColorEnabled = true;
            // Entry 0 of the list means no underline, so types are shifted by one: type 2 selects
            // entry 3. If the types differ, the index is left as passed in.
            if (v.Contains(rpfxUnderlineType)) Dialog.UnderlineIndex = Values.UnderlineType + 1;
        }
    }
    if (v.Contains(rpfxUnderlineColor)) {
        // Relies on UnderlineColorEnabled as settled by the underline step above, so the two
        // blocks cannot be swapped.
        Dialog.UnderlineColorIndeterminate = !Dialog.UnderlineColorEnabled;
        if (Dialog.UnderlineColorEnabled) Dialog.UnderlineColor = Values.UnderlineColor;
    }
    Dialog.FontName = v.Contains(rpfxFontName) ? Values.Font.GetName() : "";
    if (v.Contains(rpfxColor)) {
        Dialog.ColorIndeterminate = false;
        Dialog.Color = Values.Font.GetColor();
    }
    Dialog.SizeText = v.Contains(rpfxSize) ? std::to_string(Values.Font.GetSize()) : "";
    Dialog.CharsetSelected = v.Contains(rpfxCharset);
    if (Dialog.CharsetSelected) Dialog.Charset = Values.Font.GetCharset();
    if (v.Contains(rpfxCharSpacing)) {
        Dialog.SpacingIndeterminate = false;
        // The sign goes into Condensed and the size into Spacing: -3 becomes condensed by 3, while
        // 0 counts as not condensed.
        Dialog.Condensed = Values.CharSpacing < 0;
        Dialog.Spacing = std::abs(Values.CharSpacing);
    }
    if (v.Contains(rpfxCharScale)) {
        Dialog.CharScaleIndeterminate = false;
        Dialog.CharScale = Values.CharScale;
    }
    if (v.Contains(rpfxVShift)) {
        Dialog.ShiftIndeterminate = false;
        Dialog.ShiftUp = Values.VShift >= 0;
        Dialog.Shift = std::abs(Values.VShift);
    }
    if (v.Contains(rpfxSubSuperScriptType))
        Dialog.Script = Values.SubSuperScriptType == rpsssSubscript ? TRPAFontDialogValues::sSub
                        : Values.SubSuperScriptType == rpsssSuperScript
                            ? TRPAFontDialogValues::sSuper
                            : TRPAFontDialogValues::sNormal;
}

// The old set is emptied first, so a flag is valid afterwards only if its field was decided.
// Values behind undecided fields stay as they were, and ApplyTo skips them.
void RPAReadFontDialog(const TRPAFontDialogValues& Dialog, TRPAFontExValues& Values) {
    TRPFontExProperties& v = Values.ValidProperties;
    v = {};
    TFontStyles style = Values.Font.GetStyle();
    // A box that is not greyed decides its bit both ways: unchecking
    // clears what the selection had.
    auto fontBit = [&](TRPFontExProperty p, TCheckBoxState box, TFontStyle bit) {
        if (box == cbGrayed) return;
        v.Include(p);
        style.Set(bit, box == cbChecked);
    };
    // Writes straight into Values.StyleEx, whereas fontBit collects its bits in the local style.
    auto extraBit = [&](TRPFontExProperty p, TCheckBoxState box, TRPFontStyleEx bit) {
        if (box == cbGrayed) return;
        v.Include(p);
        Values.StyleEx.Set(bit, box == cbChecked);
    };
    fontBit(rpfxBold, Dialog.Bold, fsBold);
    fontBit(rpfxItalic, Dialog.Italic, fsItalic);
    fontBit(rpfxStrikeOut, Dialog.StrikeOut, fsStrikeOut);
    extraBit(rpfxOverline, Dialog.Overline, rpfsOverline);
    extraBit(rpfxAllCaps, Dialog.AllCaps, rpfsAllCaps);
    // A negative index means undecided. Index 0 makes only rpfxUnderline valid and clears the bit;
    // index 3 sets the bit and gives type 2.
    if (Dialog.UnderlineIndex >= 0) {
        v.Include(rpfxUnderline);
        style.Set(fsUnderline, Dialog.UnderlineIndex > 0);
        if (Dialog.UnderlineIndex > 0) {
            v.Include(rpfxUnderlineType);
            Values.UnderlineType = static_cast<TRPUnderlineType>(Dialog.UnderlineIndex - 1);
        }
    }
    // Has to follow the underline step, which still changes the local copy.
    Values.Font.SetStyle(style);
    if (Dialog.UnderlineColorEnabled && !Dialog.UnderlineColorIndeterminate) {
        v.Include(rpfxUnderlineColor);
        Values.UnderlineColor = Dialog.UnderlineColor;
    }
    if (!Dialog.FontName.empty()) {
        v.Include(rpfxFontName);
        Values.Font.SetName(Dialog.FontName);
    }
    if (!Dialog.ColorIndeterminate) {
        v.Include(rpfxColor);
        Values.Font.SetColor(Dialog.Color);
    }
    if (!Dialog.SizeText.empty()) {
        v.Include(rpfxSize);
        // Text that is not a whole number gives size 10.
        Values.Font.SetSize(rtl::StrToIntDef(Dialog.SizeText, 10));
    }
    if (Dialog.CharsetSelected) {
        v.Include(rpfxCharset);
        Values.Font.SetCharset(Dialog.Charset);
    }
    if (!Dialog.SpacingIndeterminate) {
        v.Include(rpfxCharSpacing);
        Values.CharSpacing = Dialog.Condensed ? -Dialog.Spacing : Dialog.Spacing;
    }
    if (!Dialog.CharScaleIndeterminate) {
        v.Include(rpfxCharScale);
        Values.CharScale = Dialog.CharScale;
    }
    if (!Dialog.ShiftIndeterminate) {
        v.Include(rpfxVShift);
        // Restores the sign that RPAFillFontDialog split off: 4 with ShiftUp off gives -4.
        Values.VShift = Dialog.ShiftUp ? Dialog.Shift : -Dialog.Shift;
    }
    if (Dialog.Script != TRPAFontDialogValues::sNone) {
        v.Include(rpfxSubSuperScriptType);
        Values.SubSuperScriptType = Dialog.Script == TRPAFontDialogValues::sSub ? rpsssSubscript
                                    : Dialog.Script == TRPAFontDialogValues::sSuper
                                        ? rpsssSuperScript
                                        : rpsssNormal;
    }
}

} // namespace richtext
