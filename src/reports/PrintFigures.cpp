#include "reports/PrintFigures.h"

#include "core/LineFigures.h"
#include "docservices/mdlLinkQry.h"
#include "orders/ChargeChain.h"
#include "orders/LineTaxCalc.h"
#include "platform/db/StreamedTable.h"
#include "platform/db/Values.h"
#include "platform/report/Format.h"
#include "reports/RptWIPPackedRows.h"
#include "reports/SortedRuns.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

namespace reports {

FigureFile::~FigureFile() {
    m_cn.close();
    if (!m_path.isEmpty()) db::forgetLayout(m_path);
}

db::Connection& FigureFile::create(const db::Key& key, const QString& name, int readerCacheKb) {
    m_cn.close();
    if (!m_path.isEmpty()) db::forgetLayout(m_path);
    m_path.clear();
    // A temporary folder that is not there gives no path: the file would go
    // into the current folder and stay there.
    const QString temp = QDir::tempPath();
    m_dir.reset();
    if (!temp.isEmpty() && QFileInfo(temp).isDir()) m_dir.emplace(temp);
    if (!m_dir || !m_dir->isValid())
        throw db::DbError(-1, QStringLiteral("No temporary folder can be made for the print figures."));
    m_path = m_dir->filePath(name);
    // Pages of 4 KB: a figures file is written and read whole, and each page
    // costs its own encryption.
    // The thread that makes the file is the one that writes it.
    m_cn.create(m_path, key, db::FileLayout{4096, readerCacheKb}, db::Connection::Threads::OneThreadAtATime);
    m_cn.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    return m_cn;
}

void FigureFile::close() {
    m_cn.close();
}

namespace {

QString text(const db::Recordset& rs, const char* column) {
    return rs.value(QString::fromLatin1(column)).toString();
}
Currency money(const db::Recordset& rs, const char* column) {
    return db::readMoney(rs, QString::fromLatin1(column));
}

QString docNumber(const QString& pref, qint64 no) {
    return pref.trimmed() + QString::number(no);
}

// A plain decimal: "500", "2.5", "0.125".
QString plainQty(const Currency& qty) {
    return qty.toString();
}

} // namespace

QString salesTaxName(int staxType) {
    switch (staxType) {
    case 1:
        return QStringLiteral("VAT");
    case 2:
        return QStringLiteral("CST");
    case 3:
        return QStringLiteral("LST");
    case 4:
        return QStringLiteral("RST");
    default:
        return QStringLiteral("Sales Tax");
    }
}

QString percentText(const Currency& rate) {
    return rate.toString(2) + QLatin1Char('%');
}

QString addressLines(const QString& add1, const QString& add2, const QString& city, const QString& pin,
                     const QString& state) {
    QStringList lines;
    for (const QString& s : {add1, add2})
        if (!s.trimmed().isEmpty()) lines << s.trimmed();
    QString place = city.trimmed();
    if (!pin.trimmed().isEmpty())
        place += (place.isEmpty() ? QString() : QStringLiteral(" - ")) + pin.trimmed();
    if (!place.isEmpty()) lines << place;
    if (!state.trimmed().isEmpty()) lines << state.trimmed();
    return lines.join(QLatin1Char('\n'));
}

QString moneyText(const Currency& value) {
    static const report::NumberFormat indian = report::parseNumberFormat(QStringLiteral("#,##,##0.00"));
    return report::formatScaled(value.round(2).raw(), indian);
}

bool savedWithTaxesPerLine(const QVariant& staxType, const QList<OrderLineInput>& lines) {
    if (!staxType.isNull() && staxType.toString().trimmed().isEmpty()) return true;
    for (const OrderLineInput& l : lines)
        if (!l.cessVal.isZero() || !l.packVal.isZero()) return true;
    return false;
}

namespace {

// Rounded to two places as the windows round every figure.
Currency r2(const Currency& v) {
    return v.round(2);
}

// The line's own taxes and charges, as a text and as their sum.
void lineTaxes(const OrderInput& in, const OrderLineInput& l, bool open, OrderLineFigures& lf) {
    QStringList parts;
    auto add = [&](const QString& label, const Currency& rate, const Currency& amount) {
        if (amount.isZero()) return;
        parts << (rate.isZero() ? label : label + QStringLiteral(" @ ") + percentText(rate)) +
                     QStringLiteral(": ") + moneyText(amount);
        lf.tax += amount;
    };
    const QString staxLabel = l.taxKind.isEmpty() ? QStringLiteral("Sales Tax") : l.taxKind;
    if (!in.perLineTax) {
        if (!open) add(staxLabel, l.staxRate, l.staxVal);
    } else if (open) {
        add(QStringLiteral("Education Cess"), l.cessRate, l.cessVal);
    } else {
        add(QStringLiteral("Excise Duty"), l.edRate, l.edVal);
        add(QStringLiteral("Education Cess"), l.cessRate, l.cessVal);
        add(QStringLiteral("Packing"), Currency(), l.packVal);
        add(staxLabel, l.staxRate, l.staxVal);
    }
    lf.taxText = parts.join(QStringLiteral(", "));
}

// The line as the order windows sum it into their footer: its total holds
// neither the figures of an open line nor the cess of a line with taxes per
// line (that window adds the cess apart).
orders::OrderLine shownLine(const OrderLineInput& l, const OrderLineFigures& lf, bool perLineTax) {
    orders::OrderLine w;
    w.open = lf.open;
    w.qty = lf.qty;
    w.amount = lf.amount;
    w.discVal = lf.disc;
    if (perLineTax) w.cessVal = l.cessVal;
    w.total = lf.value - w.cessVal;
    return w;
}

// The stored charges in the order window's boxes.
orders::Footer storedFooter(const OrderInput& in) {
    orders::Footer footer;
    const std::pair<orders::ChargeBox, Currency> boxes[] = {
        {orders::PackRate, in.packRate}, {orders::PackVal, in.packVal},   {orders::DiscRate, in.discRate},
        {orders::DiscVal, in.discVal},   {orders::ETRate, in.etRate},     {orders::ETVal, in.etVal},
        {orders::LORate, in.loRate},     {orders::LOVal, in.loVal},       {orders::STaxRate, in.staxRate},
        {orders::STaxVal, in.staxVal},   {orders::OctrRate, in.octrRate}, {orders::OctrVal, in.octrVal},
        {orders::AORate, in.ao1Rate},    {orders::AOVal, in.ao1Val},      {orders::Add2Rate, in.ao2Rate},
        {orders::Add2Val, in.ao2Val}};
    for (const auto& [box, value] : boxes)
        footer.box[box] = value;
    footer.dutyRate = in.excRate;
    footer.dutyVal = in.excVal;
    footer.round = in.roundUp;
    return footer;
}

} // namespace

OrderFigures orderFigures(const OrderInput& in) {
    OrderFigures f;
    f.spOrdId = in.spOrdId;
    f.docNoText = docNumber(in.docPref, in.docNo);
    f.vendorAddress = addressLines(in.add1, in.add2, in.city, in.pin, in.state);
    QList<orders::OrderLine> shown;
    for (const OrderLineInput& l : in.lines) {
        OrderLineFigures lf;
        lf.spOrdDetId = l.spOrdDetId;
        lf.open = l.qty.isNegative();
        lf.qtyText = lf.open ? QStringLiteral("Open") : plainQty(l.qty);
        lf.itemText = l.productName.trimmed();
        if (!l.remark.trimmed().isEmpty()) lf.itemText += QLatin1Char('\n') + l.remark.trimmed();
        lf.qty = lf.open ? Currency() : l.qty;
        lf.amount = lf.open ? Currency() : LineFigures::Amount(l.qty, l.rate);
        // The windows take the first discount only and nothing on an open line.
        lf.disc = lf.open ? Currency() : r2(l.disc1Val);
        lineTaxes(in, l, lf.open, lf);
        lf.value = r2(lf.amount - lf.disc + lf.tax);
        f.amountTotal += lf.amount;
        f.discTotal += lf.disc;
        f.lines.append(lf);
        shown.append(shownLine(l, lf, in.perLineTax));
    }
    // The footer as the order windows rebuild a stored order's.
    if (in.perLineTax) {
        f.gross = f.subTotal1 = f.subTotal2 = f.net = f.roundedNet = orders::linetax::SumLines(shown).net;
        if (in.headerCess && !in.etVal.isZero()) {
            f.charges.append({in.etRate.isZero()
                                  ? QStringLiteral("Education Cess")
                                  : QStringLiteral("Education Cess @ ") + percentText(in.etRate),
                              in.etVal});
            f.net = f.roundedNet = r2(f.gross + in.etVal);
        }
        return f;
    }

    auto rated = [](const QString& label, const Currency& rate) {
        return rate.isZero() ? label : label + QStringLiteral(" @ ") + percentText(rate);
    };
    auto add = [&](const QString& label, const Currency& amount) {
        if (!amount.isZero()) f.charges.append({label, amount});
    };

    orders::Footer footer = storedFooter(in);
    orders::RebuildStoredFooter(shown, footer);
    f.gross = footer.gross;
    f.subTotal1 = footer.subTot1;
    f.subTotal2 = footer.subTot2;
    f.net = footer.net;
    f.roundUp = in.roundUp;
    f.roundedNet = footer.rndNet;

    add(rated(QStringLiteral("Packing & Forwarding"), in.packRate), in.packVal);
    add(rated(QStringLiteral("Less: Discount"), in.discRate), -in.discVal);
    if (!in.packVal.isZero() || !in.discVal.isZero())
        f.charges.append({QStringLiteral("Sub Total"), f.subTotal1});

    add(rated(QStringLiteral("Excise Duty"), in.excRate), in.excVal);
    add(rated(QStringLiteral("Education Cess"), in.etRate), in.etVal);
    add(rated(QStringLiteral("Less: Discount on Gross"), in.loRate), -in.loVal);
    if (!in.excVal.isZero() || !in.etVal.isZero() || !in.loVal.isZero())
        f.charges.append({QStringLiteral("Sub Total"), f.subTotal2});

    add(rated(salesTaxName(in.staxType), in.staxRate), in.staxVal);
    add(rated(QStringLiteral("Octroi"), in.octrRate), in.octrVal);
    add(rated(QStringLiteral("Other Charges"), in.ao1Rate), in.ao1Val);
    add(rated(QStringLiteral("Other Charges (2)"), in.ao2Rate), in.ao2Val);
    add(QStringLiteral("Round Off"), in.roundUp);
    return f;
}

namespace {

// The header's charges as stored.
void readHeader(const db::Recordset& h, OrderInput& in) {
    in.spOrdId = h.value(QStringLiteral("SPOrdId")).toLongLong();
    in.docPref = text(h, "DocPref");
    in.docNo = h.value(QStringLiteral("DocNo")).toLongLong();
    in.staxType = text(h, "STaxType").trimmed().toInt();
    in.packRate = money(h, "PackChrgRate");
    in.packVal = money(h, "PackChrgVal");
    in.discRate = money(h, "DiscRate");
    in.discVal = money(h, "DiscVal");
    in.excRate = money(h, "ExcRate");
    in.excVal = money(h, "ExcVal");
    in.etRate = money(h, "ETRate");
    in.etVal = money(h, "ETVal");
    in.headerCess = h.value(QStringLiteral("DocId")).toInt() == 1;
    in.loRate = money(h, "LessOthRate");
    in.loVal = money(h, "LessOthVal");
    in.staxRate = money(h, "STaxRate");
    in.staxVal = money(h, "STaxVal");
    in.octrRate = money(h, "OctrRate");
    in.octrVal = money(h, "OctrVal");
    in.ao1Rate = money(h, "AddOthRate");
    in.ao1Val = money(h, "AddOthVal");
    in.ao2Rate = money(h, "AORate2");
    in.ao2Val = money(h, "AOVal2");
    in.roundUp = money(h, "RoundUp");
}

// The line columns every order query selects, in this order.
const QString kLineColumns = QStringLiteral(
    "SPOrdDet.SPOrdDetId, SPOrdDet.PrdId, SPOrdDet.Qty, SPOrdDet.Rate, SPOrdDet.Disc1Val, SPOrdDet.Disc2Val, "
    "SPOrdDet.STax1Val, SPOrdDet.DRemark, SPOrdDet.STax1Rate, SPOrdDet.EDRate, SPOrdDet.EDVal, "
    "SPOrdDet.ExRate, "
    "SPOrdDet.ExPUnit, SPOrdDet.PackChrgVal, SPOrdDet.PrdExt3");
constexpr int kLineColumnCount = 15;

OrderLineInput readLine(const db::Recordset& d, const QString& productName) {
    OrderLineInput l;
    l.spOrdDetId = d.value(0).toLongLong();
    l.productName = productName;
    l.qty = db::readMoney(d, 2);
    l.rate = db::readMoney(d, 3);
    l.disc1Val = db::readMoney(d, 4);
    l.disc2Val = db::readMoney(d, 5);
    l.staxVal = db::readMoney(d, 6);
    l.remark = d.value(7).toString();
    l.staxRate = db::readMoney(d, 8);
    l.edRate = db::readMoney(d, 9);
    l.edVal = db::readMoney(d, 10);
    l.cessRate = db::readMoney(d, 11);
    l.cessVal = db::readMoney(d, 12);
    l.packVal = db::readMoney(d, 13);
    const QString kind = d.value(14).toString().trimmed();
    l.taxKind = kind.startsWith(QLatin1Char('2'))   ? QStringLiteral("LST")
                : kind.startsWith(QLatin1Char('3')) ? QStringLiteral("CST")
                                                    : QString();
    return l;
}

} // namespace

std::optional<OrderInput> readOrder(db::Connection& cnYear, db::Connection& cnMaster, qint64 spOrdId,
                                    int newId, int oldId) {
    db::Recordset h =
        cnYear.query(QStringLiteral("SELECT * FROM SPOrd WHERE SPOrdId = ? AND NewId = ? AND OldId = ?"),
                     {spOrdId, newId, oldId});
    if (h.eof()) return std::nullopt;
    OrderInput in;
    readHeader(h, in);
    in.spOrdId = spOrdId;
    const qint64 actId = h.value(QStringLiteral("ActId")).toLongLong();
    const QVariant staxType = h.value(QStringLiteral("STaxType"));
    h = db::Recordset();

    db::Recordset a = cnMaster.query(
        QStringLiteral("SELECT MAdd1, MAdd2, MCity, MPin, MState FROM ActDet WHERE ActId = ?"), {actId});
    if (!a.eof()) {
        in.add1 = text(a, "MAdd1");
        in.add2 = text(a, "MAdd2");
        in.city = text(a, "MCity");
        in.pin = text(a, "MPin");
        in.state = text(a, "MState");
    }

    db::Recordset d =
        cnYear.query(QStringLiteral("SELECT ") + kLineColumns +
                         QStringLiteral(" FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo, SPOrdDetId"),
                     {spOrdId});
    for (; !d.eof(); d.next())
        in.lines.append(readLine(
            d, cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {d.value(1)})
                   .toString()));
    in.perLineTax = savedWithTaxesPerLine(staxType, in.lines);
    return in;
}

