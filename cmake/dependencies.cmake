# The libraries and fonts the native build needs, each with the Debian
# package that gives it when it is missing.
find_package(Freetype)
if(NOT FREETYPE_FOUND)
  message(FATAL_ERROR "FreeType is missing: install Debian's libfreetype-dev")
endif()
find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "zlib is missing: install Debian's zlib1g-dev")
endif()
find_package(PNG)
if(NOT PNG_FOUND)
  message(FATAL_ERROR "libpng is missing: install Debian's libpng-dev")
endif()
find_package(SDL2 CONFIG)
if(NOT SDL2_FOUND)
  message(FATAL_ERROR "SDL2 is missing: install Debian's libsdl2-dev")
endif()
find_package(Threads REQUIRED)
# The window's speech: the session bus's client (linked into the window
# module, to follow the desktop's screen reader) and speech-dispatcher's
# client header (its library is loaded only when the window speaks).
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(DBUS IMPORTED_TARGET dbus-1)
endif()
if(NOT DBUS_FOUND)
  message(FATAL_ERROR "libdbus is missing: install Debian's libdbus-1-dev "
                      "(and pkg-config)")
endif()
# The window on the accessibility bus: ATK and its bridge, in a module of
# their own (chirovista-access.so), loaded only where that bus runs.
pkg_check_modules(ACCESS IMPORTED_TARGET atk atk-bridge-2.0 gio-2.0)
if(NOT ACCESS_FOUND)
  message(FATAL_ERROR "ATK or its bridge is missing: install Debian's "
                      "libatk1.0-dev and libatk-bridge2.0-dev")
endif()
find_path(SPEECHD_INCLUDE_DIR libspeechd.h PATH_SUFFIXES speech-dispatcher)
if(NOT SPEECHD_INCLUDE_DIR)
  message(FATAL_ERROR "speech-dispatcher's client header libspeechd.h is "
                      "missing: install Debian's libspeechd-dev")
endif()
# The terminal edition asks the terminfo database what a terminal can do.
find_path(TINFO_INCLUDE_DIR term.h)
find_library(TINFO_LIBRARY tinfo)
if(NOT TINFO_INCLUDE_DIR OR NOT TINFO_LIBRARY)
  message(FATAL_ERROR "libtinfo (terminfo) is missing: install Debian's "
                      "libncurses-dev")
endif()
find_package(Cups)
if(NOT CUPS_FOUND)
  message(FATAL_ERROR "libcups is missing: install Debian's libcups2-dev")
endif()
set(CHIROVISTA_PDF_FONT
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf" CACHE FILEPATH
    "The fixed-pitch font of PDF printouts")
if(NOT EXISTS "${CHIROVISTA_PDF_FONT}")
  message(FATAL_ERROR "The font ${CHIROVISTA_PDF_FONT} is missing: install "
                      "Debian's fonts-dejavu-core package, or set "
                      "CHIROVISTA_PDF_FONT")
endif()
if(NOT EXISTS "${CHIROVISTA_FONT}")
  message(FATAL_ERROR "The font ${CHIROVISTA_FONT} is missing: install "
                      "Debian's fonts-pc package, or set CHIROVISTA_FONT")
endif()
