/*
 * Shows a help document in a read-only editor that fills the window. The constructor builds the
 * window and keeps the folder; the first Execute reads the document through LoadHelp, and later
 * ones show the same content again. Clicked links go from the editor's jump event to the chat's
 * link opener.
 */
#include "app/FormHelp.h"

#include "app/ChatLinks.h"
#include "app/ChatStyleSheets.h"
#include "app/ChatTexts.h"
#include "platform/rtl/FileLocks.h"
#include "platform/rtl/SharedLibrary.h"
#include "richtext/actions/dialogs/RPBaseForm.h"

#include <utility>

namespace chatapp {

using texts::Czech;

const char* const HelpFileName = "help.rpf";

TformHelp::TformHelp(const std::string& Folder) {
    SetCaption(Czech(" Nápověda"));
    SetClientSize(557, 294);
    Position = gui::poScreenCenter;
    SetUpPlainSheet(RPStyle1);
    RichPaneEdit1 = gui::PlaceControl<richtext::TRichPaneEdit>(*this, 0, 0, 557, 294);
    RichPaneEdit1->SetStyle(&RPStyle1);
    RichPaneEdit1->Options.Include(richtext::rpoTagsArePChars);
    RichPaneEdit1->SetReadOnly(true);
    RichPaneEdit1->OnJump = [this](richtext::TCustomRichPane&, int32_t id) {
        RichPaneEdit1Jump(id);
    };
    OnResize = [this](gui::TForm&) {
        RichPaneEdit1->SetBounds(0, 0, ClientWidth(), ClientHeight());
    };
    folder_ = Folder;
}

TformHelp::TformHelp() : TformHelp(rtl::ProgramDirectory()) {}

void TformHelp::Execute() {
    LoadHelp();
    ShowModal();
}

bool TformHelp::LoadHelp() {
    // The exchange sets the flag and yields its old value, so the first call goes on and later
    // ones return the stored result. A help file added after a failed first try is not picked up
    // by this window.
    if (std::exchange(tried_, true)) return loaded_;
    const std::string path = folder_ + "/" + HelpFileName;
    loaded_ = rtl::FileExists(path) && RichPaneEdit1->LoadRPF(path);
    if (!loaded_) {
        // Without its document the window says so rather than stay blank.
        RichPaneEdit1->Clear();
        RichPaneEdit1->AddText(Czech("Nápověda není k dispozici: ve složce programu chybí "
                                     "soubor help.rpf."),
                               0, 0);
    }
    RichPaneEdit1->FormatDocument();
    return loaded_;
}

void TformHelp::RichPaneEdit1Jump(int32_t JumpId) {
    // A link that cannot be opened shows nothing.
    OpenChatLink(JumpTarget(*RichPaneEdit1, JumpId));
}

} // namespace chatapp
