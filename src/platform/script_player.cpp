#include "platform/script_player.h"

namespace chirovista {
namespace {

void Apply(const std::vector<PrinterDirective>& directives,
           SimulatedPrinter& printer) {
  for (const PrinterDirective& d : directives)
    printer.SetState(d.state, d.bytes);
}

}  // namespace

void ScriptPlayer::TypeNext(KeyBuffer& keys, SimulatedPrinter& printer,
                            const std::function<void(const Key&)>& typed) {
  const ScriptStroke& stroke = script_.strokes[next_++];
  Apply(stroke.directives, printer);
  for (const Key& key : stroke.keys) {
    keys.Push(key);
    typed(key);
  }
}

void ScriptPlayer::Finish(SimulatedPrinter& printer) {
  if (finished_) return;
  finished_ = true;
  Apply(script_.trailing, printer);
}

}  // namespace chirovista
