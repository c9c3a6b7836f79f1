/*
 * Copies one challan of another company into a CopiedChallan, turning database errors met on the
 * way into a Failed result with a message. Control runs from opening the source files, through
 * matching the typed number to one challan, to its header and then its lines. Ids differ between
 * companies, so each product, packing kind and unit goes from source id to name, and from name to
 * the current company's id. The ChallanSource keeps its connections between calls, so a second
 * call carrying the user's choice among several challans reads through the same open files.
 */
#include "sales/ChallanCopy.h"

#include "bills/LinkSource.h"
#include "core/Paths.h"
#include "orders/ChargeChain.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/OpenForReading.h"
#include "platform/db/Values.h"
#include "utilities/Import.h"

#include <QFileInfo>

namespace sales {

namespace {

const QString kTitle = QStringLiteral("Validation Message");

CopiedChallan failed(const QString& message) {
    CopiedChallan c;
    c.status = CopiedChallan::Failed;
    c.message = message;
    c.title = kTitle;
    c.tone = docservices::Tone::Error;
    return c;
}

// The other company's files could not be read: kept busy by another user's
// work, said in the box every window gives a busy file.
CopiedChallan unreadable(const db::DbError& e, const QString& heading, db::Undone what) {
    // Only errors that are not busy ones carry the heading and the caller's `what`. A busy file is
    // worded as a failed read even when it was met while opening, and is shown as information, not
    // as an error.
    if (!db::IsBusy(e)) return failed(heading + QLatin1Char('\n') + db::ClerkText(e, what));
    CopiedChallan c;
    c.status = CopiedChallan::Failed;
    c.message = db::ClerkText(e, db::Undone::Read);
    c.title = QStringLiteral("Information message");
    c.tone = docservices::Tone::Information;
    return c;
}

// A name read by id; "" when there is no such row.
QString nameOf(db::Connection& cn, const QString& sql, const QVariant& id) {
    return cn.scalar(sql, {id}).toString();
}

// Opens the company list, the masters and the year file of the request's
// company and year; the copy that says why when they cannot be opened.
std::optional<CopiedChallan> openSource(ChallanSource& source, utilities::ImportSource& files,
                                        db::Connection& year, const CopyRequest& req) {
    // Closing first also forgets the remembered company, year and folder, so an open that fails
    // halfway cannot pass for the earlier one. `files` and `year` are the private members of this
    // same `source`, handed over by CopyChallan, which is its friend.
    source.close();
    try {
        files.open(req.folder, req.srcNewId, req.srcOldId, req.key);
        const QVariant dbName =
            files.sysDb().scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE NewId = ? AND OldId = ?"),
                                 {req.srcNewId, req.srcOldId});
        const QString name = dbName.toString().trimmed();
        if (dbName.isNull())
            return failed(
                QStringLiteral("The chosen company has no such financial year, so no challan can be "
                               "copied from it.\nChoose one of its years with \"Select Company ...\"."));
        // The name comes from the other company's files: only a plain file of the program folder is opened.
        if (!Paths::isBareName(name))
            return failed(
                QStringLiteral("The year file name \"%1\" of the chosen company is not a plain file "
                               "name of the program folder; it is refused.")
                    .arg(name));
        const QString path = Paths::inFolder(req.folder, name);
        // Tested before the open so that an absent year file gets its own explanation instead of a
        // database error.
        if (path.isEmpty() || !QFileInfo::exists(path))
            return failed(
                QStringLiteral("The chosen company has no year file %1 in the program folder, so no "
                               "challan can be copied from that year.\nChoose a year of the "
                               "company that has its file with \"Select Company ...\", or ask "
                               "whoever looks after the program folder to put the file back.")
                    .arg(name));
        db::openForReading(year, path, req.key);
    } catch (const db::DbError& e) {
        // The refusals returned above leave `files` open; the caller closes the whole source
        // whenever a refusal comes back.
        files.close();
        return unreadable(e, QStringLiteral("The files of the chosen company cannot be opened:"),
                          db::Undone::Open);
    }
    // An empty optional means success: both the masters and the year file are open.
    return std::nullopt;
}

} // namespace

