#pragma once
// The raw key of the database files from their password: Argon2id (version
// 1.3), two passes over 8 MiB, one lane, the installation's fixed salt. Every
// stored file was made with exactly these, so they never change.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

namespace db {

// Which library derives the key, on which memory. Both give the same key.
//   Any         where the machine offers large pages and grants them to all
//               of the work area, libargon2 on them (its cost stays bounded
//               there; on small pages it takes about twice libsodium's time),
//               libsodium where that fails or no large pages came, then
//               libargon2 on any pages; elsewhere libsodium first, libargon2
//               where it fails
//   LargePages  libargon2 only, on memory mapped here and advised for 2 MiB pages
//   SmallPages  libsodium only
enum class KeyMemory { Any, LargePages, SmallPages };

// True where the kernel maps memory advised for it on 2 MiB pages
// (transparent huge pages "always" or "madvise").
bool largePagesOffered();
// The same from `setting`, the text of
// /sys/kernel/mm/transparent_hugepage/enabled: its choice is in brackets.
bool largePagesOffered(QByteArrayView setting);

// The 32 key bytes; empty when the derivation fails.
QByteArray deriveFileKey(const QByteArray& password, KeyMemory memory = KeyMemory::Any);

// `watch` sees the working memory libargon2 derived on once it is wiped, just
// before it is given back; an empty function stops it. For tests.
void watchKeyWorkArea(std::function<void(const unsigned char* area, std::size_t bytes)> watch);

} // namespace db
