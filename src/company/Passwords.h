#pragma once
// Stored passwords are salted hashes; a stored empty text means "no password".

#include <QString>

namespace company::Passwords {

// A salted hash of `plain`, exactly as given, for storing.
QString hash(const QString& plain);

// True when `typed` is the password behind `stored`. An empty `stored` means
// no password is set: only an empty `typed` matches it.
bool verify(const QString& stored, const QString& typed);

// True when `text` has the form of a stored hash.
bool isHash(const QString& text);

} // namespace company::Passwords