namespace {

double dbl(const Currency& c) {
    return c.toDouble();
}

// PrnLine's columns, as CREATE TABLE lists them.
const QStringList& prnLineColumns() {
    static const QStringList columns{QStringLiteral("SPOrdDetId INTEGER PRIMARY KEY"),
                                     QStringLiteral("SPOrdId INTEGER"),
                                     QStringLiteral("QtyText TEXT"),
                                     QStringLiteral("ItemText TEXT"),
                                     QStringLiteral("Amt REAL"),
                                     QStringLiteral("Disc REAL"),
                                     QStringLiteral("LineVal REAL"),
                                     QStringLiteral("QtyVal REAL"),
                                     QStringLiteral("DocNet REAL"),
                                     QStringLiteral("DocCount INTEGER"),
                                     QStringLiteral("Tax REAL"),
                                     QStringLiteral("TaxText TEXT"),
                                     QStringLiteral("DescText TEXT"),
                                     QStringLiteral("GrpName TEXT COLLATE NOCASE"),
                                     QStringLiteral("DocDate TEXT"),
                                     QStringLiteral("DocNo INTEGER"),
                                     QStringLiteral("SrNo INTEGER"),
                                     QStringLiteral("NewId INTEGER"),
                                     QStringLiteral("OldId INTEGER"),
                                     QStringLiteral("DocId INTEGER"),
                                     QStringLiteral("ActId INTEGER"),
                                     QStringLiteral("DocNoText TEXT"),
                                     QStringLiteral("PrdId INTEGER"),
                                     QStringLiteral("UnitId INTEGER"),
                                     QStringLiteral("Rate REAL"),
                                     QStringLiteral("DocRmk TEXT"),
                                     QStringLiteral("GrpNo INTEGER")};
    return columns;
}

// The source of a register's lines read as its sorted runs merge.
const QString kPrintLines = QStringLiteral("order_print_lines");
void registerPrintLines();

// With `streamedLines` PrnLine is made as it is read, from the sorted runs
// that writeRegisterFigures leaves in the file.
void createOrderTables(db::Connection& cn, bool streamedLines = false) {
    // Keyed by the ids the report looks each row's document and line up by.
    cn.execute(QStringLiteral(
        "CREATE TABLE PrnDoc (SPOrdId INTEGER PRIMARY KEY, DocNoText TEXT, VendorAddr TEXT, AmtTotal REAL, "
        "DiscTotal REAL, Gross REAL, SubTot1 REAL, SubTot2 REAL, NetAmt REAL, RoundUp REAL, "
        "RndNet REAL)"));
    if (streamedLines) {
        registerPrintLines();
        db::createStreamedTable(cn, QStringLiteral("PrnLine"), kPrintLines, prnLineColumns());
    } else {
        cn.execute(
            QStringLiteral("CREATE TABLE PrnLine (%1)").arg(prnLineColumns().join(QStringLiteral(", "))));
    }
    cn.execute(QStringLiteral("CREATE TABLE PrnChrg (SPOrdId INTEGER, SrNo INTEGER, Label TEXT, Amt REAL)"));
}

// What a register orders a document's lines by and what its report reads of
// the stored document and lines besides the figures, as stored (a missing
// name is NULL), and which lines it prints.
struct RegisterKeys {
    QVariant docDate, docNo, partyName, partyCode, newId, oldId, docId, actId, docRmk;
    struct Line {
        QVariant srNo, productName, prdId, unitId, rate, productCode;
        bool printed = true;
    };
    QList<Line> lines;
};

// PrnLine's columns up to DocRmk, which a line's own values fill; GrpNo follows.
constexpr int kPrnLineColumns = 26;
// The master a register by name groups by: the party's or the product's id.
constexpr int kActIdColumn = 21;
constexpr int kPrdIdColumn = 23;

int groupIdColumn(OrderRegister group) {
    return group == OrderRegister::PartyWise ? kActIdColumn : kPrdIdColumn;
}

// What a register by name orders a line by: its master (the party or the
// product) by name without ASCII case, then code, then id, so that each
// master's lines follow one another and masters of one name stay apart;
// then the date, the document's id (by party) or number (by product), the
// serial and the line's id, appended to `key`.
void appendPrintOrderKey(QByteArray& key, OrderRegister group, const RegisterKeys& keys,
                         const RegisterKeys::Line& line, qint64 spOrdId, qint64 spOrdDetId) {
    const bool byParty = group == OrderRegister::PartyWise;
    appendSortKey(key, byParty ? keys.partyName : line.productName, KeyColumn::NocaseText);
    appendSortKey(key, byParty ? keys.partyCode : line.productCode, KeyColumn::NocaseText);
    appendSortKey(key, byParty ? keys.actId : line.prdId, KeyColumn::Integer);
    appendSortKey(key, keys.docDate, KeyColumn::Text);
    appendSortKey(key, group == OrderRegister::PartyWise ? QVariant(spOrdId) : keys.docNo,
                  KeyColumn::Integer);
    appendSortKey(key, line.srNo, KeyColumn::Integer);
    appendSortKey(key, spOrdDetId, KeyColumn::Integer);
}

// A line's PrnLine values from its second column, each handed to `put`
// with its column; a document outside a register (no `keys`) leaves the
// register's columns NULL.
template <class Put>
void putLineColumns(const Put& put, const OrderFigures& f, const OrderLineFigures& l,
                    const RegisterKeys* keys, const RegisterKeys::Line& key, OrderRegister group,
                    bool first) {
    put(2, f.spOrdId);
    put(3, l.qtyText);
    put(4, l.itemText);
    put(5, dbl(l.amount));
    put(6, dbl(l.disc));
    put(7, dbl(l.value));
    put(8, dbl(l.qty));
    put(9, first ? dbl(f.roundedNet) : 0.0);
    put(10, qint64(first ? 1 : 0));
    put(11, dbl(l.tax));
    put(12, l.taxText);
    put(13, l.taxText.isEmpty() ? l.itemText : l.itemText + QLatin1Char('\n') + l.taxText);
    put(14, !keys                                 ? QVariant()
            : group == OrderRegister::PartyWise   ? keys->partyName
            : group == OrderRegister::ProductWise ? key.productName
                                                  : QVariant());
    put(15, keys ? keys->docDate : QVariant());
    put(16, keys ? keys->docNo : QVariant());
    put(17, key.srNo);
    put(18, keys ? keys->newId : QVariant());
    put(19, keys ? keys->oldId : QVariant());
    put(20, keys ? keys->docId : QVariant());
    put(21, keys ? keys->actId : QVariant());
    put(22, keys ? QVariant(f.docNoText) : QVariant());
    put(23, key.prdId);
    put(24, key.unitId);
    put(25, key.rate);
    put(26, keys ? keys->docRmk : QVariant());
}

// The number of a line's master (its id as stored, packed) in print order:
// one more than the line before's when the master is another, whatever
// their names.
class NameNumber {
public:
    void see(QByteArrayView packedId) {
        if (m_number == 0 || packedId != QByteArrayView(m_name)) {
            ++m_number;
            m_name = packedId.toByteArray();
        }
    }
    qint64 number() const { return m_number; }

private:
    qint64 m_number = 0;
    QByteArray m_name;
};

// A line's stored length takes in bytes beyond its values.
[[noreturn]] void lineBeyondValues() {
    throw db::DbError(-1, QStringLiteral("The sorted rows of the register's work file are damaged: a line "
                                         "holds more than its values."));
}

// Writes documents' figures through statements prepared once; the charges
// only when asked. With `printOrder` the lines go there (keyed by
// printOrderKey, their values packed) rather than into PrnLine.
class OrderWriter {
public:
    OrderWriter(db::Connection& cn, bool charges, SortedRuns* printOrder = nullptr)
        : m_doc(cn, QStringLiteral("INSERT INTO PrnDoc VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")), m_cn(cn),
          m_charges(charges), m_printOrder(printOrder) {}

