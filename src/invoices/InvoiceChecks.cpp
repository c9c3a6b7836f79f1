/*
 * Decides whether an excise purchase invoice may be saved and reports the first rule it breaks.
 * ChkBeforeSave works through the header, the lines, the totals, the dates and the bill number,
 * and returns at the first failure with its text, title and focus control. The mandatory-field
 * tests are kept apart from the excise part, which adds the title, tone and line index to what
 * they find. The bill number lookup comes in as a function, so the checks themselves run no query;
 * FindBillNoUse holds a query for that purpose.
 */
#include "invoices/InvoiceChecks.h"

namespace invoices {

// Tests run top to bottom and stop at the first gap. Job name and colour are tested untrimmed, so
// a single space counts as entered there but not in the other text fields.
std::optional<MissingField> MissingInHeader(const StrictHeader& h, const QString& chapterHeadFocus) {
    auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    auto missing = [](int number, const char* message, const QString& focus) {
        return MissingField{number, QString::fromLatin1(message), focus};
    };
    if (blank(h.grnNo)) return missing(3, "Enter DC No.", QStringLiteral("TxtGRNNo"));
    if (blank(h.orderNo)) return missing(4, "Enter Order No.", QStringLiteral("TxtOrderNo"));
    if (h.jobName.isEmpty()) return missing(5, "Enter jobWork Name.", QStringLiteral("TxtJW"));
    if (h.color.isEmpty()) return missing(6, "Enter Color Name.", QStringLiteral("TxtColor"));
    if (blank(h.lrNo)) return missing(7, "Enter LR No.", QStringLiteral("txtLRNo"));
    if (blank(h.chapterHead)) return missing(8, "Enter Chapter Head No.", chapterHeadFocus);
    if (blank(h.vehicleNo)) return missing(9, "Enter Vehicle No.", QStringLiteral("txtVehNo"));
    if (h.dutyRate.isZero()) return missing(10, "Enter Excise Duty Rate.", QStringLiteral("txtDutyRate"));
    if (h.exGoodId == 0) return missing(11, "Select Excisable Goods.", QStringLiteral("CboExGood"));
    if (blank(h.remark)) return missing(12, "Enter document remark.", QStringLiteral("txtRmk"));
    return std::nullopt;
}

// Knows nothing of the line's position; the caller adds the index.
std::optional<MissingField> MissingInLine(const Currency& nos, qint32 packId, const Currency& duty) {
    const QString grid = QStringLiteral("Fg");
    if (nos.isZero()) return MissingField{14, QStringLiteral("Enter Packing Nos."), grid};
    if (packId == 0) return MissingField{15, QStringLiteral("Enter Packing Method."), grid};
    if (duty.isZero()) return MissingField{16, QStringLiteral("Enter Excise Rate."), grid};
    return std::nullopt;
}

} // namespace invoices

