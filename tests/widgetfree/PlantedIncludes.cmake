# Each case is one line ("@" for ";") planted into an otherwise plain source, or into a side
# file that source includes. The scan (cmake/WidgetFreeCheck.cmake) must refuse
# the widget and print spellings and the program's headers outside the plain
# libraries, and widget classes declared ahead, and pass what plain code may
# include; the compiler, given a plain library's include folders, must not
# find a widget or print header at all, nor a window routine in a plain header.
#   CHECK     the scan script
#   LISTS     the build's list folder (forbidden.txt, windows.txt)
#   WORK      a scratch folder
#   CXX       the C++ compiler
#   INCLUDES  a file holding a plain library's include folders, ";" between them
cmake_minimum_required(VERSION 3.25)
set(refused
  "#include <QMessageBox>"
  "#include <QtWidgets/QMessageBox>"
  "#include <QtWidgets>"
  "#include <qmessagebox.h>"
  "#include <QtWidgets/qmessagebox.h>"
  "  #  include <QWidget>"
  "#include \"QtWidgets/QLineEdit\""
  "#include <QPrinter>"
  "#include <QtPrintSupport/QPrinter>"
  "#include <QtPrintSupport>"
  "#include <qprintdialog.h>"
  "#include \"docservices/DocWindow.h\""
  "#include \"DocWindow.h\""
  # A window header by any path that leads to it, the file there or not.
  "#include \"../core/ModalWindow.h\""
  "#include \"../docservices/DocWindow.h\""
  "#include \"./DocWindow.h\""
  "#include \"docservices/../core/ModalWindow.h\""
  "#include \"core//ModalWindow.h\""
  "#include <core/../core/ModalWindow.h>"
  "#include \"ModalAlias.h\""
  # Through the compiler's own system folders, which no build setting removes.
  "#include <x86_64-linux-gnu/qt6/QtWidgets/QMessageBox>"
  # The start-up's header declares no widget, but calls into every window.
  "#include \"app/App.h\""
  # The window routines of a utility module, apart from its plain ones.
  "#include \"core/QAUtil01Forms.h\""
  "#include \"../core/QAUtil01Forms.h\""
  # A widget class declared ahead, to name a routine that takes one.
  "class QComboBox@\nvoid fill(QComboBox* box)@"
  "  class QWidget @")
# Planted into Side<n>.inl, which the source includes.
set(refused_in_side_file
  "#include <QtWidgets/QMessageBox>"
  "#include \"app/App.h\""
  "#include \"../core/ModalWindow.h\""
  "class QTableWidget@")
set(passed
  "#include <QString>"
  "#include <QtCore/QDate>"
  "#include <QtGui/QColor>"
  "#include <QAction>"
  "#include \"docservices/DocEntry.h\""
  "#include \"DocEntry.h\""
  "#include \"./DocEntry.h\""
  "#include \"../platform/db/Db.h\""
  "// #include <QMessageBox> in a comment line is no include"
  "#include \"core/QAUtil01.h\""
  "class QColor@\nclass QString@")
set(passed_in_side_file
  "#include <QtCore/QDate>")
# Compiled with the plain library's include folders.
set(not_compiled
  "#include <QtWidgets/QMessageBox>"
  "#include <QMessageBox>"
  "#include <QtPrintSupport/QPrinter>"
  "#include <QtCore/../QtWidgets/QMessageBox>")
set(not_compiled_in_side_file
  "#include <QtWidgets/QMessageBox>")
# A plain header of a module with window routines names none of them.
set(not_declared
  "#include \"core/QAUtil01.h\"\nvoid call() { QAUtil01::AddPrdToCombos(1, QString())@ }")
set(compiled
  "#include \"core/QAUtil01.h\"\nvoid call() { QAUtil01::MonthNameDays(QString(), 2026)@ }"
  "#include <QtCore/QDate>"
  "#include <QtGui/QColor>"
  "#include \"platform/db/Db.h\"")