    // Writes a line's packed values into PrnLine with `spOrdDetId` in place
    // of its own, and the number of its master (of `group`): one more than
    // the line before's when its master is another.
    void writePacked(QByteArrayView row, qint64 spOrdDetId, OrderRegister group) {
        const char* p = row.data();
        const char* end = p + row.size();
        db::Statement& s = line();
        s.bind(1, spOrdDetId);
        for (int c = 2; c <= kPrnLineColumns; ++c) {
            const char* at = p;
            bindPackedValue(s, c, p, end);
            if (c == groupIdColumn(group)) m_grpNo.see(QByteArrayView(at, p - at));
        }
        if (p != end) lineBeyondValues();
        s.bind(kPrnLineColumns + 1, m_grpNo.number());
        s.run();
    }

    // `keys` and `group` fill the register's columns (GrpName from the party or the product).
    void write(const OrderFigures& f, const RegisterKeys* keys = nullptr,
               OrderRegister group = OrderRegister::Datewise) {
        m_doc.bind(1, f.spOrdId);
        m_doc.bind(2, f.docNoText);
        m_doc.bind(3, f.vendorAddress);
        int n = 4;
        for (const Currency* c : {&f.amountTotal, &f.discTotal, &f.gross, &f.subTotal1, &f.subTotal2, &f.net,
                                  &f.roundUp, &f.roundedNet})
            m_doc.bind(n++, dbl(*c));
        m_doc.run();
        bool first = true;
        for (const OrderLineFigures& l : f.lines) {
            const qsizetype i = &l - f.lines.constData();
            const RegisterKeys::Line key = keys ? keys->lines.value(i) : RegisterKeys::Line();
            if (!key.printed) {
                first = false;
                continue;
            }
            if (m_printOrder) {
                packLine(f, l, *keys, key, group, first);
                first = false;
                continue;
            }
            db::Statement& s = line();
            s.bind(1, l.spOrdDetId);
            putLineColumns([&s](int c, const auto& v) { s.bind(c, v); }, f, l, keys, key, group, first);
            s.bindNull(kPrnLineColumns + 1);
            s.run();
            first = false;
        }
        if (!m_charges) return;
        int srNo = 0;
        for (const ChargeLine& c : f.charges)
            m_cn.execute(QStringLiteral("INSERT INTO PrnChrg VALUES (?, ?, ?, ?)"),
                         {f.spOrdId, ++srNo, c.label, dbl(c.amount)});
    }

private:
    // The line's values in PrnLine's order from its second column, as write() binds them.
    void packLine(const OrderFigures& f, const OrderLineFigures& l, const RegisterKeys& keys,
                  const RegisterKeys::Line& key, OrderRegister group, bool first) {
        // The line's own id goes into its key; its place takes that column.
        // Both are made in buffers kept from line to line, and each is held
        // in a copy of its own size.
        m_packed.truncate(0);
        putLineColumns([this](int, const auto& v) { packValue(m_packed, v); }, f, l, &keys, key, group,
                       first);
        m_key.truncate(0);
        appendPrintOrderKey(m_key, group, keys, key, f.spOrdId, l.spOrdDetId);
        m_printOrder->add(QByteArray(m_key.constData(), m_key.size()),
                          QByteArray(m_packed.constData(), m_packed.size()));
    }

