# moc does not notice a file added to a target that already has its stamp:
# when the target's file list changes, drop the stamp so that it scans again.
function(brevix_refresh_autogen target files)
  string(SHA1 list_hash "${files}")
  set(hash_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.sha1)
  set(old_hash "")
  if(EXISTS ${hash_file})
    file(READ ${hash_file} old_hash)
  endif()
  if(NOT old_hash STREQUAL list_hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${hash_file} "${list_hash}")
  endif()
endfunction()

# Settings shared by every target. Each definition is one that the Qt in use
# reads; a name it does not know would only look like a rule.
option(BREVIX_WERROR "Treat compiler warnings as errors (scripts/test.sh turns it on)" OFF)
add_library(brevix_common INTERFACE)
target_compile_options(brevix_common INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual $<$<BOOL:${BREVIX_WERROR}>:-Werror>)
target_compile_definitions(brevix_common INTERFACE
  QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_JAVA_STYLE_ITERATORS QT_NO_FOREACH QT_NO_CAST_FROM_BYTEARRAY
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:BREVIX_ALLOW_ASCII_CASTS>>>:QT_NO_CAST_FROM_ASCII>)

# brevix_allow_ascii_casts(): every target of the calling folder, including
# those it defines after the call, keeps the implicit const char* -> QString
# conversion. For folders not yet converted.
function(brevix_allow_ascii_casts)
  cmake_language(DEFER CALL brevix_mark_ascii_casts)
endfunction()
function(brevix_mark_ascii_casts)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    set_property(TARGET ${t} PROPERTY BREVIX_ALLOW_ASCII_CASTS ON)
  endforeach()
endfunction()

