// udbtool's commands, as a function the program and its tests call: create
// the chat client's database or one from a table description, list a
// database's tables, and dump a table's rows in an index's order.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace udbtool {

// args without the program name. Answers the exit code: 0 done, 1 the
// engine refused (its message on err), 2 a usage error.
int RunUdbTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace udbtool
