# The program loads libcrypto, libsodium and libargon2 as the system ships
# them, as the tests and tools do: each is a shared library it needs, and none
# of their code is linked into it, so a security update of the system reaches
# it without a rebuild. So is SQLCipher where the system's is used; the one
# built in the tree (SQLCIPHER_IN_TREE) is linked into the program, which then
# needs no libsqlcipher (the system's old one must not be loaded beside it).
#   READELF           the readelf program
#   PROGRAM           the program
#   SQLCIPHER_IN_TREE ON when the program is built with the tree's SQLCipher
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
