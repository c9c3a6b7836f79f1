# Run as a script (cmake -P) at build time: fails when a source of a plain
# library includes a header of Qt Widgets or Qt Print Support, by any spelling
# (<QMessageBox>, <QtWidgets/QMessageBox>, <QtWidgets>, <qmessagebox.h>), or a
# window header of the program (which would bring the widgets in with it).
#   LIBRARY          the plain library's name, for the message
#   SOURCES_FILE     a file listing the library's sources, one per line
#   FORBIDDEN_FILE   a file listing forbidden header names, lower case, one per line
#   WINDOWS_FILE     a file listing the window headers, paths under src/, one per line
#   STAMP            written when every source passes
cmake_minimum_required(VERSION 3.25)
foreach(v LIBRARY SOURCES_FILE FORBIDDEN_FILE WINDOWS_FILE STAMP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "WidgetFreeCheck: ${v} is not set.")
  endif()
endforeach()

file(STRINGS ${SOURCES_FILE} sources)
file(STRINGS ${FORBIDDEN_FILE} forbidden)
file(STRINGS ${WINDOWS_FILE} window_headers)
set(window_names)
foreach(w ${window_headers})
  get_filename_component(n ${w} NAME)
  list(APPEND window_names ${n})
endforeach()

set(found)
foreach(src ${sources})
  file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  get_filename_component(src_dir ${src} DIRECTORY)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" inc "${line}")
    string(TOLOWER "${inc}" low)
    string(REGEX REPLACE "/.*$" "" first "${low}")
    get_filename_component(base "${low}" NAME)
    set(bad OFF)
    if(first STREQUAL "qtwidgets" OR first STREQUAL "qtprintsupport")
      set(bad ON)
    elseif(base IN_LIST forbidden)
      set(bad ON)
    else()
      # A window header of the program: named from src/, or beside the source.
      get_filename_component(inc_name "${inc}" NAME)
      if(inc IN_LIST window_headers)
        set(bad ON)
      elseif(inc_name STREQUAL inc AND inc_name IN_LIST window_names)
        foreach(w ${window_headers})
          if("${src_dir}/${inc}" MATCHES "/${w}$")
            set(bad ON)
          endif()
        endforeach()
      endif()
    endif()
    if(bad)
      list(APPEND found "${src}: #include <${inc}>")
    endif()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "${LIBRARY} is a plain library and draws nothing, but these sources include "
    "a widget or print header:\n  ${text}\nMove the code into a window file of the folder "
    "(named under WINDOWS in its CMakeLists.txt), or take the include out.")
endif()
file(WRITE ${STAMP} "")
