#include "platform/host/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace chirovista {
namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid());
      user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    return user->pw_dir;
  }
  return "";
}

}  // namespace

std::optional<std::string> UserDirFromSettings(std::string_view settings,
                                               std::string_view key,
                                               std::string_view home) {
  const std::string name = "XDG_" + std::string(key) + "_DIR=\"";
  std::optional<std::string> found;
  std::istringstream lines{std::string(settings)};
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, name.size(), name))
      continue;
    // Quotes and backslashes in the value are escaped with a backslash.
    std::string path;
    bool closed = false;
    for (std::size_t i = start + name.size(); i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      path += line[i];
    }
    if (!closed) continue;
    if (path == "$HOME" || path.starts_with("$HOME/")) {
      if (home.empty()) continue;
      path = std::string(home) + path.substr(5);
      while (path.size() > 1 && path.back() == '/') path.pop_back();
    } else if (!path.starts_with('/')) {
      continue;
    }
    found = path;  // the last line of the key holds
  }
  return found;
}

std::string UserDir(std::string_view key, std::string_view fallback) {
  const std::string home = Home();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const bool named_config = config != nullptr && config[0] == '/';
  const std::string settings_path =
      named_config ? std::string(config) + "/user-dirs.dirs"
                   : home + "/.config/user-dirs.dirs";
  if (named_config || !home.empty()) {
    std::ifstream in(settings_path);
    std::ostringstream text;
    text << in.rdbuf();
    if (auto dir = UserDirFromSettings(text.str(), key, home)) return *dir;
  }
  if (home.empty()) return ".";
  return home + "/" + std::string(fallback);
}

std::string MadeUserDir(std::string_view key, std::string_view fallback,
                        std::string& problem) {
  std::string dir = UserDir(key, fallback);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    problem = "cannot make the folder " + dir + ": " +
              (ec ? ec.message() : std::string("not a folder"));
    return "";
  }
  return dir;
}

}  // namespace chirovista
