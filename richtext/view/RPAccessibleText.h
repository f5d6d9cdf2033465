// A view's text for assistive tools: the whole document as one flat text
// over the linear character positions (cells' texts included), its length,
// the selection and the caret, any range, and setting the whole text as
// plain text; offered while the view's flags answer text messages
// (rpdfAnswerTextMessages), read-only unless the view is an editor that
// accepts edits.
#pragma once

#include "platform/gui/AccessibleText.h"

namespace richtext {

class TCustomRichPane;

class TRPAccessibleText : public gui::IAccessibleText {
public:
    explicit TRPAccessibleText(TCustomRichPane& View) : view_(View) {}
    // The view deletes an editor's text, which derives from this, as this.
    virtual ~TRPAccessibleText() = default;

    bool AccessibleTextEnabled() override;
    bool AccessibleTextReadOnly() override;
    int32_t AccessibleTextLength() override;
    std::u16string AccessibleTextRange(int32_t Start, int32_t Count) override;
    void GetAccessibleSelection(int32_t& Start, int32_t& End) override;
    void SetAccessibleSelection(int32_t Start, int32_t End) override;
    int32_t GetAccessibleCaret() override;
    void SetAccessibleCaret(int32_t Pos) override;
    // The document becomes the text in text style 0 and paragraph style 0,
    // a paragraph for each line, and is formatted.
    void SetAccessibleText(std::u16string_view Text) override;

private:
    TCustomRichPane& view_;
};

} // namespace richtext
