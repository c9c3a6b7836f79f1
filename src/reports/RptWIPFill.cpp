#include "reports/RptWIPFill.h"

#include "platform/db/Values.h"

#include "reports/PrintFigures.h"
#include "reports/RptWIPPackedRows.h"
#include "reports/RptWIPRead.h"
#include "reports/ThreadFeed.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace reports {

namespace {

double dbl(const Currency& c) {
    return c.toDouble();
}

} // namespace

namespace {

// The work table of a run, in a file of the run's own. Its rows are kept in
// the registers' order (the key), so that the report reads them one page
// after the other and sorts nothing. The key's columns cannot be NULL: a
// missing name, date or serial is written as the stand-in that sorts where
// NULL would (first) and that no report prints (see keyOrNull).
const char* const kScratchTable =
    "CREATE TABLE PurRegTmp ("
    "TmpId INTEGER NOT NULL, SPId INTEGER NOT NULL, SPDetId INTEGER NOT NULL, CopyId INTEGER, "
    "DocNoText TEXT COLLATE NOCASE, Qty REAL, Amt REAL, AssVal REAL, Duty REAL, Cess REAL, "
    "TaxVal REAL, LineAmt REAL, DocTotal REAL, DocChrg REAL, DocRound REAL, DocNet REAL, "
    "BillDuty REAL, BillCess REAL, DocCount INTEGER, NetOnce REAL, ChrgOnce REAL, RoundOnce REAL, "
    "TotalOnce REAL, DutyOnce REAL, CessOnce REAL, "
    "SortKey TEXT NOT NULL, DocDate TEXT NOT NULL, SrNo INTEGER NOT NULL, "
    "PRIMARY KEY (TmpId, SortKey, DocDate, SPId, SrNo, SPDetId)) WITHOUT ROWID";

// The stand-in of a missing serial: below every stored one.
constexpr qint64 kNoSrNo = std::numeric_limits<qint64>::min();

// A party's or product's SortKey: its name and its code in UTF-8 with the
// letters A to Z in lower case, then its id, each closed by a byte below any
// a name holds. Byte by byte the keys are in the order of the names as
// NOCASE gives them, names alike but for their case in the order of their
// codes, then ids; and each master has a key of its own, so that a register
// by name groups every line of one master together and no two masters.
// (A master the masters file lacks: an empty name and code.)
QByteArray masterKey(const QString& name, const QString& code, qint64 id) {
    QByteArray key = name.toUtf8().toLower();
    key += '\x01';
    key += code.toUtf8().toLower();
    key += '\x01';
    key += QByteArray::number(quint64(id) ^ (quint64(1) << 63), 16).rightJustified(16, '0');
    return key;
}

// The bill and line rows a register by name reads from its run's second
// file in place of the year's SP and SPDet: the columns its definitions and
// selection formula name, as the year stores them. They are written in print
// order and keyed by it: a line's copy by its row's place in the register
// (PurRegTmp.CopyId), a bill's by the place of the first of its rows that
// follow one another, so that the report reads both files from start to end.
const char* const kCopySchema =
    "CREATE TABLE SP (SPId INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, DocId INTEGER, "
    "DocDate TEXT, Act1Id INTEGER, BillNo TEXT COLLATE NOCASE, BillDate TEXT);"
    "CREATE TABLE SPDet (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, SrNo INTEGER, PrdId INTEGER, "
    "UnitId INTEGER, Rate REAL);";

// What a bill's rows share; its texts in UTF-8.
struct RowBill {
    qint64 spId = 0;
    QByteArray docNoText, docDate;
    double total = 0, chargeTotal = 0, roundUp = 0, net = 0, duty = 0, cess = 0;
    QVariantList sp; // the SP columns its copy takes (BillRows::sp)
};

RowBill rowBill(const BillRows& rows) {
    const PurBill& b = rows.bill;
    RowBill r;
    r.spId = b.spId;
    r.docNoText = b.docNoText.toUtf8();
    r.docDate = rows.docDate.isNull() ? QByteArray("") : rows.docDate.toString().toUtf8();
    r.total = dbl(b.total);
    r.chargeTotal = dbl(b.chargeTotal);
    r.roundUp = dbl(b.roundUp);
    r.net = dbl(b.net);
    r.duty = dbl(b.duty);
    r.cess = dbl(b.cess);
    r.sp = rows.sp;
    return r;
}

// Line i of the bill with what its copy takes.
RowLine rowLine(const BillRows& rows, int i) {
    const PurBillLine& l = rows.bill.lines[i];
    const PurLineFigures& f = l.figures;
    return {l.spDetId,
            l.qty,
            rows.srNos[i],
            rows.lines.value(3 * i),
            rows.lines.value(3 * i + 1),
            rows.lines.value(3 * i + 2),
            f.amount,
            f.assessable,
            f.duty,
            f.cess,
            f.tax,
            f.lineAmount,
            i == 0};
}

// Where the rows go: one per line, with its bill's figures and the
// register's order, written kRows at a time through one statement of that
// many rows (what is left at the end one by one).
class RowWriter {
public:
    static constexpr int kRows = 16;
    static constexpr int kColumns = 28;

