#include "platform/printers/queue_name.h"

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
