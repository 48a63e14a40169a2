#include "platform/devices/script_player.h"

namespace chirovista {

void ScriptPlayer::ApplyDirectivesBefore(std::size_t stroke,
                                         SimulatedPrinter& printer) {
  const std::vector<PrinterDirective>& directives = script_.directives;
  while (next_directive_ < directives.size() &&
         directives[next_directive_].before_stroke <= stroke) {
    const PrinterDirective& d = directives[next_directive_++];
    printer.SetState(d.state, d.bytes);
  }
}

void ScriptPlayer::TypeNext(KeyBuffer& keys, SimulatedPrinter& printer) {
  ApplyDirectivesBefore(next_, printer);
  for (const Key& key : script_.StrokeKeys(next_)) keys.Push(key);
  ++next_;
}

void ScriptPlayer::Finish(SimulatedPrinter& printer) {
  ApplyDirectivesBefore(script_.stroke_count(), printer);
}

}  // namespace chirovista
