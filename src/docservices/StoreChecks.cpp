/*
 * Finds out whether a stored document is still the one the user was shown, and words the refusal
 * when it is not. ReadShown takes the document's number and a digest of its rows; CompareShown
 * later reads the header again, checks the identity first and then the digest. Both digests are
 * built by MarkSum, header first and then the row tables that the DocTable names, so a change in
 * what is summed affects both sides alike. ReadTogether holds several such reads to one state of
 * the file.
 */
#include "docservices/StoreChecks.h"

#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace docservices {

// A 256-bit digest is 32 bytes, which fills the four 64-bit parts of m_sum exactly. The one hash
// object is reset for each row.
struct MarkSum::Hash {
    QCryptographicHash h{QCryptographicHash::Blake2b_256};
};

MarkSum::MarkSum() : m_hash(new Hash) {}

MarkSum::~MarkSum() {
    delete m_hash;
}

// Every column of the row, each value with its kind, so that no two different
// rows run together alike. A null and an empty text are one: the program reads
// them alike, and choosing a year blanks nulls. Numbers go in as their bits,
// texts and blobs after their length; each row, named by its table, has a
// digest of its own, and the digests are summed.
void MarkSum::add(const char* table, const db::Recordset& rs) {
    std::string& bytes = m_bytes;
    bytes.clear();
    bytes.append(table);
    bytes.push_back('\n');
    // The length keeps neighbouring values apart: "AB" then "C" is written with lengths 4 and 2,
    // "A" then "BC" with 2 and 4, so the two rows differ though their letters run alike. Numbers
    // have a fixed size and need none.
    auto put = [&bytes](char kind, const void* data, qint64 size, bool sized) {
        bytes.push_back(kind);
        if (sized) bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes.append(static_cast<const char*>(data), size_t(size));
    };
    rs.readRow(m_row, &m_previous);
    for (size_t i = 0; i < m_row.size(); ++i) {
        // A negative index, as for a column the row does not have, matches nothing here.
        if (std::find(m_skip.begin(), m_skip.end(), int(i)) != m_skip.end()) continue;
        const QVariant& v = m_row[i];
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            const qint64 n = v.toLongLong();
            put('i', &n, sizeof n, false);
            break;
        }
        case QMetaType::Double: {
            const double d = v.toDouble();
            put('r', &d, sizeof d, false);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            put('b', b.constData(), b.size(), true);
            break;
        }
        case QMetaType::QString: {
            const QString& t = *static_cast<const QString*>(v.constData());
            // The length counts bytes, two for each QChar.
            put('t', t.constData(), t.size() * qint64(sizeof(QChar)), true);
            break;
        }
        default:
            put('t', "", 0, true);
            break;
        }
    }
    // The row just digested becomes the m_previous of the next readRow; swapping copies no values.
    m_row.swap(m_previous);
    QCryptographicHash& h = m_hash->h;
    h.reset();
    h.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    const QByteArrayView d = h.resultView();
    // Unsigned addition wraps and gives the same sum in any order. Two equal rows still count
    // twice, whereas XOR would cancel them out. memcpy is used because the digest's bytes need not
    // be aligned for a quint64.
    for (int i = 0; i < 4; ++i) {
        quint64 part;
        std::memcpy(&part, d.data() + i * sizeof part, sizeof part);
        m_sum[i] += part;
    }
}

namespace {

const QLatin1String kSavedBy("UserId");

} // namespace

void MarkSum::addHeader(const DocTable& t, const db::Recordset& rs) {
    // Starts the list anew, since column positions differ from table to table.
    m_skip.assign({rs.fieldIndex(kSavedBy)});
    const int kindAt = rs.fieldIndex(QLatin1String(t.kind));
    const qint64 kind = kindAt >= 0 ? rs.value(kindAt).toLongLong() : 0;
    // The kind is taken from the row itself. A bill header of kind 165 leaves out BillDate and
    // DispDocDate besides the user; a kind with no entry leaves out the user alone. Unused places
    // in `columns` are null and passed over.
    for (int k = 0; k < t.leftOutCount; ++k) {
        if (t.leftOut[k].kind != kind) continue;
        for (const char* column : t.leftOut[k].columns)
            if (column) m_skip.push_back(rs.fieldIndex(QLatin1String(column)));
    }
    add(t.table, rs);
    m_header = true;
}

