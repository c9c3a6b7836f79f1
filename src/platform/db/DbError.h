#pragma once
// The error every call of the data layer raises: a number (SQLite's, or one
// of the program's own, 0 or below), a description and where it came from.
// ErrorKind.h reads what it means.

#include <QString>

#include <stdexcept>

namespace db {

class DbError : public std::runtime_error {
public:
    DbError(int number, QString description, QString source = {});
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// Number of the error raised for a damaged file (or a write to one): SQLite's
// own for a damaged file.
constexpr int kDamagedFile = 11;

} // namespace db