namespace invoices::excise {

using docservices::Tone;

namespace {

// The braces fill CheckFailure by position, so the order here must follow its members. A line of
// -1 means the failure belongs to no particular line.
CheckFailure fail(int number, const char* message, const char* title, const char* focus,
                  Tone tone = Tone::Information, int line = -1) {
    return {false,
            number,
            QString::fromLatin1(message),
            QString::fromLatin1(title),
            tone,
            QString::fromLatin1(focus),
            line};
}

CheckFailure missing(const MissingField& m, const char* title, int line = -1) {
    return {false, m.number, m.message, QString::fromLatin1(title), Tone::Information, m.focus, line};
}

} // namespace

// The numbers identify a check and do not give its place: 24 runs between 2 and 3. An invoice with
// neither document number nor lines reports only 2.
CheckFailure ChkBeforeSave(const CheckInput& in, const BillNoLookup& billNoUsedIn) {
    const char* lower = "Validation message";
    const char* upper = "Validation Message";
    if (in.actId == 0) return fail(1, "Please select the Account.", lower, "TxtParty");
    if (in.docNo.isEmpty()) return fail(2, "Please enter the document number.", lower, "TxtDocNo");
    if (in.billType == bills::BillType::None)
        return fail(24, "Please select the Bill type.", lower, "cmbBillType");
    // StrictHeader is filled by position, and its first seven members are all strings, so two
    // swapped arguments would still compile and report the wrong field.
    if (in.strict)
        if (const std::optional<MissingField> m =
                MissingInHeader({in.grnNo, in.orderNo, in.jobName, in.color, in.lrNo, in.chapterHead,
                                 in.vehicleNo, in.dutyRate, in.exGoodId, in.remark},
                                QStringLiteral("cmbChptNo")))
            return missing(*m, upper);
    if (in.lines.isEmpty()) return fail(13, "Please select at least one product.", lower, "Fg");
    for (int i = 0; i < in.lines.size(); ++i) {
        const ExciseLine& l = in.lines.at(i);
        if (in.strict)
            if (const std::optional<MissingField> m = MissingInLine(l.nos, l.packId, l.duty))
                return missing(*m, upper, i);
        if (l.amount <= Currency())
            return fail(17, "Total Amount can not be zero.", upper, "Fg", Tone::Information, i);
    }
    if (in.gross <= Currency()) return fail(18, "The gross value of voucher is zero.", lower, "Fg");
    if (in.net <= Currency()) return fail(19, "The net value is zero.", lower, "Fg");
    // An unset date skips the comparison, and equal dates pass: due on 10 June for a document of
    // 10 June is accepted, 9 June is refused.
    if (in.dueDate.isValid() && in.docDate.isValid() && in.dueDate < in.docDate)
        return fail(20, "The due date should be greather than or equal to document date", lower,
                    "DTPDueDate");
    if (in.billDate.isValid() && in.docDate.isValid() && in.docDate < in.billDate)
        return fail(21, "The bill recieved date should not be earlier than bill date.", "", "DTPDate",
                    Tone::Plain);
    // Skipped when no bill number was entered or the caller gave no lookup; an empty std::function
    // would throw if called.
    if (!in.billNo.isEmpty() && billNoUsedIn) {
        const QString usedIn = billNoUsedIn(in.actId, in.billNo);
        if (!usedIn.isEmpty()) {
            // The text is set afterwards because it is put together from the bill number and the
            // document found, while fail takes a fixed literal.
            CheckFailure f = fail(22, "", lower, "TxtBillNo", Tone::Warning);
            f.message = QStringLiteral("Bill No. ") + in.billNo +
                        QStringLiteral(" has already entered in purchase Doc No. ") + usedIn;
            return f;
        }
    }
    if (in.purActId == 0) return fail(23, "Please select purchase accout.", lower, "cmbPurAct");
    // A default CheckFailure has ok = true, which is how success is reported.
    return {};
}

// Both sides of the bill number comparison are trimmed and folded, so " ab1 " finds "AB1". The
// inner join leaves out invoices without detail rows, and excludeSpId keeps an invoice from
// matching itself.
QString FindBillNoUse(db::Connection& cnYear, int newId, int oldId, qint32 actId, const QString& billNo,
                      qint32 excludeSpId) {
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT SP.DocPref, SP.DocNo FROM SP INNER JOIN SPDet ON SPDet.SPId = SP.SPId "
                       "WHERE SP.NewId = ? AND SP.OldId = ? AND SP.Act1Id = ? AND SP.DocId = ? "
                       "AND fold(trim(SP.BillNo)) = ? AND SP.SPId <> ? LIMIT 1"),
        {newId, oldId, actId, kPurchaseInvoice, db::fold(billNo.trimmed()), excludeSpId});
    if (rs.eof()) return {};
    // Prefix "PREF" and number " 12" give "PREF12".
    return rs.value(0).toString() + rs.value(1).toString().trimmed();
}

} // namespace invoices::excise
