/*
 * Fills combo boxes from the installed fonts and tries to keep the current choice across a refill.
 * Setting a font name rebuilds the dependent list at once through RefillDetached, so OnClick runs
 * after the list is complete and not during the rebuild. The size box carries its old text over,
 * the charset box its old charset.
 */
#include "richtext/actions/controls/RPFontCombos.h"

#include "platform/gui/Beep.h"
#include "platform/gui/FontList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace richtext {

using namespace gui;

namespace {

// Refills a box with its click handler detached, selects `index` and calls
// the handler once afterwards, as a user's pick would.
template <class Fill> void RefillDetached(TComboBox& box, Fill&& fill) {
    auto onClick = std::exchange(box.OnClick, nullptr);
    box.BeginUpdate();
    box.Items().Clear();
    // The callback adds the items and returns the index to select, or -1 for none.
    const int32_t index = fill();
    box.SetItemIndex(index);
    box.EndUpdate();
    box.OnClick = std::move(onClick);
    if (box.OnClick) box.OnClick(box);
}

} // namespace

TRPFontComboBox::TRPFontComboBox() {
    for (const std::string& name : InstalledFontNames())
        Items().Add(name);
}

void TRPFontSizeComboBox::SetFontName(const std::string& Name) {
    fontName_ = Name;
    FillSizes();
}

void TRPFontSizeComboBox::FillSizes() {
    // Read before the list is cleared. In the standard list "12" selects index 4, while "13" is
    // not found and is put back as free text below.
    const std::string current = GetText();
    RefillDetached(*this, [&] {
        if (fontName_.empty()) return -1;
        if (FontIsScalable(fontName_)) {
            for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
                Items().Add(std::to_string(size));
        } else {
            for (int32_t size : FontBitmapSizes(fontName_))
                Items().Add(std::to_string(size));
        }
        return Items().IndexOf(current);
    });
    if (GetItemIndex() < 0) SetText(current);
}

void TRPFontSizeComboBox::KeyPress(char16_t& Key) {
    // Control characters such as Backspace pass, but Enter is refused; setting Key to 0 swallows
    // the character.
    const bool allowed = (Key < u' ' && Key != u'\r') || (Key >= u'0' && Key <= u'9');
    if (!allowed) {
        Key = 0;
        MessageBeep(0);
    }
}

TRPFontCharsetComboBox::TRPFontCharsetComboBox() {
    SetStyle(csDropDownList);
}

void TRPFontCharsetComboBox::SetFontName(const std::string& Name) {
    fontName_ = Name;
    Refill();
}

void TRPFontCharsetComboBox::SetAddDefaultCharset(bool Value) {
    // Without a change there is no refill, and so no OnClick.
    if (Value == addDefault_) return;
    addDefault_ = Value;
    Refill();
}

int32_t TRPFontCharsetComboBox::IndexOfCharset(int32_t Charset) const {
    for (int32_t i = 0; i < Items().GetCount(); ++i)
        if (Items().GetObject(i) == Charset) return i;
    return -1;
}

void TRPFontCharsetComboBox::Refill() {
    // The charset is remembered and not the index, since positions shift with the font. 0 is a
    // valid charset, hence -1 for none.
    const int32_t remembered = GetItemIndex() >= 0 ? GetCharset(GetItemIndex()) : -1;
    RefillDetached(*this, [&] {
        if (!fontName_.empty()) {
            for (const TFontScript& script : FontScripts(fontName_)) {
                if (script.Charset == MAC_CHARSET || IndexOfCharset(script.Charset) >= 0) continue;
                // Sorted insertion that ignores case: Western, Greek, Arabic end up as Arabic,
                // Greek, Western.
                int32_t at = 0;
                while (at < Items().GetCount() &&
                       rtl::AnsiCompareText(Items().GetString(at), script.Name) < 0)
                    ++at;
                Items().Insert(at, script.Name, script.Charset);
            }
        }
        // Added after the sorting so that it stays last whatever its caption.
        if (addDefault_) Items().Add(DefaultCharsetCaption, DEFAULT_CHARSET);
        const int32_t index = remembered >= 0 ? IndexOfCharset(remembered) : -1;
        return index >= 0 ? index : (Items().GetCount() > 0 ? 0 : -1);
    });
}

} // namespace richtext
