// A message-box service for the dialog tests that keeps the texts shown
// and answers OK.
#pragma once

#include "platform/gui/MessageService.h"

#include <string>
#include <vector>

struct RecordedBoxes : gui::TMessageService {
    std::vector<std::string> Texts;
    gui::TModalResult MessageDlg(const std::string& Text, const std::string&, gui::TMsgDlgType,
                                 uint32_t) override {
        Texts.push_back(Text);
        return gui::mrOk;
    }
};
