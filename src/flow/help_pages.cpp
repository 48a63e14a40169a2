#include "flow/help_pages.h"

namespace chirovista {

void ShowHelpPages(Platform& /*platform*/) {}

}  // namespace chirovista
