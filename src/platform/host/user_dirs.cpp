#include "platform/host/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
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

// The value of a shell assignment from `at`, as a shell that sources the
// file gives it: quoted ("..." with \\ \" \$ \` escaped, '...' as it is)
// or not (\\ escaping any character), variables expanded, up to the first
// blank outside quotes; none when a quote is not closed.
std::optional<std::string> ShellWord(std::string_view line, std::size_t at,
                                     std::string_view home) {
  std::string word;
  const auto variable = [&](std::size_t& i) {
    // `i` is at the '$'; takes $NAME or ${NAME}.
    const bool braced = i + 1 < line.size() && line[i + 1] == '{';
    std::size_t from = i + (braced ? 2 : 1), to = from;
    while (to < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[to])) != 0 ||
            line[to] == '_')) {
      ++to;
    }
    if (to == from || (braced && (to >= line.size() || line[to] != '}'))) {
      word += '$';  // not a variable: the sign itself
      return;
    }
    const std::string name(line.substr(from, to - from));
    if (name == "HOME") {
      word += home;
    } else if (const char* value = std::getenv(name.c_str())) {
      word += value;
    }
    i = braced ? to : to - 1;
  };
  for (std::size_t i = at; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') break;
    if (c == '\\') {
      if (++i < line.size()) word += line[i];
    } else if (c == '\'') {
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word += line.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("\\\"$`").find(line[i + 1]) !=
                std::string_view::npos) {
          word += line[++i];
        } else if (line[i] == '$') {
          variable(i);
        } else {
          word += line[i];
        }
      }
    } else if (c == '$') {
      variable(i);
    } else {
      word += c;
    }
  }
  return word;
}

}  // namespace

std::optional<std::string> UserDirFromSettings(std::string_view settings,
                                               std::string_view key,
                                               std::string_view home) {
  // The file is read as the desktop's own reader reads it: as shell
  // assignments, sourced.
  const std::string name = "XDG_" + std::string(key) + "_DIR=";
  std::optional<std::string> found;
  std::istringstream lines{std::string(settings)};
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, name.size(), name))
      continue;
    std::optional<std::string> path =
        ShellWord(line, start + name.size(), home);
    if (!path) continue;
    while (path->size() > 1 && path->back() == '/') path->pop_back();
    // Empty is unset; a relative folder is the shell's: from where the
    // program runs.
    found = path->empty() ? std::nullopt : path;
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
