// Plays a key script: at each idle point, the next stroke's printer
// directives, then its keys.
#pragma once

#include <cstddef>

#include "platform/devices/key_script.h"
#include "platform/devices/keys.h"
#include "platform/devices/printer.h"

namespace chirovista {

class ScriptPlayer {
 public:
  explicit ScriptPlayer(KeyScript script) : script_(std::move(script)) {}

  // True while a stroke is left to type.
  bool has_next() const { return next_ < script_.stroke_count(); }

  // Called at an idle point when has_next(): applies the next stroke's
  // directives to `printer` and pushes its keys.
  void TypeNext(KeyBuffer& keys, SimulatedPrinter& printer);

  // Called at an idle point once the script is used up: the directives
  // after its last key take effect, the first time only.
  void Finish(SimulatedPrinter& printer);

 private:
  KeyScript script_;
  // Applies the directives that come before stroke `stroke`.
  void ApplyDirectivesBefore(std::size_t stroke, SimulatedPrinter& printer);

  std::size_t next_ = 0;            // the next stroke to type
  std::size_t next_directive_ = 0;  // the next directive to apply
};

}  // namespace chirovista
