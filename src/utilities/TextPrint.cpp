/*
 * Prints one bill-family document by writing it as a text file and handing that file to a printer
 * queue. The three public printers share one sequence, run(): it checks for a layout, reads the
 * margins and the document, writes the file and sends it. The document, company and year are taken
 * from Globals, so these must be set before a printer is called. A stage that stops the run tells
 * the user itself and ends with an Outcome, so callers need no message of their own.
 */
#include "utilities/TextPrint.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Paths.h"
#include "docservices/mdlRptFun.h"
#include "platform/db/Values.h"
#include "platform/print/RawPrint.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>

namespace TextPrint {

using TextLayouts::Printer;

namespace {

// A database NULL becomes an empty text here, so the layouts need no test for it.
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// For lookups that give a single value; a null result comes back as an empty text and the document
// still prints.
QString fieldText(db::Connection& cn, const QString& sql, const QVariantList& params) {
    return text(cn.scalar(sql, params));
}

void tellDbError(const db::DbError& e) {
    LibFun01::ShowIfDataError(e, db::Undone::Report, QStringLiteral("Error"));
}

// True only when the whole content reached the file; run() sends nothing to the queue otherwise.
bool writeFile(const QString& path, const QByteArray& bytes) {
    // The result is not checked: having no old file is normal, and Truncate empties one that could
    // not be removed.
    QFile::remove(path);
    QFile f(path);
    // write() gives the number of bytes it took, or -1, so a short write counts as a failure too.
    // flush() pushes out the buffered bytes while an error can still be reported, as close()
    // returns nothing.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush()) {
        f.close();
        return true;
    }
    ui::MsgBox(QStringLiteral("The print file %1 could not be written: %2")
                   .arg(QDir::toNativeSeparators(path), f.errorString()),
               ui::mb::Critical, QStringLiteral("Error"));
    return false;
}

// Submits a file that is already written. A refused printer name gets a fixed message; other
// failures show the code and text of the result.
Outcome send(const QString& printer, const QString& path) {
    const print::Result r = print::submitRaw(printer, path);
    if (r.ok()) return Outcome::Sent;
    if (r.status == print::Result::InvalidName)
        ui::MsgBox(QStringLiteral("Invalid Printer Name."), ui::mb::Critical, QStringLiteral("Message"));
    else
        ui::MsgBox(ui::lines({QString::number(r.code), r.message}), ui::mb::Critical,
                   QStringLiteral("Error"));
    return Outcome::NotSent;
}

// Runs before a database is opened, so a kind without a layout costs no query and leaves the
// earlier print file as it was.
bool checkLayout(Printer printer, int kind) {
    if (TextLayouts::hasLayout(printer, kind)) return true;
    ui::MsgBox(QStringLiteral("This document has no text print layout; nothing was printed."),
               ui::mb::Information, QStringLiteral("Validation Message"));
    return false;
}

void docGone() {
    ui::MsgBox(QStringLiteral("Bill is deleted by somebody."), ui::mb::Exclamation,
               QStringLiteral("Message"));
}

// Margins and document are both read before the file is touched, so a failed read leaves the
// previous print file in place.
Outcome run(Printer printer) {
    const int kind = Globals::intDocId;
    if (!checkLayout(printer, kind)) return Outcome::NoLayout;
    // Declared outside the try block because the layout needs it afterwards. Past that block it
    // holds a document, since the empty case has returned.
    std::optional<TextLayouts::TextDoc> doc;
    try {
        int top = 0, bottom = 0;
        // The standard print has no margins: both stay 0 and the format database is not opened.
        if (printer != Printer::Standard) {
            db::Connection cnFmt;
            cnFmt.open(Globals::strFmtDbPath, Globals::dbKey());
            // Should a kind have several rows, the one with the lowest FrmtId is used.
            db::Recordset rs = cnFmt.query(
                QStringLiteral(
                    "SELECT TopMargin, BotMargin FROM Frmt1 WHERE DocId = ? ORDER BY FrmtId LIMIT 1"),
                {kind});
            if (rs.eof()) {
                ui::MsgBox(QStringLiteral("Printing format margin is not defined."), ui::mb::Information,
                           QStringLiteral("Validation Message"));
                return Outcome::NoMargins;
            }
            // Margins are 16-bit numbers, the same limit the margin window sets on its boxes: 0 to
            // 32767 passes unchanged.
            top = qint16(db::readId(rs, 0));
            bottom = qint16(db::readId(rs, 1));
        }
        doc = LoadDoc(Globals::cnYear, Globals::cnMaster, kind, Globals::lngPrnTrnId);
        if (!doc) {
            docGone();
            return Outcome::NoDocument;
        }
        // LoadDoc() leaves the margins at 0, so they are added here.
        doc->topMargin = top;
        doc->botMargin = bottom;
    } catch (const db::DbError& e) {
        tellDbError(e);
        return Outcome::Failed;
    }
    // Must come before PrintFilePath(), which builds the 8 X 6 and 6 X 6 paths from
    // Globals::strLocFldr.
    if (printer != Printer::Standard) mdlRptFun::GetLocalFolder(Globals::intNewId);
    const QString path = PrintFilePath(printer);
    if (!writeFile(path, TextLayouts::layout(printer, *doc))) return Outcome::Failed;
    // The queue of the standard print, and the fallback of the other two when their printer name
    // is blank or cannot be read.
    QString queue = QStringLiteral("LPT1");
    if (printer != Printer::Standard) {
        // An error here is shown but does not end the run: the file is already written and goes to
        // LPT1.
        try {
            const QString name = mdlRptFun::GetPrinterName(Globals::intNewId);
            if (!name.trimmed().isEmpty()) queue = name.trimmed();
        } catch (const db::DbError& e) {
            tellDbError(e);
        }
    }
    return send(queue, path);
}

} // namespace

