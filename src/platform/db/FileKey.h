#pragma once
// The raw key of the database files from their password: Argon2id (version
// 1.3), two passes over 8 MiB, one lane, the installation's fixed salt. Every
// stored file was made with exactly these, so they never change.

#include <QByteArray>

namespace db {

// Where the derivation's working memory may lie. It is read at random, so
// on 4 KiB pages the page misses cost several times the hashing itself:
// Any takes 2 MiB pages where the system grants them.
enum class KeyMemory { Any, SmallPages };

// The 32 key bytes; empty when the derivation fails. Any runs the block
// function on 256-bit vectors where the processor has them (AVX2).
QByteArray deriveFileKey(const QByteArray& password, KeyMemory memory = KeyMemory::Any);

// Whether the processor has the vectors; the same key on them, empty when it
// lacks them.
bool hasKeyVectors();
QByteArray deriveFileKeyOnVectors(const QByteArray& password);

} // namespace db
