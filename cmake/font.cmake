# The EGA glyph table, rasterised from the font at build time.
# The glyph table is made from the font at build time and never committed.
add_executable(font_gen tools/font_gen.cpp src/platform/ega/cp437.cpp)
target_include_directories(font_gen PRIVATE src)
target_link_libraries(font_gen PRIVATE Freetype::Freetype chirovista_warnings)
set(FONT_TABLE "${CMAKE_BINARY_DIR}/generated/font_table.cpp")
add_custom_command(
  OUTPUT "${FONT_TABLE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND font_gen "${CHIROVISTA_FONT}" "${FONT_TABLE}"
  DEPENDS font_gen "${CHIROVISTA_FONT}"
  COMMENT "Rasterising the EGA font"
  VERBATIM)
# The web edition compiles this same table (scripts/build-web.sh).
add_custom_target(font_table DEPENDS "${FONT_TABLE}")

