// The list commands: the bullets and numbering toggles with their
// nine-level list definitions (Checked while every selected paragraph is in
// one list of that definition; executing then takes the lists away), and
// the gallery command that applies the list chosen in the gallery and hands
// its definition to the toggles.
#pragma once

#include "richtext/actions/framework/RPAAction.h"
#include "richtext/model/RPStyleList.h"

namespace richtext {

class TrvActionCustomParaListSwitcher : public TrvAction {
public:
    TrvActionCustomParaListSwitcher();
    RTL_DECLARE_CLASS;

    // The list definition the toggle applies.
    TRPListLevelCollection ListLevels;
    void SetListLevels(const TRPListLevelCollection& Value);
    // The class's own definition (what ListLevels starts with).
    virtual void FillDefaultLevels(TRPListLevelCollection& Levels) const = 0;

    void UpdateTarget(gui::TWinControl* Target) override;

protected:
    // A list style holding ListLevels for the panel's OnStyleNeeded.
    int32_t AskStyleNeeded(TCustomRichPaneEdit& Edit);
};

class TrvActionParaBullets : public TrvActionCustomParaListSwitcher {
public:
    TrvActionParaBullets();
    RTL_DECLARE_CLASS;
    void FillDefaultLevels(TRPListLevelCollection& Levels) const override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

// Numbering goes on with a list of the same definition just above or
// below the selection, else takes an unused list style of it.
class TrvActionParaNumbering : public TrvActionCustomParaListSwitcher {
public:
    TrvActionParaNumbering();
    RTL_DECLARE_CLASS;
    void FillDefaultLevels(TRPListLevelCollection& Levels) const override;
    void ExecuteTarget(gui::TWinControl* Target) override;
};

class TrvActionParaList : public TrvAction {
public:
    TrvActionParaList();
    ~TrvActionParaList() override;
    RTL_DECLARE_CLASS;

    // The toggles that take the chosen definition (nil: none).
    TrvActionParaBullets* GetBullets() const { return bullets_; }
    void SetBullets(TrvActionParaBullets* Value);
    TrvActionParaNumbering* GetNumbering() const { return numbering_; }
    void SetNumbering(TrvActionParaNumbering* Value);
    // Also every other toggle of the kind in the action's list.
    bool UpdateAllSwitchers = true;

    void ExecuteTarget(gui::TWinControl* Target) override;
    void Notification(rtl::TComponent& AComponent, rtl::TOperation Operation) override;

private:
    template <class Switcher>
    void UpdateSwitchers(Switcher* Named, const TRPListLevelCollection& Levels);
    TrvActionParaBullets* bullets_ = nullptr;
    TrvActionParaNumbering* numbering_ = nullptr;
};

// The first list style no item of the editor's document uses whose levels
// equal Levels (or, with Style, that equals Style); -1 when none.
int32_t RPAFindUnusedListStyle(TCustomRichPaneEdit& Edit, const TRPListLevelCollection* Levels,
                               const TRPListInfo* Style);

} // namespace richtext
