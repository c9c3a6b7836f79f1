# brevix_check_pinned(README file...): each file's sha256 must be the one
# README records on a line "sha256  <64 hex digits>  <file's name>"; the
# configure stops naming the file otherwise.
# brevix_pin_target(target README file...): the same check at the configure,
# and again in the first build after README or a file changed, before
# anything of `target` is built (its step `target`_pinned).
#
# As a script: cmake -DREADME=<file> -DFILES=<file;...> -P PinnedFiles.cmake
# ("|" may stand for ";").
function(brevix_check_pinned readme)
  if(NOT EXISTS "${readme}")
    message(FATAL_ERROR "${readme} is missing: it records the sha256 of ${ARGN}.")
  endif()
  file(READ "${readme}" recorded)
  set(failures)
  foreach(path IN LISTS ARGN)
    get_filename_component(name "${path}" NAME)
    string(REPLACE "." "\\." name_pattern "${name}")
    string(REGEX MATCHALL "sha256[ \t]+[0-9a-fA-F]+[ \t]+${name_pattern}[ \t]*(\n|$)" lines "${recorded}")
    list(LENGTH lines count)
    if(NOT count EQUAL 1)
      list(APPEND failures "${readme} records no single sha256 of ${name} (found ${count} lines \"sha256  <hash>  ${name}\").")
      continue()
    endif()
    string(REGEX REPLACE "^sha256[ \t]+([0-9a-fA-F]+)[ \t].*" "\\1" expected "${lines}")
    string(TOLOWER "${expected}" expected)
    string(LENGTH "${expected}" length)
    if(NOT EXISTS "${path}")
      list(APPEND failures "${path} is missing.")
    elseif(NOT length EQUAL 64)
      list(APPEND failures "${readme} records no whole sha256 of ${name}: ${expected}.")
    else()
      file(SHA256 "${path}" actual)
      if(NOT actual STREQUAL expected)
        list(APPEND failures
             "${path} is not the file ${readme} records: its sha256 is ${actual}, where ${expected} is recorded.")
      endif()
    endif()
  endforeach()
  if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
  endif()
endfunction()

function(brevix_pin_target target readme)
  brevix_check_pinned(${readme} ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_pinned.stamp)
  list(JOIN ARGN "|" files)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DREADME=${readme} -DFILES=${files} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${readme} ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Checking the files of ${target} against the sha256 ${readme} records"
    VERBATIM)
  add_custom_target(${target}_pinned DEPENDS ${stamp})
  add_dependencies(${target} ${target}_pinned)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  string(REPLACE "|" ";" FILES "${FILES}")
  brevix_check_pinned("${README}" ${FILES})
endif()