void MarkSum::addRow(const LineTable& l, const db::Recordset& rs) {
    if (l.blank) {
        // An order's extra field with no value adds nothing, so the mark is the same whether such
        // a row is stored or not.
        const QVariant v = rs.value(rs.fieldAt(QLatin1String(l.blank)));
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return;
    }
    m_skip.assign({rs.fieldIndex(QLatin1String(l.key)), rs.fieldIndex(kSavedBy)});
    add(l.table, rs);
}

QByteArray MarkSum::result() const {
    if (!m_header) return {};
    // The four sums as 32 raw bytes, so a real mark cannot be mistaken for the empty one.
    return QByteArray(reinterpret_cast<const char*>(m_sum), sizeof m_sum);
}

db::Recordset ReadRows(db::Connection& cn, const DocTable& t, const LineTable& l, qint64 key) {
    // Table and column names come from the table description; the key is bound. An order's lines
    // are read with "SPOrdId = ?", its extra fields with "SPId = ?" and their fixed condition
    // after it.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                      .arg(QLatin1String(l.table), QLatin1String(l.by ? l.by : t.key));
    if (l.where) sql += QStringLiteral(" AND ") + QLatin1String(l.where);
    return cn.query(sql, {key});
}

void AddRows(MarkSum& sum, db::Connection& cn, const DocTable& t, const LineTable& l, qint64 key) {
    for (db::Recordset rs = ReadRows(cn, t, l, key); !rs.eof(); rs.next())
        sum.addRow(l, rs);
}

// Gives the same five values as ReadStamp, but finds them by name because "SELECT *" returns
// columns in the table's own order. The mark stays empty.
DocNumber StampOf(const DocTable& t, const db::Recordset& header) {
    auto at = [&header](const char* name) { return header.fieldAt(QLatin1String(name)); };
    return DocNumber{header.value(at(t.prefix)).toString(), db::readId(header, at(t.number)),
                     int(db::readId(header, at(t.kind))), qint32(db::readId(header, at(t.party))),
                     db::readDate(header, at(t.date))};
}

ReadTogether::ReadTogether(db::Connection& cn) : m_cn(cn) {
    // Inside a caller's transaction m_began stays false, so the destructor leaves that transaction
    // open.
    if (m_cn.inTransaction()) return;
    m_cn.execute(QStringLiteral("BEGIN"));
    m_began = true;
}

ReadTogether::~ReadTogether() {
    if (!m_began) return;
    // Rolling back ends the read. An exception leaving a destructor would end the program, so a
    // failure is dropped here.
    try {
        m_cn.rollback();
    } catch (...) {
    }
}

std::optional<DocNumber> ReadStamp(db::Connection& cn, const DocTable& t, qint64 key) {
    // The order of the columns here must match the indexes read below.
    db::Recordset rs = cn.query(QStringLiteral("SELECT ifnull(%1, ''), %2, %3, %4, %5 FROM %6 WHERE %7 = ?")
                                    .arg(QLatin1String(t.prefix), QLatin1String(t.number),
                                         QLatin1String(t.kind), QLatin1String(t.party), QLatin1String(t.date),
                                         QLatin1String(t.table), QLatin1String(t.key)),
                                {key});
    if (rs.eof()) return std::nullopt;
    return DocNumber{rs.value(0).toString(), db::readId(rs, 1), int(db::readId(rs, 2)),
                     qint32(db::readId(rs, 3)), db::readDate(rs, 4)};
}

namespace {

db::Recordset readHeader(db::Connection& cn, const DocTable& t, qint64 key) {
    return cn.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(t.table), QLatin1String(t.key)),
        {key});
}

