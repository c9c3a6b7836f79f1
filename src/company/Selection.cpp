#include "company/Selection.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/FileHold.h"
#include "platform/db/Values.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace company {

namespace {

const QString kCritical = QStringLiteral("Critical message");

SelectOutcome fail(const QString& text) {
    SelectOutcome o;
    o.message = text;
    o.title = kCritical;
    o.flags = 16; // critical
    return o;
}

// Files can be made and removed in the folder (access(2), as the checks of
// the files ask).
bool folderWritable(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString size(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void blankNullPrefixes(db::Connection& yearCn) {
    db::Transaction t(yearCn);
    yearCn.execute(QStringLiteral("UPDATE SP SET DocPref = '' WHERE DocPref IS NULL"));
    yearCn.execute(QStringLiteral("UPDATE SPOA SET AmdPref = '' WHERE AmdPref IS NULL"));
    yearCn.execute(QStringLiteral("UPDATE SPOrd SET DocPref = '' WHERE DocPref IS NULL"));
    yearCn.execute(QStringLiteral("UPDATE SPOrdSch SET SchPref = '' WHERE SchPref IS NULL"));
    yearCn.execute(QStringLiteral("UPDATE SF1 SET DocPrefix = '' WHERE DocPrefix IS NULL"));
    yearCn.execute(QStringLiteral("UPDATE OPBal SET DocPref = '' WHERE DocPref IS NULL"));
    yearCn.execute(QStringLiteral("UPDATE File1 SET DocPref = '' WHERE DocPref IS NULL"));
    t.commit();
}

// What choosing the company writes to a file of its kind (the system file:
// the repaired NewRes1).
struct Writes {
    datafiles::FileKind kind;
    int newId = 0, oldId = 0;
    QString newRes1;
    void operator()(db::Connection& cn) const {
        if (kind == datafiles::FileKind::System) {
            db::Transaction t(cn);
            cn.execute(QStringLiteral("UPDATE NewMst SET NewRes1 = ? WHERE NewId = ?"), {newRes1, newId});
            t.commit();
            return;
        }
        datafiles::ensureIndexes(cn, kind);
        if (kind == datafiles::FileKind::Year) {
            datafiles::ensureColumns(cn, kind);
            blankNullPrefixes(cn);
        }
        if (kind == datafiles::FileKind::Masters) EnsureTdsAccount(cn, newId, oldId, 0);
    }
};

// The room the writes still to be made to the file at `path` take: made on a
// copy of it in the temporary folder, the copy's growth and the largest
// journal beside it. -1 when it cannot be measured (no room there either).
qint64 roomNeeded(const QString& path, const Writes& writes) {
    QTemporaryDir dir;
    if (!dir.isValid()) return -1;
    const QString copy = dir.filePath(QStringLiteral("room.db"));
    if (!QFile::copy(path, copy)) return -1;
    const qint64 before = QFileInfo(copy).size();
    try {
        db::Connection cn;
        cn.open(copy, Globals::dbKey());
        // A journal kept, not removed, keeps its largest size.
        cn.scalar(QStringLiteral("PRAGMA journal_mode = PERSIST"));
        writes(cn);
    } catch (const std::exception&) {
        return -1;
    }
    return QFileInfo(copy).size() - before + QFileInfo(copy + QStringLiteral("-journal")).size();
}

// What to tell when the file at `path` could not be written for want of
// room: the file, the room the writes still to be made to it take, the room
// there is, and that the file is as it was (each write is one transaction).
// Empty for any other failure.
QString noRoomText(const db::DbError& e, const QString& path, bool layout, const Writes& writes) {
    const db::ErrorKind kind = db::kindOf(e);
    if (kind != db::ErrorKind::DiskFull && kind != db::ErrorKind::SizeLimit) return {};
    const QFileInfo file(path);
    const qint64 needed = roomNeeded(path, writes);
    const QString doing = layout ? QStringLiteral("given the indexes and columns of this version's layout")
                                 : QStringLiteral("written");
    QString text;
    if (kind == db::ErrorKind::DiskFull) {
        const QStorageInfo disk(file.absolutePath());
        text = QStringLiteral("\n\nThe disk of the program folder is full: the file \"%1\" could not be %2.")
                   .arg(file.fileName(), doing);
        if (needed > 0) text += QStringLiteral(" It needs %1 free on that disk").arg(size(needed));
        if (disk.isValid() && disk.isReady())
            text +=
                (needed > 0 ? QStringLiteral("; %1 is free now") : QStringLiteral(" %1 is free there now"))
                    .arg(size(disk.bytesAvailable()));
        text += QStringLiteral(".");
    } else {
        text = QStringLiteral("\n\nThe file \"%1\" could not be %2: it may grow no further on this "
                              "system (a limit on the size of a file).")
                   .arg(file.fileName(), doing);
        if (needed > 0) text += QStringLiteral(" It needs %1 more.").arg(size(needed));
    }
    return text + QStringLiteral("\n\nNothing was changed: the file is as it was, and the company was not "
                                 "opened. Make room for the file, then select the company again.");
}

} // namespace

QString yearNodeText(const QDate& from, const QDate& to) {
    return QStringLiteral("From   ") + from.toString(QStringLiteral("dd/MMM/yyyy")) +
           QStringLiteral("  To  ") + to.toString(QStringLiteral("dd/MMM/yyyy"));
}

QString yearPanelText(const QDate& from, const QDate& to) {
    return from.toString(QStringLiteral("dd-MMM-yyyy")) + QStringLiteral(" - ") +
           to.toString(QStringLiteral("dd-MMM-yyyy"));
}

QString companyKey(int newId) {
    return QStringLiteral("N%1").arg(newId);
}
QString yearKey(int oldId) {
    return QStringLiteral("O%1").arg(oldId);
}

int keyNumber(const QString& key) {
    return key.size() > 1 ? key.mid(1).toInt() : 0;
}

QList<CompanyNode> loadCompanyTree(db::Connection& cnSys) {
    QList<CompanyNode> list;
    for (db::Recordset rs =
             cnSys.query(QStringLiteral("SELECT NewId, NewName FROM NewMst ORDER BY NewName, NewId"));
         !rs.eof(); rs.next())
        list.append({rs[0].toInt(), rs[1].toString(), {}});
    // One query for every year, grouped in code.
    for (db::Recordset rs = cnSys.query(
             QStringLiteral("SELECT NewId, OldId, OldFrDt, OldToDt FROM OldMst ORDER BY OldFrDt, OldId"));
         !rs.eof(); rs.next()) {
        const int newId = rs[0].toInt();
        for (CompanyNode& c : list)
            if (c.newId == newId) {
                YearNode y;
                y.oldId = rs[1].toInt();
                y.from = db::readDate(rs, 2);
                y.to = db::readDate(rs, 3);
                y.text = yearNodeText(y.from, y.to);
                c.years.append(y);
                break;
            }
    }
    return list;
}

QString repairNewRes1(const QString& newRes1) {
    QString s = newRes1;
    if (s.isEmpty()) s = QStringLiteral("0");
    if (s.size() < 2) s = s.left(1) + QLatin1Char('0') + s.mid(2, 48);
    return s;
}

int EnsureDutiesGroup(db::Connection& cnMaster, int newId, int oldId) {
    const QVariant found = cnMaster.scalar(
        QStringLiteral(
            "SELECT ActGrpId FROM ActGrpMst WHERE fold(ActGrpName) = ? AND NewId = ? ORDER BY ActGrpId"),
        {db::fold(QStringLiteral("DUTIES & TAXES")), newId});
    if (!found.isNull() && found.toInt() > 0) return found.toInt();

    int id = 24;
    if (cnMaster.exists(QStringLiteral("SELECT 1 FROM ActGrpMst WHERE ActGrpId = ?"), {id}))
        id = qMax(31, db::nextKey32(cnMaster, QStringLiteral("ActGrpMst"), QStringLiteral("ActGrpId")));
    cnMaster.execute(
        QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewID, OldId, ActGrpName, ActGrpType, ActGrpCode) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {id, newId, oldId, QStringLiteral("DUTIES & TAXES"), QStringLiteral("LIAB"), QString()});
    return id;
}

bool EnsureTdsAccount(db::Connection& cnMaster, int newId, int oldId, int mStts) {
    db::Transaction t(cnMaster);
    if (cnMaster.exists(QStringLiteral("SELECT 1 FROM ActMst WHERE ActId = ?"), {29})) return false;
    const int group = EnsureDutiesGroup(cnMaster, newId, oldId);
    cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewID, OldId, ActName, ActType, ActGrpId, ActUsrCode1, "
                       "ActUsrCode2, MStts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {29, newId, oldId, QStringLiteral("TDS"), QStringLiteral("LIAB"), group, QString(), 0, mStts});
    t.commit();
    return true;
}

namespace {

// One try at SelectCompany; a busy file's error is thrown, with nothing made current.
SelectOutcome selectOnce(db::Connection& cnSys, int newId, int oldId) {
    const QString notOpened = QStringLiteral("Some critical error occured while opening the company.");
    QString writing;                                            // the file being written, when one is
    Writes writes{datafiles::FileKind::Year, newId, oldId, {}}; // what is written to it
    bool layout = false;                                        // brought up to this version's layout
    try {
        db::Recordset comp =
            cnSys.query(QStringLiteral("SELECT NewRes1, NewName FROM NewMst WHERE NewId = ?"), {newId});
        if (comp.eof()) return fail(notOpened);
        const QString newRes1 = comp[0].toString();
        const QString name = comp[1].toString();

        db::Recordset year = cnSys.query(
            QStringLiteral("SELECT OldFrDt, OldToDt, dbName FROM OldMst WHERE OldId = ? AND NewId = ?"),
            {oldId, newId});
        if (year.eof()) return fail(notOpened);
        const QDate from = db::readDate(year, 0);
        const QDate to = db::readDate(year, 1);
        const QString dbName = year[2].toString().trimmed();

        const QString folder = Paths::programFolder();
        const QString id = QString::number(newId);
        const QString masterPath = Paths::inFolder(folder, QLatin1Char('M') + id + QStringLiteral(".sdb"));
        const QString yearPath = Paths::inFolder(folder, dbName);
        const QString fmtPath = Paths::inFolder(folder, QLatin1Char('F') + id + QStringLiteral(".sdb"));
        const QString formPath = Paths::inFolder(folder, QLatin1Char('X') + id + QStringLiteral(".sdb"));
        const QString secPath = Paths::inFolder(folder, QLatin1Char('S') + id + QStringLiteral(".sdb"));
        if (yearPath.isEmpty())
            return fail(
                notOpened +
                QStringLiteral("\n\nThe year's file name \"%1\" is not a plain file name.").arg(dbName));

        // A save writes its journal beside its file: a folder that cannot be
        // written would let the company open and then refuse every save.
        if (!folderWritable(folder))
            return fail(notOpened + QStringLiteral("\n\nThe program folder \"%1\" is read-only: no change "
                                                   "can be saved to the files in it.")
                                        .arg(QDir::toNativeSeparators(folder)));

        // Every file opens before anything becomes current.
        db::Connection master, yearCn, fmt, form, sec, work;
        const db::Key key = Globals::dbKey();
        // The tables each file must hold: a 0-byte file or a keyed file
        // without its schema opens as an empty database.
        const struct {
            db::Connection* cn;
            QString path;
            QStringList tables;
        } files[] = {{&master,
                      masterPath,
                      {QStringLiteral("ActGrpMst"), QStringLiteral("ActMst"), QStringLiteral("PrdMst")}},
                     {&yearCn,
                      yearPath,
                      {QStringLiteral("SP"), QStringLiteral("SPOA"), QStringLiteral("SPOrd"),
                       QStringLiteral("SPOrdSch"), QStringLiteral("SF1"), QStringLiteral("OPBal"),
                       QStringLiteral("File1")}},
                     {&fmt, fmtPath, {QStringLiteral("Frmt1")}},
                     {&form, formPath, {QStringLiteral("FormDef")}},
                     {&sec, secPath, {QStringLiteral("UserMst")}},
                     {&work, Globals::strWorkDbPath, {QStringLiteral("TrnTmp")}}};
        for (const auto& f : files) {
            const QString fileName = QFileInfo(f.path).fileName();
            try {
                f.cn->open(f.path, key);
                // Every file is written by some window: one that cannot be written is refused now.
                if (db::IsReadOnly(*f.cn) || !QFileInfo(f.path).isWritable())
                    return fail(notOpened +
                                QStringLiteral("\n\nThe file \"%1\" is read-only: it cannot be written.")
                                    .arg(fileName));
                for (const QString& table : f.tables)
                    if (!f.cn->hasTable(table))
                        return fail(
                            notOpened +
                            QStringLiteral("\n\nThe file \"%1\" is empty or damaged: it has no table %2.")
                                .arg(fileName, table));
            } catch (const db::DbError& e) {
                if (db::IsBusy(e)) throw;
                return fail(notOpened + QStringLiteral("\n\n") + db::ClerkText(e, db::Undone::Open));
            }
        }

        // Files made from an earlier template get the indexes the statements rely on, and
        // the year file the columns its saves write: before any row is written, so that a
        // file that cannot take them (a full disk) leaves the company's data as it was.
        for (const auto& [cn, kind] :
             {std::pair{&master, datafiles::FileKind::Masters}, std::pair{&yearCn, datafiles::FileKind::Year},
              std::pair{&fmt, datafiles::FileKind::Margins}, std::pair{&form, datafiles::FileKind::FormDefs},
              std::pair{&sec, datafiles::FileKind::Security}, std::pair{&work, datafiles::FileKind::Work}}) {
            writing = cn->path();
            writes.kind = kind;
            layout = true;
            datafiles::ensureIndexes(*cn, kind);
        }
        writing = yearCn.path();
        writes.kind = datafiles::FileKind::Year;
        datafiles::ensureColumns(yearCn, datafiles::FileKind::Year);
        layout = false;

        const QString repaired = repairNewRes1(newRes1);
        if (repaired != newRes1) {
            writing = cnSys.path();
            writes.kind = datafiles::FileKind::System;
            writes.newRes1 = repaired;
            writes(cnSys);
        }

        writing = yearCn.path();
        writes.kind = datafiles::FileKind::Year;
        blankNullPrefixes(yearCn);

        writing = master.path();
        writes.kind = datafiles::FileKind::Masters;
        EnsureTdsAccount(master, newId, oldId, 0);
        writing.clear();

        using namespace Globals;
        intNewId = newId;
        intOldId = oldId;
        dtYearFrDt = from;
        dtYearToDt = to;
        strMasterDbPath = masterPath;
        strYearDbPath = yearPath;
        strFmtDbPath = fmtPath;
        strFormDbPath = formPath;
        strSecDbPath = secPath;
        cnMaster = std::move(master);
        cnYear = std::move(yearCn);
        cnFmt = std::move(fmt);
        cnFormDef = std::move(form);
        cnSecurity = std::move(sec);
        cnWork = std::move(work);
        intUserId = 0;
        bLoggedIn = false;
        Startup::LoadCompInfo(newId, cnSys);

        SelectOutcome ok;
        ok.ok = true;
        ok.companyName = name;
        return ok;
    } catch (const db::DbError& e) {
        if (db::IsBusy(e)) throw;
        if (!writing.isEmpty())
            if (const QString why = noRoomText(e, writing, layout, writes); !why.isEmpty())
                return fail(notOpened + why);
        return fail(notOpened + QStringLiteral("\n\n") + db::ClerkText(e, db::Undone::Open));
    }
}

} // namespace

SelectOutcome SelectCompany(db::Connection& cnSys, int newId, int oldId) {
    // Other clerks choosing the company at the same time write the same few
    // rows and indexes, each for a moment: a file they hold is waited for and
    // the choice made again, as each try makes nothing current.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            return selectOnce(cnSys, newId, oldId);
        } catch (const db::DbError& e) {
            const int pause = QRandomGenerator::global()->bounded(50, 200);
            if (waited.elapsed() + pause < db::busyTimeoutMs()) {
                QThread::msleep(pause);
                continue;
            }
            SelectOutcome o;
            o.message = LibFun01::BusyWaitText(qMax(waited.elapsed(), db::BusyWaitMs(e))) +
                        QStringLiteral(", so the company was not opened.\nChoose it again and it will open.");
            o.title = QStringLiteral("Information message");
            o.flags = 64; // information
            return o;
        }
    }
}

} // namespace company
