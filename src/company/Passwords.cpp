#include "company/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace company::Passwords {

namespace {
bool g_minimal = false;

// Hashes made here use a memory limit one KiB above libsodium's own limits.
// That tells them from the hashes of earlier releases (which may hold a
// trimmed password) without another stored field: the limit is written into
// the hash, and every verifier reads it from there.
constexpr size_t kMarkBytes = 1024;
constexpr size_t kMarkedInteractive = crypto_pwhash_MEMLIMIT_INTERACTIVE + kMarkBytes;
constexpr size_t kMarkedMinimal = crypto_pwhash_MEMLIMIT_MIN + kMarkBytes;

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hash(const QString& plain) {
    ensureSodium();
    const QByteArray pw = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        g_minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = g_minimal ? kMarkedMinimal : kMarkedInteractive;
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

void useMinimalWorkFactor(bool on) {
    g_minimal = on;
}

bool isHash(const QString& text) {
    return text.startsWith(QLatin1String("$argon2"));
}

bool isMarkedAsTyped(const QString& hash) {
    if (!isHash(hash)) return false;
    // "$argon2id$v=19$m=65537,t=2,p=1$...": the memory limit in KiB.
    const qsizetype at = hash.indexOf(QLatin1String("$m="));
    if (at < 0) return false;
    const qsizetype from = at + 3;
    const qsizetype to = hash.indexOf(QLatin1Char(','), from);
    if (to < 0) return false;
    bool ok = false;
    const qulonglong kib = hash.mid(from, to - from).toULongLong(&ok);
    if (!ok) return false;
    return kib == kMarkedInteractive / 1024 || kib == kMarkedMinimal / 1024;
}

bool verify(const QString& stored, const QString& typed) {
    if (stored.isEmpty()) return typed.isEmpty();
    if (!isHash(stored)) return false;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace company::Passwords
