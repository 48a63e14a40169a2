#!/usr/bin/env python3
"""The source's layers point one way.

Every #include under SRC_DIR, quoted or angled, with or without a folder, is
resolved as the compiler resolves it (the including file's folder, then
SRC_DIR, then the system) to the project file or the library header it names.
A folder of more than MOST_FILES_IN_A_FOLDER source files fails too. An
include fails when it points up or sideways among the layers, or names a
header its layer may not use: the EGA model takes no OS or library header at
all, library headers stay in the host and in their backend.

Usage: layers_check.py SRC_DIR
"""

import os
import re
import sys

# What each folder may include besides its own files: project folders, then
# kinds of outside header. The top (src/ itself) is listed per file.
PROGRAM = ["platform/ega", "platform/devices", "platform/core"]
LAYERS = {
    "platform/ega": ([], ["std", "compiler"]),
    "platform/devices": (["platform/ega"], ["std"]),
    "platform/core": (["platform/ega", "platform/devices"], ["std"]),
    "platform/host": (PROGRAM, ["std", "os", "png"]),
    "platform/printers": (PROGRAM + ["platform/host"], ["std", "os"]),
    # The printing module: only the program's loader names it, by file.
    "platform/print": (PROGRAM + ["platform/host", "platform/printers"],
                       ["std", "os", "cups", "freetype", "zlib"]),
    "platform/headless": (PROGRAM, ["std"]),
    "platform/sdl": (PROGRAM + ["platform/host", "platform/access"],
                     ["std", "os", "sdl", "dbus", "speechd", "x11"]),
    # The window's accessible side: its interface (for the window) and the
    # module that serves it through ATK.
    "platform/access": ([], ["std", "atk", "glib"]),
    "platform/web": (PROGRAM, ["std", "emscripten"]),
    "platform/terminal": (PROGRAM + ["platform/host"],
                          ["std", "os", "terminfo"]),
    "reading": (PROGRAM, ["std"]),
    "screen": (PROGRAM + ["reading"], ["std"]),
    "picture": (PROGRAM + ["reading", "screen"], ["std"]),
    "menus": (PROGRAM + ["reading", "screen"], ["std"]),
    "report": (PROGRAM + ["reading", "screen"], ["std"]),
    "flow": (PROGRAM + ["reading", "screen", "picture", "menus", "report"],
             ["std"]),
}
EVERYTHING_BELOW = PROGRAM + ["reading", "screen", "picture", "menus",
                              "report", "flow"]
TOP = {
    "main.cpp": (EVERYTHING_BELOW + ["platform/host", "platform/printers",
                                     "platform/headless",
                                     "platform/sdl", "platform/terminal", "."],
                 ["std", "os"]),
    "options.cpp": (EVERYTHING_BELOW + ["platform/printers", "."], ["std"]),
    "options.h": (EVERYTHING_BELOW + ["platform/printers", "."], ["std"]),
    "web_main.cpp": (EVERYTHING_BELOW + ["platform/web"],
                     ["std", "emscripten"]),
}

MOST_FILES_IN_A_FOLDER = 20

KIND_NAMES = {"std": "the C++ library", "compiler": "the compiler",
              "os": "the OS", "cups": "libcups", "zlib": "zlib",
              "freetype": "FreeType", "png": "libpng", "sdl": "SDL",
              "emscripten": "emscripten", "dbus": "libdbus",
              "speechd": "speech-dispatcher's client",
              "terminfo": "terminfo (libtinfo)", "atk": "ATK and its bridge",
              "glib": "GLib", "x11": "X11's key names"}
# Libraries whose types stay inside the .cpp that talks to them.
HIDDEN = {"cups", "freetype", "zlib", "png", "dbus", "speechd", "terminfo",
          "atk", "glib", "x11"}

