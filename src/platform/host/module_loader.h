// The program's modules (chirovista-print.so, chirovista-window.so) hold
// what needs large libraries, so that a run that does not use them never
// loads those libraries. Each gives one table of entry points.
#pragma once

#include <string>
#include <string_view>

namespace chirovista {

// The table `symbol` of module `name`, found beside the program (a build
// tree) or in the prefix's lib/chirovista/modules (an installed program in
// bin/ or games/); null when neither has it, with each place's reason in
// `why`. The module stays loaded for the rest of the run.
const void* LoadModuleEntries(std::string_view name, const char* symbol,
                              std::string& why);

}  // namespace chirovista
