#include "platform/printers/print_module.h"

#include <functional>
#include <string>
#include <utility>

#include "platform/devices/message.h"
#include "platform/host/module_loader.h"

namespace chirovista {
namespace {

const PrintModuleEntries* Entries() {
  static const PrintModuleEntries* entries = [] {
    std::string why;
    const auto* found = static_cast<const PrintModuleEntries*>(
        LoadModuleEntries(kPrintModuleName, kPrintModuleEntries, why));
    if (found == nullptr) {
      SayOnStderr(Concat("cannot print to print queues or PDF files: ",
                         kPrintModuleName, " is not to be had (", why, ")"));
    }
    return found;
  }();
  return entries;
}

// The real target, made at the first Open; until then, and without the
// module, nothing is loaded.
class LoadedTarget : public PrinterTarget {
 public:
  explicit LoadedTarget(
      std::function<PrinterTarget*(const PrintModuleEntries&)> make)
      : make_(std::move(make)) {}

  void Open() override {
    if (target_ == nullptr) {
      const PrintModuleEntries* entries = Entries();
      if (entries == nullptr)
        throw PrinterError{PrinterErrorKind::kUnavailable, 0};
      target_.reset(make_(*entries));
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
  std::function<PrinterTarget*(const PrintModuleEntries&)> make_;
  std::unique_ptr<PrinterTarget> target_;
};

}  // namespace

std::unique_ptr<PrinterTarget> MakeQueueTarget(std::string queue, Paper paper,
                                               std::string font,
                                               const Interrupt* interrupt,
                                               PrinterWaits waits) {
  return std::make_unique<LoadedTarget>(
      [queue = std::move(queue), paper, font = std::move(font), interrupt,
       waits](const PrintModuleEntries& entries) {
        return entries.make_queue(queue, paper, font, interrupt, waits);
      });
}

std::unique_ptr<PrinterTarget> MakePdfFileTarget(std::string path, Paper paper,
                                                 std::string font) {
  return std::make_unique<LoadedTarget>(
      [path = std::move(path), paper,
       font = std::move(font)](const PrintModuleEntries& entries) {
        return entries.make_pdf(path, paper, font);
      });
}

bool DefaultQueueExists() {
  const PrintModuleEntries* entries = Entries();
  return entries != nullptr && entries->has_default_queue();
}

}  // namespace chirovista
