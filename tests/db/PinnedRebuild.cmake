# The build checks the tree's SQLCipher against the sha256 its README records
# again whenever a file changed after the configure (cmake/PinnedFiles.cmake,
# brevix_pin_target), before anything of the library is compiled: a copy of
# its folder is configured and its check built, then one byte of its header
# is changed, and building the library must stop naming the file; the file
# put back, the check passes again.
#   FOLDER        third_party/sqlcipher-<release>
#   PINNED        cmake/PinnedFiles.cmake
#   WORK          a scratch folder
#   GENERATOR     the CMake generator
#   MAKE_PROGRAM  its build program
#   C_COMPILER    the C compiler
cmake_minimum_required(VERSION 3.25)
get_filename_component(folder_name ${FOLDER} NAME)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/cmake)
file(COPY ${FOLDER} DESTINATION ${WORK}/src)
file(COPY ${PINNED} DESTINATION ${WORK}/src/cmake)
file(WRITE ${WORK}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(pinned_rebuild C)
find_package(PkgConfig REQUIRED)
add_subdirectory(${folder_name})
")
set(header ${WORK}/src/${folder_name}/sqlcipher/sqlite3.h)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

run(configure ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_C_COMPILER=${C_COMPILER})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The copy of ${FOLDER} was refused at the configure:\n${out}")
endif()
run(check ${CMAKE_COMMAND} --build ${WORK}/build --target sqlcipher_in_tree_pinned)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The build has no check of the files of ${FOLDER} that passes on them:\n${out}")
endif()

# One byte changed: the first lower-case letter's case.
file(READ ${header} text)
string(REGEX MATCH "[a-z]" letter "${text}")
string(TOUPPER "${letter}" upper)
string(FIND "${text}" "${letter}" at)
math(EXPR after "${at} + 1")
string(SUBSTRING "${text}" 0 ${at} head)
string(SUBSTRING "${text}" ${after} -1 tail)
file(WRITE ${header} "${head}${upper}${tail}")
run(build ${CMAKE_COMMAND} --build ${WORK}/build --target sqlcipher_in_tree)
string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
if(rc EQUAL 0)
  message(FATAL_ERROR "The library was built from ${header} changed after the configure:\n${out}")
endif()
string(FIND "${flat}" "${header} is not the file" named)
if(named LESS 0)
  message(FATAL_ERROR "The build of the library stopped without naming ${header}:\n${out}")
endif()
file(GLOB_RECURSE objects ${WORK}/build/${folder_name}/*.o)
if(objects)
  message(FATAL_ERROR "The build compiled before the check stopped it: ${objects}")
endif()

# Written anew, so that it is newer than what the build last saw.
file(WRITE ${header} "${text}")
run(check ${CMAKE_COMMAND} --build ${WORK}/build --target sqlcipher_in_tree_pinned)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The check refused ${header} put back:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
