#include "MkData.h"
#include "SampleInvoices.h"

#include "platform/db/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <sodium.h>

#include <map>
#include <memory>
#include <vector>

namespace mkdata {

namespace {

// The password an installation ships with; brevix.ini may say otherwise.
const char* const kShippedPassword = "qv5871mkp";
const char* const kIniName = "brevix.ini";
const int kSampleCompany = 1;

struct KindInfo {
    FileKind kind;
    const char* schema;    // resource under :/schema
    const char* tpl;       // template name, "" when the kind has none
    const char* installed; // name of the one file of the kind per folder, "" when per company or year
    const char* prefix;    // company file prefix, "" when not per company
};

const KindInfo kKinds[] = {
    {FileKind::System, "system.sql", "VLSYSDB.tpl", "VLSYSDB.MDB", ""},
    {FileKind::DataSettings, "datset.sql", "VLDATSet1.tpl", "VLDATSet1.mdb", ""},
    {FileKind::TemplateList, "settings.sql", "", "Settings.mdb", ""},
    {FileKind::Work, "work.sql", "DataWork.tpl", "DataWork.mdb", ""},
    {FileKind::Masters, "master.sql", "Masters.tpl", "", "M"},
    {FileKind::Security, "security.sql", "Security.tpl", "", "S"},
    {FileKind::FormDefs, "formdef.sql", "FormDefs.tpl", "", "X"},
    {FileKind::Margins, "margins.sql", "Margins.tpl", "", "F"},
    {FileKind::Year, "year.sql", "YearData.tpl", "", ""},
};

const KindInfo& info(FileKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    throw db::DbError(-1, QStringLiteral("Unknown kind of database file."));
}

[[noreturn]] void fail(const QString& what, const QString& path = {}) { throw db::DbError(-1, what, path); }

QString readResource(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("The built-in data file %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

QJsonObject readSeed(const QString& name) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(readResource(QStringLiteral(":/seed/") + name).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("The seed file %1 is not valid: %2").arg(name, err.errorString()));
    return doc.object();
}

bool isBareName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

QString inFolder(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) fail(QStringLiteral("The file %1 cannot be removed.").arg(path), path);
}

// A file being built is not in use yet, and a failed build is thrown away:
// no need to wait for the disk after each write.
void quickWrites(db::Connection& cn) { cn.executeScript(QStringLiteral("PRAGMA synchronous = OFF;")); }

// Creates a keyed file with the schema of its kind, lets `fill` write rows in one
// transaction, and only then gives the file its name.
template <typename Fill>
void makeFile(const QString& path, FileKind kind, const db::Key& key, Fill fill) {
    const QString part = path + QStringLiteral(".part");
    removeFile(part);
    try {
        db::Connection cn;
        cn.create(part, key);
        quickWrites(cn);
        db::Transaction t(cn);
        cn.executeScript(schemaSql(kind));
        fill(cn);
        t.commit();
        cn.close();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    removeFile(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        fail(QStringLiteral("The file %1 cannot be written.").arg(path), path);
    }
}

void copyFile(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile()) fail(QStringLiteral("The template %1 is missing.").arg(from), from);
    if (QFileInfo::exists(to)) fail(QStringLiteral("The file %1 already exists.").arg(to), to);
    if (!QFile::copy(from, to)) fail(QStringLiteral("The file %1 cannot be copied to %2.").arg(from, to), to);
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

// Removes the files it was given unless dismissed: a failed build leaves nothing half made.
class CreatedFiles {
public:
    ~CreatedFiles() {
        if (!m_done)
            for (const QString& p : std::as_const(m_paths)) QFile::remove(p);
    }
    void add(const QString& path) { m_paths << path; }
    void dismiss() { m_done = true; }

private:
    QStringList m_paths;
    bool m_done = false;
};

// ------------------------------------------------------------------ seed rows

struct SeedTarget {
    std::map<FileKind, db::Connection*> files;
    std::map<int, db::Connection*> years; // by OldId
    int newId = 0;
    QList<Year> allYears;      // $OldId repeats a row for each of these; $FirstOldId is the first
    bool onlyPerYear = false;  // write only the rows that name $OldId
};

bool mentionsOldId(const QJsonValue& v) { return v.isString() && v.toString() == QLatin1String("$OldId"); }

QVariant seedValue(const QJsonValue& v, const SeedTarget& t, int oldId) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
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
        if (s == QLatin1String("$FirstOldId") && !t.allYears.isEmpty()) return t.allYears.first().oldId;
        fail(QStringLiteral("Unknown seed value %1.").arg(s));
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("hash"))) return hashPassword(o.value(QStringLiteral("hash")).toString());
        // A hash made beforehand; "password" beside it only tells what it is a hash of.
        if (o.contains(QStringLiteral("hashed"))) return o.value(QStringLiteral("hashed")).toString();
        fail(QStringLiteral("Unknown seed value object."));
    }
    case QJsonValue::Array:
        break;
    }
    fail(QStringLiteral("A seed value may not be a list."));
}

