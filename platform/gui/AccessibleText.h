// The text a control shows, as assistive tools (screen readers) read and
// change it: one flat text whose positions count UTF-16 units. A control
// that offers it (TCustomControl::SetAccessibleText) is seen by the tools
// as a text field while its text is on offer, else as a plain control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gui {

class IAccessibleText {
public:
    // Whether the text is on offer now.
    virtual bool AccessibleTextEnabled() = 0;
    virtual bool AccessibleTextReadOnly() = 0;
    virtual int32_t AccessibleTextLength() = 0;
    // Count characters from Start; all the rest when Count is below 1.
    virtual std::u16string AccessibleTextRange(int32_t Start, int32_t Count) = 0;
    // The selected range (Start <= End; equal without a selection).
    virtual void GetAccessibleSelection(int32_t& Start, int32_t& End) = 0;
    virtual void SetAccessibleSelection(int32_t Start, int32_t End) = 0;
    virtual int32_t GetAccessibleCaret() = 0;
    virtual void SetAccessibleCaret(int32_t Pos) = 0;
    // Replaces the whole text.
    virtual void SetAccessibleText(std::u16string_view Text) = 0;

protected:
    ~IAccessibleText() = default;
};

} // namespace gui
