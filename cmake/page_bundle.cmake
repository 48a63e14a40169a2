# Writes the site's main.js (cmake -P): the page's modules in one, so that
# the page asks for one script where it would ask for six, which a server
# of one connection at a time answers in turn. Each module's imports of the
# others are dropped and its exports are plain declarations, in the order
# given (each before the modules that use it, main.js last); no two of them
# declare the same name.
#   -DOUT=site/main.js -DSOURCES=keys.js;screen.js;...;main.js (paths)
set(bundle "//# allFunctionsCalledOnLoad\n")
foreach(source IN LISTS SOURCES)
  file(READ "${source}" text)
  string(REPLACE "//# allFunctionsCalledOnLoad\n" "" text "${text}")
  string(REGEX REPLACE "(^|\n)import [^\n]* from '\\./[a-z]+\\.js';\n" "\\1" text "${text}")
  string(REGEX REPLACE "(^|\n)export " "\\1" text "${text}")
  get_filename_component(name "${source}" NAME)
  string(APPEND bundle "\n// ---- ${name} ----\n${text}")
endforeach()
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