// The names are fixed, so each print replaces the last one of the same printer.
QString PrintFilePath(Printer printer) {
    switch (printer) {
    case Printer::Standard:
        return QDir(Paths::programFolder()).filePath(QStringLiteral("pur.txt"));
    case Printer::P8X6:
        return QDir(Globals::strLocFldr).filePath(QStringLiteral("Bill8X6.txt"));
    case Printer::P6X6:
        return QDir(Globals::strLocFldr).filePath(QStringLiteral("Bill6X6.txt"));
    }
    return {};
}

// Reads the header from the year database, the names from the masters, then the rows. Database
// errors are not caught here but pass to the caller.
std::optional<TextLayouts::TextDoc> LoadDoc(db::Connection& cnYear, db::Connection& cnMaster, int kind,
                                            qint32 spId) {
    // NewID and OldId tie the row to the current company and year; an SPId that belongs to another
    // gives no document.
    db::Recordset sp =
        cnYear.query(QStringLiteral("SELECT * FROM SP WHERE SPId = ? AND NewID = ? AND OldId = ?"),
                     {spId, Globals::intNewId, Globals::intOldId});
    if (sp.eof()) return std::nullopt;
    TextLayouts::TextDoc d;
    d.kind = kind;
    d.company = {Globals::strCompName,   Globals::strCompAdd1,  Globals::strCompAdd2,
                 Globals::strCompCity,   Globals::strCompPin,   Globals::strCompPhone,
                 Globals::strCompPhone2, Globals::strCompSstNo, Globals::strCompCstNo};
    // These three read header columns through a reference to sp, so they must not be called after
    // sp is replaced below.
    auto t = [&](const char* f) { return text(sp[f]); };
    auto m = [&](const char* f) { return db::readMoney(sp, QString::fromLatin1(f)); };
    auto dt = [&](const char* f) { return db::readDate(sp, QString::fromLatin1(f)); };
    d.docPref = t("DocPref");
    d.docNo = t("DocNo");
    d.docDate = dt("DocDate");
    d.dcNo = t("DCNo");
    d.dcDate = dt("DCDate");
    d.poNo = t("PONo");
    d.poDate = dt("PODate");
    d.dispDocNo = t("DispDocNo");
    d.dispDocDate = dt("DispDocDate");
    d.billNo = t("BillNo");
    d.billDate = dt("BillDate");
    d.dueDays = t("DueDays");
    d.dispThrough = t("DispThrough");
    d.destination = t("Destination");
    // The column name is spelled this way in the table and has to be kept.
    d.termsDelivery = t("TermsDelevary");
    d.freightType = t("FreightType");
    d.discVal = m("DiscVal");
    d.sTaxVal = m("STaxVal");
    d.addOthVal = m("AddOthVal");
    d.lessOthVal = m("LessOthVal");
    d.totVal = m("TOTVal");
    d.surVal = m("SurVal");
    d.roundUp = m("RoundUp");
    d.freightVal = m("FreightVal");
    // Both ids are kept because the lookups below run after the header row is dropped.
    const qint64 party = db::readId(sp, QStringLiteral("Act1Id"));
    const qint64 consignee = db::readId(sp, QStringLiteral("CNTId"));
    sp = db::Recordset();

    d.partyName = fieldText(cnMaster, QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {party});
    d.consigneeName =
        fieldText(cnMaster, QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {consignee});
    d.partyGroupType =
        fieldText(cnMaster,
                  QStringLiteral("SELECT g.ActGrpType FROM ActGrpMst g, ActMst a WHERE a.ActId = ? "
                                 "AND g.ActGrpId = a.ActGrpId"),
                  {party});
    db::Recordset ad = cnMaster.query(
        QStringLiteral("SELECT MAdd1, MAdd2, MCity, MPin FROM ActDet WHERE ActId = ?"), {party});
    // hasAddress tells a party without an ActDet row from one whose address is blank. Only the
    // first row is used.
    if (!ad.eof()) {
        d.hasAddress = true;
        d.address = {text(ad[0]), text(ad[1]), text(ad[2]), text(ad[3])};
    }
    ad = db::Recordset();

    // SPDetId sets the order of the printed rows; SrNo is only copied as text.
    db::Recordset det =
        cnYear.query(QStringLiteral("SELECT SrNo, PrdId, UnitId, Qty, Rate, Disc1Val FROM SPDet "
                                    "WHERE SPId = ? ORDER BY SPDetId"),
                     {spId});
    // The rows are read from the year database and the names from the masters, so each row makes
    // two lookups: 20 rows make 40.
    for (; !det.eof(); det.next()) {
        TextLayouts::Line l;
        l.srNo = text(det[0]);
        l.prdName =
            fieldText(cnMaster, QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {det[1]});
        l.unit =
            fieldText(cnMaster, QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), {det[2]});
        l.qty = db::readMoney(det, 3);
        l.rate = db::readMoney(det, 4);
        l.disc1Val = db::readMoney(det, 5);
        d.lines << l;
    }
    return d;
}

Outcome PrintBillText() {
    return run(Printer::Standard);
}

Outcome PrintBill8X6() {
    return run(Printer::P8X6);
}

Outcome PrintBill6X6() {
    return run(Printer::P6X6);
}

} // namespace TextPrint
