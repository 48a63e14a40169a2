#include "platform/ega/columns.h"

namespace chirovista {

std::string NumericForm(long number) {
  // The magnitude in unsigned arithmetic: -LONG_MIN does not fit a long.
  const unsigned long magnitude = number < 0
                                      ? 0UL - static_cast<unsigned long>(number)
                                      : static_cast<unsigned long>(number);
  return (number < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

}  // namespace chirovista
