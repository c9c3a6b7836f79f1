# The link of the plain libraries (cmake/PlainLink.cmake), tried on a small
# project: each case is a plain library whose one source carries a planted
# line ("@" for ";") beside a routine nothing calls. Linked whole without the
# window library and Qt Widgets, a reference to a window routine or a widget's
# member must stop the link and be named, however it was declared; plain code
# must link. The same library with the window library, as the program links
# it, must build in every case, so that only the rule refuses.
#   PLAIN_LINK    the script that defines brevix_link_plain_whole
#   WORK          a scratch folder
#   CXX           the C++ compiler
#   QT_DIR        the Qt6 package folder (Qt6_DIR)
#   GENERATOR     the CMake generator
#   MAKE_PROGRAM  its build program
cmake_minimum_required(VERSION 3.25)
# Each row: the symbol the link must name, or "-" where the code is plain.
set(cases
  "AddPrdToCombos|namespace QAUtil01 { void AddPrdToCombos(qint32, const QString&)@ }\nvoid fill() { QAUtil01::AddPrdToCombos(1, QString())@ }"
  "FillUnits|struct QComboBox@\nnamespace QAUtil01 { void FillUnits(QComboBox*)@ }\nvoid fill() { QAUtil01::FillUnits(nullptr)@ }"
  "QComboBox::count|class QComboBox { public: int count() const@ }@\nint rows(const QComboBox& box) { return box.count()@ }"
  # A routine of another plain library, and of Qt Core.
  "-|int base()@\nint useBase() { return base()@ }"
  "-|int length(const QString& s) { return int(s.size())@ }")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src)
set(project "cmake_minimum_required(VERSION 3.25)
project(planted_link CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Core Widgets)
include(${PLAIN_LINK})
add_library(window STATIC window.cpp)
target_link_libraries(window PUBLIC Qt6::Widgets)
add_library(base_model STATIC base.cpp)
target_link_libraries(base_model PUBLIC Qt6::Core)
")
file(WRITE ${WORK}/src/window.cpp "#include <QComboBox>
#include <QString>
namespace QAUtil01 {
void AddPrdToCombos(qint32, const QString&) {}
void FillUnits(QComboBox* box) { if (box) box->clear(); }
}
")
file(WRITE ${WORK}/src/base.cpp "int base() { return 1; }\n")
file(WRITE ${WORK}/src/program.cpp "int planted();\nint main() { return planted() > 0 ? 0 : 1; }\n")
set(n 0)
foreach(row IN LISTS cases)
  math(EXPR n "${n} + 1")
  string(REGEX REPLACE "\\|.*$" "" symbol "${row}")
  string(REGEX REPLACE "^[^|]*\\|" "" line "${row}")
  string(REPLACE "@" ";" code "${line}")
  file(WRITE ${WORK}/src/case${n}.cpp "#include <QString>\n${code}\n\nint planted() { return ${n}; }\n")
  string(APPEND project "add_library(case${n}_model STATIC case${n}.cpp)
target_link_libraries(case${n}_model PUBLIC base_model Qt6::Core)
add_executable(program${n} program.cpp)
target_link_libraries(program${n} PRIVATE case${n}_model window)
brevix_link_plain_whole(plain_link${n} case${n}_model base_model)
")
  set(symbol${n} "${symbol}")
  set(line${n} "${line}")
endforeach()
file(WRITE ${WORK}/src/CMakeLists.txt "${project}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR}
          -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${QT_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The planted project does not configure:\n${out}\n${err}")
endif()

# Every program at once: the cases' objects are then built, and each check below only links.
set(programs)
foreach(i RANGE 1 ${n})
  list(APPEND programs program${i})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --parallel 3 --target ${programs}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "A program with its windows does not build:\n${out}\n${err}")
endif()

set(failures)
foreach(i RANGE 1 ${n})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target plain_link${i}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(symbol${i} STREQUAL "-")
    if(NOT rc EQUAL 0)
      list(APPEND failures "plain code refused: ${line${i}}\n${out}${err}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "linked without the windows: ${line${i}}")
  elseif(NOT "${out}${err}" MATCHES "undefined reference to `[^']*${symbol${i}}")
    list(APPEND failures "refused without naming ${symbol${i}}: ${line${i}}\n${out}${err}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${n} planted links judged as expected")
