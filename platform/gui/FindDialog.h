// The desktop's find and replace dialogs: modeless windows that stay open
// across searches and report each request through OnFind (Find Next) and
// OnReplace (Replace, Replace All), with the find text, the replace text
// and the options (direction, match case, whole word) as the user set them.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/rtl/BitSet.h"

#include <functional>
#include <string>

namespace gui {

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;

enum TFindOption { frDown, frFindNext, frMatchCase, frWholeWord, frReplace, frReplaceAll };
using TFindOptions = rtl::TSet<TFindOption, 8>;

class TFindDialog : public TForm {
public:
    TFindDialog();
    ~TFindDialog() override;
    RTL_DECLARE_CLASS;

    std::string GetFindText() const;
    void SetFindText(const std::string& Value);
    // What the user last asked for; setting it sets the controls.
    TFindOptions GetOptions() const { return options_; }
    void SetOptions(TFindOptions Value);
    std::function<void(TFindDialog&)> OnFind;

    // Shows the window (not modal) with the focus on the find text.
    void Execute();
    void CloseDialog() { Close(); }

    // Find Next pressed: the options are read from the controls.
    void FindNextClick();

    TLabel* lblFind = nullptr;
    TEdit* txtFind = nullptr;
    TCheckBox* cbWholeWord = nullptr;
    TCheckBox* cbMatchCase = nullptr;
    TGroupBox* gbDirection = nullptr;
    TRadioButton* rbUp = nullptr;
    TRadioButton* rbDown = nullptr;
    TButton* btnFindNext = nullptr;
    TButton* btnCancel = nullptr;

protected:
    // The options the controls show, with Request added.
    void ReadOptions(TFindOptions Request);

private:
    TFindOptions options_{frDown};
};

// The replace dialog adds the replace text and the two replace buttons.
class TReplaceDialog : public TFindDialog {
public:
    TReplaceDialog();
    RTL_DECLARE_CLASS;

    std::string GetReplaceText() const;
    void SetReplaceText(const std::string& Value);
    std::function<void(TReplaceDialog&)> OnReplace;

    void ReplaceClick();
    void ReplaceAllClick();

    TLabel* lblReplace = nullptr;
    TEdit* txtReplace = nullptr;
    TButton* btnReplace = nullptr;
    TButton* btnReplaceAll = nullptr;
};

} // namespace gui
