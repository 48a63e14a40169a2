// The printer channel and the simulated printer: the bytes each line rule
// gives, the simulated states, the errno table and the numeric form.
#include "platform/devices/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/platform.h"
#include "platform/devices/run_control.h"
#include "platform/ega/columns.h"
#include "platform/headless/headless_backend.h"

namespace chirovista {
namespace {

std::string Crlf() { return "\r\n"; }

struct PrinterFixture : ::testing::Test {
  MemoryTarget target;
  SimulatedPrinter printer{target};
  std::vector<std::string> events;
  PrinterChannel channel{
      printer, [this](std::string_view e) { events.emplace_back(e); }};
};

TEST_F(PrinterFixture, LineRulesGiveTheseBytes) {
  channel.Line("");
  EXPECT_EQ(target.data, Crlf());
  target.data.clear();

  channel.Line(std::string(80, '='));
  EXPECT_EQ(target.data, std::string(80, '=') + Crlf() + Crlf());
  target.data.clear();

  channel.Line(std::string(79, 'x'));
  EXPECT_EQ(target.data, std::string(79, 'x') + Crlf());
  target.data.clear();

  channel.TabTo(21);
  channel.Line(std::string(40, 'y'));
  EXPECT_EQ(target.data, std::string(20, ' ') + std::string(40, 'y') + Crlf());
  target.data.clear();

  // The page footer.
  channel.TabTo(36);
  channel.Text("Page");
  channel.PutNumber(1);
  EXPECT_EQ(target.data, std::string(35, ' ') + "Page 1 " + Crlf());
  target.data.clear();

  // The fit rule, and TabTo behind the column.
  channel.Text(std::string(70, 'a'));
  channel.Text(std::string(11, 'b'));
  channel.TabTo(5);
  channel.Text("\xC9\xCD");  // codes above 127 go out as they are
  EXPECT_EQ(target.data, std::string(70, 'a') + Crlf() + std::string(11, 'b') +
                             Crlf() + "    \xC9\xCD");
  EXPECT_EQ(target.opens, 1);
  EXPECT_EQ(events, std::vector<std::string>{"printer open"});
  channel.Close();
  EXPECT_EQ(events.back(), "printer close");
}

TEST_F(PrinterFixture, SimulatedStatesFailWithTheirKinds) {
  struct Case {
    PrinterState state;
    PrinterErrorKind kind;
    const char* message;
  };
  const std::vector<Case> cases = {
      {PrinterState::kOff, PrinterErrorKind::kNotReady, "Device timeout"},
      {PrinterState::kFault, PrinterErrorKind::kFault, "Device fault"},
      {PrinterState::kPaperOut, PrinterErrorKind::kOutOfPaper, "Out of paper"},
      {PrinterState::kUnplugged, PrinterErrorKind::kUnavailable,
       "Device unavailable"},
  };
  for (const Case& c : cases) {
    channel.Close();
    printer.SetState(c.state);
    try {
      channel.Line("");
      ADD_FAILURE() << c.message << ": no error";
    } catch (const PrinterError& error) {
      EXPECT_EQ(error.kind, c.kind);
      EXPECT_EQ(PrinterErrorMessage(error.kind), c.message);
    }
  }
  EXPECT_EQ(PrinterErrorMessage(PrinterErrorKind::kOther), "Device I/O error");
  EXPECT_EQ(target.data, "");
  EXPECT_EQ(events.back(), "printer error unavailable");
}

TEST_F(PrinterFixture, FailAfterKeepsTheBytesBeforeIt) {
  printer.SetState(PrinterState::kFailAfter, 6);
  channel.Line("abc");
  try {
    channel.Line("defgh");
    ADD_FAILURE() << "no error";
  } catch (const PrinterError& error) {
    EXPECT_EQ(error.kind, PrinterErrorKind::kNotReady);
    EXPECT_EQ(error.bytes_sent, 6);
  }
  EXPECT_EQ(target.data, "abc\r\nd");
  EXPECT_THROW(channel.Line(""), PrinterError);  // stays not ready
  printer.SetState(PrinterState::kOn);
  channel.Line("");
  EXPECT_EQ(target.data, "abc\r\nd\r\n");
}

TEST(PrinterErrors, ErrnoTable) {
  struct Case {
    int err;
    PrinterErrorKind kind;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {ENOENT, PrinterErrorKind::kUnavailable},  // a missing directory
      {ENXIO,  PrinterErrorKind::kUnavailable},  // a device with no printer
      {ENODEV, PrinterErrorKind::kUnavailable},
      {ENOSPC, PrinterErrorKind::kOutOfPaper},   // a full disk
      {EIO,    PrinterErrorKind::kFault},
      {EAGAIN, PrinterErrorKind::kNotReady},
      {EACCES, PrinterErrorKind::kOther},        // no permission
      {EISDIR, PrinterErrorKind::kOther},        // a directory as the printer
      {ELOOP,  PrinterErrorKind::kOther},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(PrinterErrorKindOfErrno(c.err), c.kind) << std::strerror(c.err);
  }
}

TEST(NumericForm, SignOrSpaceThenDigitsThenSpace) {
  EXPECT_EQ(NumericForm(0), " 0 ");
  EXPECT_EQ(NumericForm(42), " 42 ");
  EXPECT_EQ(NumericForm(-7), "-7 ");
  EXPECT_EQ(NumericForm(LONG_MAX), " " + std::to_string(LONG_MAX) + " ");
  // Its magnitude does not fit a long.
  EXPECT_EQ(NumericForm(LONG_MIN), std::to_string(LONG_MIN) + " ");
}

}  // namespace
}  // namespace chirovista
