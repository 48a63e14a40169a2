# Takes the AppStream screenshots from a headless trace.
# cmake -DPROGRAM=chirovista -DOUT=dir -P screenshots.cmake
set(trace "${OUT}/trace")
file(REMOVE_RECURSE "${trace}")
# The title, then the eight menus passed, then the first report page.
execute_process(
  COMMAND "${PROGRAM}" --headless --date 1991-03-07 --printer /dev/null
          --keys "{Enter}1234567012345678012345678901234012345670123450123450123450S"
          --trace "${trace}"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 3)
  message(FATAL_ERROR "the headless run for the screenshots ended with ${status}")
endif()
# Idle points: 1 the title, 54 the health menu (after 53 keys, each typed
# at an idle point), the last but one the first report page.
file(GLOB screens "${trace}/screen-*.png")
list(SORT screens)
list(LENGTH screens count)
math(EXPR report "${count} - 2")
list(GET screens ${report} report_screen)
file(COPY_FILE "${trace}/screen-0001.png" "${OUT}/title.png")
file(COPY_FILE "${trace}/screen-0054.png" "${OUT}/health-menu.png")
file(COPY_FILE "${report_screen}" "${OUT}/report.png")
file(REMOVE_RECURSE "${trace}")
