/*
 * Builds three vendor quotations in memory and saves them one by one into the year file of company
 * 1. Each starts as a header, then gets lines worked out by the quotation store's own column
 * functions, and last its terms. The system file supplies both the name of the year file and the
 * year's first and last day, which every save is given.
 */
#include "SampleQuotations.h"

#include "MkData.h"
#include "platform/datafiles/DataFiles.h"
#include "requisitions/QuotStore.h"

#include <QDir>

namespace mkdata {

namespace {

constexpr int kCompany = 1;
// The earlier year, beside the sample invoices.
constexpr int kYear = 1;

// The parse result is used unchecked, so only valid number literals may be passed.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

requisitions::QuotLine line(int sr, qint32 prdId, qint32 unitId, const char* qty, const char* rate,
                            const char* discRate) {
    requisitions::QuotLine l;
    l.srNo = sr;
    // Product, unit and rate go in first, then the quantity, then the discount, each through the
    // function for that column. The line is thus worked out by the store and not by arithmetic of
    // its own here.
    requisitions::FillFromProduct(l, prdId, {}, {}, unitId, {}, C(rate));
    requisitions::ValidColQty(l, C(qty));
    requisitions::ValidColDiscRate(l, C(discRate));
    return l;
}

// Fills the header only; the caller adds lines and terms.
requisitions::QuotDoc quotation(qint64 no, const QDate& date, qint32 actId, const char* ref,
                                const QDate& refDate, const char* narration) {
    requisitions::QuotDoc d;
    d.header.docPref = QStringLiteral("QR/");
    d.header.docNo = no;
    d.header.docDate = date;
    d.header.actId = actId;
    d.header.billNo = QString::fromLatin1(ref);
    d.header.billDate = refDate;
    d.header.narration = QString::fromLatin1(narration);
    return d;
}

// Bearings from two vendors, and castings.
QList<requisitions::QuotDoc> quotations() {
    QList<requisitions::QuotDoc> out;
    {
        requisitions::QuotDoc d = quotation(1, QDate(2025, 11, 20), 32, "GBH/Q/101", QDate(2025, 11, 18),
                                            "Bearings for the gear box line.");
        d.lines << line(1, 9, 1, "200", "145", "5") << line(2, 10, 1, "50", "310.50", "5")
                << line(3, 11, 1, "10", "2450", "0");
        d.terms << requisitions::QuotTerm{1, {}, QStringLiteral("30 days from delivery")}
                << requisitions::QuotTerm{2, {}, QStringLiteral("Within 2 weeks of order")}
                << requisitions::QuotTerm{12, {}, QStringLiteral("Valid till 31-12-2025")};
        out << d;
    }
    {
        // Product 9 is quoted here as well, so two offers can be compared: 139.75 without discount
        // against 145 less 5 %, which is 137.75.
        requisitions::QuotDoc d = quotation(2, QDate(2025, 11, 22), 33, "SGF/Q/221", QDate(2025, 11, 21),
                                            "Alternative offer for bearings.");
        d.lines << line(1, 9, 1, "200", "139.75", "0") << line(2, 12, 1, "25", "1180", "2.5");
        d.terms << requisitions::QuotTerm{1, {}, QStringLiteral("Against delivery")}
                << requisitions::QuotTerm{3, {}, QStringLiteral("Extra at actuals, vendor's vehicle")};
        out << d;
    }
    {
        requisitions::QuotDoc d = quotation(3, QDate(2025, 12, 6), 34, "PCL/QTN/56", QDate(2025, 12, 5),
                                            "Castings as per drawing rev. C.");
        d.lines << line(1, 6, 1, "40", "3875", "0") << line(2, 7, 1, "80", "1260", "3");
        d.terms << requisitions::QuotTerm{7, {}, QStringLiteral("Ex-works Nashik")}
                << requisitions::QuotTerm{8, {}, QStringLiteral("Chemical and hardness with each lot")};
        out << d;
    }
    return out;
}

} // namespace

void makeSampleQuotations(const QString& folder, const db::Key& key) {
    const QDir dir(folder);
    db::Connection cnSys, cnMaster, cnYear;
    cnSys.open(dir.filePath(datafiles::installedName(datafiles::FileKind::System)), key);
    db::Recordset year = cnSys.query(QStringLiteral("SELECT DbName, OldFrDt, OldToDt FROM OldMst "
                                                    "WHERE NewId = ? AND OldId = ?"),
                                     {kCompany, kYear});
    // Tested before the values are read, since without this row there is neither a file to open
    // nor a period to save in.
    if (year.eof())
        throw db::DbError(-1, QStringLiteral("The sample year is missing."),
                          QStringLiteral("sample quotation"));
    // Keeps the first ten characters, yyyy-MM-dd, so a stored time after the date does not matter.
    const QDate from = QDate::fromString(year.value(1).toString().left(10), Qt::ISODate);
    const QDate to = QDate::fromString(year.value(2).toString().left(10), Qt::ISODate);
    cnMaster.open(dir.filePath(datafiles::companyFileName(datafiles::FileKind::Masters, kCompany)), key);
    cnYear.open(dir.filePath(year.value(0).toString()), key);

    const requisitions::QuotContext ctx{kCompany, kYear, 1, 0, QStringLiteral("1")};
    // Each document is a copy of its own, not const. The first refused save ends the run with its
    // message.
    for (requisitions::QuotDoc doc : quotations()) {
        const requisitions::QuotSaveResult r =
            requisitions::SaveQuotation(cnYear, cnMaster, ctx, doc, true, from, to);
        if (!r.ok) throw db::DbError(-1, r.message, QStringLiteral("sample quotation"));
    }
}

} // namespace mkdata
