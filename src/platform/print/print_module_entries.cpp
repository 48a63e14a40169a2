// The print queues' module's entry points (chirovista-print.so): the
// targets that need the print server's client. The program's own code they
// call is the program's, exported by it.
#include <string>

#include "platform/print/cups_target.h"
#include "platform/printers/print_module.h"

namespace {

chirovista::PrinterTarget* MakeQueue(const std::string& queue,
                                     chirovista::Paper paper,
                                     const std::string& font,
                                     const chirovista::Interrupt* interrupt,
                                     chirovista::PrinterWaits waits) {
  return new chirovista::CupsTarget(queue, paper, font, interrupt, waits);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const chirovista::PrintModuleEntries chirovista_print_entries{
    &MakeQueue, &chirovista::HasDefaultCupsQueue};
