// What the command line and the print server both ask of a queue's name,
// apart from the printing libraries, which the program loads only to print.
#include <string>
#include <string_view>

#include "platform/host/cups_target.h"

namespace chirovista {
namespace {

// The longest name a print server takes.
constexpr std::size_t kMaxQueueName = 127;

}  // namespace

std::string CupsQueueNameProblem(std::string_view name) {
  if (name.size() > kMaxQueueName) {
    return "is longer than " + std::to_string(kMaxQueueName) + " bytes";
  }
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127 || c == '/' || c == '\\' || c == '#' ||
        c == '?' || c == '\'' || c == '"') {
      return "holds a character no print queue's name has";
    }
  }
  return {};
}

}  // namespace chirovista
