#pragma once
// The raw key a database file is opened with.

#include <QByteArray>
#include <QString>

namespace db {

// A 256-bit raw file key. Deriving it from a password is slow on purpose, so
// it is done once per password per process and cached.
class Key {
public:
    Key() = default;
    // A DbError when the key cannot be derived.
    static Key fromPassword(const QString& password);
    bool isNull() const { return m_hex.isEmpty(); }
    // "x'<64 hex>'" as SQLCipher takes it after PRAGMA key / ATTACH KEY.
    const QByteArray& literal() const { return m_hex; }

private:
    QByteArray m_hex;
};

} // namespace db
