// The user's folders as their settings file names them.
#include "platform/host/user_dirs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace chirovista {
namespace {

struct SettingsCase {
  const char* settings;
  std::optional<std::string> pictures;
};

// Read as a shell reads the file when it sources it, as the desktop's own
// reader does.
const std::vector<SettingsCase>& SettingsCases() {
  static const std::vector<SettingsCase> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
      {"# a comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
       "  XDG_PICTURES_DIR=\"/srv/pictures\"\n",
       "/srv/pictures"},
      // The folder disabled: home itself.
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/u"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"\n",
       "/home/u/My \"Pictures\""},
      // The last line of a key holds.
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
       "/home/u/B"},
      // Unquoted, braced, single-quoted, relative (to where it runs), with
      // a comment after.
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", "/home/u/Pictures"},
      {"XDG_PICTURES_DIR=/srv/My\\ Pictures # shared\n", "/srv/My Pictures"},
      {"XDG_PICTURES_DIR=\"${HOME}/Pictures\"\n", "/home/u/Pictures"},
      {"XDG_PICTURES_DIR='$HOME/Pictures'\n", "$HOME/Pictures"},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", "Pictures"},
      {"XDG_PICTURES_DIR=Pictures/\n", "Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME\"/\"Photos and more\"\n",
       "/home/u/Photos and more"},
      // Not set: empty, never closed, commented out, another key.
      {"XDG_PICTURES_DIR=\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
      {"#XDG_PICTURES_DIR=\"/srv/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIRECTORY=\"/srv/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  return cases;
}

TEST(UserDirs, TheSettingsFileNamesTheFolders) {
  for (const SettingsCase& c : SettingsCases()) {
    EXPECT_EQ(UserDirFromSettings(c.settings, "PICTURES", "/home/u"),
              c.pictures)
        << c.settings;
  }
  // Without a home, $HOME is empty.
  EXPECT_EQ(
      UserDirFromSettings("XDG_PICTURES_DIR=\"$HOME/P\"\n", "PICTURES", ""),
      "/P");
}

// The same cases through the desktop's own reader, where it is installed.
TEST(UserDirs, ReadAsTheDesktopsOwnReaderReadsThem) {
  if (std::system("command -v xdg-user-dir >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xdg-user-dir (Debian's xdg-user-dirs) is not installed";
  }
  const testing::ScratchDir dir;
  for (const SettingsCase& c : SettingsCases()) {
    testing::WriteWholeFile(dir / "user-dirs.dirs", c.settings);
    std::string said;
    const std::string command = "cd '" + dir.path() +
                                "' && HOME=/home/u XDG_CONFIG_HOME='" +
                                dir.path() + "' xdg-user-dir PICTURES";
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, pipe) != nullptr) said += line;
      ::pclose(pipe);
    }
    while (!said.empty() && (said.back() == '\n' || said.back() == '/')) {
      said.pop_back();
    }
    // Its own fallback for a folder not set is home; a file the shell
    // cannot read gives nothing at all.
    if (c.pictures) {
      EXPECT_EQ(said, *c.pictures) << c.settings;
    } else {
      EXPECT_TRUE(said == "/home/u" || said.empty()) << c.settings << said;
    }
  }
}
}  // namespace
}  // namespace chirovista
