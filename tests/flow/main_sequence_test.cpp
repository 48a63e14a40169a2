// The main sequence end to end through the headless backend.
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/run_control.h"
#include "support/headless_run.h"

namespace chirovista::testing {
namespace {

constexpr const char* kInfoPrompt = "<I> FOR INFO.... <ENTER> TO CONTINUE";

bool ShowsFullOutputChoice(const Snapshot& s) {
  return s.Cells(10, 24, 56) == "PRINT TO SCREEN OR PRINTER  (S/P)" &&
         s.Cells(13, 29, 52) == "ENTER  <S> or <P> or <R>";
}

bool ShowsPrinterOnlyChoice(const Snapshot& s) {
  return s.Cells(10, 30, 50) == "PRINT TO PRINTER  (P)" &&
         s.Cells(13, 31, 50) == "ENTER  or <P> or <R>";
}

TEST(MainSequence, InfoPromptIgnoresOtherKeysThenEnterGoesOn) {
  const RunResult run =
      RunHeadless("x5{Space}{Up}{F1}{Code:200}{Enter}[00000000]");
  EXPECT_EQ(run.status, kExitScriptUsedUp);
  // 7 idle points at the info prompt, the life menu, the output choice and
  // the end.
  ASSERT_EQ(run.screens.size(), 10u);
  const Snapshot& prompt = run.screens.front();
  EXPECT_EQ(prompt.Cells(18, 23, 58), kInfoPrompt);
  for (const char* key : {"x", "5", "{Space}", "{Up}", "{F1}", "{Code:200}"}) {
    EXPECT_EQ(run.After(key).pixels, prompt.pixels) << "after " << key;
    EXPECT_EQ(run.After(key).palette, prompt.palette) << "after " << key;
  }
  const Snapshot& choice = run.After("0", 8);
  EXPECT_TRUE(ShowsFullOutputChoice(choice));
  EXPECT_EQ(run.Count("tone 400 2"), 0);
  // The output choice box in yellow on the blue whole-screen viewport.
  EXPECT_EQ(choice.Cells(8, 21, 22), "╔═");
  EXPECT_EQ(choice.Pixel(0, 0), 1);
  EXPECT_EQ(run.events.back(), "exit 3");
}

TEST(MainSequence, EscAtTheInfoPromptQuits) {
  const RunResult run = RunHeadless("{Esc}");
  EXPECT_EQ(run.status, kExitNormal);
  ASSERT_EQ(run.screens.size(), 2u);
  for (int y = 0; y < 350; y += 7) {
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(run.last().Pixel(x, y), 0);
  }
  EXPECT_EQ(run.events.back(), "exit 0");
}

TEST(MainSequence, FullChoiceThenScreenThenPrinterOnlyThenRunAgainPrompt) {
  const RunResult run = RunHeadless(
      "{Enter} [00000000] {Enter}5{Up}q S {Enter}{Enter} S s{Enter} P {Enter} "
      "x{Enter}1 N");
  EXPECT_EQ(run.status, kExitNormal);
  // Idle points: the info prompt, the life menu, 5 at the full choice, the
  // two waits of the screen report, 4 at the printer-only choice, the ready
  // screen, 4 at the run-again prompt; then the end.
  ASSERT_EQ(run.screens.size(), 19u);
  struct Typed {
    const char* key;
    int nth;
  };
  // The full choice, and the keys it does not name.
  for (const Typed& t :
       {Typed{"0", 8}, {"{Enter}", 2}, {"5", 1}, {"{Up}", 1}, {"q", 1}}) {
    EXPECT_TRUE(ShowsFullOutputChoice(run.After(t.key, t.nth))) << t.key;
  }
  // After the screen report only the printer is offered; S is not named.
  for (const Typed& t :
       {Typed{"{Enter}", 4}, {"S", 2}, {"s", 1}, {"{Enter}", 5}}) {
    EXPECT_TRUE(ShowsPrinterOnlyChoice(run.After(t.key, t.nth))) << t.key;
  }
  // The run-again prompt after the printout, and what it does not name.
  for (const Typed& t :
       {Typed{"{Enter}", 6}, {"x", 1}, {"{Enter}", 7}, {"1", 1}}) {
    const Snapshot& prompt = run.After(t.key, t.nth);
    EXPECT_EQ(prompt.Cells(10, 33, 46), "RUN IT AGAIN?!") << t.key;
    EXPECT_EQ(prompt.Cells(12, 37, 41), "(Y/N)") << t.key;
  }
  EXPECT_EQ(run.AllShowing("RUN IT AGAIN?!").size(), 4u);
  EXPECT_EQ(run.printed.substr(0, 2), "\r\n");  // the readiness test
  EXPECT_EQ(run.Count("printer open"), 1);
  EXPECT_EQ(run.Count("printer close"), 1);
}

TEST(MainSequence, PrinterNotReadyScreenTonesEachTimeThenGoesOn) {
  const RunResult run = RunHeadless(
      "{Enter} [00000000] {printer:off} p a b {printer:on} c {Enter} n");
  EXPECT_EQ(run.status, kExitNormal);
  EXPECT_EQ(run.Count("tone 600 1"), 3);
  EXPECT_EQ(run.Count("printer error not-ready"), 3);
  const Snapshot& not_ready = run.After("p");
  EXPECT_EQ(not_ready.Cells(10, 31, 47), "PRINTER NOT READY");
  EXPECT_EQ(not_ready.Cells(11, 28, 50), "CORRECT AND HIT ANY KEY");
  EXPECT_EQ(not_ready.Cells(13, 33, 46), "<Esc>  TO QUIT");
  // The not-ready screen stays until the report draws its ready screen.
  EXPECT_EQ(run.After("b").Cells(10, 31, 47), "PRINTER NOT READY");
  EXPECT_EQ(run.After("{Enter}", 2).Cells(10, 33, 46), "RUN IT AGAIN?!");
  EXPECT_EQ(run.printed.substr(0, 4),
            "\r\n"
            "  ");
}

TEST(MainSequence, EscAtThePrinterNotReadyScreenQuits) {
  const RunResult run =
      RunHeadless("{Enter} [00000000] {printer:unplugged} P {Esc}");
  EXPECT_EQ(run.status, kExitNormal);
  EXPECT_EQ(run.Count("tone 600 1"), 1);
  EXPECT_EQ(run.Count("printer error unavailable"), 1);
  EXPECT_EQ(run.printer_opens, 0);
}

TEST(MainSequence, RunAgainBringsTheStartUpBack) {
  for (const char* script :
       {"{Enter} [00000000] R", "{Enter} [00000000] S {Enter}{Enter} R",
        "{Enter} [00000000] P {Enter} y"}) {
    const RunResult run = RunHeadless(script);
    EXPECT_EQ(run.status, kExitScriptUsedUp) << script;
    EXPECT_EQ(run.last().Cells(18, 23, 58), kInfoPrompt) << script;
    // The title again, flooded around its boxes, and colour 0 black again.
    EXPECT_EQ(run.last().palette[0], 0) << script;
    EXPECT_EQ(run.last().Pixel(600, 340), 9) << script;
    EXPECT_EQ(run.last().Pixel(200, 120), 0) << script;
  }
}

TEST(MainSequence, NoEgaLeavesTheFailureLinesOnTheTextScreen) {
  RunSetup setup;
  setup.no_ega = true;
  const RunResult run = RunHeadless("", setup);
  EXPECT_EQ(run.status, kExitNormal);
  ASSERT_EQ(run.screens.size(), 1u);
  EXPECT_EQ(run.last().Cells(12, 21, 56),
            "You need an EGA monitor to run this!");
  EXPECT_EQ(run.last().Cells(13, 36, 42), "ABORTED");
  EXPECT_EQ(run.events, std::vector<std::string>{"exit 0"});
}

}  // namespace
}  // namespace chirovista::testing
