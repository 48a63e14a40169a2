// The command line of the installed program: options, errors and files.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Outcome RunProgramWith(const std::vector<std::string>& args) {
  // Tests run in parallel processes: each keeps its own output files.
  const std::string dir =
      ::testing::TempDir() + "/" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(dir);
  std::string command = Quote(CHIROVISTA_BINARY);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " >" + dir + "/cli-out 2>" + dir + "/cli-err </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir + "/cli-out"),
          ReadFile(dir + "/cli-err")};
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, HelpAndVersion) {
  const Outcome help = RunProgramWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: chirovista [OPTIONS]"), std::string::npos);
  for (const char* option :
       {"--headless", "--keys", "--keys-file", "--trace", "--printer", "--date",
        "--no-ega", "--scale", "--fullscreen", "--aspect", "--mute",
        "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Outcome version = RunProgramWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "chirovista " CHIROVISTA_PROJECT_VERSION "\n");
}

TEST(CommandLine, BadInputIsOneLineAndExitTwo) {
  const std::string file = ::testing::TempDir() + "/cli-a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    const char* names;
  };
  const std::vector<Case> cases = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--headless", "--date", "2026-02-30"}, "2026-02-30"},
      {{"--headless", "--date"}, "--date"},
      {{"--headless", "--keys", "ab{Bogus}"}, "{Bogus}"},
      {{"--headless", "--keys-file", "/nonexistent/keys"}, "/nonexistent/keys"},
      {{"--headless", "--trace", file + "/sub"}, "cli-a-file/sub"},
      {{"--scale", "0"}, "--scale"},
      {{"--aspect", "16:9"}, "16:9"},
      {{"--headless=yes"}, "--headless"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunProgramWith(c.args);
    EXPECT_EQ(outcome.status, 2) << c.names;
    EXPECT_EQ(Lines(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.names), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(CommandLine, HeadlessRunWritesTraceAndAppendsThePrintout) {
  namespace fs = std::filesystem;
  const std::string dir = ::testing::TempDir() + "/cli-trace/deeper";
  fs::remove_all(::testing::TempDir() + "/cli-trace");
  const std::string printout = ::testing::TempDir() + "/cli-printout.txt";
  std::ofstream(printout, std::ios::binary) << "EARLIER";
  const Outcome run = RunProgramWith(
      {"--headless", "--keys", "{Enter} [00000000] P {Enter} N", "--trace", dir,
       "--printer", printout, "--date", "2000-01-01"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "chirovista: the printout went to " +
                         std::filesystem::absolute(printout).string() + "\n");
  const std::string printed = ReadFile(printout);
  EXPECT_EQ(printed.substr(0, 9), "EARLIER\r\n");
  EXPECT_NE(printed.find("YOUR PALM READING ANALYSIS ON 01-01-2000"),
            std::string::npos);
  for (const char* name :
       {"screen-0001.png", "screen-0001.txt", "screen-0003.png",
        "screen-0004.txt", "events.log"}) {
    EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
  }
  EXPECT_FALSE(fs::exists(dir + "/screen-0007.png"));
  // The title's picture as the PNG shows it: light blue around the boxes,
  // black inside, the green frame.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(
      png_image_begin_read_from_file(&png, (dir + "/screen-0001.png").c_str()),
      0);
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0);
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 350u);
  auto at = [&](int x, int y) {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  for (int x = 0; x < 640; x += 13) {
    EXPECT_EQ(at(x, 19 * 14 + 5), (std::array<int, 3>{85, 85, 255}))
        << x;  // row 20
  }
  EXPECT_EQ(at(200, 120), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(at(19 * 8 + 3, 5 * 14 + 7), (std::array<int, 3>{0, 170, 0}));
  const std::string text = ReadFile(dir + "/screen-0001.txt");
  EXPECT_EQ(Lines(text), 25);
  EXPECT_NE(text.find("<I> FOR INFO.... <ENTER> TO CONTINUE"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir + "/events.log"),
            "idle 1\nkey {Enter}\nidle 2\nkey 0\nkey 0\nkey 0\nkey 0\nkey 0\n"
            "key 0\nkey 0\nkey 0\nidle 3\nkey P\nprinter open\nidle 4\n"
            "key {Enter}\nidle 5\nkey N\n"
            "printer close\nexit 0\n");
}

TEST(CommandLine, UsedUpScriptIsExitThreeWithOneLine) {
  const Outcome run = RunProgramWith({"--headless", "--keys", "{Enter}"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(Lines(run.err), 1);
  EXPECT_NE(run.err.find("used up"), std::string::npos);
}

TEST(CommandLine, UnopenablePrinterIsTheProgramsOwnBusiness) {
  const Outcome run =
      RunProgramWith({"--headless", "--keys", "{Enter} [00000000] P {Esc}",
                      "--printer", "/nonexistent-dir/printout.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