QSet<QString> columnsOf(db::Connection& cn, const QString& table) {
    QSet<QString> cols;
    // `table` is one of the schema's own table names (checked by the caller).
    db::Recordset rs = cn.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (; !rs.eof(); rs.next()) cols.insert(rs.value(QStringLiteral("name")).toString().toLower());
    return cols;
}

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
        const int year = block.value(QStringLiteral("year")).toInt();
        auto it = t.years.find(year);
        if (it == t.years.end()) fail(QStringLiteral("The seed rows of %1 name no open year file.").arg(table));
        cn = it->second;
    } else {
        auto it = t.files.find(kind);
        if (it == t.files.end()) fail(QStringLiteral("The seed rows of %1 have no open file.").arg(table));
        cn = it->second;
    }

    const QJsonObject fixed = block.value(QStringLiteral("fixed")).toObject();
    const QJsonArray columns = block.value(QStringLiteral("columns")).toArray();
    QStringList names = fixed.keys();
    for (const QJsonValue& c : columns) names << c.toString();

    const QSet<QString> known = columnsOf(*cn, table);
    for (const QString& n : std::as_const(names))
        if (!known.contains(n.toLower())) fail(QStringLiteral("The seed names an unknown column %1.%2.").arg(table, n));

    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

    bool fixedPerYear = false;
    for (auto it = fixed.begin(); it != fixed.end(); ++it) fixedPerYear = fixedPerYear || mentionsOldId(it.value());

    const QJsonArray rows = block.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& rv : rows) {
        const QJsonArray row = rv.toArray();
        if (row.size() != columns.size())
            fail(QStringLiteral("A seed row of %1 has %2 values for %3 columns.").arg(table).arg(row.size()).arg(columns.size()));
        bool perYear = fixedPerYear;
        for (const QJsonValue& v : row) perYear = perYear || mentionsOldId(v);
        if (t.onlyPerYear && !perYear) continue;

        QList<int> oldIds;
        if (perYear)
            for (const Year& y : std::as_const(t.allYears)) oldIds << y.oldId;
        else
            oldIds << 0;
        for (int oldId : std::as_const(oldIds)) {
            QVariantList params;
            for (auto it = fixed.begin(); it != fixed.end(); ++it) params << seedValue(it.value(), t, oldId);
            for (const QJsonValue& v : row) params << seedValue(v, t, oldId);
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
            const qint64 id =
                cn.scalar(QStringLiteral("SELECT coalesce(max(UserRightsId), 0) + 1 FROM UserRights")).toLongLong();
            cn.execute(QStringLiteral("INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, MenuName, "
                                      "Rights) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {id, t.newId, userId, rightsSection(), rightsSection(), m.toString(), QStringLiteral("1")});
        }
    }
}

void applySeed(const QJsonObject& doc, SeedTarget& t) {
    const QJsonArray tables = doc.value(QStringLiteral("tables")).toArray();
    for (const QJsonValue& b : tables) applyTable(b.toObject(), t);
    if (!t.onlyPerYear && doc.contains(QStringLiteral("rights")))
        applyRights(doc.value(QStringLiteral("rights")).toArray(), t);
}

// Keeps the connections of a company's files open with a transaction on each.
class OpenFiles {
public:
    OpenFiles(const QString& folder, int newId, const QList<Year>& years, const db::Key& key, bool system) {
        m_target.newId = newId;
        m_target.allYears = years;
        if (system) open(FileKind::System, inFolder(folder, installedName(FileKind::System)), key);
        for (FileKind k : {FileKind::Masters, FileKind::Security, FileKind::FormDefs, FileKind::Margins})
            open(k, inFolder(folder, companyFileName(k, newId)), key);
        for (const Year& y : years) {
            m_conns.push_back(std::make_unique<db::Connection>());
            m_conns.back()->open(inFolder(folder, y.dbName), key);
            quickWrites(*m_conns.back());
            m_tx.push_back(std::make_unique<db::Transaction>(*m_conns.back()));
            m_target.years[y.oldId] = m_conns.back().get();
        }
    }
    SeedTarget& target() { return m_target; }
    void commit() {
        for (auto& t : m_tx) t->commit();
        m_tx.clear();
        for (auto& c : m_conns) c->close();
    }

private:
    void open(FileKind kind, const QString& path, const db::Key& key) {
        m_conns.push_back(std::make_unique<db::Connection>());
        m_conns.back()->open(path, key);
        quickWrites(*m_conns.back());
        m_tx.push_back(std::make_unique<db::Transaction>(*m_conns.back()));
        m_target.files[kind] = m_conns.back().get();
    }
    // Transactions are declared after the connections so they end first.
    std::vector<std::unique_ptr<db::Connection>> m_conns;
    std::vector<std::unique_ptr<db::Transaction>> m_tx;
    SeedTarget m_target;
};

void checkYears(const QList<Year>& years) {
    QSet<QString> names;
    QSet<int> ids;
    for (const Year& y : years) {
        if (y.oldId <= 0) fail(QStringLiteral("A financial year needs an id above 0."));
        if (!y.from.isValid() || !y.to.isValid() || y.to < y.from)
            fail(QStringLiteral("A financial year needs a first day on or before its last day."));
        if (!isBareName(y.dbName)) fail(QStringLiteral("The year file name %1 is not a bare file name.").arg(y.dbName));
        if (names.contains(y.dbName.toLower()) || ids.contains(y.oldId))
            fail(QStringLiteral("Two financial years share a file or an id."));
        names.insert(y.dbName.toLower());
        ids.insert(y.oldId);
    }
}

QList<Year> sampleYears(const QJsonObject& doc) {
    QList<Year> years;
    for (const QJsonValue& b : doc.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject o = b.toObject();
        if (o.value(QStringLiteral("table")).toString() != QLatin1String("OldMst")) continue;
        const QJsonArray cols = o.value(QStringLiteral("columns")).toArray();
        auto col = [&](const char* n) {
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].toString().compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return i;
            fail(QStringLiteral("The sample years lack the column %1.").arg(QLatin1String(n)));
        };
        const int cId = col("OldId"), cNew = col("NewId"), cFr = col("OldFrDt"), cTo = col("OldToDt"), cDb = col("DbName");
        for (const QJsonValue& rv : o.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray r = rv.toArray();
            if (r[cNew].toInt() != kSampleCompany) continue;
            Year y;
            y.oldId = r[cId].toInt();
            y.from = QDate::fromString(r[cFr].toString(), Qt::ISODate);
            y.to = QDate::fromString(r[cTo].toString(), Qt::ISODate);
            y.dbName = r[cDb].toString();
            years << y;
        }
    }
    if (years.isEmpty()) fail(QStringLiteral("The sample has no financial year."));
    return years;
}

} // namespace

