// Links the table item into the RPF reader's fuzz target, so that table
// records are read rather than skipped as an unknown item kind.
#include "richtext/table/RPTableItem.h"

namespace {
[[maybe_unused]] const bool tablesRegistered = richtext::TRPTableItemInfo::StaticClass() != nullptr;
} // namespace
