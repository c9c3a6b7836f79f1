/*
 * Constructs DbError and checks the header's damaged-file number against SQLite's.
 */
#include "platform/db/DbError.h"

#include <sqlcipher/sqlite3.h>

#include <utility>

namespace db {

static_assert(kDamagedFile == SQLITE_CORRUPT);

// The base initializes first, so what() copies description before the move empties it.
DbError::DbError(int number, QString description, QString source)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(std::move(description)),
      m_source(std::move(source)) {}

} // namespace db
