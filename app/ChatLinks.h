// The links the client opens: only web and mail addresses leave the
// program, so that a document can never start a local program or open a
// local file. Used by the message viewer, the message editor and the help
// window.
#pragma once

#include <cstdint>
#include <string>

namespace richtext {
class TCustomRichPane;
}

namespace chatapp {

// An http, https or mailto address without blanks or control characters;
// a mail address only with the fields a mail is written from.
bool IsOpenableLink(const std::string& Target);
// The target a clicked link carries in its tag; empty when none.
std::string JumpTarget(richtext::TCustomRichPane& Pane, int32_t JumpId);
// Opens an openable target with the desktop's program; False otherwise.
bool OpenChatLink(const std::string& Target);
// The warning that a link's target cannot be opened, naming it.
void ShowRefusedLink(const std::string& Target);

} // namespace chatapp