void ChallanSource::close() {
    m_year.close();
    m_files.close();
    // Zeroed together with the folder because CopyChallan compares all three with the request
    // before it reuses the connections.
    m_newId = m_oldId = 0;
    m_folder.clear();
}

CopiedChallan CopyChallan(const CopyRequest& req) {
    // This source lives for one call, so choosing after an Ambiguous answer means opening the
    // files again; callers expecting that keep a ChallanSource of their own.
    ChallanSource source;
    return CopyChallan(source, req);
}

CopiedChallan CopyChallan(ChallanSource& source, const CopyRequest& req) {
    // Being open is not enough: the source may still hold another folder, company or year from an
    // earlier request, and reading on would copy from the wrong books.
    if (!source.isOpen() || source.m_folder != req.folder || source.m_newId != req.srcNewId ||
        source.m_oldId != req.srcOldId) {
        if (std::optional<CopiedChallan> refused = openSource(source, source.m_files, source.m_year, req)) {
            source.close();
            return *refused;
        }
        // Recorded only after a successful open, so these fields describe files that are really
        // open.
        source.m_folder = req.folder;
        source.m_newId = req.srcNewId;
        source.m_oldId = req.srcOldId;
    }
    db::Connection& year = source.m_year;
    utilities::ImportSource& src = source.m_files;

    CopiedChallan c;
    try {
        const QList<ChallanMatch> matches =
            MatchChallans(year, &src.master(), req.srcNewId, req.srcOldId, req.dcNo);
        // A single match is taken without asking. Otherwise the user's choice counts only if it is
        // among the matches: with matches 12 and 15, a srcSpId of 15 gives 15, while 9 leaves 0
        // and the answer is Ambiguous. With 12 as the only match, a left-over 9 still gives 12.
        qint32 spId = matches.size() == 1 ? matches.first().spId : 0;
        for (const ChallanMatch& m : matches)
            if (m.spId == req.srcSpId) spId = m.spId;
        // No message is set here, as the caller has the matches to offer. The source stays open
        // for the call that brings the choice back in srcSpId.
        if (spId <= 0 && matches.size() > 1) {
            c.status = CopiedChallan::Ambiguous;
            c.matches = matches;
            return c;
        }
        c.srcSpId = spId;
        if (spId <= 0) {
            c.status = CopiedChallan::NotFound;
            c.message = QStringLiteral("DC No not found.");
            c.title = kTitle;
            c.tone = docservices::Tone::Information;
            return c;
        }
        // Without a header the reference fields stay empty and the lines are still read.
        if (const std::optional<bills::SourceBill> h = bills::ReadSourceBill(year, spId)) {
            c.docDate = h->docDate;
            c.invNo = h->billNo;
            c.invDate = h->billDate;
            c.orderNo = h->poNo;
            c.orderDate = h->poDate;
            c.lrNo = h->lrNo;
            c.lrDate = h->lrDate;
            c.vehicleNo = h->vehNo;
            c.transport = h->transport;
        }

        db::Connection& other = src.master();
        db::Connection& own = *req.cnMaster;
        for (db::Recordset rs =
                 year.query(QStringLiteral("SELECT SrNo, PrdId, Qty, UnitId, Rate, PackId, ArtNo, "
                                           "PrdExt4 FROM SPDet WHERE SPId = ? ORDER BY SrNo, SPDetId"),
                            {spId});
             !rs.eof(); rs.next()) {
            const QString prdName =
                nameOf(other, QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), rs.value(1));
            // Names are trimmed and folded on both sides, so spacing at the ends does not prevent
            // a match. Should several products share the name, the lowest PrdId is taken, which
            // keeps the result the same on each run.
            db::Recordset p =
                own.query(QStringLiteral("SELECT PrdId, PrdCode, PrdName FROM PrdMst WHERE NewId = ? "
                                         "AND fold(trim(PrdName)) = ? ORDER BY PrdId LIMIT 1"),
                          {req.newId, db::fold(prdName.trimmed())});
            // A blank source name counts as missing even if the current company has a product with
            // a blank name. The copy stops here, but the header and the lines before this one
            // remain in the result.
            if (p.eof() || prdName.trimmed().isEmpty()) {
                c.status = CopiedChallan::ProductMissing;
                c.missingProduct = prdName;
                c.message =
                    QStringLiteral("Product not found in the master.\nFirst Import products then proceed.");
                c.title = kTitle;
                c.tone = docservices::Tone::Error;
                return c;
            }
            ChallanLine l;
            l.srNo = rs.value(0).toInt();
            l.prdId = qint32(db::readId(p, 0));
            l.prdCode = p.value(1).toString();
            l.prdName = p.value(2).toString();
            l.qty = db::readMoney(rs, 2);
            l.qtyText = ChPlain(l.qty);
            l.orgRate = db::readMoney(rs, 4);
            // The source rate is kept unchanged in orgRate; the amount below is worked from
            // `rate`, not from orgRate.
            l.rate = orders::R2(l.orgRate);
            l.amount = orders::MulDiv2(l.rate, l.qty, Currency(1)); // as the stored line will make it
            // A NULL stays blank, whereas a stored zero is written out as a number.
            l.noText = rs.value(6).isNull() ? QString() : ChPlain(db::readMoney(rs, 6));
            l.srcSrNo = rs.value(7).toString();

            // Unlike a product, a packing kind with no match does not stop the copy: its name is
            // kept and the line goes on. A blank name skips the look-up, so it cannot pick up a
            // blank row of the masters.
            l.packType =
                nameOf(other, QStringLiteral("SELECT PackType FROM PackMst WHERE TypeId = ?"), rs.value(5));
            if (!l.packType.trimmed().isEmpty())
                l.packId =
                    own.scalar(QStringLiteral("SELECT TypeId FROM PackMst WHERE fold(trim(PackType)) = ? "
                                              "ORDER BY TypeId LIMIT 1"),
                               {db::fold(l.packType.trimmed())})
                        .toInt();
            // Units follow the same rule as packing kinds: the name is kept whether or not the
            // current masters know it.
            l.unitName =
                nameOf(other, QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), rs.value(3));
            if (!l.unitName.trimmed().isEmpty())
                l.unitId =
                    own.scalar(QStringLiteral("SELECT UnitId FROM UnitMst WHERE fold(trim(UnitSName)) = ? "
                                              "ORDER BY UnitId LIMIT 1"),
                               {db::fold(l.unitName.trimmed())})
                        .toInt();
            c.lines.append(l);
        }
    } catch (const db::DbError& e) {
        // The result is built afresh, so an error halfway drops the header and lines gathered so
        // far; a partly read challan is never returned as a copy.
        return unreadable(e, QStringLiteral("The challan of the chosen company cannot be read:"),
                          db::Undone::Read);
    }
    // Set only after the last line, since the status starts as Failed. A challan without lines
    // also ends here as Copied.
    c.status = CopiedChallan::Copied;
    return c;
}

QString SourceCaption(db::Connection& cnSysDb, int newId, int oldId) {
    const QString form = QStringLiteral("dd/MMM/yyyy");
    const QString name =
        cnSysDb.scalar(QStringLiteral("SELECT NewName FROM NewMst WHERE NewId = ?"), {newId}).toString();
    db::Recordset y =
        cnSysDb.query(QStringLiteral("SELECT OldFrDt, OldToDt FROM OldMst WHERE OldId = ?"), {oldId});
    // With no such year the caption is the bare name, which is itself empty when the company is
    // not found. Database errors are not caught here and reach the caller.
    if (y.eof()) return name;
    return name + QStringLiteral("\n (From ") + db::readDate(y, 0).toString(form) + QStringLiteral("  To ") +
           db::readDate(y, 1).toString(form) + QLatin1Char(')');
}

} // namespace sales
