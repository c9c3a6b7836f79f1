#include "platform/db/FileKey.h"

#include <QFile>

#include <argon2.h>
#include <sodium.h>

#include <cstdint>
#include <cstring>

#include <immintrin.h>
#include <sys/mman.h>

namespace db {

namespace {

constexpr uint32_t kPasses = 2;
constexpr size_t kMemoryBytes = size_t(8) << 20;
constexpr size_t kKeyBytes = 32;
constexpr size_t kHugePage = size_t(2) << 20;

// A fixed salt: every file of an installation opens with the same password.
constexpr unsigned char kSalt[16] = {'b', 'r', 'e', 'v', 'i', 'x', '-', 'e',
                                     'r', 'p', '-', 'f', 'i', 'l', 'e', 's'};
static_assert(sizeof kSalt == crypto_pwhash_SALTBYTES);

bool hugePagesOffered() {
    static const bool offered = [] {
        QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        return f.open(QIODevice::ReadOnly) && !f.readAll().contains("[never]");
    }();
    return offered;
}

size_t mappedSize(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// The working memory from a 2 MiB boundary, on 2 MiB pages where granted.
// The library takes a null pointer as the failure.
int mapWorkMemory(uint8_t** memory, size_t bytes) {
    *memory = nullptr;
    const size_t kept = mappedSize(bytes);
    const size_t span = kept + kHugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
    const auto base = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = (base + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (start > base) munmap(p, start - base);
    if (start + kept < base + span)
        munmap(reinterpret_cast<void*>(start + kept), base + span - (start + kept));
    madvise(reinterpret_cast<void*>(start), kept, MADV_HUGEPAGE);
    *memory = reinterpret_cast<uint8_t*>(start);
    return ARGON2_OK;
}

// The library wipes the memory before it hands it back.
void unmapWorkMemory(uint8_t* memory, size_t bytes) {
    munmap(memory, mappedSize(bytes));
}

// Argon2id of the fixed parameters (one lane, version 1.3) with the block
// function on 256-bit vectors (AVX2): the same key as the library's portable
// code in a fraction of its time.
namespace wide {

constexpr uint32_t kBlocks = uint32_t(kMemoryBytes / 1024);
constexpr uint32_t kSegment = kBlocks / 4; // four slices per pass
constexpr int kType = 2;                   // Argon2id

struct Block {
    uint64_t v[128];
};

void store32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// BLAKE2b of `in` with a variable-length output (the scheme's H').
void longHash(unsigned char* out, uint32_t outLen, const unsigned char* in, size_t inLen) {
    unsigned char len[4];
    store32(len, outLen);
    crypto_generichash_blake2b_state s;
    const size_t first = outLen <= 64 ? outLen : 64;
    unsigned char v[64];
    crypto_generichash_blake2b_init(&s, nullptr, 0, first);
    crypto_generichash_blake2b_update(&s, len, sizeof len);
    crypto_generichash_blake2b_update(&s, in, inLen);
    crypto_generichash_blake2b_final(&s, v, first);
    if (outLen <= 64) {
        std::memcpy(out, v, outLen);
        sodium_memzero(v, sizeof v);
        return;
    }
    std::memcpy(out, v, 32);
    out += 32;
    uint32_t left = outLen - 32;
    unsigned char next[64];
    while (left > 64) {
        crypto_generichash_blake2b(next, 64, v, 64, nullptr, 0);
        std::memcpy(v, next, 64);
        std::memcpy(out, v, 32);
        out += 32;
        left -= 32;
    }
    crypto_generichash_blake2b(next, left, v, 64, nullptr, 0);
    std::memcpy(out, next, left);
    sodium_memzero(v, sizeof v);
    sodium_memzero(next, sizeof next);
}

// Rotations of each 64-bit word right by 24 and 16 bits (byte moves) and by 63.
[[gnu::target("avx2")]] inline __m256i rotr24(__m256i x) {
    const __m256i m = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10, 3, 4, 5, 6, 7, 0,
                                       1, 2, 11, 12, 13, 14, 15, 8, 9, 10);
    return _mm256_shuffle_epi8(x, m);
}
[[gnu::target("avx2")]] inline __m256i rotr16(__m256i x) {
    const __m256i m = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9, 2, 3, 4, 5, 6, 7,
                                       0, 1, 10, 11, 12, 13, 14, 15, 8, 9);
    return _mm256_shuffle_epi8(x, m);
}
[[gnu::target("avx2")]] inline __m256i rotr63(__m256i x) {
    return _mm256_xor_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x));
}

// x + y + 2 * lo32(x) * lo32(y), per 64-bit word.
[[gnu::target("avx2")]] inline __m256i blaMka(__m256i x, __m256i y) {
    const __m256i m = _mm256_mul_epu32(x, y);
    return _mm256_add_epi64(_mm256_add_epi64(x, y), _mm256_add_epi64(m, m));
}

[[gnu::target("avx2")]] inline void g(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
    a = blaMka(a, b);
    d = _mm256_shuffle_epi32(_mm256_xor_si256(d, a), _MM_SHUFFLE(2, 3, 0, 1));
    c = blaMka(c, d);
    b = rotr24(_mm256_xor_si256(b, c));
    a = blaMka(a, b);
    d = rotr16(_mm256_xor_si256(d, a));
    c = blaMka(c, d);
    b = rotr63(_mm256_xor_si256(b, c));
}

// One BLAKE2b round without message on the sixteen words a|b|c|d.
[[gnu::target("avx2")]] inline void blakeRound(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
    g(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 3, 2, 1));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(2, 1, 0, 3));
    g(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(2, 1, 0, 3));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(0, 3, 2, 1));
}

