#pragma once
// Bill passing: the purchase bills of a period with their pass mark, and the
// save of the marks. The mark lives in SP.TermsDelevary: character 1 is the
// flag ("1" passed, "2" not passed, anything else reads as not passed),
// character 2 is kept, and the remark runs from character 3 (47 at most).

#include "docservices/DocEntry.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace invoices::billpass {

inline constexpr int kPurchaseBill = 170; // SP.DocId of purchase invoices
inline constexpr int kRemarkLength = 47;

inline const QString kPassed = QStringLiteral("PASSED");
inline const QString kNotPassed = QStringLiteral("NO");

struct BillFilter {
    int newId = 0;
    int oldId = 0;
    QDate from;
    QDate to;
    qint32 actId = 0; // 0: every party
};

struct BillRow {
    qint32 spId = 0;
    QDate billDate;
    QString billNo;
    double amount = 0; // the net the bill was posted with
    QString grnNo;     // SP.DCNo
    QString passText;  // kPassed or kNotPassed
    QString remark;
    QString terms; // SP.TermsDelevary as listed
    // Number, kind, party, date and mark of the bill as listed, read with
    // the row: what tells the bill from a later one under its key, and from
    // itself changed since.
    docservices::DocNumber listed;
};

// What the window holds for a listed bill when it saves.
struct PassMark {
    qint32 spId = 0;
    QString passText; // compared trimmed, case-insensitive; neither word keeps the flag
    QString remark;
    // SP.TermsDelevary as the bill was listed: when it was changed since,
    // the bill is not written. None: compared with what is stored.
    std::optional<QString> listedTerms = std::nullopt;
    // The bill as listed (BillRow::listed): a bill deleted since, its key
    // now holding another bill, or its header or lines changed since, is not
    // written. None: any bill under the key is written.
    std::optional<docservices::DocNumber> listed = std::nullopt;
};

struct PassSaveResult {
    int written = 0;
    QList<qint32> changed;         // changed since listed; not written
    QList<qint32> gone;            // deleted since listed (its key may hold another bill); not written
    QHash<qint32, QString> stored; // the text now stored, per bill written
    // The write that failed, whole (a busy file's says how long it waited):
    // that bill and the ones after it are not written, those before it are.
    std::shared_ptr<const db::DbError> error;
};

// Characters here are whole characters as the user reads them (a base letter
// with its combining marks, an emoji with its modifiers): a cut never splits
// one, so no half of a character is ever stored.
qsizetype CharCount(const QString& text);
QString LeftChars(const QString& text, qsizetype count);

// kPassed when the text starts with "1", otherwise kNotPassed.
QString PassTextOf(const QString& terms);
// Characters 3 onward.
QString RemarkOf(const QString& terms);
// The stored text after a save: the flag for passText, character 2 as it was
// (a blank when the old text had none, so that the remark starts at 3) and
// the first 47 characters of the remark.
QString MarkedTerms(const QString& oldTerms, const QString& passText, const QString& remark);

// The remark editor's text after an edit that left the cursor at `pos`: a
// stray half of a character is dropped, and what goes beyond kRemarkLength
// characters is cut from the text before the cursor (what was just typed),
// as a full box refuses more typing. `pos` follows the cut.
QString FitRemark(const QString& text, int& pos);

// Purchase bills of the company and year whose bill date lies in the period
// (and of the party when one is given), by bill date. Each bill's row, amount
// and mark are read in one short read of its own, so they are of one moment,
// while other clerks' saves go on between the bills (a bill changed after its
// read is then held back by SavePassFlags). `afterBill` is called after each
// bill's read, outside it, with the bills read so far and their number.
QList<BillRow> ListBills(db::Connection& cnYear, const BillFilter& filter,
                         const std::function<void(qsizetype done, qsizetype total)>& afterBill = {});

// SP.TermsDelevary of the bill as stored now; none when the bill is gone.
std::optional<QString> StoredTerms(db::Connection& cnYear, qint32 spId);

// True when the mark and remark are what the text already reads as (a mark
// of neither word keeps the flag): saving them would change nothing.
bool IsUntouched(const QString& terms, const QString& passText, const QString& remark);

// Writes the mark of each bill whose mark or remark the user changed (not
// IsUntouched against the listed text), in a transaction of its own; an
// untouched bill keeps its text byte for byte. A bill is written only when it
// is still the one listed: not deleted (gone), and neither its header, lines
// nor stored text changed since (changed). Without `listed`, a bill that no
// longer exists is skipped. A database error rolls back its bill and ends
// the save.
PassSaveResult SavePassFlags(db::Connection& cnYear, const QList<PassMark>& marks);

} // namespace invoices::billpass
