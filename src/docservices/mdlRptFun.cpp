/*
 * Looks up product rates, print formats and printer settings with small queries, and keeps nothing
 * between calls except the folder that GetLocalFolder leaves in Globals::strLocFldr. Rates come
 * from the latest bill line, the latest order line, a party's own rate table or
 * mdlPrdTax::FindPrdRate. Bills, orders and party rates are read on the connection the caller
 * passes, general rates on Globals::cnMaster, and printer and format rows on Globals::cnFormDef.
 * GetSrcRate and GetSrcRate2 choose among the sources by a short text code.
 */
#include "docservices/mdlRptFun.h"

#include "core/Currency.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Paths.h"
#include "docservices/NumberList.h"
#include "docservices/mdlPrdTax.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

namespace mdlRptFun {

namespace {

// ISO text sorts in date order, so the queries can compare it directly with the first ten
// characters of a stored date.
QString day(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
double num(const QVariant& v, const QString& where) {
    return db::readMoney(v, where).toDouble();
}

// " IN (?, ?)" with the kinds appended to params; a list with no kind matches nothing.
QString inKinds(const QString& kinds, QVariantList& params) {
    // The numbers go to the end of params, so the call must come after the values of all earlier
    // question marks, and the kinds condition must hold the last ones in the statement.
    const QList<qint64> list = docservices::numberList(kinds);
    // A comparison with NULL is not true for any row, and the statement stays valid without a
    // bound value.
    if (list.isEmpty()) return QStringLiteral(" IN (NULL)");
    return QStringLiteral(" IN (%1)").arg(docservices::bindNumbers(list, params));
}

bool fileInProgramFolder(const QString& name) {
    const QString path = Paths::programFile(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Takes a rate name instead of a kind number: "pur " becomes 1 and "SAL" becomes 2. Another name
// gives 0 without a query. The party id is 0, so only the general rate can be found; it sits in a
// variable because FindPrdRate takes it by reference.
double generalRate(const QDate& date, qint32 prdId, int newId, const QString& rateName) {
    qint32 none = 0;
    const QString r = rateName.trimmed().toUpper();
    const int kind = r == QLatin1String("PUR") ? 1 : r == QLatin1String("SAL") ? 2 : 0;
    if (!kind) return 0;
    return mdlPrdTax::FindPrdRate(Globals::cnMaster, newId, date, prdId, none, kind);
}

void parameterError() {
    ui::MsgBox(QStringLiteral("Enter parameters properly."), ui::mb::Information,
               QStringLiteral("Validation Message"));
}

// The newest bill line on or before the date wins; on the same day the higher SPId decides, then
// the higher SPDetId. With bills of 1 and 5 March, a date of 4 March gives the rate of 1 March.
// Dates are cut to ten characters because "2024-03-04 10:30" sorts after "2024-03-04" and would
// otherwise drop out on its own day.
double lastBillRate(db::Connection& cn, int newId, int oldId, const QString& kinds, qint32 prdId,
                    const QDate& date) {
    QVariantList p{newId, oldId, prdId, day(date)};
    const QString in = inKinds(kinds, p);
    return num(
        cn.scalar(QStringLiteral("SELECT d.Rate FROM SP s JOIN SPDet d ON d.SPId = s.SPId WHERE s.NewId = ? "
                                 "AND s.OldId = ? AND d.PrdId = ? AND substr(s.DocDate, 1, 10) <= ? "
                                 "AND s.DocId%1 ORDER BY substr(s.DocDate, 1, 10) DESC, s.SPId DESC, "
                                 "d.SPDetId DESC LIMIT 1")
                      .arg(in),
                  p),
        QStringLiteral("SPDet.Rate"));
}

} // namespace

double GetPrdRate(const QDate& date, qint32 prdId, qint32 partyId, int kind) {
    // FindPrdRate may set the party to 0, so it works on a copy and the caller's id stays as it
    // was.
    qint32 party = partyId;
    return mdlPrdTax::FindPrdRate(Globals::cnMaster, Globals::intNewId, date, prdId, party, kind);
}

QString GetPrinterName(int newId) {
    const QString stored =
        Globals::cnFormDef.scalar(QStringLiteral("SELECT PrintName FROM PrintSet WHERE NewId = ?"), {newId})
            .toString();
    // Case and outer blanks are ignored only for the comparison; the caller gets the stored
    // spelling back.
    const QString wanted = stored.trimmed().toUpper();
    if (wanted.isEmpty()) return {};
    // LPT1 is a port and not an installed printer's name, so it is accepted before the list is
    // searched.
    if (wanted == QLatin1String("LPT1")) return stored;
    for (const QString& p : QPrinterInfo::availablePrinterNames())
        if (p.trimmed().toUpper() == wanted) return stored;
    return {};
}

void GetLocalFolder(int newId) {
    const QString tag = QStringLiteral("(Get local folder) ");
    const QString title = QStringLiteral("Informative message");
    QString folder;
    // After a failed read the folder text is still empty, so once the message is closed the
    // program folder is used.
    try {
        folder =
            Globals::cnFormDef.scalar(QStringLiteral("SELECT LocFldr FROM PrintSet WHERE NewId = ?"), {newId})
                .toString();
    } catch (const db::DbError& e) {
        LibFun01::ShowTaggedError(tag, e, title, ui::mb::Information);
    }
    const QString root = Paths::programFolder();
    if (folder.trimmed().isEmpty()) {
        Globals::strLocFldr = root;
        return;
    }
    const QString name = folder.trimmed();
    if (!Paths::isBareName(name)) {
        // Output goes only to a folder inside the program folder.
        LibFun01::ShowTaggedError(
            tag,
            db::DbError(-1, QStringLiteral("The print folder \"%1\" is not a folder name.").arg(name),
                        QStringLiteral("PrintSet.LocFldr")),
            title, ui::mb::Information);
        Globals::strLocFldr = root;
        return;
    }
    // The path is set before the folder is looked for, and it stays set when the folder cannot be
    // made. mkdir also returns false for a folder that exists, so isDir has to be asked first. One
    // level is enough because the name has passed isBareName.
    Globals::strLocFldr = QDir(root).filePath(name);
    if (!QFileInfo(Globals::strLocFldr).isDir() && !QDir(root).mkdir(name))
        LibFun01::ShowTaggedError(tag,
                                  db::DbError(-1,
                                              QStringLiteral("The print folder \"%1\" cannot be made.")
                                                  .arg(QDir::toNativeSeparators(Globals::strLocFldr)),
                                              Globals::strLocFldr),
                                  title, ui::mb::Information);
}

QStringList GetPrnFrmt(int docId, int formatKind) {
    // Three entries exist from the start, so a caller can index the list even when no row is
    // found.
    QStringList out{QString(), QString(), QString()};
    db::Recordset rs =
        Globals::cnFormDef.query(QStringLiteral("SELECT FrmtName, RptHdng FROM PrnFrmt WHERE NewId = ? "
                                                "AND OldId = ? AND DocId = ?"),
                                 {Globals::intNewId, formatKind, docId});
    if (!rs.eof()) {
        out[0] = rs.value(0).toString();
        out[1] = rs.value(1).toString();
    }
    // Lets go of the query before a message box can hold the function up.
    rs = db::Recordset();
    if (formatKind == 1 && !fileInProgramFolder(out[0])) {
        ui::MsgBox(QStringLiteral("The file ") + out[0] + QStringLiteral(" does not exists"),
                   ui::mb::Information, QStringLiteral("Informative message"));
        // Only the file name is emptied; a heading that was read still goes back to the caller.
        out[0].clear();
    }
    return out;
}

// Reads the same row as GetPrnFrmt with format kind 1, but a missing file gives empty text without
// a message.
QString GetRptFile(int docId) {
    const QString name =
        Globals::cnFormDef
            .scalar(QStringLiteral("SELECT FrmtName FROM PrnFrmt WHERE NewId = ? AND OldId = 1 "
                                   "AND DocId = ?"),
                    {Globals::intNewId, docId})
            .toString();
    return fileInProgramFolder(name) ? name : QString();
}

double GetLastDocRate(db::Connection& cn, int newId, int oldId, const QString& kinds, qint32 prdId,
                      const QDate& date) {
    return lastBillRate(cn, newId, oldId, kinds, prdId, date);
}

// The source code must match exactly here: "tns" or "Tns " ends in the message and 0, while
// GetSrcRate2 accepts both.
double GetSrcRate(db::Connection& cn, int newId, int oldId, const QDate& date, qint32 prdId,
                  const QString& kinds, const QString& source, const QString& rateName) {
    if (source == QLatin1String("Tns")) return lastBillRate(cn, newId, oldId, kinds, prdId, date);
    // The general rate ignores cn, oldId and kinds; only the bill source uses them.
    if (source == QLatin1String("Mst")) return generalRate(date, prdId, newId, rateName);
    parameterError();
    return 0;
}

// Differs from GetSrcRate in taking the NewId and OldId values from Globals, in ignoring case and
// outer blanks of the source, and in knowing orders as a third source.
double GetSrcRate2(db::Connection& cn, const QDate& date, qint32 prdId, const QString& kinds,
                   const QString& source, const QString& rateName) {
    const QString s = source.trimmed().toUpper();
    if (s == QLatin1String("TNS"))
        return lastBillRate(cn, Globals::intNewId, Globals::intOldId, kinds, prdId, date);
    if (s == QLatin1String("MST")) return generalRate(date, prdId, Globals::intNewId, rateName);
    if (s == QLatin1String("PO")) {
        // Orders follow the rule of lastBillRate: the latest day not after the date, then the
        // highest ids. The kinds are bound last here too.
        QVariantList p{Globals::intNewId, Globals::intOldId, prdId, day(date)};
        const QString in = inKinds(kinds, p);
        return num(cn.scalar(QStringLiteral(
                                 "SELECT d.Rate FROM SPOrd o JOIN SPOrdDet d ON d.SPOrdId = o.SPOrdId "
                                 "WHERE o.NewId = ? AND o.OldId = ? AND d.PrdId = ? "
                                 "AND substr(o.DocDate, 1, 10) <= ? AND o.DocId%1 "
                                 "ORDER BY substr(o.DocDate, 1, 10) DESC, o.SPOrdId DESC, d.SPOrdDetId DESC "
                                 "LIMIT 1")
                                 .arg(in),
                             p),
                   QStringLiteral("SPOrdDet.Rate"));
    }
    parameterError();
    return 0;
}

// Kind 1 reads MarkRate and kind 2 DiscRate from the party's newest row on or before the date. A
// column name cannot be bound as a parameter, so it is put into the text, chosen from two fixed
// words.
double GetPrtyMarkRate(db::Connection& cn, int newId, qint32 prdId, qint32 partyId, const QDate& date,
                       int kind) {
    if (kind != 1 && kind != 2) return 0;
    const QVariant v =
        cn.scalar(QStringLiteral("SELECT %1 FROM PrtyWRate WHERE NewId = ? AND PrdId = ? AND ActId = ? "
                                 "AND substr(RateDate, 1, 10) <= ? "
                                 "ORDER BY substr(RateDate, 1, 10) DESC, PrtyWRateId DESC LIMIT 1")
                      .arg(kind == 1 ? QStringLiteral("MarkRate") : QStringLiteral("DiscRate")),
                  {newId, prdId, partyId, day(date)});
    return num(v, kind == 1 ? QStringLiteral("PrtyWRate.MarkRate") : QStringLiteral("PrtyWRate.DiscRate"));
}

} // namespace mdlRptFun
