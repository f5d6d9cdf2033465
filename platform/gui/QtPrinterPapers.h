// The Qt side of the printer's papers, for the GUI layer and its tests: a
// device's page sizes as papers, its paper sources as numbered sources.
#pragma once

#include "platform/gui/PrinterPaper.h"

#include <QList>
#include <QPageSize>
#include <QPrinter>

namespace gui {

// Each size named as the device names it (in the ANSI code page) and
// numbered by its classic paper number; a size without one, or whose
// number an earlier size took, is numbered from 257 on in list order.
// Invalid sizes are left out.
std::vector<TPrinterPaper> PapersOfPageSizes(const QList<QPageSize>& Sizes);

// Automatic selection, then each other source the device lists, once,
// named and numbered by its classic bin; a source without a number is
// left out.
std::vector<TPaperSource> SourcesOfPaperSources(const QList<QPrinter::PaperSource>& Sources);
// The device's source of a classic bin number (automatic selection for a
// number it does not know).
QPrinter::PaperSource QtPaperSource(int32_t Code);

} // namespace gui
