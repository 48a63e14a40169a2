#include "platform/printers/print_module.h"

#include <functional>
#include <string>
#include <utility>

#include "platform/devices/message.h"
#include "platform/host/module_loader.h"

namespace chirovista {
namespace {

// A module's entries, loaded once; none, said once, where it is not to be
// had.
template <typename Entries>
const Entries* Loaded(const char* name, const char* symbol,
                      const char* what) {
  std::string why;
  const auto* found =
      static_cast<const Entries*>(LoadModuleEntries(name, symbol, why));
  if (found == nullptr) {
    SayOnStderr(Concat("cannot print to ", what, ": ", name,
                       " is not to be had (", why, ")"));
  }
  return found;
}

const PrintModuleEntries* QueueEntries() {
  static const PrintModuleEntries* entries = Loaded<PrintModuleEntries>(
      kPrintModuleName, kPrintModuleEntries, "print queues");
  return entries;
}

const PdfModuleEntries* PdfEntries() {
  static const PdfModuleEntries* entries = Loaded<PdfModuleEntries>(
      kPdfModuleName, kPdfModuleEntries, "PDF files");
  return entries;
}

// The real target, made at the first Open; until then, and without the
// module, nothing is loaded.
class LoadedTarget : public PrinterTarget {
 public:
  // `make` loads the module and makes the target; null: no module.
  explicit LoadedTarget(std::function<PrinterTarget*()> make)
      : make_(std::move(make)) {}

  void Open() override {
    if (target_ == nullptr) {
      target_.reset(make_());
      if (target_ == nullptr) {
        throw PrinterError{PrinterErrorKind::kUnavailable, 0};
      }
    }
    target_->Open();
  }
  void Write(std::span<const std::uint8_t> bytes) override {
    if (target_ == nullptr)
      throw PrinterError{PrinterErrorKind::kUnavailable, 0};
    target_->Write(bytes);
  }
  Delivery Finish() override {
    return target_ ? target_->Finish() : Delivery{};
  }
  bool Settle() override { return target_ ? target_->Settle() : true; }
  void Close() override {
    if (target_) target_->Close();
  }

 private:
  std::function<PrinterTarget*()> make_;
  std::unique_ptr<PrinterTarget> target_;
};

}  // namespace

std::unique_ptr<PrinterTarget> MakeQueueTarget(std::string queue, Paper paper,
                                               std::string font,
                                               const Interrupt* interrupt,
                                               PrinterWaits waits) {
  return std::make_unique<LoadedTarget>(
      [queue = std::move(queue), paper, font = std::move(font), interrupt,
       waits]() -> PrinterTarget* {
        const PrintModuleEntries* entries = QueueEntries();
        return entries == nullptr
                   ? nullptr
                   : entries->make_queue(queue, paper, font, interrupt, waits);
      });
}

std::unique_ptr<PrinterTarget> MakePdfFileTarget(std::string path, Paper paper,
                                                 std::string font) {
  return std::make_unique<LoadedTarget>(
      [path = std::move(path), paper,
       font = std::move(font)]() -> PrinterTarget* {
        const PdfModuleEntries* entries = PdfEntries();
        return entries == nullptr ? nullptr
                                  : entries->make_pdf(path, paper, font);
      });
}

bool DefaultQueueExists() {
  const PrintModuleEntries* entries = QueueEntries();
  return entries != nullptr && entries->has_default_queue();
}

}  // namespace chirovista
