#include "flow/title_screen.h"

namespace chirovista {

// Drawn in full by the title issue; for now the screen stays as cleared.
void ShowTitleScreen(Platform& /*platform*/) {}

}  // namespace chirovista
