#pragma once
// The error every call of the data layer raises: a number (SQLite's, or one
// of the program's own, 0 or below), a description and where it came from.
// ErrorKind.h reads what it means.

#include <QString>

#include <stdexcept>
#include <utility>

namespace db {

class DbError : public std::runtime_error {
public:
    DbError(int number, QString description, QString source = {});
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    // True for the data layer's own error of a damaged page (DamagedPage),
    // kept by every copy of the error.
    bool isDamagedPage() const { return m_damagedPage; }

protected:
    bool m_damagedPage = false;

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// Number of the error raised for a damaged file (or a write to one): SQLite's
// own for a damaged file.
constexpr int kDamagedFile = 11;

// The data layer's own error of a damaged page it met, in its words
// (DamagedText): known by its type, whatever the words. Other errors of a
// damaged file keep their own words.
class DamagedPage : public DbError {
public:
    DamagedPage(int number, QString description, QString source)
        : DbError(number, std::move(description), std::move(source)) {
        m_damagedPage = true;
    }
};

} // namespace db
