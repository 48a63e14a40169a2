# The web edition, built with Debian's emscripten (scripts/build-web.sh).
# The glyph table and the icon come from the native build, which has
# FreeType; the browser needs neither libpng nor SDL.
set(CHIROVISTA_FONT_TABLE "" CACHE FILEPATH
    "font_table.cpp made by the native build's font_gen")
set(CHIROVISTA_ICON "" CACHE FILEPATH "chirovista.png made by icon_gen")
if(NOT EXISTS "${CHIROVISTA_FONT_TABLE}")
  message(FATAL_ERROR "CHIROVISTA_FONT_TABLE must name the native build's "
                      "generated/font_table.cpp")
endif()

# Exceptions end a run across the suspended waits, in every library.
# Bulk memory: block copies and fills (a frame, a display) are single
# instructions rather than calls out to the page's script.
add_compile_options(-fexceptions -mbulk-memory)
set(FONT_TABLE "${CHIROVISTA_FONT_TABLE}")
add_subdirectory(src)

add_executable(chirovista_web src/web_main.cpp)
target_link_libraries(chirovista_web PRIVATE chirovista_program
                      chirovista_web_backend chirovista_warnings)
# The page makes the module itself (no HTML from the linker).
target_link_options(chirovista_web PRIVATE
  -fexceptions -mbulk-memory -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createChirovista -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString']")
set_target_properties(chirovista_web PROPERTIES OUTPUT_NAME chirovista
                      SUFFIX ".js")

# The static site: the page, the script and its wasm, the icon, a manifest.
set(SITE "${CMAKE_BINARY_DIR}/site")
set(PAGE_FILES web/index.html web/boot.js web/page.css
    web/manifest.webmanifest)
# The page's modules, each before those that import it: one main.js.
set(PAGE_MODULES web/keys.js web/screen.js web/sound.js web/paper.js
    web/controls.js web/main.js)
# Laid out under plain names, then named by their contents: the stamp,
# outside the site, stands for all of it.
set(SITE_STAMP "${CMAKE_BINARY_DIR}/site.stamp")
# The icons the manifest names beside the page's own, drawn by the same
# native build as it.
get_filename_component(ICON_DIR "${CHIROVISTA_ICON}" DIRECTORY)
set(ICON_192 "${ICON_DIR}/icons/192x192/chirovista.png")
set(ICON_512 "${ICON_DIR}/icons/512x512/chirovista.png")
set(ICON_MASKABLE "${ICON_DIR}/icons/maskable/chirovista.png")
set(COPY_PAGE)
foreach(file ${PAGE_FILES})
  get_filename_component(name "${file}" NAME)
  list(APPEND COPY_PAGE COMMAND "${CMAKE_COMMAND}" -E copy
       "${PROJECT_SOURCE_DIR}/${file}" "${SITE}/${name}")
endforeach()
add_custom_command(OUTPUT "${SITE_STAMP}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${SITE}"
  COMMAND "${CMAKE_COMMAND}" -E copy
          "$<TARGET_FILE_DIR:chirovista_web>/chirovista.wasm" "${SITE}/"
  COMMAND "${CMAKE_COMMAND}" -DIN=$<TARGET_FILE:chirovista_web>
          -DOUT=${SITE}/chirovista.js -P "${PROJECT_SOURCE_DIR}/cmake/compile_hint.cmake"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CHIROVISTA_ICON}"
          "${SITE}/chirovista.png"
  COMMAND "${CMAKE_COMMAND}" -E copy "${ICON_192}" "${SITE}/chirovista-192.png"
  COMMAND "${CMAKE_COMMAND}" -E copy "${ICON_512}" "${SITE}/chirovista-512.png"
  COMMAND "${CMAKE_COMMAND}" -E copy "${ICON_MASKABLE}"
          "${SITE}/chirovista-maskable.png"
  ${COPY_PAGE}
  COMMAND "${CMAKE_COMMAND}" "-DSOURCES=${PAGE_MODULES}" -DOUT=${SITE}/main.js
          -DSCALER=src/platform/ega/scaler.h -DDISPLAY=src/platform/ega/display.h
          -P "${PROJECT_SOURCE_DIR}/cmake/page_bundle.cmake"
  COMMAND "${CMAKE_COMMAND}" -DSITE=${SITE}
          -P "${PROJECT_SOURCE_DIR}/cmake/site_names.cmake"
  COMMAND "${CMAKE_COMMAND}" -DSITE=${SITE}
          -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js.in
          -P "${PROJECT_SOURCE_DIR}/cmake/service_worker.cmake"
  COMMAND "${CMAKE_COMMAND}" -E touch "${SITE_STAMP}"
  DEPENDS chirovista_web ${PAGE_FILES} ${PAGE_MODULES} "${CHIROVISTA_ICON}" "${ICON_192}"
          src/platform/ega/scaler.h src/platform/ega/display.h
          "${ICON_512}" "${ICON_MASKABLE}" web/sw.js.in cmake/service_worker.cmake cmake/site_names.cmake
          cmake/compile_hint.cmake cmake/page_bundle.cmake
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  COMMENT "Laying out the site" VERBATIM)
add_custom_target(site ALL DEPENDS "${SITE_STAMP}")
