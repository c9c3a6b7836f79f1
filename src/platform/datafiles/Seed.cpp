/*
 * Writes the rows of a JSON seed document into open database files, and gives the builders of
 * those files small helpers for reading, copying and removing. OpenFiles opens the files, starts a
 * transaction on each and lists the connections in a SeedTarget. applySeed() walks the document,
 * picks the connection for each table block and inserts its rows with the placeholders resolved.
 * Problems found here are thrown through fail(), so a caller that lets the exception pass never
 * reaches OpenFiles::commit().
 */
#include "platform/datafiles/Seed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace datafiles {

// Throws on every call, so code after it is not reached; seedValue() relies on this where a branch
// ends without a return.
void fail(const QString& what, const QString& path) {
    throw db::DbError(-1, what, path);
}

QString readResource(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("The built-in data file %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

// The name is relative to :/seed/. The top level must be a JSON object: a document that parses but
// holds a list is refused as well.
QJsonObject readSeed(const QString& name) {
    QJsonParseError err;
    const QJsonDocument doc =
        QJsonDocument::fromJson(readResource(QStringLiteral(":/seed/") + name).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("The seed file %1 is not valid: %2").arg(name, err.errorString()));
    return doc.object();
}

QString inFolder(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// A file that is not there counts as removed; only one that exists and cannot be deleted throws.
void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        fail(QStringLiteral("The file %1 cannot be removed.").arg(path), path);
}

// A file being built is not in use yet, and a failed build is thrown away:
// no need to wait for the disk after each write.
void quickWrites(db::Connection& cn) {
    cn.executeScript(QStringLiteral("PRAGMA synchronous = OFF;"));
}

// The target is checked first so that an existing file gets its own message. QFile::copy carries
// the permissions over, so the copy of a read-only template would be read-only too without the
// last step.
void copyFile(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile()) fail(QStringLiteral("The template %1 is missing.").arg(from), from);
    if (QFileInfo::exists(to)) fail(QStringLiteral("The file %1 already exists.").arg(to), to);
    if (!QFile::copy(from, to)) fail(QStringLiteral("The file %1 cannot be copied to %2.").arg(from, to), to);
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

// Also runs while an exception unwinds, so a path has to be added before the step that may fail,
// and dismiss() called once the build is complete. A failed removal is ignored, since a destructor
// must not throw as removeFile() does.
CreatedFiles::~CreatedFiles() {
    if (!m_done)
        for (const QString& p : std::as_const(m_paths))
            QFile::remove(p);
}

namespace {

// Matches the whole string only: "$FirstOldId" does not count, so a row naming just that is
// written once and not for each year.
bool mentionsOldId(const QJsonValue& v) {
    return v.isString() && v.toString() == QLatin1String("$OldId");
}

// Turns one JSON value into a bound parameter. A leading "$" is reserved for placeholders, so a
// text such as "$5" ends in fail() and is not stored as it stands.
QVariant seedValue(const QJsonValue& v, const SeedTarget& t, int oldId) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    // JSON has a single number type. A value that survives the round trip through qint64 is bound
    // as an integer: 3.0 becomes 3, while 2.5 stays a double.
    case QJsonValue::Double: {
        const double d = v.toDouble();
        const qint64 i = qint64(d);
        if (double(i) == d) return i;
        return d;
    }
    case QJsonValue::String: {
        const QString s = v.toString();
        if (!s.startsWith(QLatin1Char('$'))) return s;
        if (s == QLatin1String("$NewId")) return t.newId;
        if (s == QLatin1String("$OldId")) return oldId;
        // With no years there is no first one, and the placeholder falls through to the failure
        // below.
        if (s == QLatin1String("$FirstOldId") && !t.allYears.isEmpty()) return t.allYears.first().oldId;
        fail(QStringLiteral("Unknown seed value %1.").arg(s));
    }
    case QJsonValue::Object: {
        // "hash" is looked at first, so it wins when an object holds both keys.
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("hash")))
            return hashPassword(o.value(QStringLiteral("hash")).toString());
        // A hash made beforehand; "password" beside it only tells what it is a hash of.
        if (o.contains(QStringLiteral("hashed"))) return o.value(QStringLiteral("hashed")).toString();
        fail(QStringLiteral("Unknown seed value object."));
    }
    case QJsonValue::Array:
        break;
    }
    fail(QStringLiteral("A seed value may not be a list."));
}

