#include "MkData.h"
#include "SampleInvoices.h"
#include "SampleQuotations.h"

#include "platform/datafiles/Seed.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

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

void buildSample(const QString& folder) {
    buildTemplates(folder);
    const db::Key key = db::Key::fromPassword(folderPassword(folder));
    const QJsonObject company = readSeed(QStringLiteral("sample-company.json"));
    const QList<Year> years = sampleYears(company);

    QStringList ours;
    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
        ours << installedName(k);
    for (FileKind k : {FileKind::Masters, FileKind::Security, FileKind::FormDefs, FileKind::Margins})
        ours << companyFileName(k, kSampleCompany);
    for (const Year& y : years)
        ours << y.dbName;
    for (const QString& n : std::as_const(ours))
        removeFile(inFolder(folder, n));

    CreatedFiles created;
    for (const QString& n : std::as_const(ours))
        created.add(inFolder(folder, n));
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
    created.dismiss();
}

} // namespace mkdata
