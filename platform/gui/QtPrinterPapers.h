// The Qt side of the printer's papers, for the GUI layer and its tests: a
// device's page sizes as papers.
#pragma once

#include "platform/gui/PrinterPaper.h"

#include <QList>
#include <QPageSize>

namespace gui {

// Each size named as the device names it (in the ANSI code page) and
// numbered by its classic paper number; a size without one, or whose
// number an earlier size took, is numbered from 257 on in list order.
// Invalid sizes are left out.
std::vector<TPrinterPaper> PapersOfPageSizes(const QList<QPageSize>& Sizes);

} // namespace gui
