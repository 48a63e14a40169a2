# Each library of the program linked alone, every object of it, into a
# program of nothing else but the libraries it declares: a library that
# calls what it does not link fails the build here, not only where a
# program happens to pull the same object in.
set(LINK_ALONE_MAIN "${CMAKE_BINARY_DIR}/generated/link_alone.cpp")
file(WRITE "${LINK_ALONE_MAIN}" "int main() { return 0; }\n")
function(chirovista_link_alone library)
  add_executable(link_alone_${library} "${LINK_ALONE_MAIN}")
  target_link_libraries(link_alone_${library} PRIVATE
                        "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>" ${ARGN})
endfunction()

foreach(library chirovista_ega chirovista_devices chirovista_core
                chirovista_program chirovista_host chirovista_printers
                chirovista_headless chirovista_sdl chirovista_window_loader
                chirovista_terminal chirovista_app)
  chirovista_link_alone(${library})
endforeach()
# The printing modules' code calls the program's own, which the program
# exports to it.
chirovista_link_alone(chirovista_pdf_code ${CHIROVISTA_PRINT_CALLS})
# The queues' code holds the PDF writer's, which calls the program too.
chirovista_link_alone(chirovista_print_code chirovista_pdf_code
                      ${CHIROVISTA_PRINT_CALLS})
