#include "platform/db/ConnState.h"

#include <cstdlib>
#include <mutex>

namespace db {

// Set when the process ends and every connection has been closed: the
// cipher library frees what it holds at exit (its own exit handler), so no
// call reaches it after that.
std::atomic<bool> g_libraryGone{false};

// The connections open in this process, by their shared state.
QMutex& openStatesMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QSet<ConnState*>& openStates() {
    static auto* states = new QSet<ConnState*>;
    return *states;
}

namespace {

// At exit, before the cipher library frees what it holds: every connection
// still open (the program's own stay open to the end) is closed, and no
// later call reaches the library.
void closeConnectionsAtExit() {
    QMutexLocker lock(&openStatesMutex());
    for (ConnState* state : std::as_const(openStates())) {
        if (state->borrowed || !state->db) continue;
        state->clear();
        // A read still under way holds its statement: it is finalized here,
        // and never reached again (g_libraryGone), so that the close frees
        // the connection rather than leaving it to the statements.
        while (sqlite3_stmt* st = sqlite3_next_stmt(state->db, nullptr))
            sqlite3_finalize(st);
        sqlite3_close_v2(state->db);
        state->db = nullptr;
    }
    g_libraryGone = true;
}

} // namespace

// Before SQLite starts: a connection's page cache takes pages as it reads
// them. By default each connection first allocates and touches 20 pages,
// where the program's files are mostly a few pages each.
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        // The cipher library sets its exit handler as SQLite starts; one set
        // after it runs before it.
        sqlite3_initialize();
        std::atexit(closeConnectionsAtExit);
    });
}

} // namespace db
