/*
 * Creates a company across the database and the disk so that both succeed or fail together. The
 * master rows are written in one transaction, and the files are created while it is open, with
 * their paths remembered for removal if a later step throws. The order carries this: checks and
 * password hashing come before the files, the commit comes after all rows, and only then are the
 * remembered paths dropped. The date helpers supply the period that is stored in the year row and
 * used in the year file's name.
 */
#include "company/FirstCompany.h"

#include "company/Login.h"
#include "company/Passwords.h"
#include "core/Paths.h"
#include "platform/db/ClerkText.h"

#include "platform/datafiles/DataFiles.h"

#include <QFile>
#include <QFileInfo>

namespace company {

namespace {
// The settings every new company starts with.
constexpr const char* kDefaultNewRes1 = "001626122111012105101201111112200020000000010101";
} // namespace

// January to March belong to the year begun the April before: 15 February 2024 gives 1 April 2023,
// and yearEnd gives 31 March 2024, the day before the next start.
QDate yearStart(const QDate& day) {
    return QDate(day.month() >= 4 ? day.year() : day.year() - 1, 4, 1);
}
QDate yearEnd(const QDate& day) {
    return yearStart(day).addYears(1).addDays(-1);
}

// A password column holding only blanks counts as no password.
bool SuperUserPasswordSet(db::Connection& cnSys) {
    return !cnSys.scalar(QStringLiteral("SELECT usPass FROM VLCompSettings LIMIT 1"))
                .toString()
                .trimmed()
                .isEmpty();
}

CreateOutcome CreateFirstCompany(db::Connection& cnSys, const CompValues& values, const QDate& periodDay,
                                 const std::optional<QString>& superUserPassword) {
    CreateOutcome r;
    const QString folder = Paths::programFolder();
    QStringList made; // files this call created, removed again on failure
    try {
        if (cnSys.exists(QStringLiteral("SELECT 1 FROM NewMst"))) {
            r.message = QStringLiteral("A company already exists. Choose it with \"Select Company\".");
            return r;
        }
        if (!periodDay.isValid()) {
            r.message = QStringLiteral("Give a day of the first financial year in \"Accounting period\".");
            return r;
        }
        // The write lock from here on keeps the keys free until the rows are written.
        db::Transaction t(cnSys);
        // The keys are needed before the files, because the file names contain the company id.
        const int newId = int(db::nextKey(cnSys, QStringLiteral("NewMst"), QStringLiteral("NewId")));
        const int oldId = int(db::nextKey(cnSys, QStringLiteral("OldMst"), QStringLiteral("OldId")));
        datafiles::Year year;
        year.oldId = oldId;
        year.from = yearStart(periodDay);
        year.to = yearEnd(periodDay);
        year.dbName = QStringLiteral("Y%1_%2.mdb").arg(newId).arg(year.from.year());
        // A year file name already in use gets a counter from 2 on: Y1_2024.mdb, then
        // Y1_2024_2.mdb, then Y1_2024_3.mdb.
        for (int n = 2; QFileInfo::exists(Paths::inFolder(folder, year.dbName)); ++n)
            year.dbName = QStringLiteral("Y%1_%2_%3.mdb").arg(newId).arg(year.from.year()).arg(n);

        // The per-company names depend only on the kind and the company id, so unlike the year
        // file they have no second choice. One that exists stops the creation instead of being
        // replaced.
        QStringList ours{year.dbName};
        for (datafiles::FileKind k : {datafiles::FileKind::Masters, datafiles::FileKind::Security,
                                      datafiles::FileKind::FormDefs, datafiles::FileKind::Margins})
            ours << datafiles::companyFileName(k, newId);
        for (const QString& name : ours)
            if (QFileInfo::exists(Paths::inFolder(folder, name))) {
                r.message =
                    QStringLiteral("The file \"%1\" of another company is still in the program folder. "
                                   "Move it away and save again.")
                        .arg(name);
                return r;
            }
        // Hashed before any file exists, so a failure here leaves no files to undo.
        const QString hashed = superUserPassword ? Passwords::hash(*superUserPassword) : QString();

        datafiles::createCompanyFiles(folder, newId, {year});
        // Listed only after the files were created, and the check above found none of these names
        // in use, so the removal at the end can not hit a file that was there before.
        for (const QString& name : ours)
            made << Paths::inFolder(folder, name);

        // `cols` and `params` grow in step and must stay in the same order. The three fixed
        // columns and the 22 box columns make 25 placeholders.
        QStringList cols{QStringLiteral("NewId"), QStringLiteral("NewRes1"), QStringLiteral("NewRes2")};
        QVariantList params{newId, QString::fromLatin1(kDefaultNewRes1), QLatin1String("")};
        for (const CompField& f : compInfoFields()) {
            cols << QString::fromLatin1(f.column);
            params << values.value(QString::fromLatin1(f.column), QLatin1String(""));
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        cnSys.execute(QStringLiteral("INSERT INTO NewMst (%1) VALUES (%2)")
                          .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                      params);
        cnSys.execute(
            QStringLiteral(
                "INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES (?, ?, ?, ?, ?)"),
            {oldId, newId, year.from, year.to, year.dbName});
        // This opens a Transaction of its own while the outer one is still open, so it relies on
        // db::Transaction allowing that.
        if (superUserPassword) WriteSuperUserPassword(cnSys, hashed);
        t.commit();
        // Emptied only after the commit. Done earlier, a failing commit would leave files on disk
        // without their company rows.
        made.clear();
        r.ok = true;
        r.newId = newId;
        r.oldId = oldId;
    } catch (const std::exception& e) {
        r.message =
            QStringLiteral("The company could not be created.\n\n%1").arg(db::ClerkText(e, db::Undone::Save));
    }
    // Runs after the try block has been left, so the transaction object is already gone. The list
    // is empty after a success.
    for (const QString& path : std::as_const(made))
        QFile::remove(path);
    return r;
}

} // namespace company