STD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
cfloat charconv chrono cinttypes climits clocale cmath codecvt compare
complex concepts condition_variable coroutine csetjmp csignal cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits
list locale map memory memory_resource mutex new numbers numeric optional
ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant
vector version
""".split())
OS = set("""
unistd.h fcntl.h poll.h spawn.h pthread.h dlfcn.h signal.h termios.h
errno.h time.h dirent.h pwd.h limits.h termios.h
""".split())
COMPILER = set("emmintrin.h immintrin.h xmmintrin.h tmmintrin.h smmintrin.h"
               .split())


def outside_kind(name):
    """The kind of an outside header, or None when nothing known is named."""
    if name in STD:
        return "std"
    if name in COMPILER:
        return "compiler"
    if name in OS or name.startswith(("sys/", "linux/")):
        return "os"
    if name.startswith("cups/"):
        return "cups"
    if name == "ft2build.h" or name.startswith(("FT_", "freetype")):
        return "freetype"
    if name in ("zlib.h", "zconf.h"):
        return "zlib"
    if name in ("png.h", "pngconf.h"):
        return "png"
    if name == "SDL.h" or name.startswith("SDL2/") or name.startswith("SDL_"):
        return "sdl"
    if name.startswith("dbus/"):
        return "dbus"
    if name == "libspeechd.h" or name.startswith("speech-dispatcher/"):
        return "speechd"
    if name == "emscripten.h" or name.startswith("emscripten/"):
        return "emscripten"
    if name == "term.h":
        return "terminfo"
    if name in ("atk-bridge.h",) or name.startswith("atk/"):
        return "atk"
    if name in ("glib.h",) or name.startswith(("gio/", "glib/")):
        return "glib"
    if name.startswith("X11/keysym"):
        return "x11"
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|([A-Z_0-9]+))')


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1])
        return 2
    src = os.path.realpath(sys.argv[1])
    files = []
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(root, name), src))
    faults = []
    # A folder is a room one reads whole: past this many files it wants
    # splitting by what its files are for.
    per_folder = {}
    for rel in files:
        per_folder.setdefault(os.path.dirname(rel) or ".", []).append(rel)
    for folder, names in sorted(per_folder.items()):
        if folder != "." and len(names) > MOST_FILES_IN_A_FOLDER:
            faults.append(f"{folder}: {len(names)} source files, more than "
                          f"{MOST_FILES_IN_A_FOLDER}")
    for rel in sorted(files):
        folder = os.path.dirname(rel) or "."
        if folder == ".":
            rule = TOP.get(rel)
        else:
            rule = LAYERS.get(folder)
            if rule is not None:
                rule = (rule[0] + [folder], rule[1])
        if rule is None:
            faults.append(f"{rel}: {folder} has no place among the layers")
            continue
        folders, kinds = rule
        with open(os.path.join(src, rel), encoding="utf-8") as text:
            lines = text.read().splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, angled, macro = match.groups()
            name = quoted or angled or macro
            where = f"{rel}:{number}: {line.strip()}"
            places = []
            if quoted:
                places.append(os.path.join(os.path.dirname(rel), name))
            if quoted or angled:
                places.append(name)
            target = next((os.path.normpath(p) for p in places
                           if os.path.isfile(os.path.join(src, p))), None)
            if target is not None:
                target_folder = os.path.dirname(target) or "."
                if target_folder not in folders:
                    faults.append(f"{where}: names {target}, in "
                                  f"{target_folder}, a layer {folder} "
                                  "must not use")
                continue
            kind = outside_kind(name)
            if kind is None:
                faults.append(f"{where}: names no project file and no "
                              "header the layers know")
            elif kind not in kinds:
                faults.append(f"{where}: a header of {KIND_NAMES[kind]}, "
                              f"which {folder} must not use")
            elif kind in HIDDEN and rel.endswith(".h"):
                faults.append(f"{where}: a header of {KIND_NAMES[kind]} in "
                              "a header: it belongs in the .cpp that uses "
                              "the library")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} includes point the wrong way")
        return 1
    print(f"every include of {len(files)} files points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
