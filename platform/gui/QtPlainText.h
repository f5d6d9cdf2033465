// Texts that Qt shows as tips: Qt takes a text that looks like markup for
// rich text, rendering it and fetching the pictures it names, while the
// platform's hints are plain texts that may come from another user.
#pragma once

#include <QString>

namespace gui {

// The tip for a plain text: the text itself, or, when Qt would read it as
// markup, the markup that shows it as written.
QString QtPlainTip(const QString& Text);

} // namespace gui
