// The user's folders as their settings file names them.
#include "platform/host/user_dirs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace chirovista {
namespace {

TEST(UserDirs, TheSettingsFileNamesTheFolders) {
  struct Case {
    const char* settings;
    std::optional<std::string> pictures;
  };
  const std::vector<Case> cases = {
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
      // Forms the file may not hold are not read as paths.
      {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"${HOME}/Pictures\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
      {"#XDG_PICTURES_DIR=\"/srv/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIRECTORY=\"/srv/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserDirFromSettings(c.settings, "PICTURES", "/home/u"),
              c.pictures)
        << c.settings;
  }
  // Without a home, $HOME names nothing.
  EXPECT_EQ(
      UserDirFromSettings("XDG_PICTURES_DIR=\"$HOME/P\"\n", "PICTURES", ""),
      std::nullopt);
}

}  // namespace
}  // namespace chirovista
