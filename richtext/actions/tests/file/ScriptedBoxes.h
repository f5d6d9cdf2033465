// A message-box service for the action tests: it keeps what every box
// said and answers from a script, Yes once the script has run out.
#pragma once

#include "platform/gui/MessageService.h"

#include <deque>
#include <string>
#include <vector>

namespace richtext::testing {

struct ScriptedBoxes : gui::TMessageService {
    std::deque<gui::TModalResult> Answers;
    std::vector<std::string> Texts;
    gui::TModalResult MessageDlg(const std::string& Text, const std::string&, gui::TMsgDlgType,
                                 uint32_t) override {
        Texts.push_back(Text);
        if (Answers.empty()) return gui::mrYes;
        const gui::TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
};

} // namespace richtext::testing
