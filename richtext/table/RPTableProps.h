// The published properties of tables and cells by name: one property
// table per class, through which the component stream writes and reads
// them and code sets them by name. Each entry's Data says what a change
// affects (the table's width, its size).
#pragma once

#include "platform/rtl/PropTable.h"

#include <cstdint>

namespace richtext {

class TRPTableItemInfo;
class TRPTableCellData;

constexpr uint32_t rpppChangesWidth = 0x1;
constexpr uint32_t rpppChangesSize = 0x2;

rtl::TPropTable<TRPTableItemInfo> RPTableProps();
rtl::TPropTable<TRPTableCellData> RPTableCellProps();

} // namespace richtext
