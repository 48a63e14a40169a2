#include "menus/option_menu.h"

namespace chirovista {

void RunOptionMenu(Platform& /*platform*/, PalmLine /*line*/,
                   LineMarks& /*marks*/) {}

}  // namespace chirovista
