/*
 * Loads a picture file and turns a failed load into an error box, so that a caller has only to
 * test the result for null and need not report the failure itself.
 */
#include "richtext/actions/dialogs/RPChosenPicture.h"

#include "platform/gui/MessageService.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/actions/lang/RPAMessageNumbers.h"
#include "richtext/interchange/RPPictureFile.h"

namespace richtext {

namespace {
constexpr int MsgCannotLoad = 228;
} // namespace

std::unique_ptr<gui::TGraphic> RPALoadChosenPicture(const std::string& FileName) {
    std::unique_ptr<gui::TGraphic> picture = RPLoadPictureFile(FileName);
    if (!picture)
        gui::MessageService().MessageDlg(RPAGetMessage(MsgCannotLoad), RPAGetMessage(MsgError),
                                         gui::mtError, gui::mbOK);
    return picture;
}

} // namespace richtext