// Names are lowered because SQLite compares column names without case; the caller must lower its
// own before looking them up. A table the file lacks gives an empty set, so each column then
// counts as unknown.
QSet<QString> columnsOf(db::Connection& cn, const QString& table) {
    QSet<QString> cols;
    // `table` is one of the schema's own table names (checked by the caller).
    db::Recordset rs = cn.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (; !rs.eof(); rs.next())
        cols.insert(rs.value(QStringLiteral("name")).toString().toLower());
    return cols;
}

// Lets applyTable() skip a whole block before it looks for a connection. When only per-year rows
// are wanted, a block without $OldId may therefore name a file that is not open.
bool blockMentionsOldId(const QJsonObject& block) {
    const QJsonObject fixed = block.value(QStringLiteral("fixed")).toObject();
    for (auto it = fixed.begin(); it != fixed.end(); ++it)
        if (mentionsOldId(it.value())) return true;
    for (const QJsonValue& rv : block.value(QStringLiteral("rows")).toArray())
        for (const QJsonValue& v : rv.toArray())
            if (mentionsOldId(v)) return true;
    return false;
}

void applyTable(const QJsonObject& block, SeedTarget& t) {
    if (t.onlyPerYear && !blockMentionsOldId(block)) return;
    const QString table = block.value(QStringLiteral("table")).toString();
    FileKind kind;
    if (!kindOfTable(table, &kind)) fail(QStringLiteral("The seed names an unknown table %1.").arg(table));

    db::Connection* cn = nullptr;
    if (kind == FileKind::Year) {
        // The block's "year" is compared with the OldId under which OpenFiles stored the
        // connection. A missing "year" reads as 0.
        const int year = block.value(QStringLiteral("year")).toInt();
        auto it = t.years.find(year);
        if (it == t.years.end())
            fail(QStringLiteral("The seed rows of %1 name no open year file.").arg(table));
        cn = it->second;
    } else {
        auto it = t.files.find(kind);
        if (it == t.files.end()) fail(QStringLiteral("The seed rows of %1 have no open file.").arg(table));
        cn = it->second;
    }

    const QJsonObject fixed = block.value(QStringLiteral("fixed")).toObject();
    const QJsonArray columns = block.value(QStringLiteral("columns")).toArray();
    // Fixed columns come first, then the listed ones, and the parameters below are added in the
    // same order. QJsonObject keeps its keys sorted, so keys() and the iterator agree.
    QStringList names = fixed.keys();
    for (const QJsonValue& c : columns)
        names << c.toString();

    // Table and column names go into the SQL as text and cannot be bound, so each is checked
    // against the schema first.
    const QSet<QString> known = columnsOf(*cn, table);
    for (const QString& n : std::as_const(names))
        if (!known.contains(n.toLower()))
            fail(QStringLiteral("The seed names an unknown column %1.%2.").arg(table, n));

    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    // With fixed {"A": 1} and columns ["B", "C"] on table T this gives INSERT INTO T (A, B, C)
    // VALUES (?, ?, ?).
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

    // A fixed $OldId makes every row of the block a per-year row.
    bool fixedPerYear = false;
    for (auto it = fixed.begin(); it != fixed.end(); ++it)
        fixedPerYear = fixedPerYear || mentionsOldId(it.value());

    const QJsonArray rows = block.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& rv : rows) {
        const QJsonArray row = rv.toArray();
        if (row.size() != columns.size())
            fail(QStringLiteral("A seed row of %1 has %2 values for %3 columns.")
                     .arg(table)
                     .arg(row.size())
                     .arg(columns.size()));
        bool perYear = fixedPerYear;
        for (const QJsonValue& v : row)
            perYear = perYear || mentionsOldId(v);
        if (t.onlyPerYear && !perYear) continue;

        // One insert follows per entry: with years 4 and 5, a row naming $OldId is written twice,
        // and with no years not at all. Other rows get a single 0, which seedValue() never uses
        // because they hold no $OldId.
        QList<int> oldIds;
        if (perYear)
            for (const Year& y : std::as_const(t.allYears))
                oldIds << y.oldId;
        else
            oldIds << 0;
        for (int oldId : std::as_const(oldIds)) {
            QVariantList params;
            for (auto it = fixed.begin(); it != fixed.end(); ++it)
                params << seedValue(it.value(), t, oldId);
            for (const QJsonValue& v : row)
                params << seedValue(v, t, oldId);
            cn->execute(sql, params);
        }
    }
}

