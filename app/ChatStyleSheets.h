// The style sheets of the chat's rich-text panes: the plain sheet (one text
// style "Normal" in Arial, one paragraph style "Left") that the help window
// shows its document with, and the sheets of the message editor and the
// viewer built on it. A sent body carries the editor's sheet, so it holds
// only what a message needs.
#pragma once

#include "richtext/model/RPStyle.h"

namespace chatapp {

void SetUpPlainSheet(richtext::TRPStyle& Sheet);
// The plain sheet, fully redrawn, links red under the mouse, lime
// checkpoints.
void SetUpEditorSheet(richtext::TRPStyle& Sheet);
// The editor's sheet with a second, bold "Normal" that is not standard.
void SetUpViewerSheet(richtext::TRPStyle& Sheet);

} // namespace chatapp
