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
    // Loads the help document from Folder (the program's own by default).
    explicit TformHelp(const std::string& Folder);
    TformHelp();

    void RichPaneEdit1Jump(int32_t JumpId);
    // Whether the help document was read.
    bool HelpLoaded() const { return loaded_; }

    richtext::TRichPaneEdit* RichPaneEdit1;

private:
    void FormCreate(const std::string& Folder);
    bool loaded_ = false;
};

} // namespace chatapp
