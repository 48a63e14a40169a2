# Writes the site's main.js (cmake -P): the page's modules in one, so that
# the page asks for one script where it would ask for six, which a server
# of one connection at a time answers in turn. Each module's imports of the
# others are dropped and its exports are plain declarations, in the order
# given (each before the modules that use it, main.js last); no two of them
# declare the same name.
# The size the screen is shown at, 4:3, is the program's (SCALER and
# DISPLAY, its headers): SHOWN_SIZE_FROM_THE_SCALER becomes [width, height].
#   -DOUT=site/main.js -DSOURCES=keys.js;screen.js;...;main.js (paths)
#   -DSCALER=src/platform/ega/scaler.h -DDISPLAY=src/platform/ega/display.h
file(STRINGS "${SCALER}" height REGEX "kShownHeight4By3 = [0-9]+;")
file(STRINGS "${DISPLAY}" width REGEX "kWidth = [0-9]+;")
string(REGEX MATCH "= [0-9]+" height "${height}")
string(REGEX MATCH "[0-9]+" height "${height}")
string(REGEX MATCH "= [0-9]+" width "${width}")
string(REGEX MATCH "[0-9]+" width "${width}")
if(NOT height OR NOT width)
  message(FATAL_ERROR "the shown size is not found in ${SCALER} and ${DISPLAY}")
endif()
set(bundle "//# allFunctionsCalledOnLoad\n")
foreach(source IN LISTS SOURCES)
  file(READ "${source}" text)
  string(REPLACE "//# allFunctionsCalledOnLoad\n" "" text "${text}")
  string(REGEX REPLACE "(^|\n)import [^\n]* from '\\./[a-z]+\\.js';\n" "\\1" text "${text}")
  string(REGEX REPLACE "(^|\n)export " "\\1" text "${text}")
  get_filename_component(name "${source}" NAME)
  string(APPEND bundle "\n// ---- ${name} ----\n${text}")
endforeach()
if(NOT bundle MATCHES "SHOWN_SIZE_FROM_THE_SCALER")
  message(FATAL_ERROR "no module takes the shown size")
endif()
string(REPLACE "SHOWN_SIZE_FROM_THE_SCALER" "[${width}, ${height}]" bundle "${bundle}")
if(bundle MATCHES "\nimport |\nexport ")
  message(FATAL_ERROR "a module's import or export is left in ${OUT}")
endif()
file(WRITE "${OUT}" "${bundle}")
# A site laid out before kept each module apart: those files go, so that
# the service worker keeps only what the page asks for.
get_filename_component(site "${OUT}" DIRECTORY)
foreach(source IN LISTS SOURCES)
  get_filename_component(name "${source}" NAME)
  if(NOT "${site}/${name}" STREQUAL "${OUT}")
    file(REMOVE "${site}/${name}")
  endif()
endforeach()
