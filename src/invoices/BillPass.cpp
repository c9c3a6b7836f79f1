/*
 * Lists purchase bills with their pass mark and remark, and stores the marks that were changed.
 * Mark and remark share the column TermsDelevary: the first character is the mark, the second is
 * carried along, and the remark starts at the third. ListBills hands out the stored text and a
 * document number with each row, and SavePassFlags compares them with the database to notice a
 * bill that has changed since. Lengths count whole visible characters, so a cut does not split an
 * accent or a surrogate pair.
 */
#include "invoices/BillPass.h"

#include "docservices/StoreChecks.h"
#include "docservices/mdlLinkQry.h"
#include "platform/db/BusyError.h"
#include "platform/db/Values.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace invoices::billpass {

namespace {

// Where the first `count` whole characters of text end.
qsizetype endOfChars(const QString& text, qsizetype count) {
    // The count is in whole characters but the result is an offset in QChars, ready for left() and
    // mid().
    if (count <= 0) return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    for (qsizetype at = f.toNextBoundary(); at != -1; at = f.toNextBoundary())
        if (++n == count) return at;
    // A text with fewer characters gives its full length: left() then keeps everything and mid()
    // gives empty text.
    return text.size();
}

// The text without halves of surrogate pairs that lost their other half.
QString withoutStrayHalves(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete pair is copied in one step and the index moves past its second half; a half
        // on its own matches neither branch and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

} // namespace

qsizetype CharCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // Each boundary after the start closes one character, so "e" with a combining accent counts 1
    // although it has two QChars.
    while (f.toNextBoundary() != -1)
        ++n;
    return n;
}

QString LeftChars(const QString& text, qsizetype count) {
    return text.left(endOfChars(text, count));
}

// Text that does not start with "1" counts as not passed, and so does an empty one.
QString PassTextOf(const QString& terms) {
    return terms.startsWith(QLatin1Char('1')) ? kPassed : kNotPassed;
}

// The second character belongs to neither the mark nor the remark: "1 Goods short" gives "Goods
// short", and a text of one or two characters gives an empty remark.
QString RemarkOf(const QString& terms) {
    return terms.mid(endOfChars(terms, 2));
}

// Changes the mark and the remark and keeps the second character of the old text. An empty old
// text is first filled to two blanks so that the remark starts at the third place: passed with the
// remark "ok" gives "1 ok". A status that is neither of the two known texts leaves the old first
// character.
QString MarkedTerms(const QString& oldTerms, const QString& passText, const QString& remark) {
    QString head = LeftChars(oldTerms, 2);
    for (qsizetype n = CharCount(head); n < 2; ++n)
        head += QLatin1Char(' ');
    const QString status = passText.trimmed().toUpper();
    if (status == kPassed)
        head = QLatin1Char('1') + head.mid(endOfChars(head, 1));
    else if (status == kNotPassed)
        head = QLatin1Char('2') + head.mid(endOfChars(head, 1));
    // Stray halves go before the cut, so they do not use up places of the allowed length.
    return head + LeftChars(withoutStrayHalves(remark), kRemarkLength);
}

QString FitRemark(const QString& text, int& pos) {
    // pos counts QChars, so it moves back by the number of stray halves dropped in front of it.
    const qsizetype before = withoutStrayHalves(text.left(pos)).size();
    const QString whole = withoutStrayHalves(text);
    pos = int(before);
    if (CharCount(whole) <= kRemarkLength) return whole;
    const QString tail = whole.mid(pos);
    // The text after pos is kept and the excess is taken from just before it. With two characters
    // too many and five after pos, the head is cut to kRemarkLength minus 5, and pos moves to the
    // new end of the head.
    const QString head = LeftChars(whole.left(pos), std::max<qsizetype>(0, kRemarkLength - CharCount(tail)));
    pos = int(head.size());
    return head + tail;
}

