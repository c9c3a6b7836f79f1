#include "MkData.h"
#include "SampleInvoices.h"
#include "SampleQuotations.h"

#include "platform/datafiles/Seed.h"
#include "platform/db/Db.h"
#include "platform/db/NotAFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace mkdata {

using namespace datafiles;

namespace {

const int kSampleCompany = 1;
// The password a new installation ships with; brevix.ini says what a folder uses.
const char* const kShippedPassword = "qv5871mkp";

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
        const int cId = col("OldId"), cNew = col("NewId"), cFr = col("OldFrDt"), cTo = col("OldToDt"),
                  cDb = col("DbName");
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

void buildTemplates(const QString& folder) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("The folder %1 cannot be made.").arg(folder), folder);
    if (!QFileInfo::exists(inFolder(folder, QStringLiteral("brevix.ini"))))
        writeIni(folder, QString::fromLatin1(kShippedPassword));
    datafiles::buildTemplates(folder);
}

namespace {

// Builds the whole sample into `folder`, a new folder holding only brevix.ini.
void makeSampleFiles(const QString& folder) {
    buildTemplates(folder);
    const db::Key key = db::Key::fromPassword(folderPassword(folder));
    const QJsonObject company = readSeed(QStringLiteral("sample-company.json"));
    const QList<Year> years = sampleYears(company);

    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
        copyFile(inFolder(folder, templateName(k)), inFolder(folder, installedName(k)));
    createCompanyFiles(folder, kSampleCompany, years);

    OpenFiles files(folder, kSampleCompany, years, key, true);
    for (const char* seed : {"sample-company.json", "sample-masters.json", "sample-documents.json"})
        applySeed(readSeed(QString::fromLatin1(seed)), files.target());
    files.commit();
    {
        // The first year's orders are entered in the window with taxes per line.
        db::Connection cn;
        cn.open(inFolder(folder, companyFileName(FileKind::FormDefs, kSampleCompany)), key);
        cn.execute(
            QStringLiteral("UPDATE FormDef SET FormName = ? WHERE NewId = ? AND OldId = ? AND MenuName = ?"),
            {QStringLiteral("frmPO"), kSampleCompany, years.first().oldId, QStringLiteral("mnuPurOrd1")});
    }
    makeSampleInvoices(folder, key);
    makeSampleSchedule(folder, key);
    makeSampleQuotations(folder, key);
    makeChargesCompany(folder, key);
}

// The companies the folder's company list names ("1 SAHYADRI ..."); the
// reason it cannot be read in `why` instead.
QStringList listedCompanies(const QString& list, const QString& folder, QString* why) {
    if (const QString kind = db::notAFileReason(list); !kind.isEmpty()) {
        *why = kind;
        return {};
    }
    QStringList names;
    try {
        db::Connection cn;
        cn.openReadOnly(list, db::Key::fromPassword(folderPassword(folder)));
        for (db::Recordset rs = cn.query(QStringLiteral("SELECT NewId, NewName FROM NewMst ORDER BY NewId"));
             !rs.eof(); rs.next())
            names << QStringLiteral("%1 %2").arg(rs[0].toString(), rs[1].toString());
    } catch (const db::DbError& e) {
        *why = e.description();
    }
    return names;
}

// Refuses, naming them, a folder's companies and every file that is not the
// sample's to replace: nothing of the folder is touched then.
void requireRoomForSample(const QString& folder, bool replaceInstallationFiles) {
    const QString listName = installedName(FileKind::System);
    const QString list = inFolder(folder, listName);
    const bool hasList = QFileInfo::exists(list) || QFileInfo(list).isSymLink();
    QString why;
    const QStringList companies = hasList ? listedCompanies(list, folder, &why) : QStringList();
    const QStringList files = companyFilesIn(folder);
    QStringList found;
    if (!why.isEmpty())
        found << QStringLiteral("a company list %1 that cannot be read (%2)").arg(listName, why);
    if (!companies.isEmpty())
        found << QStringLiteral("a company list %1 naming %2").arg(listName, namesText(companies, 5));
    if (!files.isEmpty()) found << QStringLiteral("files of companies and years: %1").arg(namesText(files));
    if (!found.isEmpty())
        fail(
            QStringLiteral("The folder %1 holds %2.\nThe sample is added only to a folder without companies: "
                           "it never removes or rewrites a company's files or their list, --force or not. "
                           "Nothing was changed. Make the sample in a new folder; a lost company list is "
                           "put back from a copy (a backup) of the folder.")
                .arg(folder, found.join(QStringLiteral("; and "))),
            folder);
    if (replaceInstallationFiles) return;
    QStringList present;
    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
        if (QFileInfo::exists(inFolder(folder, installedName(k)))) present << installedName(k);
    if (!present.isEmpty())
        fail(QStringLiteral(
                 "The folder %1 already holds %2 (no company). Add --force to replace them with the "
                 "sample's. Nothing was changed.")
                 .arg(folder, present.join(QStringLiteral(", "))),
             folder);
}

} // namespace

void buildSample(const QString& folder, bool replaceInstallationFiles) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("The folder %1 cannot be made.").arg(folder), folder);
    if (!QFileInfo::exists(inFolder(folder, QStringLiteral("brevix.ini"))))
        writeIni(folder, QString::fromLatin1(kShippedPassword));
    requireRoomForSample(folder, replaceInstallationFiles);

    // Made whole in a folder of its own, then moved in: a build that fails or
    // is killed leaves the folder as it was.
    const QString staging = inFolder(folder, QStringLiteral(".mkdata-sample.part"));
    struct Remove {
        QString path;
        ~Remove() { QDir(path).removeRecursively(); }
    } cleanup{staging};
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) fail(QStringLiteral("The folder %1 cannot be made.").arg(staging), staging);
    if (!QFile::copy(inFolder(folder, QStringLiteral("brevix.ini")),
                     inFolder(staging, QStringLiteral("brevix.ini"))))
        fail(QStringLiteral("The file brevix.ini cannot be copied to %1.").arg(staging), staging);
    makeSampleFiles(staging);

    // The company list comes last, so that it never names a company whose files are not in place.
    QStringList names = QDir(staging).entryList(QDir::Files, QDir::Name);
    names.removeAll(QStringLiteral("brevix.ini"));
    const QString listName = installedName(FileKind::System);
    names.removeAll(listName);
    names << listName;
    const QStringList companies = companyFilesIn(staging);
    for (const QString& n : std::as_const(names)) {
        const QString to = inFolder(folder, n);
        if (companies.contains(n) && (QFileInfo::exists(to) || QFileInfo(to).isSymLink()))
            fail(QStringLiteral("The file %1 appeared while the sample was made; it is left as it is.")
                     .arg(to),
                 to);
        if (std::rename(QFile::encodeName(inFolder(staging, n)).constData(),
                        QFile::encodeName(to).constData()) != 0)
            fail(QStringLiteral("The file %1 cannot be put in place.").arg(to), to);
    }
}
} // namespace mkdata
