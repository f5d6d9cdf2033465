// Page breaks and the non-printing characters: inserting a page break
// (never inside a table cell), removing the one before the caret's item,
// and showing or hiding paragraph marks, spaces and tabs in the editor
// and in every cell editor open inside it.
#pragma once

#include "richtext/actions/framework/RPAAction.h"

namespace richtext {

class TrvActionInsertPageBreak : public TrvAction {
public:
    TrvActionInsertPageBreak();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionRemovePageBreak : public TrvAction {
public:
    TrvActionRemovePageBreak();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionShowSpecialCharacters : public TrvAction {
public:
    TrvActionShowSpecialCharacters();
    RTL_DECLARE_CLASS;
    void UpdateTarget(gui::TWinControl* Target) override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

} // namespace richtext
