# The program loads libcrypto, libsodium and libargon2 as the system ships
# them, as the tests and tools do: each is a shared library it needs, and none
# of their code is linked into it, so a security update of the system reaches
# it without a rebuild. So is SQLCipher where the system's is used; the one
# built in the tree (SQLCIPHER_IN_TREE) is linked into the program, which then
# needs no libsqlcipher (the system's old one must not be loaded beside it).
# The one built in the tree parses files from outside: it is built without
# double-quoted strings (DQS=0) and without loading libraries
# (OMIT_LOAD_EXTENSION), as the program's copy of its compile options and
# its symbols show, with the C library's buffer checks (_FORTIFY_SOURCE: it
# calls the checking __*_chk functions) and with stack guards (it calls
# __stack_chk_fail).
#   READELF           the readelf program
#   PROGRAM           the program
#   SQLCIPHER_IN_TREE ON when the program is built with the tree's SQLCipher
#   SQLCIPHER_LIBRARY the static library of the tree's SQLCipher, when built
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${READELF} --dynamic --syms --wide ${PROGRAM}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} could not read ${PROGRAM}: ${err}")
endif()
set(failures)
# A library and a function of it that the program calls.
set(shared "libcrypto:EVP_CIPHER_fetch" "libsodium:sodium_memzero" "libargon2:argon2id_ctx")
if(SQLCIPHER_IN_TREE)
  if(out MATCHES "\\(NEEDED\\)[^\n]*\\[libsqlcipher\\.so")
    list(APPEND failures "the program needs a shared libsqlcipher beside the one built in")
  endif()
  if(NOT out MATCHES "[^\n]* FUNC [^\n]* [0-9]+ sqlite3_open_v2\n")
    list(APPEND failures "the program does not hold the SQLCipher built in (sqlite3_open_v2)")
  endif()
  # What PRAGMA compile_options answers, as the library keeps it.
  file(STRINGS ${PROGRAM} options REGEX "^(DQS=[0-9]+|OMIT_LOAD_EXTENSION)$")
  foreach(option "DQS=0" "OMIT_LOAD_EXTENSION")
    if(NOT option IN_LIST options)
      list(APPEND failures "the SQLCipher built in was compiled without SQLITE_${option}")
    endif()
  endforeach()
  foreach(function sqlite3_load_extension sqlite3_enable_load_extension)
    if(out MATCHES "[^\n]* FUNC [^\n]* [0-9]+ ${function}\n")
      list(APPEND failures "the SQLCipher built in can load a library (${function})")
    endif()
  endforeach()
  execute_process(COMMAND ${READELF} --syms --wide ${SQLCIPHER_LIBRARY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE library ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${SQLCIPHER_LIBRARY}: ${err}")
  endif()
  if(NOT library MATCHES " UND __stack_chk_fail\n")
    list(APPEND failures
         "the SQLCipher built in has no stack guards (-fstack-protector-strong): it never calls __stack_chk_fail")
  endif()
  string(REGEX MATCHALL " UND __[a-z0-9_]+_chk\n" checked "${library}")
  if(NOT checked)
    list(APPEND failures
         "the SQLCipher built in has no buffer checks (-D_FORTIFY_SOURCE=2): it calls no __*_chk function")
  endif()
else()
  list(APPEND shared "libsqlcipher:sqlite3_open_v2")
endif()
foreach(entry IN LISTS shared)
  string(REPLACE ":" ";" pair "${entry}")
  list(GET pair 0 lib)
  list(GET pair 1 function)
  if(NOT out MATCHES "\\(NEEDED\\)[^\n]*\\[${lib}\\.so")
    list(APPEND failures "${lib} is no shared library the program needs")
  endif()
  string(REGEX MATCHALL "[^\n]* ${function}(@[^\n]*)?\n" lines "${out}")
  foreach(line ${lines})
    if(NOT line MATCHES " UND ")
      list(APPEND failures "the program holds ${function} itself: ${line}")
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
