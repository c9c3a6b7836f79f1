# Run as a script (cmake -P) at build time: fails, naming each file and line,
# when a source of the program or of its tools names a test hook (a routine that installs a
# library's test switches, or one that serves tests only), or defines or
# derives a TestSwitches class, outside the files of the test seams. Switches
# are installed by test programs alone: the program installs none.
#   SOURCES_FILE  a file listing the sources to read, one per line
#   ROOT          the folder the sources and the seams' files are named from (the
#                 source folder: "src/core/TestSwitches.h")
#   SEAMS         a CMake file that sets SEAM_FILES, the seams' own files as
#                 paths under ROOT, and HOOKS, the test hooks' names
#   STAMP         written when every source passes
cmake_minimum_required(VERSION 3.25)
foreach(v SOURCES_FILE ROOT SEAMS STAMP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "TestSeamCheck: ${v} is not set.")
  endif()
endforeach()
include(${SEAMS})
file(STRINGS ${SOURCES_FILE} sources)

set(name_char "[A-Za-z0-9_]")
set(blank "[ \t\r\n]")
set(found)

# Adds "file:line: what" to `found` for each match of `pattern` in `text`, at
# the first place inside it where `anchor` is written.
function(report rel text pattern anchor what)
  set(rest "${text}")
  set(line 1)
  while(TRUE)
    string(REGEX MATCH "${pattern}" m "${rest}")
    if(m STREQUAL "")
      break()
    endif()
    string(FIND "${rest}" "${m}" at)
    string(FIND "${m}" "${anchor}" inside)
    math(EXPR at_anchor "${at} + ${inside}")
    string(SUBSTRING "${rest}" 0 ${at_anchor} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks n)
    math(EXPR where "${line} + ${n}")
    list(APPEND found "${rel}:${where}: ${what}")
    string(LENGTH "${m}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" 0 ${after} passed)
    string(REGEX MATCHALL "\n" breaks "${passed}")
    list(LENGTH breaks n)
    math(EXPR line "${line} + ${n}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endwhile()
  set(found "${found}" PARENT_SCOPE)
endfunction()

foreach(src IN LISTS sources)
  file(RELATIVE_PATH rel "${ROOT}" "${src}")
  if(rel IN_LIST SEAM_FILES)
    continue()
  endif()
  file(READ "${src}" text)
  foreach(hook IN LISTS HOOKS)
    string(FIND "${text}" "${hook}" at)
    if(at GREATER -1)
      report("${src}" "${text}" "(^|[^A-Za-z0-9_])${hook}([^A-Za-z0-9_]|$)" "${hook}"
             "names the test hook ${hook}")
    endif()
  endforeach()
  string(FIND "${text}" "TestSwitches" at)
  if(at GREATER -1)
    # "class TestSwitches {", "struct X final : public db::TestSwitches {",
    # over lines too; a class declared ahead or named in a comment is neither.
    report("${src}" "${text}"
           "(class|struct)${blank}+(${name_char}+${blank}+)?TestSwitches${blank}*(final${blank}*)?[:{]"
           "TestSwitches" "defines a TestSwitches class")
    report("${src}" "${text}"
           "(class|struct)${blank}+${name_char}+(${blank}+final)?${blank}*:[^;{}()]*TestSwitches"
           "TestSwitches" "derives from a TestSwitches class")
  endif()
endforeach()

if(found)
  list(JOIN found "\n  " text)
  list(JOIN SEAM_FILES ", " seams)
  message(FATAL_ERROR "Test switches are installed by test programs alone, but these places of the program "
    "or its tools "
    "name a test hook or define switches of their own:\n  ${text}\nOnly the seams' own files may "
    "(${seams}), and a test program installs switches from tests/.")
endif()
file(WRITE ${STAMP} "")
