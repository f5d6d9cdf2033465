// The message box, through one replaceable service: the application shows
// real boxes, tests install a service that records what was asked and
// answers at once, so nothing ever blocks a test. (The beep is Beep.h's.)
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gui {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box (bits) and its answers.
constexpr uint32_t mbYes = 0x1;
constexpr uint32_t mbNo = 0x2;
constexpr uint32_t mbOK = 0x4;
constexpr uint32_t mbCancel = 0x8;
enum TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

class TMessageService {
public:
    virtual ~TMessageService() = default;
    // Texts are code-page texts; answers the button pressed.
    virtual TModalResult MessageDlg(const std::string& Text, const std::string& Caption,
                                    TMsgDlgType Type, uint32_t Buttons);
};

// The service in use (the platform's own until another is set).
TMessageService& MessageService();
// Installs a service (not owned; nullptr goes back to the platform's).
void SetMessageService(TMessageService* Service);

// The caption of a message box's button (mbYes, mbNo, mbOK or mbCancel) in
// the application's language; an empty answer keeps the desktop's own.
using TMessageButtonCaptions = std::function<std::u16string(uint32_t Button)>;
// Installs the captions the platform's boxes use (empty: the desktop's).
void SetMessageButtonCaptions(TMessageButtonCaptions Captions);

} // namespace gui