// First collects the ids, then reads the bills one by one with the same condition. The callback
// also runs for a bill that has vanished in between, so done still reaches total.
QList<BillRow> ListBills(db::Connection& cnYear, const BillFilter& filter,
                         const std::function<void(qsizetype done, qsizetype total)>& afterBill) {
    QString where = QStringLiteral("NewId = ? AND OldId = ? AND DocId = ? AND substr(BillDate, 1, 10) >= ? "
                                   "AND substr(BillDate, 1, 10) <= ?");
    QVariantList params{filter.newId, filter.oldId, kPurchaseBill, filter.from.toString(Qt::ISODate),
                        filter.to.toString(Qt::ISODate)};
    // An actId of 0 sets no limit on Act1Id. The condition and its value are added together, as
    // both queries use the pair.
    if (filter.actId != 0) {
        where += QStringLiteral(" AND Act1Id = ?");
        params << filter.actId;
    }
    QList<qint32> ids;
    {
        db::Recordset rs = cnYear.query(
            QStringLiteral("SELECT SPId FROM SP WHERE %1 ORDER BY BillDate, SPId").arg(where), params);
        for (; !rs.eof(); rs.next())
            ids << qint32(db::readId(rs, 0));
    }
    // Each bill in a read of its own: its row, amount and mark belong
    // together, and a save of another clerk waits for one bill's read at most.
    const QString one =
        QStringLiteral("SELECT SPId, BillDate, BillNo, DCNo, TermsDelevary FROM SP WHERE SPId = ? AND %1")
            .arg(where);
    QList<BillRow> rows;
    rows.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        {
            // The inner block ends this read before afterBill runs, so the callback does not
            // prolong it.
            docservices::ReadTogether read(cnYear);
            // The id goes in front because its question mark comes before those of the shared
            // condition.
            db::Recordset rs = cnYear.query(one, QVariantList{ids[i]} + params);
            // Deleted, or moved out of the period, since the bills were counted.
            if (!rs.eof()) {
                BillRow r;
                r.spId = ids[i];
                r.billDate = db::readDate(rs, 1);
                r.billNo = rs.value(2).toString();
                r.grnNo = rs.value(3).toString();
                r.terms = rs.value(4).toString();
                r.passText = PassTextOf(r.terms);
                r.remark = RemarkOf(r.terms);
                // The row's values have been copied, so the recordset is released before the next
                // queries on the same connection.
                rs = db::Recordset();
                r.amount = mdlLinkQry::GetBillNet(cnYear, r.spId);
                if (std::optional<docservices::DocNumber> n =
                        docservices::ReadShown(cnYear, docservices::kBillTable, r.spId))
                    r.listed = std::move(*n);
                rows << r;
            }
        }
        if (afterBill) afterBill(i + 1, ids.size());
    }
    return rows;
}

// No value means that the bill's row does not exist; a row with an empty column gives empty text
// instead.
std::optional<QString> StoredTerms(db::Connection& cnYear, qint32 spId) {
    db::Recordset rs = cnYear.query(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {spId});
    if (rs.eof()) return std::nullopt;
    return rs.value(0).toString();
}

// An unknown status counts as the same mark, in line with MarkedTerms, which would leave the mark
// alone.
bool IsUntouched(const QString& terms, const QString& passText, const QString& remark) {
    const QString status = passText.trimmed().toUpper();
    const bool sameMark = (status != kPassed && status != kNotPassed) || status == PassTextOf(terms);
    return sameMark && remark == RemarkOf(terms);
}

// Each bill has its own transaction. An error ends the loop and is returned in the result, while
// bills committed before it stay stored and counted.
PassSaveResult SavePassFlags(db::Connection& cnYear, const QList<PassMark>& marks) {
    PassSaveResult result;
    for (const PassMark& m : marks) {
        if (m.spId <= 0) continue;
        // A bill as it was listed is not written: its text (a chapter head,
        // say) stays as stored.
        if (m.listedTerms && IsUntouched(*m.listedTerms, m.passText, m.remark)) continue;
        try {
            // Opened before the comparisons, so that checks and update belong to one transaction;
            // the paths that continue leave it without a commit.
            db::Transaction tx(cnYear);
            if (m.listed) {
                switch (docservices::CompareShown(cnYear, docservices::kBillTable, m.spId, m.listed)) {
                case docservices::Shown::Gone:
                    result.gone << m.spId;
                    continue;
                case docservices::Shown::Changed:
                    result.changed << m.spId;
                    continue;
                case docservices::Shown::Same:
                    break;
                }
            }
            const std::optional<QString> now = StoredTerms(cnYear, m.spId);
            if (!now) continue;
            // The text is also compared with the listed one, so a change made since then is
            // reported and not overwritten.
            if (m.listedTerms && *m.listedTerms != *now) {
                result.changed << m.spId;
                continue;
            }
            // Without a listed text the test can only be made against what is stored now.
            if (!m.listedTerms && IsUntouched(*now, m.passText, m.remark)) continue;
            const QString terms = MarkedTerms(*now, m.passText, m.remark);
            cnYear.execute(QStringLiteral("UPDATE SP SET TermsDelevary = ? WHERE SPId = ?"), {terms, m.spId});
            tx.commit();
            // Entered after the commit, so the caller gets only texts that have reached the
            // database.
            result.stored.insert(m.spId, terms);
            ++result.written;
        } catch (const db::BusyError& e) {
            // Copied as its own type, so the caller can still tell a busy database from other
            // errors.
            result.error = std::make_shared<db::BusyError>(e);
            break;
        } catch (const db::DbError& e) {
            result.error = std::make_shared<db::DbError>(e);
            break;
        }
    }
    return result;
}

} // namespace invoices::billpass
