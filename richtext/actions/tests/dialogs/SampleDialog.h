// A small dialog on the dialog base, as the editing dialogs are made: OK
// and Cancel, labels, a check box, a radio button, a group with a label
// inside and a colour combo, captioned from the current language.
#pragma once

#include "richtext/actions/controls/RPColorCombo.h"
#include "richtext/actions/dialogs/RPBaseForm.h"
#include "richtext/actions/lang/RPALanguages.h"

// Builds a small dialog in code, with public references through which tests reach its controls.
// Place makes a control, positions it and hands it to its parent; the reference it returns stays
// valid because only ownership moves. The constructor sets up the buttons and then calls
// FormCreate, and Localize writes the captions anew from the current language.
template <class C> C& Place(gui::TWinControl& parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto control = std::make_unique<C>();
    C& ref = *control;
    ref.SetBounds(x, y, w, h);
    parent.InsertControl(std::move(control));
    return ref;
}

class SampleDialog : public richtext::TfrmRPBase {
public:
    SampleDialog()
        : Ok(Place<gui::TButton>(*this, 400, 380, 75, 25)),
          Cancel(Place<gui::TButton>(*this, 490, 380, 75, 25)),
          Left(Place<gui::TLabel>(*this, 10, 10, 100, 16)),
          Centred(Place<gui::TLabel>(*this, 10, 40, 100, 16)),
          Check(Place<gui::TCheckBox>(*this, 10, 70, 200, 20)),
          Radio(Place<gui::TRadioButton>(*this, 10, 100, 200, 20)),
          Group(Place<gui::TGroupBox>(*this, 250, 10, 300, 150)),
          Inner(Place<gui::TLabel>(Group, 20, 30, 100, 16)),
          Colour(Place<richtext::TRPColorCombo>(*this, 250, 200, 150, 22)) {
        Ok.ModalResult = gui::mrOk;
        Ok.SetDefault(true);
        Cancel.ModalResult = gui::mrCancel;
        Cancel.Cancel = true;
        Centred.SetAlignment(gui::taCenter);
        // Comes last, so that the controls are in place and set up when the base class does its
        // own work on the form.
        FormCreate();
    }
    void Localize() override {
        TfrmRPBase::Localize();
        using richtext::RPAGetMessage;
        SetFormCaption(RPAGetMessage(218));
        Ok.SetCaption(RPAGetMessage(208));
        Cancel.SetCaption(RPAGetMessage(209));
        Left.SetCaption(RPAGetMessage(1));
        Centred.SetCaption(RPAGetMessage(3));
        Check.SetCaption(RPAGetMessage(4));
        Radio.SetCaption(RPAGetMessage(5));
        Group.SetCaption(richtext::RPAGetPaddedMessage(6));
        Inner.SetCaption(RPAGetMessage(7));
    }

    // These are initialised in the order declared here, not in the order of the constructor's
    // list. Group must stay ahead of Inner, which is placed inside it.
    gui::TButton& Ok;
    gui::TButton& Cancel;
    gui::TLabel& Left;
    gui::TLabel& Centred;
    gui::TCheckBox& Check;
    gui::TRadioButton& Radio;
    gui::TGroupBox& Group;
    gui::TLabel& Inner;
    richtext::TRPColorCombo& Colour;
};