// next = P(prev ^ ref) ^ prev ^ ref, also ^ next when `withXor` (passes after the first).
[[gnu::target("avx2")]] void fillBlock(const Block& prev, const Block& ref, Block& next, bool withXor) {
    alignas(32) Block r;
    __m256i* rv = reinterpret_cast<__m256i*>(r.v);
    const auto* pv = reinterpret_cast<const __m256i*>(prev.v);
    const auto* fv = reinterpret_cast<const __m256i*>(ref.v);
    for (int i = 0; i < 32; ++i)
        _mm256_store_si256(rv + i, _mm256_xor_si256(_mm256_loadu_si256(pv + i), _mm256_loadu_si256(fv + i)));
    // Rows of sixteen consecutive words.
    for (int i = 0; i < 8; ++i) {
        __m256i a = rv[4 * i], b = rv[4 * i + 1], c = rv[4 * i + 2], d = rv[4 * i + 3];
        blakeRound(a, b, c, d);
        rv[4 * i] = a;
        rv[4 * i + 1] = b;
        rv[4 * i + 2] = c;
        rv[4 * i + 3] = d;
    }
    // Columns: word pairs 2i, 2i+16, ..., 2i+112.
    auto* words = reinterpret_cast<__m128i*>(r.v);
    for (int i = 0; i < 8; ++i) {
        __m128i* w = words + i;
        __m256i a = _mm256_set_m128i(w[8], w[0]), b = _mm256_set_m128i(w[24], w[16]),
                c = _mm256_set_m128i(w[40], w[32]), d = _mm256_set_m128i(w[56], w[48]);
        blakeRound(a, b, c, d);
        w[0] = _mm256_castsi256_si128(a);
        w[8] = _mm256_extracti128_si256(a, 1);
        w[16] = _mm256_castsi256_si128(b);
        w[24] = _mm256_extracti128_si256(b, 1);
        w[32] = _mm256_castsi256_si128(c);
        w[40] = _mm256_extracti128_si256(c, 1);
        w[48] = _mm256_castsi256_si128(d);
        w[56] = _mm256_extracti128_si256(d, 1);
    }
    auto* nv = reinterpret_cast<__m256i*>(next.v);
    for (int i = 0; i < 32; ++i) {
        __m256i t =
            _mm256_xor_si256(rv[i], _mm256_xor_si256(_mm256_loadu_si256(pv + i), _mm256_loadu_si256(fv + i)));
        if (withXor) t = _mm256_xor_si256(t, _mm256_loadu_si256(nv + i));
        _mm256_storeu_si256(nv + i, t);
    }
}

using Fill = void (*)(const Block& prev, const Block& ref, Block& next, bool withXor);

void nextAddresses(Fill fill, Block& address, Block& input, const Block& zero) {
    ++input.v[6];
    fill(zero, input, address, false);
    fill(zero, address, address, false);
}

// The block a position refers to (the scheme's index function, one lane).
uint32_t referenceIndex(uint32_t pass, uint32_t slice, uint32_t index, uint32_t pseudoRand) {
    const uint32_t area = pass == 0 ? slice * kSegment + index - 1 : kBlocks - kSegment + index - 1;
    uint64_t rel = pseudoRand;
    rel = (rel * rel) >> 32;
    rel = area - 1 - ((area * rel) >> 32);
    const uint32_t start = pass == 0 || slice == 3 ? 0 : (slice + 1) * kSegment;
    return uint32_t((start + rel) % kBlocks);
}