file(REMOVE_RECURSE ${WORK})
set(dir ${WORK}/src/docservices)
file(MAKE_DIRECTORY ${dir})
# One window header is there as a file, with a link to it beside the sources;
# the others are only named.
file(WRITE ${WORK}/src/core/ModalWindow.h "#pragma once\nclass QWidget;\nQWidget* show();\n")
file(CREATE_LINK ../core/ModalWindow.h ${dir}/ModalAlias.h SYMBOLIC)
file(READ ${INCLUDES} include_dirs)
string(STRIP "${include_dirs}" include_dirs)
set(include_flags)
foreach(d ${include_dirs})
  list(APPEND include_flags -I${d})
endforeach()
set(n 0)
set(failures)

# Plants `line` as case n, in a side file for a kind "..._in_side_file":
# sets `src` to the source and `side`.
macro(plant line kind)
  math(EXPR n "${n} + 1")
  # "@" stands for ";", which would split a line of a list.
  string(REPLACE "@" ";" code "${line}")
  set(src ${dir}/Planted${n}.cpp)
  set(side OFF)
  if(${kind} MATCHES "_in_side_file$")
    set(side ON)
  endif()
  if(side)
    file(WRITE ${dir}/Side${n}.inl "${code}\n")
    file(WRITE ${src} "#include <QString>\n#include \"Side${n}.inl\"\n\nint planted${n}() { return ${n}; }\n")
  else()
    file(WRITE ${src} "#include <QString>\n${code}\n\nint planted${n}() { return ${n}; }\n")
  endif()
endmacro()

foreach(kind refused refused_in_side_file passed passed_in_side_file)
  foreach(line IN LISTS ${kind})
    plant("${line}" kind)
    file(WRITE ${WORK}/sources${n}.txt "${src}\n")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=planted_model -DSOURCES_FILE=${WORK}/sources${n}.txt
              -DFORBIDDEN_FILE=${LISTS}/forbidden.txt -DWINDOWS_FILE=${LISTS}/windows.txt
              -DINCLUDE_ROOT=${WORK}/src -DSTAMP=${WORK}/stamp${n} -P ${CHECK}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(kind MATCHES "^refused")
      if(rc EQUAL 0)
        list(APPEND failures "not refused (${kind}): ${line}")
      elseif(NOT err MATCHES "planted_model is a plain library" OR NOT err MATCHES "Planted${n}.cpp")
        list(APPEND failures "refused without naming the library and file: ${line}\n${err}")
      elseif(side AND NOT err MATCHES "Side${n}.inl \\(included from [^)]*Planted${n}.cpp\\)")
        list(APPEND failures "refused without naming the side file: ${line}\n${err}")
      endif()
    elseif(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/stamp${n})
      list(APPEND failures "refused but allowed in plain code (${kind}): ${line}\n${err}")
    elseif(side)
      # The side file is a dependency of the check, so that its next change checks again.
      set(deps)
      if(EXISTS ${WORK}/stamp${n}.d)
        file(READ ${WORK}/stamp${n}.d deps)
      endif()
      if(NOT deps MATCHES "Side${n}.inl")
        list(APPEND failures "side file not listed as read: ${line}\n${deps}")
      endif()
    endif()
  endforeach()
endforeach()

foreach(kind not_compiled not_compiled_in_side_file not_declared compiled)
  foreach(line IN LISTS ${kind})
    plant("${line}" kind)
    execute_process(
      COMMAND ${CXX} -std=c++20 -fsyntax-only ${include_flags} ${src}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(kind STREQUAL "compiled")
      if(NOT rc EQUAL 0)
        list(APPEND failures "does not compile with a plain library's folders: ${line}\n${err}")
      endif()
    elseif(rc EQUAL 0)
      list(APPEND failures "compiles with a plain library's folders (${kind}): ${line}")
    elseif(kind STREQUAL "not_declared")
      if(NOT err MATCHES "is not a member of")
        list(APPEND failures "failed to compile for another reason: ${line}\n${err}")
      endif()
    elseif(NOT err MATCHES "No such file or directory")
      list(APPEND failures "failed to compile for another reason: ${line}\n${err}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${n} planted includes judged as expected")
