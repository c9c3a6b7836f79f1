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
// function on the widest vectors of KeyVectors the processor has.
QByteArray deriveFileKey(const QByteArray& password, KeyMemory memory = KeyMemory::Any);

// The vectors the block function can run on: 256 bits (AVX2), 512 (AVX-512F).
enum class KeyVectors { Bits256, Bits512 };
bool hasKeyVectors(KeyVectors vectors);
// The same key on those vectors; empty when the processor lacks them.
QByteArray deriveFileKey(const QByteArray& password, KeyVectors vectors);

} // namespace db
