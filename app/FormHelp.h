// The help window: a read-only editor showing the help document
// "help.rpf" from the program's folder, or a line saying that it is
// missing. A clicked link opens only as a web or mail address.
#pragma once

#include "platform/gui/Forms.h"
#include "richtext/editor/RichPaneEdit.h"
#include "richtext/model/RPStyle.h"

#include <string>

namespace chatapp {

// The help document's file name beside the program.
extern const char* const HelpFileName;

// The style sheet is a base, so that it outlives the editor that uses it.
struct TformHelpStyles {
    richtext::TRPStyle RPStyle1;
};

class TformHelp : public TformHelpStyles, public gui::TForm {
public:
    // The help document is read from Folder (the program's own by
    // default) when the window is first shown, not with the program.
    explicit TformHelp(const std::string& Folder);
    TformHelp();

    // Shows the window modally, with its document.
    void Execute();
    void RichPaneEdit1Jump(int32_t JumpId);
    // Reads the help document unless done before; whether it was read.
    bool LoadHelp();

    richtext::TRichPaneEdit* RichPaneEdit1;

private:
    std::string folder_;
    bool tried_ = false;
    bool loaded_ = false;
};

} // namespace chatapp