    RowWriter(db::Connection& cn, qint64 runId)
        : m_one(cn, insertSql(1)), m_many(cn, insertSql(kRows)), m_runId(runId) {}

    // `copyId` 0 for a row without copies.
    void add(const RowBill& b, const QByteArray& key, const RowLine& l, qint64 copyId = 0) {
        m_held[size_t(m_count++)] = {b, key, l, copyId};
        if (m_count == kRows) {
            for (int i = 0; i < kRows; ++i)
                bindRow(m_many, i * kColumns, m_held[size_t(i)]);
            m_many.run();
            m_count = 0;
        }
    }

    // Writes the rows that did not fill a statement of many.
    void finish() {
        for (int i = 0; i < m_count; ++i) {
            bindRow(m_one, 0, m_held[size_t(i)]);
            m_one.run();
        }
        m_count = 0;
    }

private:
    struct Held {
        RowBill bill; // its texts shared, not copied
        QByteArray key;
        RowLine line;
        qint64 copyId;
    };

    static QString insertSql(int rows) {
        QString values = QStringLiteral("(?");
        for (int c = 1; c < kColumns; ++c)
            values += QStringLiteral(", ?");
        values += QLatin1Char(')');
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << values;
        return QStringLiteral(
                   "INSERT INTO PurRegTmp (TmpId, SPId, SPDetId, DocNoText, Qty, Amt, AssVal, Duty, "
                   "Cess, TaxVal, LineAmt, DocTotal, DocChrg, DocRound, DocNet, BillDuty, BillCess, "
                   "DocCount, NetOnce, ChrgOnce, RoundOnce, TotalOnce, DutyOnce, CessOnce, SortKey, "
                   "DocDate, SrNo, CopyId) VALUES ") +
               all.join(QStringLiteral(", "));
    }

