# Run as a script (cmake -P) at build time: fails when a source of a plain
# library includes a header of Qt Widgets or Qt Print Support, by any spelling
# (<QMessageBox>, <QtWidgets/QMessageBox>, <QtWidgets>, <qmessagebox.h>), or a
# header of the program's windows (which would bring the widgets in with it),
# or declares a widget class ahead ("class QWidget;"), through which a plain
# header could name routines of the windows.
# The headers and side files a source includes from the program's tree are
# read too, as the compiler reads them.
#   LIBRARY          the plain library's name, for the message
#   SOURCES_FILE     a file listing the library's sources, one per line
#   FORBIDDEN_FILE   a file listing forbidden header names, lower case, one per line
#   WINDOWS_FILE     a file listing the window headers, paths under INCLUDE_ROOT, one per line
#   INCLUDE_ROOT     the folder the program's own includes are named from (src/)
#   STAMP            written when every source passes, with STAMP.d listing every file read
cmake_minimum_required(VERSION 3.25)
foreach(v LIBRARY SOURCES_FILE FORBIDDEN_FILE WINDOWS_FILE INCLUDE_ROOT STAMP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "WidgetFreeCheck: ${v} is not set.")
  endif()
endforeach()

file(STRINGS ${SOURCES_FILE} sources)
file(STRINGS ${FORBIDDEN_FILE} forbidden)
file(STRINGS ${WINDOWS_FILE} window_headers)
get_filename_component(root "${INCLUDE_ROOT}" ABSOLUTE)
file(REAL_PATH "${root}" real_root)

# The files an include may stand for, as paths under the root's spelling:
# a quoted name beside the including file first, then any name under the
# root, the first that exists; when none does, every place it could be.
# `file` is set to the file the compiler reads (empty when none exists).
function(resolve_include quote inc src_dir out file)
  set(places)
  if(quote STREQUAL "\"")
    list(APPEND places "${src_dir}/${inc}")
  endif()
  list(APPEND places "${root}/${inc}")
  set(paths)
  foreach(p ${places})
    get_filename_component(p "${p}" ABSOLUTE)
    if(EXISTS "${p}" AND NOT IS_DIRECTORY "${p}")
      # The file itself, and where its links lead.
      file(REAL_PATH "${p}" real)
      file(RELATIVE_PATH rel "${real_root}" "${real}")
      set(${out} "${p};${root}/${rel}" PARENT_SCOPE)
      set(${file} "${p}" PARENT_SCOPE)
      return()
    endif()
    list(APPEND paths "${p}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
  set(${file} "" PARENT_SCOPE)
endfunction()

# Each file read once; a file reached through an include remembers the
# source that first included it, for the message.
set(todo ${sources})
set(read)
set(found)
while(todo)
  list(POP_FRONT todo src)
  if(src IN_LIST read)
    continue()
  endif()
  list(APPEND read ${src})
  string(MD5 src_key "${src}")
  set(where "${src}")
  if(DEFINED via_${src_key})
    set(where "${src} (included from ${via_${src_key}})")
  endif()
  file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  get_filename_component(src_dir ${src} DIRECTORY)
  # A widget class declared ahead ("class QComboBox;") lets plain code name
  # routines that take or give widgets without including a widget header.
  file(STRINGS ${src} decls REGEX "^[ \t]*class[ \t]+Q[A-Za-z0-9_]*[ \t]*;")
  foreach(decl ${decls})
    string(REGEX REPLACE "^[ \t]*class[ \t]+(Q[A-Za-z0-9_]*)[ \t]*;.*$" "\\1" cls "${decl}")
    string(TOLOWER "${cls}" low)
    if(low IN_LIST forbidden)
      list(APPEND found "${where}: class ${cls}; (a widget class)")
    endif()
  endforeach()
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1" quote "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" inc "${line}")
    string(TOLOWER "${inc}" low)
    string(REGEX REPLACE "/.*$" "" first "${low}")
    get_filename_component(base "${low}" NAME)
    set(bad OFF)
    set(next)
    if(first STREQUAL "qtwidgets" OR first STREQUAL "qtprintsupport")
      set(bad ON)
    elseif(base IN_LIST forbidden)
      set(bad ON)
    else()
      # A window header of the program, whatever path leads to it ("../core/X.h",
      # "./X.h", "core/../core/X.h", a link): the include is resolved to its
      # file as the compiler finds it and that file is compared.
      resolve_include("${quote}" "${inc}" "${src_dir}" candidates next)
      foreach(c ${candidates})
        file(RELATIVE_PATH rel "${root}" "${c}")
        if(rel IN_LIST window_headers)
          set(bad ON)
        endif()
      endforeach()
    endif()
    if(bad)
      set(close "\"")
      if(quote STREQUAL "<")
        set(close ">")
      endif()
      list(APPEND found "${where}: #include ${quote}${inc}${close}")
      continue()
    endif()
    # A file of the program's tree is read with the source.
    if(next)
      if(NOT next IN_LIST read)
        string(MD5 next_key "${next}")
        if(NOT DEFINED via_${next_key})
          set(via_${next_key} "${src}")
          if(DEFINED via_${src_key})
            set(via_${next_key} "${via_${src_key}}")
          endif()
        endif()
        list(APPEND todo "${next}")
      endif()
    endif()
  endforeach()
endwhile()

if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "${LIBRARY} is a plain library and draws nothing, but these sources include "
    "a widget or print header, or declare a widget class:\n  ${text}\nMove the code into a window file of the folder "
    "(named under WINDOWS in its CMakeLists.txt), or take the include out.")
endif()
# Every file read, so that a change of a header or side file checks again.
set(deps)
foreach(f ${read})
  string(REPLACE " " "\\ " f "${f}")
  string(APPEND deps " \\\n  ${f}")
endforeach()
file(WRITE ${STAMP}.d "${STAMP}:${deps}\n")
file(WRITE ${STAMP} "")
