# Each case is one line planted into an otherwise plain source; the check must
# refuse the widget and print spellings and the program's window headers, and
# pass what plain code may include. LISTS is the build's list folder.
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
  "#include \"DocWindow.h\"")
set(passed
  "#include <QString>"
  "#include <QtCore/QDate>"
  "#include <QtGui/QColor>"
  "#include <QAction>"
  "#include \"docservices/DocEntry.h\""
  "#include \"DocEntry.h\""
  "// #include <QMessageBox> in a comment line is no include")

file(REMOVE_RECURSE ${WORK})
set(dir ${WORK}/src/docservices)
file(MAKE_DIRECTORY ${dir})
set(n 0)
set(failures)
foreach(kind refused passed)
  foreach(line IN LISTS ${kind})
    math(EXPR n "${n} + 1")
    set(src ${dir}/Planted${n}.cpp)
    file(WRITE ${src} "#include <QString>\n${line}\n\nint planted${n}() { return ${n}; }\n")
    file(WRITE ${WORK}/sources${n}.txt "${src}\n")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=planted_model -DSOURCES_FILE=${WORK}/sources${n}.txt
              -DFORBIDDEN_FILE=${LISTS}/forbidden.txt -DWINDOWS_FILE=${LISTS}/windows.txt
              -DSTAMP=${WORK}/stamp${n} -P ${CHECK}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(kind STREQUAL "refused")
      if(rc EQUAL 0)
        list(APPEND failures "not refused: ${line}")
      elseif(NOT err MATCHES "planted_model is a plain library" OR NOT err MATCHES "Planted${n}.cpp")
        list(APPEND failures "refused without naming the library and file: ${line}\n${err}")
      endif()
    elseif(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/stamp${n})
      list(APPEND failures "refused but allowed in plain code: ${line}\n${err}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${n} planted includes judged as expected")