    void bindRow(db::Statement& s, int at, const Held& h) {
        const RowBill& b = h.bill;
        const RowLine& l = h.line;
        auto once = [&l](double v) { return l.first ? v : 0.0; };
        s.bind(at + 1, m_runId);
        s.bind(at + 2, b.spId);
        s.bind(at + 3, l.spDetId);
        s.bindText(at + 4, b.docNoText);
        s.bind(at + 5, l.qty);
        s.bind(at + 6, dbl(l.amount));
        s.bind(at + 7, dbl(l.assessable));
        s.bind(at + 8, dbl(l.duty));
        s.bind(at + 9, dbl(l.cess));
        s.bind(at + 10, dbl(l.tax));
        s.bind(at + 11, dbl(l.lineAmount));
        s.bind(at + 12, b.total);
        s.bind(at + 13, b.chargeTotal);
        s.bind(at + 14, b.roundUp);
        s.bind(at + 15, b.net);
        s.bind(at + 16, b.duty);
        s.bind(at + 17, b.cess);
        s.bind(at + 18, qint64(l.first ? 1 : 0));
        s.bind(at + 19, once(b.net));
        s.bind(at + 20, once(b.chargeTotal));
        s.bind(at + 21, once(b.roundUp));
        s.bind(at + 22, once(b.total));
        s.bind(at + 23, once(b.duty));
        s.bind(at + 24, once(b.cess));
        s.bindText(at + 25, h.key);
        s.bindText(at + 26, b.docDate);
        if (l.srNo.isNull())
            s.bind(at + 27, kNoSrNo);
        else
            s.bind(at + 27, l.srNo);
        if (h.copyId == 0)
            s.bindNull(at + 28);
        else
            s.bind(at + 28, h.copyId);
    }

    db::Statement m_one, m_many;
    qint64 m_runId;
    std::array<Held, kRows> m_held;
    int m_count = 0;
};

// The copies of the rows a register by name prints, written in its order:
// each line's SPDet row keyed by its place, each bill's SP row keyed by the
// place of the first of its rows that follow one another.
class CopyWriter {
public:
    explicit CopyWriter(db::Connection& cn)
        : m_sp(cn, QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocDate, Act1Id, BillNo, "
                                  "BillDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
          m_line(cn, QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, UnitId, Rate) "
                                    "VALUES (?, ?, ?, ?, ?, ?)")) {}

    // Copies the next row of the register, of bill `b` (a bill other than
    // the last row's when `newBill`); returns the row's place.
    qint64 add(const RowBill& b, bool newBill, const RowLine& l) {
        ++m_place;
        if (newBill) {
            m_billPlace = m_place;
            m_sp.bind(1, m_billPlace);
            for (int i = 0; i < b.sp.size(); ++i)
                m_sp.bind(i + 2, b.sp[i]);
            m_sp.run();
        }
        m_line.bind(1, m_place);
        m_line.bind(2, m_billPlace);
        m_line.bind(3, l.srNo);
        m_line.bind(4, l.prdId);
        m_line.bind(5, l.unitId);
        m_line.bind(6, l.rate);
        m_line.run();
        return m_place;
    }

private:
    db::Statement m_sp, m_line;
    qint64 m_place = 0, m_billPlace = 0;
};

// A register by name keeps its rows here until every bill is read, each
// name's rows in the order they came (the date order), packed: its rows are
// then written name after name, each one after the last in the table's key.
// Past a fixed amount the rows held go into a table of the run's file
// (encrypted, as the file is), one piece per name, so that memory stays the
// same however long the year; the names are then written from their pieces
// in order and from what is still held.
class HeldRows {
public:
    // `masters` gives each key of BillRows::keys (a party's or product's id)
    // its SortKey; an id the masters lack has one of its own (masterKey).
    HeldRows(const QHash<qint64, QByteArray>& masters, db::Connection& cn, std::size_t holdBytes)
        : m_masters(masters), m_cn(cn), m_holdBytes(holdBytes) {}

    void add(const BillRows& rows) {
        const RowBill bill = rowBill(rows);
        const PurBill& b = rows.bill;
        for (int i = 0; i < b.lines.size(); ++i) {
            auto [named, newName] = m_bucketOf.try_emplace(rows.keys[i], 0);
            if (newName) {
                const auto known = m_masters.constFind(rows.keys[i]);
                const QByteArray key =
                    known != m_masters.cend() ? *known : masterKey(QString(), QString(), rows.keys[i]);
                auto [bucketIt, newBucket] = m_bucketAt.try_emplace(key, int(m_buckets.size()));
                if (newBucket) m_buckets.push_back({key, {}, 0, false});
                named->second = bucketIt->second;
            }
            Bucket& bucket = m_buckets[size_t(named->second)];
            m_record.truncate(0); // keeps its room
            // A row carries its bill's figures unless the row before it in its
            // name's run is of the same bill.
            if (bucket.lastSpId == bill.spId && bucket.any) {
                m_record.append(char(0));
            } else {
                m_record.append(char(1));
                packBill(m_record, bill);
                bucket.lastSpId = bill.spId;
                bucket.any = true;
            }
            packRow(m_record, 0, rowLine(rows, i));
            append(bucket, m_record);
        }
        if (m_held > m_holdBytes) spill();
    }

