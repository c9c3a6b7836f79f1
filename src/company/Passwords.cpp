/*
 * Makes salted Argon2 strings from passwords with libsodium and checks typed text against them.
 * The salt and the cost travel inside each string, so verify needs no settings and accepts hashes
 * made at either cost that hash can choose.
 */
#include "company/Passwords.h"

#include "company/TestSwitches.h"

#include <sodium.h>

#include <stdexcept>

namespace company::Passwords {

namespace {
void ensureSodium() {
    // The static runs sodium_init once, on first use. It returns 1 when the library was already
    // initialised, so the test is >= 0, not == 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hash(const QString& plain) {
    ensureSodium();
    const QByteArray pw = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const TestSwitches* switches = testSwitches();
    const bool minimal = switches && switches->minimalPasswordWork();
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHash(const QString& text) {
    return text.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString& stored, const QString& typed) {
    if (stored.isEmpty()) return typed.isEmpty();
    // A stored text without the hash prefix matches nothing, not even the same text typed.
    if (!isHash(stored)) return false;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace company::Passwords
