# The release as the Debian source package states it, read before project():
# the version and date of debian/changelog's newest entry and
# the binary package's fields in debian/control. The program's --version,
# the metainfo, the installed changelog and both ways of packaging (cpack
# and dpkg-buildpackage) take them from there; a new release is a new
# changelog entry (dch -v VERSION).
set(DEBIAN_DIR "${CMAKE_CURRENT_LIST_DIR}/../debian")
cmake_path(NORMAL_PATH DEBIAN_DIR)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${DEBIAN_DIR}/changelog" "${DEBIAN_DIR}/control")

# The newest entry's header and trailer; a binary-only rebuild's entry (a
# distribution's binNMU) is no release of the program's and is passed over.
# (The text is read whole, not as a list: its lines hold semicolons.)
file(READ "${DEBIAN_DIR}/changelog" changelog)
set(CHIROVISTA_PACKAGE_VERSION "")
while(CHIROVISTA_PACKAGE_VERSION STREQUAL ""
      AND changelog MATCHES "^chirovista \\(([^)\n]+)\\)([^\n]*)")
  set(version "${CMAKE_MATCH_1}")
  set(header "${CMAKE_MATCH_2}")
  string(FIND "${changelog}" "\n -- " trailer)
  if(trailer LESS 0)
    break()
  endif()
  string(SUBSTRING "${changelog}" ${trailer} -1 changelog)
  if(NOT changelog MATCHES "^\n -- [^\n]+ <[^>\n]+>  ([^\n]+)")
    break()
  endif()
  set(CHIROVISTA_CHANGELOG_DATE "${CMAKE_MATCH_1}")
  if(NOT header MATCHES "binary-only=yes")
    set(CHIROVISTA_PACKAGE_VERSION "${version}")
  endif()
  string(REGEX REPLACE "^\n -- [^\n]*\n*" "" changelog "${changelog}")
endwhile()
if(CHIROVISTA_PACKAGE_VERSION STREQUAL "")
  message(FATAL_ERROR "${DEBIAN_DIR}/changelog has no entry of chirovista "
                      "with its trailer")
endif()
# A native package's version: the program's release number itself, with no
# Debian revision. CMake's version is its numbers (a distribution's "+b1"
# or "~rc1" left to the package's).
if(NOT CHIROVISTA_PACKAGE_VERSION MATCHES "^([0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?)([~+][A-Za-z0-9.+~]*)?$")
  message(FATAL_ERROR "debian/changelog's version ${CHIROVISTA_PACKAGE_VERSION} "
                      "is not a native package's release number (1.0, 1.2.3)")
endif()
set(CHIROVISTA_VERSION "${CMAKE_MATCH_1}")
# The release's day for the metainfo, from the entry's RFC 5322 date.
if(NOT CHIROVISTA_CHANGELOG_DATE MATCHES
   "^[A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog's date ${CHIROVISTA_CHANGELOG_DATE} "
                      "is not like Tue, 22 Dec 2026 12:00:00 +0000")
endif()
set(day "${CMAKE_MATCH_1}")
set(year "${CMAKE_MATCH_3}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month LESS 0)
  message(FATAL_ERROR "debian/changelog's date ${CHIROVISTA_CHANGELOG_DATE} "
                      "has no month of the year")
endif()
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
set(CHIROVISTA_RELEASE_DATE "${year}-${month}-${day}")

# A field of debian/control: its first line, then each continuation line
# on a line of its own without its leading blank (" ." an empty line).
function(debian_control_field variable field)
  file(READ "${DEBIAN_DIR}/control" control)
  if(NOT control MATCHES "\n${field}:([^\n]*)((\n[ \t][^\n]*)*)")
    message(FATAL_ERROR "debian/control has no ${field} field")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" first)
  set(rest "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\n[ \t]+" "\n" rest "${rest}")
  string(REGEX REPLACE "\n\\.(\n|$)" "\n\\1" rest "${rest}")
  string(REGEX REPLACE "^\n" "" rest "${rest}")
  set(${variable} "${first}" PARENT_SCOPE)
  set(${variable}_REST "${rest}" PARENT_SCOPE)
endfunction()

debian_control_field(DEBIAN_MAINTAINER Maintainer)
debian_control_field(DEBIAN_SECTION Section)
debian_control_field(DEBIAN_HOMEPAGE Homepage)
debian_control_field(DEBIAN_SUMMARY Description)
set(DEBIAN_DESCRIPTION "${DEBIAN_SUMMARY_REST}")
# The binary package's own dependencies, without the substitutions that
# dpkg-buildpackage fills in (cpack's dpkg-shlibdeps finds the libraries).
debian_control_field(depends Depends)
string(REPLACE "\n" " " depends "${depends} ${depends_REST}")
string(REGEX REPLACE "\\$\\{[^}]*\\}" "" depends "${depends}")
string(REGEX REPLACE "[ ,]*,[ ,]*" ", " depends "${depends}")
string(REGEX REPLACE "^[ ,]+|[ ,]+$" "" DEBIAN_DEPENDS "${depends}")
debian_control_field(recommends Recommends)
string(REPLACE "\n" " " recommends "${recommends} ${recommends_REST}")
string(REGEX REPLACE "[ ,]*,[ ,]*" ", " recommends "${recommends}")
string(REGEX REPLACE "^[ ,]+|[ ,]+$" "" DEBIAN_RECOMMENDS "${recommends}")