    // Writes the rows held, name after name in the key's order, with their copies.
    void writeTo(RowWriter& writer, CopyWriter& copies) {
        std::vector<int> order;
        for (size_t i = 0; i < m_buckets.size(); ++i)
            order.push_back(int(i));
        // Byte by byte, as SQLite compares the keys.
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            const QByteArray &x = m_buckets[size_t(a)].key, &y = m_buckets[size_t(b)].key;
            return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                                [](char p, char q) { return uchar(p) < uchar(q); });
        });
        RowLine l;
        RowBill bill;
        auto rowsOf = [&](const Bucket& bucket, const char* p, const char* end) {
            while (p < end) {
                const bool newBill = *p++ != 0;
                if (newBill) unpackBill(p, end, bill);
                unpackRow(p, end, l);
                writer.add(bill, bucket.key, l, copies.add(bill, newBill, l));
            }
        };
        for (int at : order) {
            const Bucket& bucket = m_buckets[size_t(at)];
            if (m_spilled)
                for (db::Recordset rs =
                         m_cn.query(QStringLiteral("SELECT Data FROM PurRegHeld WHERE Bucket = ? "
                                                   "ORDER BY rowid"),
                                    {qint64(at)});
                     !rs.eof(); rs.next()) {
                    const QByteArray data = rs.value(0).toByteArray();
                    rowsOf(bucket, data.constData(), data.constData() + data.size());
                }
            for (const QByteArray& chunk : bucket.chunks)
                rowsOf(bucket, chunk.constData(), chunk.constData() + chunk.size());
        }
    }