// Rights rows: one per menu item a user may use, in the section of the main window.
void applyRights(const QJsonArray& rights, SeedTarget& t) {
    auto it = t.files.find(FileKind::Security);
    if (it == t.files.end()) fail(QStringLiteral("The seed rights have no open security file."));
    db::Connection& cn = *it->second;
    for (const QJsonValue& v : rights) {
        const QJsonObject o = v.toObject();
        const int userId = o.value(QStringLiteral("UserId")).toInt();
        const QJsonArray menus = o.value(QStringLiteral("menus")).toArray();
        for (const QJsonValue& m : menus) {
            // The id is read anew for each row and sees the rows inserted just before on this
            // connection: an empty table gives 1, the next menu 2.
            const qint64 id =
                cn.scalar(QStringLiteral("SELECT coalesce(max(UserRightsId), 0) + 1 FROM UserRights"))
                    .toLongLong();
            cn.execute(
                QStringLiteral(
                    "INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, MenuName, "
                    "Rights) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {id, t.newId, userId, rightsSection(), rightsSection(), m.toString(), QStringLiteral("1")});
        }
    }
}

} // namespace

// Blocks are written in document order, the rights last. Rights do not depend on a year, so a run
// limited to per-year rows leaves them out.
void applySeed(const QJsonObject& doc, SeedTarget& t) {
    const QJsonArray tables = doc.value(QStringLiteral("tables")).toArray();
    for (const QJsonValue& b : tables)
        applyTable(b.toObject(), t);
    if (!t.onlyPerYear && doc.contains(QStringLiteral("rights")))
        applyRights(doc.value(QStringLiteral("rights")).toArray(), t);
}

OpenFiles::OpenFiles(const QString& folder, int newId, const QList<Year>& years, const db::Key& key,
                     bool system) {
    m_target.newId = newId;
    m_target.allYears = years;
    if (system) open(FileKind::System, inFolder(folder, installedName(FileKind::System)), key);
    for (FileKind k : {FileKind::Masters, FileKind::Security, FileKind::FormDefs, FileKind::Margins})
        open(k, inFolder(folder, companyFileName(k, newId)), key);
    // Year files share one FileKind, so they are found by OldId and not by kind.
    for (const Year& y : years) {
        open(FileKind::Year, inFolder(folder, y.dbName), key);
        m_target.years[y.oldId] = m_conns.back().get();
    }
}

// Commits file by file in the order of opening. The transactions are destroyed before their
// connections close; the pointers in target() then lead to closed connections, so seeding has to
// be finished by now.
void OpenFiles::commit() {
    for (auto& t : m_tx)
        t->commit();
    m_tx.clear();
    for (auto& c : m_conns)
        c->close();
}

// quickWrites() comes before the transaction because SQLite does not change the synchronous
// setting inside one. The target keeps plain pointers; they stay valid when the vector grows,
// since each connection is held by its own unique_ptr.
void OpenFiles::open(FileKind kind, const QString& path, const db::Key& key) {
    m_conns.push_back(std::make_unique<db::Connection>());
    m_conns.back()->open(path, key);
    quickWrites(*m_conns.back());
    m_tx.push_back(std::make_unique<db::Transaction>(*m_conns.back()));
    if (kind != FileKind::Year) m_target.files[kind] = m_conns.back().get();
}

} // namespace datafiles
