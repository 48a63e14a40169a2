// What the command line and the print server both ask of a queue's name,
// apart from the printing libraries, which the program loads only to print.
#pragma once

#include <string>
#include <string_view>

namespace chirovista {

// Why a print server would not take `name` as a queue's name; empty when
// it would.
std::string CupsQueueNameProblem(std::string_view name);

}  // namespace chirovista
