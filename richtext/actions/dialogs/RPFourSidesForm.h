// Four whole numbers (left, top, right, bottom), each of which may be left
// open, with a switch that makes them equal: the padding and border-offset
// dialog. TfrmRPSpacing relabels it for the spacing of a table's cells.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/model/RPStyleRects.h"

namespace richtext {

class TRPSpinEdit;

class TfrmRPFourSides : public TfrmRPBase {
public:
    TfrmRPFourSides();

    // An open side shows an empty box; "Equal values" is checked exactly
    // when the four values and the four validities agree.
    void SetValues(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, bool LeftValid,
                   bool TopValid, bool RightValid, bool BottomValid);
    void GetValues(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom, bool& LeftValid,
                   bool& TopValid, bool& RightValid, bool& BottomValid) const;
    void SetRect(const TRPRect& Values, const TRPBooleanRect& Valid);
    void GetRect(TRPRect& Values, TRPBooleanRect& Valid) const;
    void Localize() override;

    void cbEqualClick();
    void seTopChange(TRPSpinEdit& Changed);

    gui::TGroupBox* gb = nullptr;
    gui::TLabel *lblTop = nullptr, *lblBottom = nullptr, *lblLeft = nullptr, *lblRight = nullptr;
    TRPSpinEdit *seTop = nullptr, *seBottom = nullptr, *seLeft = nullptr, *seRight = nullptr;
    gui::TCheckBox* cbEqual = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;

protected:
    // The spin edits' range and the form's size; Localize stays the
    // four-sides one until a descendant's runs.
    struct TLayout {
        int32_t Min, Max;
        bool Spacing;
    };
    explicit TfrmRPFourSides(const TLayout& Layout);

private:
    bool updating_ = false;
};

class TfrmRPSpacing : public TfrmRPFourSides {
public:
    TfrmRPSpacing();
    void Localize() override;

    gui::TLabel* Label5 = nullptr;
    gui::TLabel* Label6 = nullptr;
};

} // namespace richtext