private:
    struct Bucket {
        QByteArray key; // SortKey of its rows
        std::vector<QByteArray> chunks;
        qint64 lastSpId = 0; // the bill of the last row added
        bool any = false;
    };

    static void putBytes(QByteArray& out, const QByteArray& b) {
        const auto n = quint32(b.size());
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(b);
    }
    [[noreturn]] static void spoiled() {
        throw db::DbError(-1, QStringLiteral("The rows the register set aside in its work file are "
                                             "damaged: a length stored in them runs past its piece."));
    }
    static void need(const char* p, const char* end, quint64 n) {
        if (p > end || quint64(end - p) < n) spoiled();
    }
    static QByteArray getBytes(const char*& p, const char* end) {
        quint32 n = 0;
        need(p, end, sizeof n);
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        need(p, end, n);
        QByteArray b(p, qsizetype(n));
        p += n;
        return b;
    }
    static constexpr int kSpCopied = 7; // the length of BillRows::sp

    static void packBill(QByteArray& out, const RowBill& b) {
        const double figures[6] = {b.total, b.chargeTotal, b.roundUp, b.net, b.duty, b.cess};
        out.append(reinterpret_cast<const char*>(&b.spId), sizeof b.spId);
        out.append(reinterpret_cast<const char*>(figures), sizeof figures);
        putBytes(out, b.docNoText);
        putBytes(out, b.docDate);
        for (const QVariant& v : b.sp)
            packValue(out, v);
    }
    void unpackBill(const char*& p, const char* end, RowBill& b) {
        double figures[6];
        need(p, end, sizeof b.spId + sizeof figures);
        std::memcpy(&b.spId, p, sizeof b.spId);
        p += sizeof b.spId;
        std::memcpy(figures, p, sizeof figures);
        p += sizeof figures;
        b.total = figures[0];
        b.chargeTotal = figures[1];
        b.roundUp = figures[2];
        b.net = figures[3];
        b.duty = figures[4];
        b.cess = figures[5];
        b.docNoText = getBytes(p, end);
        // A day's bills share one text of its date.
        b.docDate = *m_dates.insert(getBytes(p, end));
        b.sp.resize(kSpCopied);
        for (QVariant& v : b.sp)
            v = unpackValue(p, end);
    }

    // Appends in chunks that grow with the bucket, so that a short one holds little spare room.
    void append(Bucket& bucket, const QByteArray& record) {
        std::vector<QByteArray>& chunks = bucket.chunks;
        if (chunks.empty() || chunks.back().capacity() - chunks.back().size() < record.size()) {
            const qsizetype last = chunks.empty() ? 512 : chunks.back().capacity();
            chunks.emplace_back();
            chunks.back().reserve(
                std::max<qsizetype>(record.size(), std::min<qsizetype>(2 * last, 256 * 1024)));
            m_held += std::size_t(chunks.back().capacity());
        }
        chunks.back().append(record);
    }

    // Moves every name's rows held into the file, one piece a name.
    void spill() {
        if (!m_spilled) {
            m_cn.execute(
                QStringLiteral("CREATE TABLE PurRegHeld (Bucket INTEGER NOT NULL, Data BLOB NOT NULL)"));
            m_cn.execute(QStringLiteral("CREATE INDEX PurRegHeld_Bucket ON PurRegHeld (Bucket)"));
            m_insert.emplace(m_cn, QStringLiteral("INSERT INTO PurRegHeld (Bucket, Data) VALUES (?, ?)"));
            m_spilled = true;
        }
        QByteArray piece;
        for (size_t i = 0; i < m_buckets.size(); ++i) {
            std::vector<QByteArray>& chunks = m_buckets[i].chunks;
            if (chunks.empty()) continue;
            if (chunks.size() == 1) {
                piece = std::move(chunks.front());
            } else {
                piece.clear();
                for (const QByteArray& c : chunks)
                    piece.append(c);
            }
            m_insert->bind(1, qint64(i));
            m_insert->bind(2, QVariant(piece));
            m_insert->run();
            std::vector<QByteArray>().swap(chunks);
        }
        piece = QByteArray();
        m_held = 0;
    }

    const QHash<qint64, QByteArray>& m_masters;
    db::Connection& m_cn;
    std::size_t m_holdBytes;
    std::size_t m_held = 0; // bytes of the chunks held
    bool m_spilled = false;
    std::optional<db::Statement> m_insert;
    QSet<QByteArray> m_dates;
    std::unordered_map<qint64, int> m_bucketOf;     // a name's key's bucket
    std::unordered_map<QByteArray, int> m_bucketAt; // a key's bucket
    std::vector<Bucket> m_buckets;
    QByteArray m_record;
};

// The SortKey of each master by its id, from a master table (id, name,
// code), read once for a fill.
QHash<qint64, QByteArray> masterKeysOf(db::Connection* cnMaster, const char* sql) {
    QHash<qint64, QByteArray> keys;
    if (!cnMaster) throw db::DbError(-1, QStringLiteral("The register's order needs the masters file."));
    for (db::Recordset rs = cnMaster->query(QString::fromLatin1(sql)); !rs.eof(); rs.next()) {
        const qint64 id = rs.value(0).toLongLong();
        keys.insert(id, masterKey(rs.value(1).toString(), rs.value(2).toString(), id));
    }
    return keys;
}

std::atomic<qint64> lastRunInProcess{0};

} // namespace

PurRegRun::PurRegRun() = default;

PurRegRun::~PurRegRun() = default;

QString PurRegRun::path() const {
    return m_file ? m_file->path() : QString();
}

