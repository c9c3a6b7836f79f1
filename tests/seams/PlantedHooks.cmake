# Each case is a few lines ("@" for ";") planted into a source of a small copy
# of the program's tree that holds the seams' own files as the build names
# them. The check must refuse, naming file and line, a source that names a
# test hook or defines or derives switches, and pass what the program may
# write: reading the switches installed, a class declared ahead, a name that
# merely contains a hook's. The program's own sources must pass, and the
# build's list must hold the tools' sources as well as the program's: a tool
# built into the program folder is fenced as the program is.
#   CHECK  the check script
#   LISTS  the build's list folder (sources.txt, seams.cmake)
#   ROOT   the source folder (src/, tools/)
#   WORK   a scratch folder
cmake_minimum_required(VERSION 3.25)
include(${LISTS}/seams.cmake)
if(NOT HOOKS OR NOT SEAM_FILES)
  message(FATAL_ERROR "${LISTS}/seams.cmake names no hooks or no seams.")
endif()
# Each row: the line of the planted text the refusal names (1 is the first),
# what it says, and the text.
set(refused
  "1|names the test hook installTestSwitches|void start() { db::installTestSwitches(nullptr)@ }"
  "1|names the test hook installTestSwitches|void (*const install)(const core::TestSwitches*) = &core::installTestSwitches@"
  "2|names the test hook installTestSwitches|namespace company {\nusing ::company::installTestSwitches@\n}"
  "2|names the test hook installTestSwitches|void start() {\n    company::installTestSwitches(\n        nullptr)@\n}"
  "1|derives from a TestSwitches class|class Mine final : public db::TestSwitches {}@"
  "1|derives from a TestSwitches class|struct Mine : core::TestSwitches {}@"
  "2|derives from a TestSwitches class|class Mine\n    : public company::TestSwitches {\n}@"
  "1|defines a TestSwitches class|class TestSwitches {}@"
  "2|defines a TestSwitches class|namespace orders {\nclass TestSwitches final {\n    virtual bool quick() const@\n}@\n}")
set(passed
  "bool quick() { const db::TestSwitches* s = db::testSwitches()@ return s && s->failsSodiumKey()@ }"
  "namespace db { class TestSwitches@ }"
  "void reinstallTestSwitchesLater()@"
  "class Switches {}@ // not a seam")

set(failures)
set(n 0)
# Runs the check on the scratch tree with `planted` in `rel`; `expect` is
# "pass" or the text its refusal must hold.
function(check planted rel expect)
  math(EXPR n "${n} + 1")
  set(n ${n} PARENT_SCOPE)
  set(tree ${WORK}/case${n})
  file(REMOVE_RECURSE ${tree})
  set(sources)
  foreach(f IN LISTS SEAM_FILES)
    configure_file(${ROOT}/${f} ${tree}/${f} COPYONLY)
    list(APPEND sources ${tree}/${f})
  endforeach()
  string(REPLACE "@" ";" code "${planted}")
  set(head "#include \"core/mdlDate.h\"\n\n")
  if(EXISTS ${tree}/${rel})
    file(READ ${tree}/${rel} head)
  else()
    list(APPEND sources ${tree}/${rel})
  endif()
  file(WRITE ${tree}/${rel} "${head}${code}\n")
  list(JOIN sources "\n" listed)
  file(WRITE ${tree}/sources.txt "${listed}\n")
  file(WRITE ${tree}/seams.cmake "set(SEAM_FILES \"${SEAM_FILES}\")\nset(HOOKS \"${HOOKS}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${tree}/sources.txt -DROOT=${tree}
                          -DSEAMS=${tree}/seams.cmake -DSTAMP=${tree}/stamp -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\n" "\\n" shown "${planted}")
  if(expect STREQUAL "pass")
    if(NOT rc EQUAL 0)
      set(failures ${failures} "${rel} with \"${shown}\": refused: ${err}" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(failures ${failures} "${rel} with \"${shown}\": passed" PARENT_SCOPE)
  else()
    # CMake wraps its messages at blanks.
    string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
    string(FIND "${err}" "${tree}/${expect}" at)
    if(at LESS 0)
      set(failures ${failures} "${rel} with \"${shown}\": refused without \"${tree}/${expect}\": ${err}"
          PARENT_SCOPE)
    endif()
  endif()
endfunction()

# The program's own sources.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${LISTS}/sources.txt -DROOT=${ROOT}
                        -DSEAMS=${LISTS}/seams.cmake -DSTAMP=${WORK}/program.stamp -P ${CHECK}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  list(APPEND failures "the program's sources: refused: ${err}")
endif()

# Every source the build reads, of each fenced folder.
file(STRINGS ${LISTS}/sources.txt listed)
foreach(folder src tools)
  file(GLOB_RECURSE own ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(f IN LISTS own)
    if(NOT f IN_LIST listed)
      list(APPEND failures "${f}: not among the sources the build's check reads")
    endif()
  endforeach()
endforeach()

# The planted text starts on line 3 of its file: a source of the program, and
# one of a tool.
foreach(stray src/orders/Stray.cpp tools/mkdata/Stray.cpp)
  foreach(row IN LISTS refused)
    string(REPLACE "|" ";" parts "${row}")
    list(GET parts 0 line)
    list(GET parts 1 what)
    string(REGEX REPLACE "^[^|]*\\|[^|]*\\|" "" planted "${row}")
    math(EXPR line "${line} + 2")
    check("${planted}" ${stray} "${stray}:${line}: ${what}")
  endforeach()
  foreach(planted IN LISTS passed)
    check("${planted}" ${stray} pass)
  endforeach()
endforeach()
# Each seam's files may name its hooks and define its switches; a file beside
# them may not.
list(GET refused 0 row)
string(REGEX REPLACE "^[^|]*\\|[^|]*\\|" "" planted "${row}")
foreach(f IN LISTS SEAM_FILES)
  check("${planted}" ${f} pass)
endforeach()
list(GET SEAM_FILES 0 seam)
get_filename_component(beside ${seam} DIRECTORY)
check("${planted}" ${beside}/Beside.cpp "${beside}/Beside.cpp:3: names the test hook installTestSwitches")

file(REMOVE_RECURSE ${WORK})
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
