// The folders a desktop keeps a user's files in (pictures, documents), as
// the user's own settings (user-dirs.dirs) name them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chirovista {

// The folder of `key` ("PICTURES", "DOCUMENTS") as `settings` (the text of
// a user-dirs.dirs file) names it, read as a shell reads the file when it
// sources it (quoted or not, $HOME as `home`, other variables from the
// environment, a relative folder from the current one); none when the
// settings do not name it, name it empty, or cannot be read.
std::optional<std::string> UserDirFromSettings(std::string_view settings,
                                               std::string_view key,
                                               std::string_view home);

// The user's folder of `key`: from $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), else ~/FALLBACK; "." without a home.
std::string UserDir(std::string_view key, std::string_view fallback);

// The user's folder of `key`, made (with its parents) when missing; empty,
// with `problem` set, when it cannot be.
std::string MadeUserDir(std::string_view key, std::string_view fallback,
                        std::string& problem);

}  // namespace chirovista
