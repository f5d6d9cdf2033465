// udbtool's commands, as a function the program and its tests call: create
// the chat client's database or one from a table description, list a
// database's tables, dump a table's rows in an index's order, check a
// whole file and write the fields of a settings row.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace udbtool {

// args without the program name. Answers the exit code: 0 done, 1 the
// engine refused (its message on err), 2 a usage error, 3 the check found
// problems (one a line on out).
int RunUdbTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace udbtool
