/*
 * Passes plain texts through and escapes markup-like ones, keeping spaces and line breaks.
 */
#include "platform/gui/QtPlainText.h"

#include <QTextDocument>

namespace gui {

QString QtPlainTip(const QString& Text) {
    if (!Qt::mightBeRichText(Text)) return Text;
    return Qt::convertFromPlainText(Text, Qt::WhiteSpacePre);
}

} // namespace gui
