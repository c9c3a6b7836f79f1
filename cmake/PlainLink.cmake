# brevix_link_plain_whole(program libraries...): a program of every object of
# the libraries (each archive linked whole, used or not) with what they link
# themselves, and nothing else. A reference from any of them to a symbol of a
# library they do not link (a window routine, a widget's member) stays
# undefined, and the build stops at this link, however the code came to
# declare it. The program is never run; it lives in the build's widget_free/.
function(brevix_link_plain_whole program)
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${program}_main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_executable(${program} ${main})
  set_target_properties(${program} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/widget_free)
  # Each archive once, whole, ahead of the objects' own libraries: linked
  # again below for what they link, no member of them is taken twice.
  set(archives)
  foreach(lib ${ARGN})
    list(APPEND archives $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_options(${program} PRIVATE LINKER:--whole-archive ${archives} LINKER:--no-whole-archive)
  target_link_libraries(${program} PRIVATE ${ARGN})
endfunction()
