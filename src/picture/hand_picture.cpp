#include "picture/hand_picture.h"

namespace chirovista {

void PrepareHandPanel(Platform& /*platform*/) {}

}  // namespace chirovista