// The derivation on `memory` (kBlocks blocks).
void derive(Fill fill, unsigned char* out, const QByteArray& password, Block* memory) {
    unsigned char seed[72];
    {
        crypto_generichash_blake2b_state s;
        crypto_generichash_blake2b_init(&s, nullptr, 0, 64);
        auto word = [&](uint32_t v) {
            unsigned char b[4];
            store32(b, v);
            crypto_generichash_blake2b_update(&s, b, sizeof b);
        };
        for (uint32_t v : {1u, uint32_t(kKeyBytes), kBlocks, kPasses, 0x13u, uint32_t(kType)})
            word(v);
        word(uint32_t(password.size()));
        crypto_generichash_blake2b_update(&s, reinterpret_cast<const unsigned char*>(password.constData()),
                                          size_t(password.size()));
        word(sizeof kSalt);
        crypto_generichash_blake2b_update(&s, kSalt, sizeof kSalt);
        word(0); // no secret
        word(0); // no associated data
        crypto_generichash_blake2b_final(&s, seed, 64);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        store32(seed + 64, i);
        store32(seed + 68, 0);
        longHash(reinterpret_cast<unsigned char*>(memory[i].v), 1024, seed, sizeof seed);
    }
    sodium_memzero(seed, sizeof seed);
    alignas(32) Block zero{}, input{}, address{};
    for (uint32_t pass = 0; pass < kPasses; ++pass)
        for (uint32_t slice = 0; slice < 4; ++slice) {
            const bool independent = pass == 0 && slice < 2;
            if (independent) {
                input = Block{};
                input.v[0] = pass;
                input.v[2] = slice;
                input.v[3] = kBlocks;
                input.v[4] = kPasses;
                input.v[5] = kType;
            }
            uint32_t first = 0;
            if (pass == 0 && slice == 0) {
                first = 2;
                nextAddresses(fill, address, input, zero);
            }
            for (uint32_t i = first; i < kSegment; ++i) {
                const uint32_t at = slice * kSegment + i;
                const uint32_t prev = at == 0 ? kBlocks - 1 : at - 1;
                uint64_t pseudoRand;
                if (independent) {
                    if (i % 128 == 0) nextAddresses(fill, address, input, zero);
                    pseudoRand = address.v[i % 128];
                } else {
                    pseudoRand = memory[prev].v[0];
                }
                const uint32_t ref = referenceIndex(pass, slice, i, uint32_t(pseudoRand));
                fill(memory[prev], memory[ref], memory[at], pass > 0);
            }
        }
    longHash(out, uint32_t(kKeyBytes), reinterpret_cast<const unsigned char*>(memory[kBlocks - 1].v), 1024);
    sodium_memzero(&address, sizeof address);
}

// The derivation with `fill` on memory of its own; false when there is none.
bool deriveOn(Fill fill, unsigned char* out, const QByteArray& password) {
    uint8_t* work = nullptr;
    if (sodium_init() < 0 || mapWorkMemory(&work, kMemoryBytes) != ARGON2_OK) return false;
    derive(fill, out, password, reinterpret_cast<Block*>(work));
    sodium_memzero(work, kMemoryBytes);
    unmapWorkMemory(work, kMemoryBytes);
    return true;
}

} // namespace wide

} // namespace

bool hasKeyVectors() {
    return __builtin_cpu_supports("avx2");
}

QByteArray deriveFileKeyOnVectors(const QByteArray& password) {
    if (!hasKeyVectors()) return {};
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (!wide::deriveOn(wide::fillBlock, reinterpret_cast<unsigned char*>(key.data()), password)) return {};
    return key;
}

QByteArray deriveFileKey(const QByteArray& password, KeyMemory memory) {
    if (memory == KeyMemory::Any && hasKeyVectors())
        if (QByteArray key = deriveFileKeyOnVectors(password); !key.isEmpty()) return key;
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(key.data());
    if (memory == KeyMemory::Any && hugePagesOffered()) {
        QByteArray pw = password;
        argon2_context c{};
        c.out = out;
        c.outlen = kKeyBytes;
        c.pwd = reinterpret_cast<uint8_t*>(pw.data());
        c.pwdlen = uint32_t(pw.size());
        c.salt = const_cast<uint8_t*>(kSalt);
        c.saltlen = sizeof kSalt;
        c.t_cost = kPasses;
        c.m_cost = uint32_t(kMemoryBytes / 1024);
        c.lanes = 1;
        c.threads = 1;
        c.version = ARGON2_VERSION_13;
        c.allocate_cbk = mapWorkMemory;
        c.free_cbk = unmapWorkMemory;
        c.flags = ARGON2_DEFAULT_FLAGS;
        const int rc = argon2id_ctx(&c);
        sodium_memzero(pw.data(), size_t(pw.size()));
        if (rc == ARGON2_OK) return key;
    }
    // The same derivation on memory the cryptographic library maps itself.
    if (sodium_init() < 0 ||
        crypto_pwhash(out, kKeyBytes, password.constData(), static_cast<unsigned long long>(password.size()),
                      kSalt, kPasses, kMemoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        sodium_memzero(key.data(), kKeyBytes);
        return {};
    }
    return key;
}

} // namespace db
