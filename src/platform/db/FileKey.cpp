#include "platform/db/FileKey.h"

#include "platform/db/DbError.h"
#include "platform/db/Key.h"
#include "platform/db/TestSwitches.h"

#include <argon2.h>
#include <sodium.h>

#include <QFile>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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

size_t mappedSize(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// Set while the default derivation tries libargon2 first: its work area must
// come on large pages, or it is given back unused.
thread_local bool t_largePagesRequired = false;

// The bytes at `area` that are in memory after one byte of them was
// touched: all of 2 MiB where the kernel gave a 2 MiB page, one 4 KiB page
// where it did not (anonymous memory comes a page per fault).
qint64 residentBytes(void* area, size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return 0;
    std::vector<unsigned char> resident((bytes + size_t(page) - 1) / size_t(page));
    if (mincore(area, bytes, resident.data()) != 0) return 0;
    return qint64(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; })) *
           page;
}

// Whether the work area's 2 MiB number `index`, just touched, came as one
// large page.
bool largePageGranted(uint8_t* area, size_t index) {
    qint64 resident = residentBytes(area + index * kHugePage, kHugePage);
    if (const TestSwitches* switches = testSwitches()) resident = switches->residentBytes(index, resident);
    return resident >= qint64(kHugePage);
}

// The working memory from a 2 MiB boundary, on 2 MiB pages where granted.
// The library takes a null pointer as the failure.
int mapWorkMemory(uint8_t** memory, size_t bytes) {
    *memory = nullptr;
    if (const TestSwitches* switches = testSwitches(); switches && switches->failsLargePageKey())
        return ARGON2_MEMORY_ALLOCATION_ERROR;
    const size_t kept = mappedSize(bytes);
    const size_t span = kept + kHugePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
    const auto base = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = (base + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (start > base) munmap(p, start - base);
    if (start + kept < base + span)
        munmap(reinterpret_cast<void*>(start + kept), base + span - (start + kept));
    auto* area = reinterpret_cast<uint8_t*>(start);
    madvise(area, kept, MADV_HUGEPAGE);
    // Touched now, 2 MiB at a time, so that each comes as one page where the
    // kernel has one. By default all of it must: the first that does not
    // come ends the try (each such touch may have cost the kernel a search
    // for free memory).
    for (size_t i = 0; i < kept / kHugePage; ++i) {
        static_cast<volatile uint8_t*>(area)[i * kHugePage] = 0;
        if (t_largePagesRequired && !largePageGranted(area, i)) {
            munmap(area, kept); // nothing was written to it yet
            return ARGON2_MEMORY_ALLOCATION_ERROR;
        }
    }
    *memory = area;
    return ARGON2_OK;
}

std::function<void(const unsigned char*, size_t)>& workAreaWatch() {
    static std::function<void(const unsigned char*, size_t)> watch;
    return watch;
}

// Wiped here whatever the library's own settings, then unmapped.
void unmapWorkMemory(uint8_t* memory, size_t bytes) {
    sodium_memzero(memory, bytes);
    if (const auto& watch = workAreaWatch()) watch(memory, bytes);
    munmap(memory, mappedSize(bytes));
}

// libargon2 on memory mapped by mapWorkMemory.
bool deriveWithArgon2(unsigned char* out, const QByteArray& password) {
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
    return rc == ARGON2_OK;
}

// libsodium on memory it maps and wipes itself.
bool deriveWithSodium(unsigned char* out, const QByteArray& password) {
    const TestSwitches* switches = testSwitches();
    return !(switches && switches->failsSodiumKey()) && sodium_init() >= 0 &&
           crypto_pwhash(out, kKeyBytes, password.constData(),
                         static_cast<unsigned long long>(password.size()), kSalt, kPasses, kMemoryBytes,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

} // namespace

void watchKeyWorkArea(std::function<void(const unsigned char* area, std::size_t bytes)> watch) {
    workAreaWatch() = std::move(watch);
}

bool largePagesOffered(QByteArrayView setting) {
    return setting.contains("[always]") || setting.contains("[madvise]");
}

bool largePagesOffered() {
    static const bool offered = [] {
        QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        return f.open(QIODevice::ReadOnly) && largePagesOffered(f.readAll());
    }();
    const TestSwitches* switches = testSwitches();
    return switches ? switches->largePagesOffered(offered) : offered;
}

QByteArray deriveFileKey(const QByteArray& password, KeyMemory memory) {
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(key.data());
    bool done = false;
    switch (memory) {
    case KeyMemory::LargePages:
        done = deriveWithArgon2(out, password);
        break;
    case KeyMemory::SmallPages:
        done = deriveWithSodium(out, password);
        break;
    case KeyMemory::Any:
        if (largePagesOffered()) {
            // libargon2 gives its work area back unused when no large pages came.
            t_largePagesRequired = true;
            done = deriveWithArgon2(out, password);
            t_largePagesRequired = false;
            done = done || deriveWithSodium(out, password) || deriveWithArgon2(out, password);
        } else {
            done = deriveWithSodium(out, password) || deriveWithArgon2(out, password);
        }
        break;
    }
    if (!done) {
        sodium_memzero(key.data(), kKeyBytes);
        return {};
    }
    return key;
}

Key Key::fromPassword(const QString& password) {
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(password);
    if (it == cache.constEnd()) {
        QByteArray raw = deriveFileKey(password.toUtf8());
        if (raw.isEmpty()) throw DbError(-1, QStringLiteral("The database key could not be derived."));
        QByteArray hex = "x'" + raw.toHex() + "'";
        sodium_memzero(raw.data(), size_t(raw.size()));
        it = cache.insert(password, hex);
    }
    Key k;
    k.m_hex = *it;
    return k;
}

} // namespace db
