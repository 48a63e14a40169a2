#include "platform/columns.h"

namespace chirovista {

std::string NumericForm(long number) {
  std::string digits =
      std::to_string(number < 0 ? -static_cast<long long>(number)
                                : static_cast<long long>(number));
  return (number < 0 ? "-" : " ") + digits + " ";
}

}  // namespace chirovista
