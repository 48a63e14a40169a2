// The CPU cost of building and sending a full printout, the printer itself
// aside (the bytes go to memory).
#include <benchmark/benchmark.h>

#include "platform/devices/platform.h"
#include "platform/headless/headless_backend.h"
#include "platform/printers/printer_targets.h"
#include "reading/palm_reading.h"
#include "report/printer_report.h"

namespace chirovista {
namespace {

void BM_FullFiftyParagraphPrintout(benchmark::State& state) {
  PalmReading reading;
  for (LineMarks& marks : reading.lines) marks.fill(Mark::kYes);
  HeadlessBackend backend;
  MemoryTarget target;
  Platform platform(backend, target, {});
  platform.SetGraphicsMode();
  for (auto _ : state) {
    target.data.clear();
    SendPrintout(platform, reading);
    benchmark::DoNotOptimize(target.data.data());
  }
  state.counters["bytes"] = static_cast<double>(target.data.size());
}
BENCHMARK(BM_FullFiftyParagraphPrintout);

}  // namespace
}  // namespace chirovista
