# What the build draws and writes beside the program: the icon, the
# screenshots, the AppStream metadata, and the compressed changelog and
# manual page.
# The icon is the program's own hand, drawn at build time at the sizes a
# desktop asks for.
add_executable(icon_gen tools/icon_gen.cpp)
target_link_libraries(icon_gen PRIVATE chirovista_app chirovista_warnings)
set(ICON "${CMAKE_BINARY_DIR}/generated/chirovista.png")
set(ICON_SIZES 16 32 48 64 128 192 256 512)
set(ICON_FILES "${ICON}")
set(ICON_COMMANDS COMMAND icon_gen "${ICON}" 128)
foreach(size ${ICON_SIZES})
  set(file "${CMAKE_BINARY_DIR}/generated/icons/${size}x${size}/chirovista.png")
  list(APPEND ICON_FILES "${file}")
  list(APPEND ICON_COMMANDS
       COMMAND "${CMAKE_COMMAND}" -E make_directory
               "${CMAKE_BINARY_DIR}/generated/icons/${size}x${size}"
       COMMAND icon_gen "${file}" ${size})
endforeach()
# The web edition's maskable icon: the hand inside the middle four fifths.
set(MASKABLE_ICON "${CMAKE_BINARY_DIR}/generated/icons/maskable/chirovista.png")
list(APPEND ICON_FILES "${MASKABLE_ICON}")
list(APPEND ICON_COMMANDS
     COMMAND "${CMAKE_COMMAND}" -E make_directory
             "${CMAKE_BINARY_DIR}/generated/icons/maskable"
     COMMAND icon_gen "${MASKABLE_ICON}" 512 maskable)
add_custom_command(OUTPUT ${ICON_FILES} ${ICON_COMMANDS} DEPENDS icon_gen
  COMMENT "Drawing the icon" VERBATIM)
add_custom_target(icon ALL DEPENDS ${ICON_FILES})

# Screenshots for the AppStream metadata, from the headless trace; they are
# to be published under CHIROVISTA_HOMEPAGE/screenshots/.
set(SCREENSHOTS "${CMAKE_BINARY_DIR}/screenshots")
add_custom_command(
  OUTPUT "${SCREENSHOTS}/title.png" "${SCREENSHOTS}/health-menu.png"
         "${SCREENSHOTS}/report.png"
  COMMAND "${CMAKE_COMMAND}" -DPROGRAM=$<TARGET_FILE:chirovista>
          -DOUT=${SCREENSHOTS} -P "${PROJECT_SOURCE_DIR}/cmake/screenshots.cmake"
  DEPENDS chirovista "${PROJECT_SOURCE_DIR}/cmake/screenshots.cmake"
  COMMENT "Taking the screenshots" VERBATIM)
add_custom_target(screenshots ALL DEPENDS "${SCREENSHOTS}/title.png")

# Where the project is published: the AppStream ID and the screenshots'
# address. The defaults are placeholders under the reserved .example domain
# (debian/control's, as its maintainer's); whoever publishes the program
# sets them.
set(CHIROVISTA_HOMEPAGE "${DEBIAN_HOMEPAGE}" CACHE STRING
    "The project's web address, with screenshots/ under it")
set(CHIROVISTA_APP_ID "example.chirovista.chirovista" CACHE STRING
    "The AppStream component ID: the homepage's domain reversed, lowercase")
set(CHIROVISTA_MAINTAINER "${DEBIAN_MAINTAINER}" CACHE STRING
    "The maintainer of the package cpack makes")
set(METAINFO "${CMAKE_BINARY_DIR}/generated/${CHIROVISTA_APP_ID}.metainfo.xml")
configure_file(data/chirovista.metainfo.xml.in "${METAINFO}" @ONLY)
# Manual pages and the changelog go out compressed, reproducibly (-n: no
# name or time in the header).
set(COMPRESSED)
foreach(pair "data/chirovista.6|chirovista.6.gz"
             "debian/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  get_filename_component(from "${from}" ABSOLUTE)
  set(to "${CMAKE_BINARY_DIR}/generated/${to}")
  add_custom_command(OUTPUT "${to}"
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh "${from}" "${to}"
    DEPENDS "${from}" VERBATIM)
  list(APPEND COMPRESSED "${to}")
endforeach()
add_custom_target(compressed ALL DEPENDS ${COMPRESSED})