// The document's rows below and beside its header into `sum`.
void addRowsOf(MarkSum& sum, db::Connection& cn, const DocTable& t, qint64 key) {
    // A slot without a table name is unused: bills have no entries, schedules no rows of their own
    // beside the lines.
    for (const LineTable* l : {&t.lines, &t.entries, &t.own[0], &t.own[1]})
        if (l->table) AddRows(sum, cn, t, *l, key);
}

} // namespace

QByteArray DocMark(db::Connection& cn, const DocTable& t, qint64 key) {
    MarkSum sum;
    {
        // The block lets the header's recordset go before the row tables are read.
        const db::Recordset head = readHeader(cn, t, key);
        if (head.eof()) return {};
        sum.addHeader(t, head);
    }
    addRowsOf(sum, cn, t, key);
    return sum.result();
}

std::optional<DocNumber> ReadShown(db::Connection& cn, const DocTable& t, qint64 key) {
    std::optional<DocNumber> n = ReadStamp(cn, t, key);
    // Stamp and mark come from separate queries; a ReadTogether or a transaction around the call
    // makes them describe one state.
    if (n) n->mark = DocMark(cn, t, key);
    return n;
}

bool SameDocument(const DocNumber& stored, const DocNumber& shown) {
    if (stored.prefix.trimmed().compare(shown.prefix.trimmed(), Qt::CaseInsensitive) != 0) return false;
    if (stored.no != shown.no) return false;
    // Kind 0 means that just prefix and number were known, so those decide: stored "ab " 12
    // matches shown "AB" 12.
    if (shown.kind == 0) return true;
    return stored.kind == shown.kind && stored.partyId == shown.partyId && stored.date == shown.date;
}

Shown CompareShown(db::Connection& cn, const DocTable& t, qint64 key, const std::optional<DocNumber>& shown) {
    MarkSum sum;
    {
        const db::Recordset head = readHeader(cn, t, key);
        // Tested before `shown`, so a missing row is Gone even when there is nothing to compare
        // with.
        if (head.eof()) return Shown::Gone;
        if (!shown) return Shown::Same;
        // The key may by now belong to another document, whose rows need not be read to tell.
        if (!SameDocument(StampOf(t, head), *shown)) return Shown::Gone;
        // Nothing to compare the rows with, so the row tables are not read.
        if (shown->mark.isEmpty()) return Shown::Same;
        sum.addHeader(t, head);
    }
    addRowsOf(sum, cn, t, key);
    return sum.result() == shown->mark ? Shown::Same : Shown::Changed;
}

QString DeletedMeanwhileText() {
    return QStringLiteral("Can't save. Somebody else has deleted this record.");
}

QString DeletedBeforeDeleteText() {
    return QStringLiteral("Can't delete. Somebody else has deleted this record.");
}

QString ChangedMeanwhileText() {
    return QStringLiteral(
        "Can't save. Somebody else has changed this record meanwhile. Show it again to see the changes.");
}

QString ChangedBeforeDeleteText() {
    return QStringLiteral(
        "Can't delete. Somebody else has changed this record meanwhile. Show it again to see the changes.");
}

// An empty text means there is nothing to refuse.
QString SaveRefusalText(Shown s) {
    switch (s) {
    case Shown::Gone:
        return DeletedMeanwhileText();
    case Shown::Changed:
        return ChangedMeanwhileText();
    case Shown::Same:
        break;
    }
    return {};
}

QString DeleteRefusalText(Shown s) {
    switch (s) {
    case Shown::Gone:
        return DeletedBeforeDeleteText();
    case Shown::Changed:
        return ChangedBeforeDeleteText();
    case Shown::Same:
        break;
    }
    return {};
}

QString FailureText(const std::exception& e, Write what) {
    if (!db::IsKnownCause(e)) return {};
    // What another user changed meanwhile is found by the checks inside the
    // transaction and said by them; this is the files' own trouble.
    return db::ClerkText(e, Undone(what));
}

} // namespace docservices
