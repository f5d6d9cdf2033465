// The main window's version check and news commands, and the About box.
// The version query runs on a thread of its own, so a slow or silent news
// host never holds up the window; its answer comes back on the GUI thread.
#include "app/FormChat.h"

#include "app/NewsCheckThread.h"
#include "app/NewsLibrary.h"
#include "app/VersionInfo.h"
#include "platform/gui/MessageService.h"

namespace chatapp {

namespace {

// The program's own version data; a failure leaves it empty.
TFileVersionInfo OwnVersion() {
    TFileVersionInfo info;
    try {
        ReadFileVersionInfo(ProgramFileName(), info);
    } catch (...) {
        info = {};
    }
    return info;
}

} // namespace

void TformChat::timerNovinkyTimer() {
    timerNovinky.SetEnabled(false);
    CheckNews();
}

void TformChat::CheckNews() {
    if (newsCheck_) return; // one query per start
    const TFileVersionInfo info = OwnVersion();
    const std::string params =
        "password=qx58Tr31k09\r\nproductId=2\r\nproductName=" + info.ProductName +
        "\r\nfileVersion=" + info.FileVersion;
    newsCheck_ = std::make_unique<TNewsCheckThread>(
        NewsQueryUrl, params, [this, current = info.FileVersion](const std::string& answer) {
            if (IsNewerVersion(answer, current)) ShowNews(NewsDocumentUrl);
        });
    newsCheck_->Start();
}

void TformChat::btnVersionClick() {
    timerNovinky.SetEnabled(false);
    ShowNews(NewsDocumentUrl);
}

void TformChat::Lastversion1Click() {
    ShowNews(NewsDocumentUrl);
}

void TformChat::Oaplikaci1Click() {
    const TFileVersionInfo info = OwnVersion();
    gui::MessageService().MessageDlg(info.ProductName + "\rVersion: " + info.FileVersion +
                                         "\rPopis je na adrese " + ProductPageUrl + "\r" +
                                         CopyrightNotice,
                                     "Info", gui::mtInformation, gui::mbOK);
}

} // namespace chatapp
