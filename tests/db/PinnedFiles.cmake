# The build's check of files against the sha256 a README records
# (cmake/PinnedFiles.cmake), on the tree's SQLCipher: its files as they are
# pass; one byte changed in a file, or one digit of a recorded sha256, or a
# sha256 line missing stops the configure naming the file.
#   CHECK   cmake/PinnedFiles.cmake
#   README  the README that records the sha256 of FILES
#   FILES   the files, separated by "|"
#   WORK    a scratch folder
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" FILES "${FILES}")
set(failures)

# Runs the check on `readme` and `files`; `expect` is "pass" or the text its
# refusal must hold.
function(check what readme files expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADME=${readme} "-DFILES=${files}" -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass")
    if(NOT rc EQUAL 0)
      set(failures ${failures} "${what}: refused: ${err}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures ${failures} "${what}: passed" PARENT_SCOPE)
  else()
    # CMake wraps its messages at blanks.
    string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
    string(FIND "${err}" "${expect}" at)
    if(at LESS 0)
      set(failures ${failures} "${what}: refused without \"${expect}\": ${err}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

check("the files as recorded" ${README} "${FILES}" pass)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${README} ${FILES} DESTINATION ${WORK})
get_filename_component(readme_name ${README} NAME)
set(copied_readme ${WORK}/${readme_name})
set(copied)
foreach(f IN LISTS FILES)
  get_filename_component(n ${f} NAME)
  list(APPEND copied ${WORK}/${n})
endforeach()
check("the copies" ${copied_readme} "${copied}" pass)
file(READ ${copied_readme} recorded)

# One byte of the last file changed: its first letter's case.
list(GET copied -1 last)
file(READ ${last} text)
string(REGEX MATCH "[a-z]" letter "${text}")
string(TOUPPER "${letter}" upper)
string(FIND "${text}" "${letter}" at)
math(EXPR after "${at} + 1")
string(SUBSTRING "${text}" 0 ${at} head)
string(SUBSTRING "${text}" ${after} -1 tail)
file(WRITE ${last} "${head}${upper}${tail}")
check("one byte of ${last} changed" ${copied_readme} "${copied}" "${last} is not the file")
file(COPY ${FILES} DESTINATION ${WORK})

# One digit of the first file's recorded sha256 changed.
list(GET FILES 0 first)
list(GET copied 0 first_copy)
file(SHA256 ${first} sum)
string(SUBSTRING ${sum} 0 63 kept)
string(SUBSTRING ${sum} 63 1 digit)
if(digit STREQUAL "0")
  set(other 1)
else()
  set(other 0)
endif()
string(REPLACE "${sum}" "${kept}${other}" changed "${recorded}")
file(WRITE ${copied_readme} "${changed}")
check("one digit of the recorded sha256 of ${first} changed" ${copied_readme} "${copied}"
      "${first_copy} is not the file")

# The first file's line missing.
get_filename_component(first_name ${first} NAME)
string(REGEX REPLACE "[^\n]*${sum}[^\n]*\n" "" without "${recorded}")
file(WRITE ${copied_readme} "${without}")
check("no sha256 of ${first_name}" ${copied_readme} "${copied}" "records no single sha256 of ${first_name}")

file(REMOVE_RECURSE ${WORK})
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
