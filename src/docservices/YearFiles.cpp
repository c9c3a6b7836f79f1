/*
 * Keeps one set of open connections over all year files of a company and hands it out again while
 * nothing it depends on has changed. forCompany compares the request with the cached set, reads
 * the year list when it must, and then either keeps the set or closes it and opens another. open()
 * puts the main year on every connection and spreads the other years over them. The returned
 * reference points into the cache, so it must not be used after reset() or after a call that
 * replaces the set.
 */
#include "docservices/YearFiles.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "platform/datafiles/DataFiles.h"

namespace docservices {

namespace {
// A single slot: asking for another company or year gives up the set held before.
std::unique_ptr<YearFiles>& cache() {
    static std::unique_ptr<YearFiles> c;
    return c;
}
} // namespace

YearFiles::~YearFiles() = default;

QList<YearFiles::Listed> YearFiles::listYears(db::Connection& cnSys, int newId) {
    QList<Listed> out;
    // The order matters: the first year stands in when the asked one is not listed, and two
    // readings of the list are compared place by place.
    db::Recordset rs = cnSys.query(
        QStringLiteral("SELECT OldId, DbName FROM OldMst WHERE NewId = ? ORDER BY OldId"), {newId});
    for (; !rs.eof(); rs.next())
        out.append({rs.value(0).toInt(), rs.value(1).toString().trimmed()});
    return out;
}

void YearFiles::reset() {
    cache().reset();
}

YearFiles& YearFiles::forCompany(int newId, int currentOldId) {
    db::Connection& cn = Globals::cnSysDb2.isOpen() ? Globals::cnSysDb2 : Globals::cnSysDb;
    return forCompany(newId, currentOldId, cn);
}

YearFiles& YearFiles::forCompany(int newId, int currentOldId, db::Connection& cnSys) {
    const QString folder = Paths::programFolder();
    const QByteArray key = Globals::dbKey().literal();
    const unsigned long long selection = Startup::SelectionSerial();
    std::unique_ptr<YearFiles>& c = cache();
    // Compares the year as asked, not the main year opened, so a request that fell back to the
    // first year still finds its set.
    const bool same = c && c->m_newId == newId && c->m_askedOldId == currentOldId && c->m_folder == folder &&
                      c->m_key == key;
    if (same && c->m_selection == selection) return *c;

    const QList<Listed> listed = listYears(cnSys, newId);
    bool mainOk = false;
    for (const Listed& l : listed)
        mainOk = mainOk || l.oldId == currentOldId;
    // With years 3, 4 and 5 listed, asking for 4 gives 4 and asking for 9 gives 3; an empty list
    // gives 0.
    const int mainOldId = mainOk ? currentOldId : (listed.isEmpty() ? 0 : listed.first().oldId);
    if (same && c->m_mainOldId == mainOldId && c->m_listed == listed) {
        // A new selection found the same list: noting its serial spares the next call the query,
        // and the files stay open.
        c->m_selection = selection;
        return *c;
    }
    // The old files are closed before the new ones are opened. If open() throws, the slot stays
    // empty and the next call starts over.
    c.reset();
    std::unique_ptr<YearFiles> fresh(new YearFiles);
    fresh->m_folder = folder;
    fresh->m_key = key;
    fresh->m_askedOldId = currentOldId;
    fresh->m_selection = selection;
    fresh->open(newId, mainOldId, listed);
    c = std::move(fresh);
    return *c;
}

void YearFiles::open(int newId, int mainOldId, const QList<Listed>& listed) {
    m_newId = newId;
    m_mainOldId = mainOldId;
    m_listed = listed;
    // Without years there are no connections either, so connectionCount() is 0.
    if (listed.isEmpty()) return;
    const db::Key key = Globals::dbKey();
    auto pathOf = [](const Listed& l) {
        const QString p = Paths::programFile(l.dbName);
        if (p.isEmpty())
            throw db::DbError(
                -1, QStringLiteral("The year file name \"%1\" is not a plain file name.").arg(l.dbName),
                QStringLiteral("OldMst"));
        return p;
    };
    QString mainPath;
    for (const Listed& l : listed)
        if (l.oldId == mainOldId) mainPath = pathOf(l);

    QList<Listed> others;
    for (const Listed& l : listed)
        if (l.oldId != mainOldId) others.append(l);

    // At least one connection, holding the main year.
    const int needed = qMax(1, int((others.size() + kMaxAttached - 1) / kMaxAttached));
    // Nine other years need (9 + 8) / 9 = 1 connection, ten need 2. Each opens the main file
    // again, for a query joins within one connection.
    for (int i = 0; i < needed; ++i) {
        auto cn = std::make_unique<db::Connection>();
        cn->open(mainPath, key);
        m_connections.push_back(std::move(cn));
    }
    auto namesTakenLines = [](db::Connection& cn, const QString& schema) {
        return datafiles::hasColumn(cn, schema, QStringLiteral("LnkTrn3"), QStringLiteral("SrcSrNo"));
    };
    m_years.append({mainOldId, mainPath, 0, QStringLiteral("main"),
                    namesTakenLines(*m_connections[0], QStringLiteral("main"))});
    for (int i = 0; i < others.size(); ++i) {
        // Others 0 to 8 go to connection 0, the ninth index to connection 1.
        const int ci = i / kMaxAttached;
        Year y{others[i].oldId, pathOf(others[i]), ci, QStringLiteral("y%1").arg(others[i].oldId)};
        m_connections[ci]->attach(y.path, y.schema, key);
        // Asked after attaching, since the schema name does not exist on the connection before.
        y.namesTakenLines = namesTakenLines(*m_connections[ci], y.schema);
        m_years.append(y);
    }
}

// For index 1 and up the main year is not in the result, though it is open there as "main".
QList<YearFiles::Year> YearFiles::yearsOn(int index) const {
    QList<Year> out;
    for (const Year& y : m_years)
        if (y.connection == index) out.append(y);
    return out;
}

} // namespace docservices