QString PurRegRun::copiesPath() const {
    return m_copies ? m_copies->path() : QString();
}

PurFillResult PurRegRun::fill(const db::Key& key, db::Connection& cnYear, const PurRegSelection& sel) {
    PurFillResult r;
    QHash<qint64, QByteArray> names;
    if (sel.order == PurRegOrder::Party)
        names = masterKeysOf(sel.cnMaster, "SELECT ActId, ActName, ActUsrCode1 FROM ActMst");
    else if (sel.order == PurRegOrder::Product)
        names = masterKeysOf(sel.cnMaster, "SELECT PrdId, PrdName, PrdCode FROM PrdMst");

    // New files for the run, the previous run's gone first: a run needs no
    // more room than its own. Nothing of a failed fill is kept (the files
    // go), so nothing is journalled.
    clear();
    auto file = std::make_unique<FigureFile>();
    db::Connection& cn = file->create(key, QStringLiteral("PurReg.sdb"));
    cn.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    cn.execute(QString::fromLatin1(kScratchTable));
    // A register by name reads its bills and lines from copies of them in a
    // file of their own, written in its order as its rows are.
    std::unique_ptr<FigureFile> copies;
    if (sel.order != PurRegOrder::Date) {
        copies = std::make_unique<FigureFile>();
        db::Connection& cnCopy = copies->create(key, QStringLiteral("PurRegDoc.sdb"));
        cnCopy.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
        cnCopy.executeScript(QString::fromLatin1(kCopySchema));
    }
    r.runId = ++lastRunInProcess;
    // A date range is read through a connection of the fill's own, which the
    // reading threads hand on without a lock per call (a bill alone through
    // the caller's).
    db::Connection reader;
    if (sel.spId == 0) reader.open(cnYear.path(), key, db::Connection::Threads::OneThreadAtATime);
    {
        db::Transaction t(cn);
        std::optional<db::Transaction> tCopy;
        if (copies) tCopy.emplace(copies->connection());
        RowWriter writer(cn, r.runId);
        HeldRows held(names, cn, m_holdBytes);
        const QByteArray dateKey(""); // the key of the date order
        // The year is read on the feed's thread: the connection it reads through
        // (cnYear for one bill) belongs to it until the feed goes.
        using Feed = ThreadFeed<BillRows>;
        Feed feed([&](const Feed::Put& put) {
            readYear(reader.isOpen() ? reader : cnYear, sel, [&put](BillRows&& rows) {
                const std::size_t lines = std::size_t(rows.bill.lines.size());
                put(std::move(rows), lines);
            });
        });
        while (Feed::Batch* batch = feed.next())
            for (BillRows& rows : *batch) {
                if (sel.order == PurRegOrder::Date) {
                    const RowBill b = rowBill(rows);
                    for (int i = 0; i < rows.bill.lines.size(); ++i)
                        writer.add(b, dateKey, rowLine(rows, i));
                } else {
                    held.add(rows);
                }
                r.lines += int(rows.bill.lines.size());
                ++r.bills;
                if (sel.spId != 0) r.figures.append(std::move(rows.bill));
            }
        if (copies) {
            CopyWriter copyWriter(copies->connection());
            held.writeTo(writer, copyWriter);
        }
        writer.finish();
        t.commit();
        if (tCopy) tCopy->commit();
    }
    file->close();
    if (copies) copies->close();
#ifdef __GLIBC__
    // The rows a register by name held are freed by now, but the C library
    // keeps freed pages of its heap until asked: the report that follows
    // would add its own memory to them.
    if (sel.order != PurRegOrder::Date) malloc_trim(0);
#endif
    m_file = std::move(file);
    m_copies = std::move(copies);
    m_lastRun = r.runId;
    return r;
}

void PurRegRun::clear() {
    m_file.reset();
    m_copies.reset();
    m_lastRun = 0;
}

} // namespace reports
