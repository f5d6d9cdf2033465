// The paragraph dialog: alignment, indents with a hanging or indented
// first line, spacing, line spacing, tab stops and pagination, each of
// which may show that the selected paragraphs differ, with a sample of
// three paragraphs whose middle one takes the values at half scale.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStyle.h"

#include <array>

namespace richtext {

class TRPOfficeRadioButton;
class TRPOfficeRadioGroup;
class TRPSpinEdit;
class TRichPane;

class TfrmRPPara : public TfrmRPBase {
public:
    TfrmRPPara();
    ~TfrmRPPara() override;

    // The tab stops being edited, the positions to delete from every
    // selected paragraph and whether all are to go.
    TRPTabInfos Tabs{nullptr};
    TRPIntegerList DeletedTabs;
    bool AllTabsDeleted = false;
    bool TabsChanged = false;

    void SetTabs(const TRPTabInfos& Value);
    // The tab stops are not shared by the selection: no Tabs page.
    void HideTabs();
    void Localize() override;

    void UpdateSample();
    void seFirstLineIndentChange();
    void seLeftIndentChange();
    void rbFLClick();
    void cmbLineSpacingClick();
    void seLineSpacingValueChange();
    void RefreshTabList(int32_t Index);
    void lstTabsClick();
    // An entry of the tab list: the tab's alignment picture, its position.
    void lstTabsDrawItem(int32_t Index, gui::TCanvas& Canvas, const gui::TRect& Rect,
                         bool Selected);
    void seTabPosChange();
    void btnSetClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    // The handlers that answer the user work from here on: filling the
    // controls before changes nothing else.
    void FormActivate() {
        adjusting_ = false;
        UpdateSample();
    }
    // The leader entries: 0 none, 1-4 the leader in their fifth character.
    int32_t GetLeaderIndex() const;
    void SetLeaderIndex(int32_t Index);

    gui::TPageControl* pc = nullptr;
    gui::TTabSheet *ts1 = nullptr, *ts2 = nullptr, *ts3 = nullptr;
    TRPOfficeRadioGroup* gbAlignment = nullptr;
    gui::TGroupBox *gbIndents = nullptr, *gbSpacing = nullptr, *gbSample = nullptr;
    gui::TLabel *lblLeft = nullptr, *lblRight = nullptr, *lblFirstLine = nullptr;
    TRPSpinEdit *seLeftIndent = nullptr, *seRightIndent = nullptr, *seFirstLineIndent = nullptr;
    TRPOfficeRadioButton *rbNegative = nullptr, *rbPositive = nullptr;
    gui::TLabel *lblBefore = nullptr, *lblAfter = nullptr, *lblLineSpacing = nullptr,
                *lblBy = nullptr;
    TRPSpinEdit *seSpaceBefore = nullptr, *seSpaceAfter = nullptr, *seLineSpacingValue = nullptr;
    gui::TComboBox* cmbLineSpacing = nullptr;
    TRichPane* rp = nullptr;
    gui::TLabel* lblTabPos = nullptr;
    TRPSpinEdit* seTabPos = nullptr;
    gui::TListBox* lstTabs = nullptr;
    gui::TButton *btnSet = nullptr, *btnDelete = nullptr, *btnDeleteAll = nullptr;
    TRPOfficeRadioGroup* rgTabAlign = nullptr;
    gui::TGroupBox* rgLeader = nullptr;
    std::array<gui::TRadioButton*, 5> leaders{};
    gui::TLabel *lblDelTabs = nullptr, *lblDelTabList = nullptr;
    gui::TGroupBox* gbPagination = nullptr;
    gui::TCheckBox *cbKeepLinesTogether = nullptr, *cbKeepWithNext = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
    TRPStyle rps;

private:
    void BuildIndentsPage();
    void BuildTabsPage();
    void BuildSample();
    void ShowDeletedTabs();
    // Set until FormActivate and while the handlers adjust each other.
    bool adjusting_ = true;
    bool loadingTab_ = false;
};

} // namespace richtext