const QList<FileKind>& allKinds() {
    static const QList<FileKind> kinds = [] {
        QList<FileKind> l;
        for (const KindInfo& k : kKinds) l << k.kind;
        return l;
    }();
    return kinds;
}

QString templateName(FileKind kind) { return QString::fromLatin1(info(kind).tpl); }

QString installedName(FileKind kind) { return QString::fromLatin1(info(kind).installed); }

QString companyFileName(FileKind kind, int newId) {
    const KindInfo& k = info(kind);
    if (!*k.prefix) return {};
    return QString::fromLatin1(k.prefix) + QString::number(newId) + QStringLiteral(".sdb");
}

QString schemaSql(FileKind kind) { return readResource(QStringLiteral(":/schema/") + QLatin1String(info(kind).schema)); }

QStringList tableNames(FileKind kind) {
    static QMutex mutex;
    static QHash<int, QStringList> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(int(kind));
    if (it != cache.constEnd()) return *it;
    static const QRegularExpression re(QStringLiteral("CREATE\\s+TABLE\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    auto m = re.globalMatch(schemaSql(kind));
    while (m.hasNext()) names << m.next().captured(1);
    cache.insert(int(kind), names);
    return names;
}

bool kindOfTable(const QString& table, FileKind* kind) {
    for (FileKind k : allKinds())
        for (const QString& t : tableNames(k))
            if (t.compare(table, Qt::CaseInsensitive) == 0) {
                if (kind) *kind = k;
                return true;
            }
    return false;
}

QString rightsSection() { return QStringLiteral("BREVIX-ERP (Purchase) 2.1"); }

QString ensureIni(const QString& folder) {
    const QString path = inFolder(folder, QString::fromLatin1(kIniName));
    if (!QFileInfo::exists(path)) {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QStringLiteral("Database/Password"), QString::fromLatin1(kShippedPassword));
        s.sync();
        if (s.status() != QSettings::NoError) fail(QStringLiteral("The file %1 cannot be written.").arg(path), path);
    }
    QSettings s(path, QSettings::IniFormat);
    const QString pw = s.value(QStringLiteral("Database/Password")).toString();
    if (pw.isEmpty()) fail(QStringLiteral("The file %1 names no database password.").arg(path), path);
    return pw;
}

QString hashPassword(const QString& password) {
    // Hashing is slow on purpose; the same password hashed again in one run reuses
    // its (salted) hash, which keeps repeated sample builds quick.
    static QMutex mutex;
    static QHash<QString, QString> done;
    QMutexLocker lock(&mutex);
    auto it = done.constFind(password);
    if (it != done.constEnd()) return *it;
    if (sodium_init() < 0) fail(QStringLiteral("The cryptographic library could not start."));
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        fail(QStringLiteral("A password could not be hashed (out of memory)."));
    const QString hash = QString::fromLatin1(out);
    done.insert(password, hash);
    return hash;
}

void buildTemplates(const QString& folder) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("The folder %1 cannot be made.").arg(folder), folder);
    const db::Key key = db::Key::fromPassword(ensureIni(folder));

    for (FileKind kind : allKinds()) {
        if (kind == FileKind::TemplateList) continue;
        makeFile(inFolder(folder, templateName(kind)), kind, key, [&](db::Connection& cn) {
            if (kind != FileKind::DataSettings) return;
            SeedTarget t;
            t.files[FileKind::DataSettings] = &cn;
            applySeed(readSeed(QStringLiteral("datset.json")), t);
        });
    }

    makeFile(inFolder(folder, installedName(FileKind::TemplateList)), FileKind::TemplateList, key,
             [&](db::Connection& cn) {
                 for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
                     cn.execute(QStringLiteral("INSERT INTO Files (MdlId, FileType, Ext1, FrFile, ToFile) "
                                               "VALUES (?, ?, ?, ?, ?)"),
                                {16, QStringLiteral("1"), QStringLiteral("0"), templateName(k), installedName(k)});
             });
}

