// A message service for tests: records every message box (its text and
// caption in UTF-8) and answers OK, or Answer when the box asks a question.
// OnShown runs while a box is up, as what a real box would set off. It is
// in use while it lives.
#pragma once

#include "platform/gui/MessageService.h"
#include "platform/rtl/CodePage.h"

#include <functional>
#include <string>
#include <vector>

class RecordingMessages : public gui::TMessageService {
public:
    RecordingMessages() { gui::SetMessageService(this); }
    ~RecordingMessages() override { gui::SetMessageService(nullptr); }
    gui::TModalResult MessageDlg(const std::string& Text, const std::string& Caption,
                                 gui::TMsgDlgType, uint32_t Buttons) override {
        Texts.push_back(rtl::AnsiToUtf8(Text));
        Captions.push_back(rtl::AnsiToUtf8(Caption));
        if (OnShown) OnShown();
        return Buttons & gui::mbYes ? Answer : gui::mrOk;
    }
    std::vector<std::string> Texts;
    std::vector<std::string> Captions;
    std::function<void()> OnShown;
    gui::TModalResult Answer = gui::mrYes;
};