    // The statement writing PrnLine, made at its first line: a streamed PrnLine takes none.
    db::Statement& line() {
        if (!m_line)
            m_line.emplace(
                m_cn, QStringLiteral("INSERT INTO PrnLine VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        return *m_line;
    }

    db::Statement m_doc;
    std::optional<db::Statement> m_line;
    db::Connection& m_cn;
    bool m_charges;
    SortedRuns* m_printOrder;
    QByteArray m_packed, m_key;
    NameNumber m_grpNo; // of the line written last
};

// PrnLine of a register by product as its sorted runs merge: each line's
// place as its SPOrdDetId and the number of its product as its GrpNo, as
// writePacked writes them. Its rows come in the order of GrpNo, and of
// SPOrdDetId.
class PrintLineStream final : public db::RowStream {
public:
    PrintLineStream(db::Connection& cn, const QString& schema) : m_merge(cn, schema) {}

    bool next() override {
        if (!m_merge.next()) return false;
        ++m_place;
        const QByteArrayView row = m_merge.row();
        const char* p = row.data();
        m_end = p + row.size();
        for (int c = 2; c <= kPrnLineColumns; ++c) {
            m_at[size_t(c)] = p;
            skipPackedValue(p, m_end);
        }
        if (p != m_end) lineBeyondValues();
        m_grpNo.see(QByteArrayView(m_at[kPrdIdColumn], m_at[kPrdIdColumn + 1]));
        return true;
    }

    void value(int column, db::ValueOut& out) override {
        if (column == 0) {
            out.whole(m_place);
        } else if (column == kPrnLineColumns) {
            out.whole(m_grpNo.number());
        } else {
            const char* p = m_at[size_t(column + 1)];
            putPackedValue(out, p, m_end);
        }
    }

private:
    RunMerge m_merge;
    qint64 m_place = 0;
    NameNumber m_grpNo;
    std::array<const char*, kPrnLineColumns + 1> m_at{}; // each packed column's value, by column from 1
    const char* m_end = nullptr;                         // the end of the row's packed values
};

void registerPrintLines() {
    static std::once_flag once;
    std::call_once(once, [] {
        db::StreamSource source;
        source.orders = {{QStringLiteral("GrpNo"), QStringLiteral("SPOrdDetId")},
                         {QStringLiteral("SPOrdDetId")}};
        source.open = [](db::Connection& cn, const QString& schema, const QString&) {
            return std::unique_ptr<db::RowStream>(new PrintLineStream(cn, schema));
        };
        db::registerStreamSource(kPrintLines, std::move(source));
    });
}

} // namespace

void writeOrderFigures(db::Connection& cn, const OrderFigures& f) {
    writeOrderFigures(cn, QList<OrderFigures>{f});
}

void writeOrderFigures(db::Connection& cn, const QList<OrderFigures>& documents) {
    db::Transaction t(cn);
    createOrderTables(cn);
    OrderWriter writer(cn, true);
    for (const OrderFigures& f : documents)
        writer.write(f);
    t.commit();
}

namespace {

// A master's name and code by id, looked up once per id: NULL for a missing
// id or row, as the report's join finds none.
class NameCache {
public:
    struct Master {
        QVariant name, code;
    };
    NameCache(db::Connection& cnMaster, const QString& sql) : m_cn(cnMaster), m_sql(sql) {}
    const Master& operator()(const QVariant& id) {
        static const Master none;
        if (id.isNull()) return none;
        const qint64 key = id.toLongLong();
        auto it = m_names.constFind(key);
        if (it == m_names.cend()) {
            Master m;
            db::Recordset rs = m_cn.query(m_sql, {key});
            if (!rs.eof()) m = {rs.value(0), rs.value(1)};
            it = m_names.insert(key, m);
        }
        return *it;
    }

private:
    db::Connection& m_cn;
    QString m_sql;
    QHash<qint64, Master> m_names;
};

} // namespace

qint64 writeRegisterFigures(db::Connection& figures, db::Connection& cnYear, db::Connection& cnMaster,
                            int newId, int oldId, int docId, const QDate& from, const QDate& to,
                            OrderRegister order, qint64 onlyId, std::size_t batchBytes) {
    const QVariantList filter{newId, oldId, docId, from, to};
    const QString where = QStringLiteral(
        " WHERE SPOrd.NewId = ? AND SPOrd.OldId = ? AND SPOrd.DocId = ? AND SPOrd.DocDate >= ? AND "
        "SPOrd.DocDate <= ? ORDER BY SPOrd.DocDate, SPOrd.SPOrdId");
    // The documents by the date index and each one's lines by the document
    // index, both in the same order, so that nothing is sorted.
    db::Recordset h = cnYear.query(QStringLiteral("SELECT SPOrd.* FROM SPOrd") + where, filter);
    db::Recordset d = cnYear.query(
        QStringLiteral("SELECT ") + kLineColumns +
            QStringLiteral(", SPOrdDet.SPOrdId, SPOrdDet.SrNo, SPOrdDet.UnitId FROM SPOrd CROSS JOIN "
                           "SPOrdDet ON SPOrdDet.SPOrdId = SPOrd.SPOrdId") +
            where + QStringLiteral(", SPOrdDet.SrNo, SPOrdDet.SPOrdDetId"),
        filter);

    db::Transaction t(figures);
    createOrderTables(figures, order == OrderRegister::ProductWise);
    // The registers by name read their lines through an index in print
    // order, and each line's row by its id: the lines are put in print order
    // first (in sorted runs of a fixed size, merged), then written in that
    // order with their place as their id, so that both the index and the
    // table are written and read from start to end. (SQLite would sort in
    // memory here, as its temporary files are not encrypted, and that memory
    // grows with the year.) Each line carries the number of its master
    // (GrpNo: the party or the product, counted in print order), which the
    // reports group by: a master is one group whatever the letter case of
    // its name, and two masters of one name are two. By party the index
    // starts with it; by product the lines of a number follow their ids,
    // which are their places.
    std::optional<SortedRuns> printOrder;
    if (order == OrderRegister::PartyWise) {
        figures.execute(
            QStringLiteral("CREATE INDEX PrnLine_Party ON PrnLine (GrpNo, DocDate, SPOrdId, SrNo)"));
        printOrder.emplace(figures, batchBytes);
    } else if (order == OrderRegister::ProductWise) {
        printOrder.emplace(figures, batchBytes);
    }
    OrderWriter writer(figures, false, printOrder ? &*printOrder : nullptr);
    NameCache product(cnMaster, QStringLiteral("SELECT PrdName, PrdCode FROM PrdMst WHERE PrdId = ?"));
    NameCache party(cnMaster, QStringLiteral("SELECT ActName, ActUsrCode1 FROM ActMst WHERE ActId = ?"));
    qint64 lines = 0;
    OrderInput in;
    RegisterKeys keys;
    QVariant staxType;
    bool held = false, partyPrinted = true;
    auto flush = [&] {
        if (!held) return;
        in.perLineTax = savedWithTaxesPerLine(staxType, in.lines);
        writer.write(orderFigures(in), order == OrderRegister::Datewise ? nullptr : &keys, order);
        lines += order == OrderRegister::Datewise
                     ? in.lines.size()
                     : std::count_if(keys.lines.cbegin(), keys.lines.cend(),
                                     [](const RegisterKeys::Line& l) { return l.printed; });
        held = false;
    };
    auto next = [&] {
        flush();
        in = OrderInput();
        readHeader(h, in);
        staxType = h.value(QStringLiteral("STaxType"));
        keys = RegisterKeys();
        keys.docDate = h.value(QStringLiteral("DocDate"));
        keys.docNo = h.value(QStringLiteral("DocNo"));
        keys.newId = h.value(QStringLiteral("NewId"));
        keys.oldId = h.value(QStringLiteral("OldId"));
        keys.docId = h.value(QStringLiteral("DocId"));
        keys.actId = h.value(QStringLiteral("ActId"));
        const QVariant& actId = keys.actId;
        if (order == OrderRegister::PartyWise) {
            const NameCache::Master& m = party(actId);
            keys.partyName = m.name;
            keys.partyCode = m.code;
            keys.docRmk = h.value(QStringLiteral("DocRmk"));
        }
        partyPrinted = onlyId == 0 || order != OrderRegister::PartyWise || actId.toLongLong() == onlyId;
        held = true;
        h.next();
    };
    for (; !d.eof(); d.next()) {
        const qint64 id = d.value(kLineColumnCount).toLongLong();
        while (!held || in.spOrdId != id) {
            if (h.eof())
                throw db::DbError(-1, QStringLiteral("The documents changed while the register read them."));
            next();
        }
        const NameCache::Master& m = product(d.value(1));
        in.lines.append(readLine(d, m.name.toString()));
        keys.lines.append({d.value(kLineColumnCount + 1), m.name, d.value(1), d.value(kLineColumnCount + 2),
                           d.value(3), m.code,
                           partyPrinted && (onlyId == 0 || order != OrderRegister::ProductWise ||
                                            d.value(1).toLongLong() == onlyId)});
    }
    // Documents without lines after the last line.
    while (!h.eof())
        next();
    flush();
    if (order == OrderRegister::ProductWise) {
        printOrder->close();
    } else if (printOrder) {
        qint64 place = 0;
        printOrder->finish([&](QByteArrayView row) { writer.writePacked(row, ++place, order); });
    }
    t.commit();
    return lines;
}

QString billStatus(const QString& terms) {
    return terms.startsWith(QLatin1Char('1')) ? QStringLiteral("Passed") : QStringLiteral("Pending");
}

QString billRemark(const QString& terms) {
    const bool marked = terms.startsWith(QLatin1Char('1')) || terms.startsWith(QLatin1Char('2'));
    return (marked ? terms.mid(2) : terms).trimmed();
}

QList<BillFigures> readBills(db::Connection& cnYear, int newId, int oldId, int docId) {
    QList<BillFigures> bills;
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT SPId, TermsDelevary FROM SP WHERE NewId = ? AND OldId = ? "
                                    "AND DocId = ? ORDER BY SPId"),
                     {newId, oldId, docId});
    for (; !rs.eof(); rs.next()) {
        BillFigures b;
        b.spId = rs.value(0).toLongLong();
        const QString terms = rs.value(1).toString();
        b.status = billStatus(terms);
        b.remark = billRemark(terms);
        bills.append(b);
    }
    rs = db::Recordset();
    for (BillFigures& b : bills)
        b.amount = Currency::fromDouble(mdlLinkQry::GetBillNet(cnYear, qint32(b.spId)));
    return bills;
}