void createYearFile(const QString& folder, int newId, const Year& year) {
    checkYears({year});
    const db::Key key = db::Key::fromPassword(ensureIni(folder));
    const QString target = inFolder(folder, year.dbName);
    CreatedFiles created;
    copyFile(inFolder(folder, templateName(FileKind::Year)), target);
    created.add(target);

    db::Connection cn;
    cn.open(inFolder(folder, companyFileName(FileKind::FormDefs, newId)), key);
    db::Transaction t(cn);
    SeedTarget st;
    st.newId = newId;
    st.allYears = {year};
    st.onlyPerYear = true;
    st.files[FileKind::FormDefs] = &cn;
    applySeed(readSeed(QStringLiteral("company.json")), st);
    t.commit();
    created.dismiss();
}

void createCompanyFiles(const QString& folder, int newId, const QList<Year>& years) {
    if (newId <= 0) fail(QStringLiteral("A company needs an id above 0."));
    if (years.isEmpty()) fail(QStringLiteral("A company needs a financial year."));
    checkYears(years);
    const db::Key key = db::Key::fromPassword(ensureIni(folder));

    CreatedFiles created;
    for (FileKind k : {FileKind::Masters, FileKind::Security, FileKind::FormDefs, FileKind::Margins}) {
        const QString target = inFolder(folder, companyFileName(k, newId));
        copyFile(inFolder(folder, templateName(k)), target);
        created.add(target);
    }
    for (const Year& y : years) {
        const QString target = inFolder(folder, y.dbName);
        copyFile(inFolder(folder, templateName(FileKind::Year)), target);
        created.add(target);
    }

    OpenFiles files(folder, newId, years, key, false);
    applySeed(readSeed(QStringLiteral("company.json")), files.target());
    files.commit();
    created.dismiss();
}

void buildSample(const QString& folder) {
    buildTemplates(folder);
    const db::Key key = db::Key::fromPassword(ensureIni(folder));
    const QJsonObject company = readSeed(QStringLiteral("sample-company.json"));
    const QList<Year> years = sampleYears(company);

    QStringList ours;
    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work}) ours << installedName(k);
    for (FileKind k : {FileKind::Masters, FileKind::Security, FileKind::FormDefs, FileKind::Margins})
        ours << companyFileName(k, kSampleCompany);
    for (const Year& y : years) ours << y.dbName;
    for (const QString& n : std::as_const(ours)) removeFile(inFolder(folder, n));

    CreatedFiles created;
    for (const QString& n : std::as_const(ours)) created.add(inFolder(folder, n));
    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
        copyFile(inFolder(folder, templateName(k)), inFolder(folder, installedName(k)));
    createCompanyFiles(folder, kSampleCompany, years);

    OpenFiles files(folder, kSampleCompany, years, key, true);
    for (const char* seed : {"sample-company.json", "sample-masters.json", "sample-documents.json"})
        applySeed(readSeed(QString::fromLatin1(seed)), files.target());
    files.commit();
    makeSampleInvoices(folder, key);
    makeChargesCompany(folder, key);
    created.dismiss();
}

} // namespace mkdata
