#include "platform/keys.h"

namespace chirovista {

std::string KeyBuffer::TakePollText() {
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  if (key.extended) {
    return std::string{'\0', static_cast<char>(key.scan)};
  }
  return std::string(1, static_cast<char>(key.code));
}

std::string KeyBuffer::TakeWaitText() {
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  return std::string(1, static_cast<char>(key.extended ? 0 : key.code));
}

}  // namespace chirovista
