// The number dialog: one whole number in a spin edit (1..100), with the
// caption and label its caller gives. Opened through RPAInputInteger.
#pragma once

#include "richtext/actions/dialogs/RPBaseForm.h"

namespace richtext {

class TRPSpinEdit;

class TfrmInteger : public TfrmRPBase {
public:
    TfrmInteger();

    void SetValue(int32_t Value);
    // The spin edit's value, rounded.
    int32_t GetValue() const;
    void Localize() override;

    gui::TGroupBox* gb = nullptr;
    gui::TLabel* lbl = nullptr;
    TRPSpinEdit* se = nullptr;
    gui::TButton* btnOk = nullptr;
    gui::TButton* btnCancel = nullptr;
};

} // namespace richtext
