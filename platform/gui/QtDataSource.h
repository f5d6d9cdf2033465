// The Qt side of data transfer, for the GUI layer and tests: a source that
// reads a QMimeData (kept by a guarded pointer: data that goes reads as
// empty), and the QMimeData of a drag's data, rendered when read.
#pragma once

#include "platform/gui/DataTransfer.h"

#include <memory>

class QMimeData;

namespace gui {

TDataSource DataSourceOf(const QMimeData* Mime);
// The caller owns the object (a drag takes it over).
QMimeData* NewMimeDataOf(std::shared_ptr<TDragData> Data);

} // namespace gui