# Stops the configuration when a QT_ definition of brevix_common is named
# nowhere in the QtCore headers in use.
function(brevix_check_qt_definitions)
  get_target_property(defs brevix_common INTERFACE_COMPILE_DEFINITIONS)
  set(core_dir)
  get_target_property(dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(d ${dirs})
    if(EXISTS ${d}/qglobal.h)
      set(core_dir ${d})
    endif()
  endforeach()
  if(NOT core_dir)
    message(FATAL_ERROR "The QtCore headers were not found.")
  endif()
  file(GLOB headers ${core_dir}/*.h)
  set(text)
  foreach(h ${headers})
    file(READ ${h} t)
    string(APPEND text "${t}")
  endforeach()
  # A definition may sit inside a generator expression: check every QT_ name.
  set(names)
  foreach(def ${defs})
    string(REGEX MATCHALL "QT_[A-Z0-9_]+" found "${def}")
    list(APPEND names ${found})
  endforeach()
  foreach(def ${names})
    string(FIND "${text}" "${def}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${def} is not known to Qt ${Qt6Core_VERSION}: it would not be enforced.")
    endif()
  endforeach()
endfunction()
brevix_check_qt_definitions()

# brevix_require_targets(owner names...): stops the configuration when a name
# is no target of the build, so a renamed or missing library is an error
# instead of a test, benchmark or link that silently goes.
function(brevix_require_targets owner)
  foreach(t ${ARGN})
    if(NOT TARGET ${t})
      message(FATAL_ERROR "${owner}: ${t} is no target of this build.")
    endif()
  endforeach()
endfunction()

# brevix_add_library(name SOURCES ... LIBS ...)
function(brevix_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  brevix_require_targets(${name} ${A_LIBS})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC brevix_common ${A_LIBS})
endfunction()

# Multiplies the time limit of every test and of the benchmarks' test run: a
# sanitizer build runs several times slower (scripts/test-sanitize.sh).
set(BREVIX_TEST_TIME_SCALE 1 CACHE STRING "Multiplies every test's time limit")

# Sets `out` to `seconds` times BREVIX_TEST_TIME_SCALE.
function(brevix_scaled_seconds out seconds)
  math(EXPR scaled "${seconds} * ${BREVIX_TEST_TIME_SCALE}")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# brevix_add_test(name LABELS plain|gui SOURCES ... LIBS ... [TIMEOUT s])
# Every test runs headless, with a fixed locale and a private HOME, so a stray
# modal box or a user setting cannot hang or change it. Its label says what it
# drives: "plain" code only, or "gui" windows (ctest -L plain runs the first).
function(brevix_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT A_LABELS STREQUAL "plain" AND NOT A_LABELS STREQUAL "gui")
    message(FATAL_ERROR "${name}: LABELS must be plain or gui.")
  endif()
  brevix_require_targets(${name} ${A_LIBS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  brevix_scaled_seconds(A_TIMEOUT ${A_TIMEOUT})
  add_executable(${name} ${A_SOURCES})
  brevix_refresh_autogen(${name} "${A_SOURCES}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE brevix_common testsupport testsupport_startup Qt6::Test ${A_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}"
    # QTest's own watchdog of a test function gets the test's time too.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=Asia/Kolkata;HOME=${CMAKE_BINARY_DIR}/tests/home;BREVIX_TEMPLATES=${BREVIX_HOME_DIR};BREVIX_MKDATA=${BREVIX_HOME_DIR}/mkdata;QTEST_FUNCTION_TIMEOUT=${A_TIMEOUT}000")
endfunction()

# brevix_folder_library(name LIBS ... [WINDOWS files... WINDOW_LIBS ...])
# One static library of every source in the calling folder. A folder that
# holds windows names its window files (WINDOWS): they make `name`, which links
# `name`_model and WINDOW_LIBS; every other file of the folder, a new one too,
# is plain and makes `name`_model, which links LIBS and no widgets (the build
# stops when a plain file includes a widget header: brevix_check_widget_free).
function(brevix_folder_library name)
  cmake_parse_arguments(A "" "" "LIBS;WINDOWS;WINDOW_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT A_WINDOWS)
    brevix_add_library(${name} SOURCES ${srcs} LIBS ${A_LIBS})
    brevix_refresh_autogen(${name} "${srcs}")
    return()
  endif()
  set(window_srcs)
  foreach(f ${A_WINDOWS})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      message(FATAL_ERROR "${name}: ${f} is no file of ${CMAKE_CURRENT_SOURCE_DIR}.")
    endif()
    list(APPEND window_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(model_srcs ${srcs})
  list(REMOVE_ITEM model_srcs ${window_srcs})
  brevix_add_library(${name}_model SOURCES ${model_srcs} LIBS ${A_LIBS})
  brevix_refresh_autogen(${name}_model "${model_srcs}")
  brevix_add_library(${name} SOURCES ${window_srcs} LIBS ${name}_model ${A_WINDOW_LIBS})
  brevix_refresh_autogen(${name} "${window_srcs}")
endfunction()

# The header names (lower case) of the Qt modules named, from their include folders.
function(brevix_qt_header_names out)
  set(names)
  foreach(module ${ARGN})
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d ${dirs})
      if(d MATCHES "/Qt${module}$" AND IS_DIRECTORY ${d})
        file(GLOB hs RELATIVE ${d} ${d}/*)
        list(APPEND names ${hs})
      endif()
    endforeach()
  endforeach()
  string(TOLOWER "${names}" names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The targets defined in the folders under `dir`, `dir` included.
function(brevix_targets_under dir out)
  set(targets)
  set(todo ${CMAKE_SOURCE_DIR})
  while(todo)
    list(POP_FRONT todo d)
    get_property(subs DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND todo ${subs})
    if(d STREQUAL dir OR d MATCHES "^${dir}/")
      get_property(ts DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
      list(APPEND targets ${ts})
    endif()
  endwhile()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# brevix_hide_widget_headers(libraries...): the libraries are compiled against
# a copy of the Qt include folders without the widget and print modules, so
# that no spelling of a widget or print header can be reached from them: not
# written in a source, not in a side file it includes, not by a path through
# another module's folder ("QtCore/../QtWidgets/..."). The copy is a folder of
# links: a real folder per module whose entries link to Qt's. Qt names its
# folders on its own targets; for these libraries those names lead to the copy.
function(brevix_hide_widget_headers)
  get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(root)
  foreach(d ${core_dirs})
    if(IS_DIRECTORY ${d}/QtCore AND IS_DIRECTORY ${d}/QtWidgets)
      set(root ${d})
    endif()
  endforeach()
  if(NOT root)
    message(FATAL_ERROR "The Qt include root was not found.")
  endif()
  set(hidden "Widgets|PrintSupport")
  set(plain_root ${CMAKE_BINARY_DIR}/widget_free/qt_include)
  file(REMOVE_RECURSE ${plain_root})
  file(MAKE_DIRECTORY ${plain_root})
  file(GLOB modules RELATIVE ${root} ${root}/*)
  foreach(m ${modules})
    if(m MATCHES "${hidden}")
      continue()
    endif()
    if(NOT IS_DIRECTORY ${root}/${m})
      file(CREATE_LINK ${root}/${m} ${plain_root}/${m} SYMBOLIC)
      continue()
    endif()
    file(MAKE_DIRECTORY ${plain_root}/${m})
    file(GLOB entries RELATIVE ${root}/${m} ${root}/${m}/*)
    foreach(e ${entries})
      file(CREATE_LINK ${root}/${m}/${e} ${plain_root}/${m}/${e} SYMBOLIC)
    endforeach()
  endforeach()
  string(LENGTH "${root}" root_length)
  get_property(imported DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY IMPORTED_TARGETS)
  foreach(t ${imported})
    if(NOT t MATCHES "^Qt6::")
      continue()
    endif()
    get_target_property(dirs ${t} INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT dirs)
      continue()
    endif()
    set(changed)
    foreach(d IN LISTS dirs)
      string(SUBSTRING "${d}" 0 ${root_length} head)
      string(SUBSTRING "${d}" ${root_length} -1 rest)
      if(head STREQUAL root AND (rest STREQUAL "" OR rest MATCHES "^/") AND NOT rest MATCHES "${hidden}")
        set(d "$<IF:$<BOOL:$<TARGET_PROPERTY:BREVIX_PLAIN>>,${plain_root}${rest},${d}>")
      endif()
      list(APPEND changed "${d}")
    endforeach()
    set_property(TARGET ${t} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${changed}")
  endforeach()
  set_property(TARGET ${ARGN} PROPERTY BREVIX_PLAIN ON)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/PlainLink.cmake)

# brevix_check_widget_free(libraries...): the libraries are compiled without
# the widget and print headers (brevix_hide_widget_headers), and each build
# of one first scans its sources and what they include from src/
# (cmake/WidgetFreeCheck.cmake) for what the compiler cannot refuse: a header
# of the program that belongs to no plain library (a window's, the start-up's),
# and it names any widget include with its file. Called once every folder is
# configured.
function(brevix_check_widget_free)
  brevix_hide_widget_headers(${ARGN})
  brevix_qt_header_names(names Widgets PrintSupport)
  if(NOT names)
    message(FATAL_ERROR "The Qt Widgets headers were not found.")
  endif()
  # Headers that QtGui also has under the same name (QAction) stay allowed.
  brevix_qt_header_names(gui_names Core Gui)
  list(REMOVE_DUPLICATES names)
  list(REMOVE_ITEM names ${gui_names})
  set(dir ${CMAKE_BINARY_DIR}/widget_free)
  list(JOIN names "\n" text)
  file(CONFIGURE OUTPUT ${dir}/forbidden.txt CONTENT "${text}\n")
  # Every header of src/ outside the plain libraries.
  set(src_root ${CMAKE_SOURCE_DIR}/src)
  brevix_targets_under(${src_root} src_targets)
  set(windows)
  foreach(t ${src_targets})
    if(t IN_LIST ARGN)
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(t_dir ${t} SOURCE_DIR)
    foreach(s ${srcs})
      if(NOT s MATCHES "\\.h$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${t_dir}/${s})
      endif()
      file(RELATIVE_PATH rel ${src_root} ${s})
      list(APPEND windows ${rel})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES windows)
  list(SORT windows)
  list(JOIN windows "\n" text)
  file(CONFIGURE OUTPUT ${dir}/windows.txt CONTENT "${text}\n")
  foreach(lib ${ARGN})
    get_target_property(srcs ${lib} SOURCES)
    get_target_property(src_dir ${lib} SOURCE_DIR)
    set(paths)
    foreach(s ${srcs})
      if(NOT s MATCHES "\\.(cpp|h)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${src_dir}/${s})
      endif()
      list(APPEND paths ${s})
    endforeach()
    list(JOIN paths "\n" text)
    file(CONFIGURE OUTPUT ${dir}/${lib}.sources CONTENT "${text}\n")
    add_custom_command(OUTPUT ${dir}/${lib}.stamp
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=${lib} -DSOURCES_FILE=${dir}/${lib}.sources
              -DFORBIDDEN_FILE=${dir}/forbidden.txt -DWINDOWS_FILE=${dir}/windows.txt
              -DINCLUDE_ROOT=${src_root} -DSTAMP=${dir}/${lib}.stamp
              -P ${CMAKE_SOURCE_DIR}/cmake/WidgetFreeCheck.cmake
      DEPENDS ${paths} ${dir}/forbidden.txt ${dir}/windows.txt ${CMAKE_SOURCE_DIR}/cmake/WidgetFreeCheck.cmake
      DEPFILE ${dir}/${lib}.stamp.d
      COMMENT "Checking that ${lib} includes no widget header"
      VERBATIM)
    add_custom_target(${lib}_widget_free DEPENDS ${dir}/${lib}.stamp)
    add_dependencies(${lib} ${lib}_widget_free)
  endforeach()
endfunction()

# brevix_add_bench(name [BARE] SOURCES ... LIBS ...): a benchmark program in
# build/bench, which may call the SQL functions the benchmarks' own data
# builders call (bench_sql_functions); a BARE program, a baseline that links
# nothing of this program, gets none. The `bench` test (bench/CMakeLists.txt)
# runs every bench_* program once at its smallest size.
function(brevix_add_bench name)
  cmake_parse_arguments(A "BARE" "" "SOURCES;LIBS" ${ARGN})
  brevix_require_targets(${name} ${A_LIBS})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  target_link_libraries(${name} PRIVATE brevix_common ${A_LIBS})
  if(NOT A_BARE)
    brevix_require_targets(${name} bench_sql_functions)
    target_link_libraries(${name} PRIVATE bench_sql_functions)
  endif()
  if(name MATCHES "^bench_")
    set_property(GLOBAL APPEND PROPERTY BREVIX_BENCHES ${name})
  endif()
endfunction()

# brevix_add_data_resources(target name files...): files relative to data/,
# embedded under the same path (":/schema/master.sql").
function(brevix_add_data_resources target name)
  set(paths)
  foreach(f ${ARGN})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/data/${f} PROPERTIES QT_RESOURCE_ALIAS ${f})
    list(APPEND paths ${CMAKE_SOURCE_DIR}/data/${f})
  endforeach()
  qt_add_resources(${target} ${name} PREFIX "/" FILES ${paths})
endfunction()

# brevix_forbid_link(target forbidden): stops the configuration when `target`
# links `forbidden`, directly or through any library it links.
function(brevix_forbid_link target forbidden)
  set(seen)
  set(todo ${target})
  while(NOT "${todo}" STREQUAL "")
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(l STREQUAL forbidden)
        message(FATAL_ERROR "${target} must not link ${forbidden} (through ${t}).")
      endif()
      list(APPEND todo ${l})
    endforeach()
  endwhile()
endfunction()

# brevix_check_test_seams(SEAMS paths... HOOKS names...): every build first
# reads the program's sources under src/ and those of the tools built into the
# program folder under tools/ (cmake/TestSeamCheck.cmake) and stops, naming
# file and line, where one names a test hook (HOOKS: the routines that install
# a library's test switches, or serve tests only) or defines or derives a
# TestSwitches class. SEAMS are the seams' own files, without their .h and
# .cpp, under src/ ("core/TestSwitches") or, for a tool's, as "tools/..."
# from the source folder: only they may.
function(brevix_check_test_seams)
  cmake_parse_arguments(A "" "" "SEAMS;HOOKS" ${ARGN})
  set(root ${CMAKE_SOURCE_DIR})
  set(fenced src tools)
  set(seam_files)
  foreach(seam ${A_SEAMS})
    if(NOT seam MATCHES "^tools/")
      set(seam src/${seam})
    endif()
    foreach(ext h cpp)
      if(NOT EXISTS ${root}/${seam}.${ext})
        message(FATAL_ERROR "The test seams: ${root}/${seam}.${ext} is missing.")
      endif()
      list(APPEND seam_files ${seam}.${ext})
    endforeach()
  endforeach()
  set(sources)
  foreach(folder ${fenced})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${root}/${folder}/*.h ${root}/${folder}/*.hpp ${root}/${folder}/*.inl ${root}/${folder}/*.c
      ${root}/${folder}/*.cc ${root}/${folder}/*.cpp ${root}/${folder}/*.cxx)
    list(APPEND sources ${found})
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/test_seams)
  list(JOIN sources "\n" text)
  file(CONFIGURE OUTPUT ${dir}/sources.txt CONTENT "${text}\n")
  file(CONFIGURE OUTPUT ${dir}/seams.cmake CONTENT "set(SEAM_FILES \"${seam_files}\")\nset(HOOKS \"${A_HOOKS}\")\n")
  add_custom_command(OUTPUT ${dir}/checked.stamp
    COMMAND ${CMAKE_COMMAND} -DSOURCES_FILE=${dir}/sources.txt -DROOT=${root} -DSEAMS=${dir}/seams.cmake
            -DSTAMP=${dir}/checked.stamp -P ${CMAKE_SOURCE_DIR}/cmake/TestSeamCheck.cmake
    DEPENDS ${sources} ${dir}/sources.txt ${dir}/seams.cmake ${CMAKE_SOURCE_DIR}/cmake/TestSeamCheck.cmake
    COMMENT "Checking that the program and its tools install no test switches"
    VERBATIM)
  add_custom_target(test_seams_check DEPENDS ${dir}/checked.stamp)
  foreach(folder ${fenced})
    brevix_targets_under(${root}/${folder} fenced_targets)
    foreach(t ${fenced_targets})
      get_target_property(type ${t} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
        add_dependencies(${t} test_seams_check)
      endif()
    endforeach()
  endforeach()
endfunction()