void writeBillFigures(db::Connection& cn, const QList<BillFigures>& bills) {
    db::Transaction t(cn);
    cn.execute(QStringLiteral("CREATE TABLE PrnBill (SPId INTEGER, Status TEXT, BillAmt REAL, Remark TEXT)"));
    for (const BillFigures& b : bills)
        cn.execute(QStringLiteral("INSERT INTO PrnBill VALUES (?, ?, ?, ?)"),
                   {b.spId, b.status, dbl(b.amount), b.remark});
    t.commit();
}

QString scheduleTypeName(const QString& code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("1")) return QStringLiteral("Annual");
    if (c == QLatin1String("2")) return QStringLiteral("Monthly");
    if (c == QLatin1String("3")) return QStringLiteral("Weekly");
    if (c == QLatin1String("4")) return QStringLiteral("Daily");
    return {};
}

std::optional<ScheduleFigures> readScheduleFigures(db::Connection& cnYear, db::Connection& cnMaster,
                                                   qint64 spOrdSchId, int newId, int oldId) {
    db::Recordset h =
        cnYear.query(QStringLiteral("SELECT SPOrdSch.SchPref, SPOrdSch.SchNo, SPOrd.SPOrdId, SPOrd.DocPref, "
                                    "SPOrd.DocNo, SPOrd.ActId FROM SPOrdSch, SPOrd "
                                    "WHERE SPOrdSch.SPOrdSchId = ? AND SPOrd.SPOrdId = SPOrdSch.SPOrdId "
                                    "AND SPOrd.NewId = ? AND SPOrd.OldId = ?"),
                     {spOrdSchId, newId, oldId});
    if (h.eof()) return std::nullopt;
    ScheduleFigures f;
    f.spOrdSchId = spOrdSchId;
    f.schNoText = docNumber(h.value(0).toString(), h.value(1).toLongLong());
    const qint64 spOrdId = h.value(2).toLongLong();
    f.orderNoText = docNumber(h.value(3).toString(), h.value(4).toLongLong());
    db::Recordset a = cnMaster.query(
        QStringLiteral("SELECT MAdd1, MAdd2, MCity, MPin, MState FROM ActDet WHERE ActId = ?"), {h.value(5)});
    if (!a.eof())
        f.vendorAddress = addressLines(text(a, "MAdd1"), text(a, "MAdd2"), text(a, "MCity"), text(a, "MPin"),
                                       text(a, "MState"));

    db::Recordset d = cnYear.query(
        QStringLiteral("SELECT SPOrdSchDId, DetPrdId, SchType FROM SPOrdSchD WHERE SPOrdSchId = ? "
                       "ORDER BY SrNo, SPOrdSchDId"),
        {spOrdSchId});
    for (; !d.eof(); d.next()) {
        ScheduleLineFigures l;
        l.spOrdSchDId = d.value(0).toLongLong();
        l.typeText = scheduleTypeName(d.value(2).toString());
        // The unit of the order's line of that product, else the product's first unit.
        QVariant unitId =
            cnYear.scalar(QStringLiteral("SELECT UnitId FROM SPOrdDet WHERE SPOrdId = ? AND PrdId = ? "
                                         "ORDER BY SrNo LIMIT 1"),
                          {spOrdId, d.value(1)});
        if (unitId.isNull() || unitId.toLongLong() <= 0)
            unitId = cnMaster.scalar(QStringLiteral("SELECT PrdUnit1Id FROM PrdMst WHERE PrdId = ?"),
                                     {d.value(1)});
        l.unitText =
            cnMaster.scalar(QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), {unitId})
                .toString();
        f.lines.append(l);
    }
    return f;
}

void writeScheduleFigures(db::Connection& cn, const ScheduleFigures& f) {
    db::Transaction t(cn);
    cn.execute(QStringLiteral(
        "CREATE TABLE PrnSch (SPOrdSchId INTEGER, SchNoText TEXT, OrderNoText TEXT, VendorAddr TEXT)"));
    cn.execute(QStringLiteral("CREATE TABLE PrnSchLine (SPOrdSchDId INTEGER, TypeText TEXT, UnitText TEXT)"));
    cn.execute(QStringLiteral("INSERT INTO PrnSch VALUES (?, ?, ?, ?)"),
               {f.spOrdSchId, f.schNoText, f.orderNoText, f.vendorAddress});
    for (const ScheduleLineFigures& l : f.lines)
        cn.execute(QStringLiteral("INSERT INTO PrnSchLine VALUES (?, ?, ?)"),
                   {l.spOrdSchDId, l.typeText, l.unitText});
    t.commit();
}

} // namespace reports
