/*
 * Turns a TextDoc into the bytes of a fixed-column text print with printer control characters.
 * layout() sends the document to StdRun, which writes header, items and footer in one run, or to a
 * Frame subclass, which can split the items over pages of 36 lines. Both collect rows in an Out
 * and add up totals while writing the items, so the footers that print those totals must come
 * afterwards. In Frame the base class drives the sequence, while the subclass supplies the rows
 * and, through setup(), the line count that fixes the page breaks.
 */
#include "utilities/TextLayouts.h"

#include "core/LineFigures.h"
#include "docservices/mdlTextPrint.h"

#include <QStringList>

namespace TextLayouts {

namespace {

const QString DW = QString(QChar(14));   // double width for the rest of the line
const QString CON = QString(QChar(15));  // condensed on
const QString COFF = QString(QChar(18)); // condensed off

// An invalid date becomes an empty string, so the label beside it still prints with a blank value.
QString dmy(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A date that belongs to a number is printed only with its number.
QString dmyWith(const QString& number, const QDate& d) {
    return number.isEmpty() ? QString() : dmy(d);
}

QString plain(const Currency& x) {
    return x.toString();
}

// A quantity with two decimals, or with every place it has beyond two.
QString qtyText(const Currency& x) {
    // Counts the places after the point: "1.125" has three and is kept whole, while "1.5" has one
    // and goes through F() to become "1.50". A whole number has no point and also goes through
    // F().
    const QString all = x.toString();
    const qsizetype point = all.indexOf(QLatin1Char('.'));
    return point >= 0 && all.size() - point - 1 > 2 ? all : F(x);
}

// Quantity x rate rounded once to two places, as the windows show it, less the discount.
Currency amountOf(const Line& l) {
    // disc1Val is an amount for the whole line, not per unit: it is taken off once, after the
    // multiplication and rounding.
    return LineFigures::Amount(l.qty, l.rate) - l.disc1Val;
}

QString words(const Currency& net) {
    return mdlTextPrint::GetAmtInWords(net, mdlTextPrint::ModeIndian);
}

// Collects finished rows without line ends; bytes() adds those. The layouts count their rows by
// hand, so each call of line() must stay exactly one printed row.
class Out {
public:
    void line(const QString& s = {}) { m_lines << s; }
    void empty(int n) {
        for (int i = 0; i < n; ++i)
            m_lines << QString();
    }
    QByteArray bytes() const {
        QByteArray b;
        // Latin-1 gives one byte per character, which keeps the columns aligned and passes the
        // control characters through unchanged. The last row gets its CR LF too, and no rows at
        // all give an empty array.
        for (const QString& s : m_lines)
            b += s.toLatin1() + "\r\n";
        return b;
    }

private:
    QStringList m_lines;
};

// The standard layout puts a blank between prefix and number; Frame::docNumber() joins them
// directly.
QString docNumberSpaced(const TextDoc& d) {
    return d.docPref + QLatin1Char(' ') + d.docNo;
}

// Writes the standard layout as one continuous run with no page breaks. It is an aggregate that
// layoutStandard() fills by position, so the order of the members matters, and it refers to the
// document without copying it.
struct StdRun {
    const TextDoc& d;
    Out out;
    Currency qtyTotal, amtTotal;

    QString title() const {
        switch (d.kind) {
        case SalesInvoice:
            return QStringLiteral("SALES INVOICE");
        case PurchaseVoucher:
            return QStringLiteral("PURCHASE VOUCHER");
        case GoodsReceived:
            return QStringLiteral("GOODS RECEIVED NOTE");
        case DeliveryChallan:
            return QStringLiteral("DELIVERY CHALLAN");
        case SalesReturn:
            return QStringLiteral("SALES RETURN");
        case PurchaseReturn:
            return QStringLiteral("PURCHASE RETURN");
        }
        return {};
    }

    // Builds a row of two halves, 80 columns in all: 2 + 38 on the left, then 2 + 18 for the
    // label, 2 for the colon and 18 for the value. L() pads but does not cut, so a longer left
    // text pushes the right half outwards.
    static QString row(const QString& left, const QString& label, const QString& value,
                       const QString& colon = QStringLiteral(": ")) {
        return QStringLiteral("  ") + L(38, left) + QStringLiteral("  ") + L(18, label) + colon +
               L(18, value);
    }
    static QString leftOnly(const QString& left) { return QStringLiteral("  ") + L(38, left); }
    // Has the same right half as row(), but 40 dashes fill the left half and close off the company
    // block above the consignee.
    static QString separator(const QString& label, const QString& value,
                             const QString& colon = QStringLiteral(": ")) {
        return D(40) + QStringLiteral("  ") + L(18, label) + colon + L(18, value);
    }

    QString cityPin() const { return d.company.city + QStringLiteral(" - ") + d.company.pin; }
    QString phoneLine() const {
        return QStringLiteral("Phone : ") + d.company.phone + QStringLiteral(", ") + d.company.phone2;
    }
    QString party() const { return QStringLiteral(" M/s. ") + d.partyName; }
    // Rows 1 and 2 are the street lines; any other index gives city and pin. Without an address
    // the text is empty, so rows that share a line with a right-hand field can still be printed.
    QString addr(int i) const {
        if (!d.hasAddress) return {};
        if (i == 1) return QStringLiteral(" ") + d.address.add1;
        if (i == 2) return QStringLiteral(" ") + d.address.add2;
        return QStringLiteral(" ") + d.address.city + QStringLiteral(" - ") + d.address.pin;
    }

    // Leaves condensed print switched on after the company name, so a header routine must follow
    // whose first row goes through firstRow().
    void begin() {
        out.line();
        out.line(B(25) + DW + title());
        out.line(D(80));
        out.line(DW + CON + QStringLiteral("  ") + d.company.name);
    }
    // The first row of every header switches condensed print off.
    void firstRow(const QString& text) { out.line(COFF + text); }

    // The value column holds 18 characters, so the headers print the first 18 and this adds the
    // remainder on a row of its own. Terms of 30 characters give 18 and then 12; terms of 18 or
    // fewer add no row, so the header height varies by one.
    void termsContinuation() {
        if (d.termsDelivery.size() > 18) out.line(B(50) + d.termsDelivery.mid(18));
    }

    void billHeader() {
        firstRow(row(d.company.add1, QStringLiteral("DocNo"), docNumberSpaced(d)));
        out.line(row(d.company.add2, QStringLiteral("Dated"), dmy(d.docDate)));
        // Number and date share the value cell. When there is no number, dmyWith() drops the date
        // as well and just the blank between them remains.
        out.line(row(cityPin(), QStringLiteral("Delivery Note"),
                     d.dcNo + QLatin1Char(' ') + dmyWith(d.dcNo, d.dcDate)));
        out.line(row(phoneLine(), QStringLiteral("Terms Of Payment"), d.dueDays));
        // The colon text is one blank longer than usual, so this value starts one column further
        // right than its neighbours.
        out.line(separator(QStringLiteral("Buyer's Order No"), d.poNo, QStringLiteral(":  ")));
        out.line(row(QStringLiteral("Consignee"), QStringLiteral("Dated"), dmyWith(d.poNo, d.poDate)));
        out.line(row(party(), QStringLiteral("Dispatch Doc No"), d.dispDocNo));
        out.line(row(addr(1), QStringLiteral("Dated"), dmyWith(d.dispDocNo, d.dispDocDate)));
        out.line(row(addr(2), QStringLiteral("Dispatch Through"), d.dispThrough));
        out.line(row(addr(3), QStringLiteral("Destination"), d.destination));
        out.line(row(QString(), QStringLiteral("Terms of Delivery"), d.termsDelivery.left(18)));
        termsContinuation();
    }

    // Opening rows shared by the delivery, goods received and sales return headers. It contains
    // the firstRow() call that ends condensed print, so it has to come first in them.
    void firstThreeRows() {
        firstRow(row(d.company.add1, QStringLiteral("DocNo"), docNumberSpaced(d)));
        out.line(row(d.company.add2, QStringLiteral("Dated"), dmy(d.docDate)));
        out.line(row(cityPin(), QStringLiteral("Terms Of Payment"), d.dueDays));
    }

    // Used where nothing stands to the right of the consignee. The three address rows are left out
    // when there is no address, which shortens the header by three rows.
    void consigneeBlock() {
        out.line(leftOnly(QStringLiteral("Consignee")));
        out.line(leftOnly(party()));
        if (d.hasAddress)
            for (int i = 1; i <= 3; ++i)
                out.line(leftOnly(addr(i)));
    }

    // The right-hand fields run on beside the consignee, so the address rows are printed even when
    // addr() is empty; otherwise dispatch and destination would be lost.
    void dcHeader() {
        firstThreeRows();
        out.line(row(phoneLine(), QStringLiteral("Buyer's Order No"), d.poNo));
        out.line(separator(QStringLiteral("Dated"), dmyWith(d.poNo, d.poDate)));
        out.line(row(QStringLiteral("Consignee"), QStringLiteral("Dispatch Doc No"), d.dispDocNo));
        out.line(row(party(), QStringLiteral("Dated"), dmyWith(d.dispDocNo, d.dispDocDate)));
        out.line(row(addr(1), QStringLiteral("Dispatch Through"), d.dispThrough));
        out.line(row(addr(2), QStringLiteral("Destination"), d.destination,
                     d.hasAddress ? QStringLiteral(": ") : QStringLiteral(":  ")));
        out.line(row(addr(3), QStringLiteral("Terms of Delivery"), d.termsDelivery.left(18)));
        termsContinuation();
    }

    void grnHeader() {
        firstThreeRows();
        out.line(row(phoneLine(), QStringLiteral("Order No"), d.poNo));
        out.line(separator(QStringLiteral("Dated"), dmyWith(d.poNo, d.poDate)));
        consigneeBlock();
    }

    void srHeader() {
        firstThreeRows();
        out.line(leftOnly(phoneLine()));
        out.line(D(40));
        consigneeBlock();
    }

    // The party's bill number and date sit beside the consignee, and the date shares its row with
    // the first address line. That is why a missing address needs its own branch below.
    void purHeader() {
        firstRow(row(d.company.add1, QStringLiteral("DocNo"), docNumberSpaced(d)));
        out.line(row(d.company.add2, QStringLiteral("Dated"), dmy(d.docDate)));
        out.line(row(cityPin(), QStringLiteral("GRN No & Date"),
                     d.dcNo + QLatin1Char(' ') + dmyWith(d.dcNo, d.dcDate)));
        out.line(row(phoneLine(), QStringLiteral("Terms Of Payment"), d.dueDays));
        out.line(separator(QStringLiteral("Order No"), d.poNo));
        out.line(row(QStringLiteral("Consignee"), QStringLiteral("Dated"), dmyWith(d.poNo, d.poDate)));
        out.line(row(party(), QStringLiteral("Party Bill No"), d.billNo));
        if (d.hasAddress) {
            out.line(row(addr(1), QStringLiteral("Dated"), dmyWith(d.billNo, d.billDate)));
            out.line(leftOnly(addr(2)));
            out.line(leftOnly(addr(3)));
        } else {
            // Without an address the date row is built by hand: 42 blanks equal the 2 + 38 + 2
            // columns that row() puts before its label, so "Dated" stays in place. Two blanks take
            // the place of the colon.
            out.line(B(42) + L(18, QStringLiteral("Dated")) + QStringLiteral("  ") +
                     L(18, dmyWith(d.billNo, d.billDate)));
        }
    }

    void headEnd() {
        out.line(D(80));
        // The widths must match the item rows in lines(): the 5 columns for the serial number
        // equal the 2 + 2 + 1 used there, followed by 40, 4, 14 and 14.
        out.line(R(5, QStringLiteral(" Sr ")) + L(40, QStringLiteral("Particulars")) +
                 R(4, QStringLiteral("Qty")) + R(14, QStringLiteral("Rate")) +
                 R(14, QStringLiteral("Amount")));
        out.line(D(80));
    }

    // Writes the item rows, adds up quantity and amount, and fills the block to 25 rows so that
    // the footer starts at a steady height. It must run once, before a footer, because net() and
    // the total row read the sums built here.
    void lines() {
        int count = 1;
        for (const Line& l : d.lines) {
            const Currency amt = amountOf(l);
            amtTotal += amt;
            qtyTotal += l.qty;
            out.line(QStringLiteral("  ") + L(2, l.srNo) + QLatin1Char(' ') + L(40, l.prdName.left(40)) +
                     R(4, plain(l.qty)) + R(14, F(l.rate)) + R(14, F(amt)));
            // The first row takes 40 characters of the name and each further row 38, indented by
            // 6. A name of 100 characters gives rows of 40, 38 and 22, and each extra row is
            // counted.
            QString rest = l.prdName.mid(40);
            while (rest.size() > 38) {
                out.line(B(6) + L(38, rest.left(38)));
                rest = rest.mid(38);
                ++count;
            }
            // The loop stops at 38 characters or fewer, so a remainder of exactly 38 is printed
            // here and not as a full row followed by an empty one.
            if (!rest.isEmpty()) {
                out.line(B(6) + L(38, rest));
                ++count;
            }
            ++count;
        }
        // count is one more than the rows written: 10 rows leave it at 11 and 15 blank rows
        // follow. With 25 rows or more nothing is filled and the print simply grows longer.
        for (; count <= 25; ++count)
            out.line();
        out.line(D(80));
    }

    // Valid only after lines() has filled amtTotal. The sums in totVal, surVal and roundUp, which
    // Frame includes in its net total, do not enter here.
    Currency net() const { return amtTotal - d.discVal + d.sTaxVal + d.addOthVal - d.lessOthVal; }

    // Both rows start by switching condensed print off, because billFooter() leaves it on after
    // its notes.
    void signature() {
        out.line(COFF + QStringLiteral("  ") +
                 L(45, QStringLiteral("Subject to ") + d.company.city + QStringLiteral(" Jurisdiction")) +
                 R(35, QStringLiteral("Authorised Signatory  ")));
        out.line(COFF + QStringLiteral("  ") + R(80, d.company.name + QStringLiteral("  ")));
    }

    void billFooter() {
        // The words are cut by position, not at word ends, into 43 characters, 42 characters and
        // the rest. With leads of 2 and 3 blanks the first two pieces fill the 45-column cell
        // exactly; 100 characters give 43, 42 and 15. A third piece over 42 characters pushes its
        // figure to the right.
        const QString w = words(net());
        out.line(R(45, QStringLiteral("Total : ")) + R(4, plain(qtyTotal)) +
                 R(14, QStringLiteral("Gross : ")) + R(14, F(amtTotal)));
        out.line(D(80));
        out.line(L(45, QStringLiteral("  Amount Chargable (In Words)")) +
                 L(18, QStringLiteral("  Discount Value")) + R(14, F(d.discVal)));
        out.line(L(45, QStringLiteral("  ") + w.mid(0, 43)) + L(18, QStringLiteral("  Sales Tax Value")) +
                 R(14, F(d.sTaxVal)));
        out.line(L(45, QStringLiteral("   ") + w.mid(43, 42)) + L(18, QStringLiteral("  Add Other Value")) +
                 R(14, F(d.addOthVal)));
        out.line(L(45, QStringLiteral("   ") + w.mid(85)) + L(18, QStringLiteral("  Less Other Val")) +
                 R(14, F(d.lessOthVal)));
        out.line(L(45, QStringLiteral("  Received in good condition")) + D(33));
        out.line(B(45) + L(18, QStringLiteral("  Net Amount")) + R(14, F(net())));
        out.line(D(80));
        const QString c = d.company.name;
        // Each note switches condensed print on for itself, and signature() switches it off again.
        for (const QString& s :
             {QStringLiteral("  Once sold will not be taken back. 24% interest p.a. after"),
              QStringLiteral("  30 days of due date. Warranty void if cheque bounces "),
              QStringLiteral("  or signature removed from our product. "),
              QStringLiteral("  Local Sales tax No. : ") + d.company.sstNo,
              QStringLiteral("  Inter State Sales tax No. : ") + d.company.cstNo,
              QStringLiteral("  Declaration : "),
              QStringLiteral("  We declare that this invoice shows the actual price of"),
              QStringLiteral("  the goods described and that all particulars are true and correct")})
            out.line(CON + s);
        signature();
        out.line(D(80));
    }

    // Footer for goods received notes and delivery challans, without the column of discount and
    // tax figures. The words therefore have more room and are cut at 65 and 130: 150 characters
    // give 65, 65 and 20.
    void noteFooter() {
        const QString w = words(net());
        out.line(R(45, QStringLiteral("Total : ")) + R(4, plain(qtyTotal)) +
                 R(14, QStringLiteral("Net Amount : ")) + R(14, F(amtTotal)));
        out.line(D(80));
        out.line(L(70, QStringLiteral("  Amount Chargable (In Words)")));
        out.line(L(70, QStringLiteral("  ") + w.mid(0, 65)));
        out.line(L(70, QStringLiteral("   ") + w.mid(65, 65)));
        out.line(L(70, QStringLiteral("   ") + w.mid(130)));
        out.line(L(70, QStringLiteral("  Received in good condition")));
        out.line(D(80));
        out.empty(4);
        signature();
        out.line(D(80));
    }

    void run() {
        // Leaving before begin() keeps Out empty, so an unsupported kind yields no bytes at all
        // instead of a page without header.
        if (!hasLayout(Printer::Standard, d.kind)) return;
        begin();
        // A purchase return shares header and footer with the sales invoice; just the title
        // differs.
        switch (d.kind) {
        case SalesInvoice:
        case PurchaseReturn:
            billHeader();
            break;
        case PurchaseVoucher:
            purHeader();
            break;
        case GoodsReceived:
            grnHeader();
            break;
        case DeliveryChallan:
            dcHeader();
            break;
        case SalesReturn:
            srHeader();
            break;
        }
        headEnd();
        lines();
        if (d.kind == GoodsReceived || d.kind == DeliveryChallan)
            noteFooter();
        else
            billFooter();
    }
};

// The shared frame of the continuous-stationery prints: margins, a page of
// 36 lines, item lines with wrapped names, page breaks with carried- and
// brought-forward totals. The layout supplies the lines.
class Frame {
public:
    // Keeps a reference, so the document must outlive the frame. layout8X6() and layout6X6() use
    // the frame within a single expression and meet this.
    explicit Frame(const TextDoc& doc) : d(doc) {}
    virtual ~Frame() = default;

    // The order is fixed: setup() sets the flags and line count the rest depends on, firstPage()
    // seeds the totals, lines() adds the items to them and footer() prints the result. If setup()
    // refuses the kind, the result is empty.
    QByteArray run() {
        int kindLines = 0;
        if (!setup(kindLines)) return {};
        // These are the lines of a page that items cannot use. With margins of 2 and 1 and 15
        // header and footer lines, fixed is 18 and 18 rows remain for items.
        fixed = d.topMargin + d.botMargin + kindLines;
        firstPage();
        lines();
        footer();
        return out.bytes();
    }

protected:
    const TextDoc& d;
    Out out;
    // pageLines counts only the rows between header and footer on the current page, including
    // wrapped names and the brought-forward row; margins, header and footer are covered by fixed.
    int page = 0, pageLines = 0, fixed = 0;
    Currency qtyTotal, amtTotal, netTotal, discTotal;
    QString title, partyName;
    bool hasHeader = false, hasFooter = false, breaks = false;

    // The kind's header-and-footer lines, title and routines; false for no layout.
    virtual bool setup(int& kindLines) = 0;
    // The same width cuts the first row of a name and its continuation rows, so itemLine() and
    // continuation() must both have a name column this wide.
    virtual int nameWidth() const = 0;
    virtual QString itemLine(int itemNo, const QString& name, const Line& l, const Currency& amt) const = 0;
    virtual QString continuation(const QString& part) const = 0;
    virtual void header() = 0;
    virtual void footerLines() = 0;
    // Must write as many rows as footerLines() does for the same kind, since fixed counts the
    // footer once for all pages. newPageHeader() is bound to header() in the same way.
    virtual void breakBeforeMargin() = 0; // the carried-forward part
    virtual void newPageHeader() = 0;
    virtual QString totalsLine(const QString& label, const Currency& amount) const = 0;

    QString docNumber() const { return d.docPref + d.docNo; }
    // The discount shown is the document's discount plus those of the item lines, and it is left
    // out when the sum is not above zero. It is for information: netTotal already has both taken
    // off.
    QString totalLine() const {
        const QString disc = discTotal > Currency(0)
                                 ? QStringLiteral("Discount: ") + F(discTotal) + QLatin1Char(' ')
                                 : QString();
        return totalsLine(disc + QStringLiteral(" Total: "), netTotal);
    }
    QString amountWords() const { return words(netTotal) + QStringLiteral(" Only"); }
    bool isDC() const { return d.kind == DeliveryChallan || d.kind == DeliveryChallanDisc; }

    // Company name in double-width condensed print, centred on `width` columns.
    QString companyLine(int width) const {
        const qsizetype w = (d.company.name.size() * 6 + 2) / 5; // length × 6 ÷ 5, to the nearest
        // A name of 20 characters counts as 24 columns, so on a width of 78 the margin is (78 -
        // 24) / 2 = 27. A name wider than the line gets a margin of 0 instead of a negative one.
        const int m = int(qMax<qsizetype>(0, (width - w) / 2));
        return COFF + B(m) + DW + CON + d.company.name + COFF;
    }

private:
    void firstPage() {
        // Without a header the top margin is skipped as well, and page and the totals keep their
        // initial zeros.
        if (!hasHeader) return;
        ++page;
        pageLines = 0;
        out.empty(d.topMargin);
        // Copied into a member because header() may replace it, and newPageHeader() must then
        // repeat the name that was really printed.
        partyName = d.partyName;
        // Starts the net total with the document's charges and deductions; lines() then adds the
        // item amounts. Tax of 50 and a discount of 20 start it at 30, and items worth 1000 bring
        // it to 1030.
        netTotal = d.sTaxVal - d.discVal + d.addOthVal - d.lessOthVal + d.totVal + d.surVal + d.roundUp;
        discTotal = d.discVal;
        header();
    }

    // Called after every row, as pageLines rises by one, so that the page is closed as soon as its
    // item area is full. moreRows tells whether another item follows: the last item causes no
    // break, not even in the rows of a long name, and the footer stays on its page.
    void check(bool moreRows) {
        if (!moreRows || !breaks || pageLines != 36 - fixed) return;
        // The carried-forward part prints the number of the page being closed, so page may be
        // raised only after it.
        breakBeforeMargin();
        out.empty(d.botMargin);
        ++page;
        out.empty(d.topMargin);
        newPageHeader();
        out.line(totalsLine(QStringLiteral(" B/F "), amtTotal));
        // The brought-forward row takes up one item row, so later pages hold one item row fewer
        // than the first.
        pageLines = 1;
    }

    void lines() {
        const int n = int(d.lines.size());
        const int width = nameWidth();
        for (int i = 0; i < n; ++i) {
            const Line& l = d.lines[i];
            const Currency amt = amountOf(l);
            // The sums are raised before check() runs, so a carried-forward total includes the
            // item just printed in full, even when its name continues on the next page.
            qtyTotal += l.qty;
            amtTotal += amt;
            netTotal += amt;
            discTotal += l.disc1Val;
            // Items are numbered by their position in the list, unlike the standard layout, which
            // prints srNo.
            out.line(itemLine(i + 1, l.prdName.left(width), l, amt));
            ++pageLines;
            const bool more = i + 1 < n;
            check(more);
            // With a width of 35, a name of 80 characters gives rows of 35, 35 and 10. Each row is
            // counted and checked on its own, so a page may break in the middle of a name.
            QString rest = l.prdName.mid(width);
            while (rest.size() > width) {
                out.line(continuation(rest.left(width)));
                rest = rest.mid(width);
                ++pageLines;
                check(more);
            }
            if (!rest.isEmpty()) {
                out.line(continuation(rest));
                ++pageLines;
                check(more);
            }
        }
        // Pushes the footer to the bottom of the page: with fixed at 18 and 10 rows used, 8 blank
        // rows follow. A negative count writes nothing.
        out.empty(36 - fixed - pageLines);
    }

    void footer() {
        if (!hasFooter) return;
        footerLines();
        out.empty(d.botMargin);
    }

protected:
    // Carries the plain sum of the item amounts. The document's charges appear only in the final
    // total.
    void carriedForward() { out.line(totalsLine(QStringLiteral(" C/F "), amtTotal)); }
};

// The 80-column form. Header and footer styles are chosen separately in setup(), and a style of
// None switches that part off in the base class.
class Frame8X6 : public Frame {
public:
    using Frame::Frame;

private:
    enum class Head { None, Standard, DC } head = Head::None;
    enum class Foot { None, Standard, BillA } foot = Foot::None;

    bool setup(int& kindLines) override {
        switch (d.kind) {
        case Quotation:
            title = QStringLiteral("QUOTATION");
            // Counts eight header rows and seven footer rows. Adding or removing a row there means
            // changing this number, or the pages drift away from 36 lines.
            kindLines = 15;
            head = Head::Standard;
            foot = Foot::Standard;
            breaks = true;
            break;
        case GoodsReceived:
            title = QStringLiteral("GRN");
            kindLines = 15;
            head = Head::Standard;
            foot = Foot::Standard;
            breaks = true;
            break;
        case DeliveryChallan:
        case DeliveryChallanDisc:
            // Six header rows and eight footer rows; the row with destination and dispatch makes
            // this footer one longer than the standard one.
            kindLines = 14;
            head = Head::DC;
            foot = Foot::Standard;
            breaks = true;
            break;
        // No page break routine for a sales return, and a sales invoice has
        // neither header nor footer, without a chosen invoice layout.
        case SalesReturn:
            title = QStringLiteral("SALES RETURN");
            kindLines = 21;
            head = Head::Standard;
            foot = Foot::BillA;
            break;
        case SalesInvoice:
            kindLines = 21;
            break;
        default:
            return false;
        }
        hasHeader = head != Head::None;
        hasFooter = foot != Foot::None;
        return true;
    }

    int nameWidth() const override { return 35; }

    // The columns add up to 77 and must agree with columnHeads() and totalsLine().
    QString itemLine(int itemNo, const QString& name, const Line& l, const Currency& amt) const override {
        return QStringLiteral(" ") + R(3, QString::number(itemNo)) + QLatin1Char(' ') + L(35, name) +
               QLatin1Char(' ') + R(6, qtyText(l.qty)) + QLatin1Char(' ') + L(5, l.unit) + QLatin1Char(' ') +
               R(10, F(l.rate)) + QLatin1Char(' ') + R(12, F(amt));
    }
    QString continuation(const QString& part) const override { return B(5) + L(35, part); }

    QString totalsLine(const QString& label, const Currency& amount) const override {
        // The label fills the 40 columns up to the end of the name, 7 cover the gap and quantity,
        // and 18 skip unit and rate, so both sums stand under their columns. The quantity is the
        // running total, also on carried-forward rows.
        return R(40, label) + R(7, qtyText(qtyTotal)) + B(18) + R(12, F(amount));
    }

    QString cityLine() const {
        return COFF + C(78, d.company.city + QStringLiteral("  Ph : ") + d.company.phone +
                                QStringLiteral(", ") + d.company.phone2);
    }
    QString columnHeads(const QString& unit) const {
        return COFF + QStringLiteral("  Sr ") + L(35, QStringLiteral("PARTICULARS")) + QLatin1Char(' ') +
               R(6, QStringLiteral("QTY")) + QLatin1Char(' ') + L(5, unit) + QLatin1Char(' ') +
               R(10, QStringLiteral("RATE")) + QLatin1Char(' ') + R(12, QStringLiteral("AMOUNT"));
    }
    QString dateText() const { return dmy(d.docDate); }
    // A document that fits on one page shows no page number; the final footer prints it from page
    // 2 on.
    QString pageNo(int width) const {
        return page > 1 ? R(width, QStringLiteral("Page No ") + QString::number(page)) : QString();
    }

    void header() override {
        if (head == Head::DC) {
            out.line(COFF + QStringLiteral("  Bill No.       : ") + L(20, docNumber()) + B(20) +
                     QStringLiteral("Date: ") + dateText());
            out.line(QStringLiteral("  Customer/Party : ") + partyName);
            out.line(B(23) + DW + QStringLiteral("DELIVERY CHALLAN") + COFF);
            out.line(D(80));
            out.line(columnHeads(QStringLiteral("UNIT")));
            out.line(COFF + D(80));
            return;
        }
        // In double width each title character takes two columns, so centring on 78 needs 39 minus
        // its length: "QUOTATION" with 9 characters gets 30 blanks and takes 18 columns.
        out.line(B(39 - int(title.size())) + DW + title + COFF);
        out.line(companyLine(78));
        out.line(cityLine());
        out.line(QStringLiteral("  No.            : ") + L(20, docNumber()) + B(20) +
                 QStringLiteral("Date: ") + dateText());
        out.line(QStringLiteral("  Customer/Party : ") + partyName);
        out.line(D(80));
        out.line(columnHeads(QStringLiteral("Unit")));
        out.line(COFF + D(80));
    }

    void footerLines() override {
        const QString w = amountWords();
        out.line(COFF + D(80));
        out.line(totalLine());
        out.line(D(80));
        if (foot == Foot::Standard) {
            // The underscore marks that the words run on in the next row. The two rows together
            // hold 200 characters.
            out.line(QStringLiteral("  ") + CON + w.left(100) +
                     (w.size() > 100 ? QStringLiteral("_") : QString()));
            out.line(QStringLiteral("  ") + CON + w.mid(100, 100));
            if (isDC())
                out.line(QStringLiteral("  ") + CON +
                         L(48, QStringLiteral("Destination : ") + d.destination) + QStringLiteral("  ") +
                         L(48, QStringLiteral("Dispatch Through : ") + d.dispThrough));
            out.line(COFF + D(80));
            out.line(CON + B(45) + pageNo(57) + COFF);
            return;
        }
        const bool invoice = d.kind == SalesInvoice;
        out.line(QStringLiteral("  Amount In Words : ") + pageNo(57));
        out.line(COFF + QStringLiteral("  ") + CON + w.left(100) +
                 (w.size() > 100 ? QStringLiteral("_") : QString()));
        out.line(COFF + QStringLiteral("  ") + CON + w.mid(100, 100));
        // Either branch writes exactly one row, here and in the next test, so the height of this
        // footer does not depend on the data.
        if (invoice)
            out.line(QStringLiteral("  ") + CON + L(40, QStringLiteral("Destination : ") + d.destination) +
                     QStringLiteral("  ") + L(40, QStringLiteral("Dispatch Through : ") + d.dispThrough) +
                     QStringLiteral("  Payment Terms: ") + d.dueDays + QStringLiteral(" Days"));
        else
            out.line();
        if (invoice && d.freightVal > Currency(0) && d.freightType.trimmed() == QLatin1String("1"))
            out.line(COFF + QStringLiteral("  ") + CON + QStringLiteral("Freight : ") +
                     R(10, F(d.freightVal)));
        else
            out.line();
        out.line(COFF + QStringLiteral("  ") + CON + L(40, d.company.sstNo));
        out.line(COFF + QStringLiteral("  ") + CON + L(40, d.company.cstNo) + COFF + QLatin1Char(' ') +
                 R(40, QStringLiteral("For ") + d.company.name));
        out.line(COFF + D(80));
    }

    void breakBeforeMargin() override {
        out.line(COFF + D(80));
        carriedForward();
        out.line(D(80));
        // With the three rows above and the page number below, this makes 8 rows for a challan and
        // 7 otherwise, the same as the final footer.
        out.empty(head == Head::DC ? 4 : 3);
        out.line(CON + B(45) + R(57, QStringLiteral("Page No ") + QString::number(page)) + COFF);
    }

    // Writes 6 rows for a challan and 8 otherwise, as header() does, because the line count from
    // setup() holds for every page.
    void newPageHeader() override {
        if (head == Head::DC) {
            out.line(QStringLiteral("  Doc No.        : ") + L(20, docNumber()) + B(20) +
                     QStringLiteral("Date: ") + dateText());
            out.line(QStringLiteral("  Customer/Party : ") + partyName);
            out.line(B(23) + DW + QStringLiteral("DELIVERY CHALLAN") + COFF);
        } else {
            out.line(COFF + C(78, title));
            out.line(companyLine(78));
            out.line(cityLine());
            out.line(QStringLiteral("  Doc No.  : ") + L(20, docNumber()) + B(20) + QStringLiteral("Date: ") +
                     dateText());
            out.line(QStringLiteral("  Customer : ") + partyName);
        }
        out.line(D(80));
        out.line(columnHeads(QStringLiteral("UNIT")));
        out.line(COFF + D(80));
    }
};

// The 50-column form. Headings and totals are in normal print, while the item rows are condensed
// to fit more text into the same width.
class Frame6X6 : public Frame {
public:
    using Frame::Frame;

private:
    enum class Head { Standard, DC, Bill } head = Head::Standard;

    bool setup(int& kindLines) override {
        switch (d.kind) {
        case Quotation:
            title = QStringLiteral("QUOTATION");
            // Eight header rows and eight footer rows. The challan below has six and nine, and the
            // two bill kinds have eight and eleven.
            kindLines = 16;
            break;
        case GoodsReceived:
            title = QStringLiteral("GRN");
            kindLines = 16;
            break;
        case DeliveryChallan:
        case DeliveryChallanDisc:
            kindLines = 15;
            head = Head::DC;
            break;
        case SalesReturn:
            title = QStringLiteral("SALES RETURN");
            kindLines = 19;
            break;
        case SalesInvoice:
            kindLines = 19;
            head = Head::Bill;
            break;
        default:
            return false;
        }
        hasHeader = hasFooter = breaks = true;
        return true;
    }

    bool billFooter() const { return d.kind == SalesInvoice || d.kind == SalesReturn; }

    int nameWidth() const override { return 43; }

    QString itemLine(int itemNo, const QString& name, const Line& l, const Currency& amt) const override {
        // Comes to 83 condensed characters. By the measure in companyLine() a condensed character
        // takes 0.6 of a column, so the row is about 50 columns wide. Each item row switches
        // condensed print on itself, since the heading or total before it is in normal print.
        return CON + QStringLiteral("  ") + R(3, QStringLiteral(" ") + QString::number(itemNo)) +
               QLatin1Char(' ') + L(43, name) + QLatin1Char(' ') + R(8, qtyText(l.qty)) + QLatin1Char(' ') +
               R(11, F(l.rate)) + QLatin1Char(' ') + R(12, F(amt));
    }
    QString continuation(const QString& part) const override { return CON + B(6) + L(43, part); }

    QString totalsLine(const QString& label, const Currency& amount) const override {
        return R(27, label) + R(7, qtyText(qtyTotal)) + R(15, F(amount));
    }

    QString columnHeads() const {
        return COFF + QStringLiteral(" Sr ") + L(25, QStringLiteral("PARTICULARS")) + QLatin1Char(' ') +
               R(4, QStringLiteral("QTY")) + QLatin1Char(' ') + R(6, QStringLiteral("RATE")) +
               QLatin1Char(' ') + R(7, QStringLiteral("AMOUNT"));
    }
    QString billCity() const {
        return C(48, d.company.city + QStringLiteral(". Ph. ") + d.company.phone + QStringLiteral(", ") +
                         d.company.phone2);
    }
    QString numberDate(const QString& caption) const {
        return caption + docNumber() + QStringLiteral("          Date: ") + dmy(d.docDate);
    }
    QString pageNo() const {
        return page > 1 ? R(27, QStringLiteral("Page No ") + QString::number(page)) : QString();
    }
    void headEnd() {
        out.line(D(50));
        out.line(columnHeads());
        out.line(COFF + D(50));
    }

    void header() override {
        switch (head) {
        case Head::Standard:
            out.line(B(24 - int(title.size())) + DW + title + COFF);
            out.line(companyLine(48));
            out.line(COFF + C(48, d.company.city));
            out.line(numberDate(QStringLiteral("  No.:")));
            out.line(QStringLiteral("  Customer/Party : ") + partyName);
            break;
        case Head::DC:
            out.line(numberDate(QStringLiteral("  Bill No.:")));
            out.line(QStringLiteral("  Customer/Party : ") + partyName);
            out.line(B(9) + DW + QStringLiteral("DELIVERY CHALLAN") + COFF);
            break;
        case Head::Bill:
            // The title depends on the party's group, ignoring case and outer blanks, so it is set
            // here and not in setup(). Title and party name are stored in the members because
            // newPageHeader() prints them again on later pages.
            title = d.partyGroupType.trimmed().toUpper() == QLatin1String("CASH")
                        ? QStringLiteral("CASH MEMO")
                        : QStringLiteral("CREDIT MEMO");
            partyName = d.consigneeName;
            out.line(C(48, title));
            out.line(companyLine(48));
            out.line(COFF + billCity());
            out.line(numberDate(QStringLiteral("  Bill No.:")));
            out.line(QStringLiteral("  Customer : ") + partyName);
            break;
        }
        headEnd();
    }

    void footerLines() override {
        const QString w = amountWords();
        // The bill footers reset condensed print before each of these rows; the other kinds just
        // switch it on.
        const QString lead = billFooter() ? COFF + QStringLiteral("  ") + CON : QStringLiteral("  ") + CON;
        out.line(COFF + D(50));
        out.line(totalLine());
        out.line(D(50));
        out.line(QStringLiteral("  Amount In Words : ") + pageNo());
        out.line(lead + w.left(80) + (w.size() > 80 ? QStringLiteral("_") : QString()));
        out.line(lead + w.mid(80, 80));
        // The shorter footer ends here with a rule and one blank row, which is included in the
        // line count from setup().
        if (!billFooter()) {
            if (isDC())
                out.line(QStringLiteral("  ") + CON + L(38, QStringLiteral("Dest : ") + d.destination) +
                         QStringLiteral("  ") + L(38, QStringLiteral("Disp Thru :  ") + d.dispThrough));
            out.line(COFF + D(50));
            out.line();
            return;
        }
        const bool invoice = d.kind == SalesInvoice;
        if (invoice)
            out.line(lead + L(38, QStringLiteral("Dest : ") + d.destination) + QStringLiteral("  ") +
                     L(38, QStringLiteral("Disp Thru :  ") + d.dispThrough));
        else
            out.line();
        // A blank row replaces the freight row when none is due, so that the footer keeps its
        // eleven rows.
        if (invoice && d.freightVal > Currency(0) && d.freightType.trimmed() == QLatin1String("1"))
            out.line(lead + QStringLiteral("Freight : ") + R(10, F(d.freightVal)));
        else
            out.line();
        out.line(lead + L(30, d.company.sstNo));
        out.line(lead + L(30, d.company.cstNo) + COFF + QLatin1Char(' ') +
                 R(30, QStringLiteral("For ") + d.company.name));
        out.line(COFF + D(50));
    }

    // Writes four rows and then the filler: 9 in all for a challan, 11 for the bill kinds and 8
    // for the rest.
    void breakBeforeMargin() override {
        out.line(COFF + D(50));
        carriedForward();
        out.line(D(50));
        out.line(R(48, QStringLiteral("Page No ") + QString::number(page)));
        // as many lines as the kind's final footer
        out.empty(isDC() ? 5 : billFooter() ? 7 : 4);
    }

    // Sales invoices and sales returns break with the bill routine, whose
    // city line switches condensed print off.
    void newPageHeader() override {
        if (!isDC()) {
            out.line(COFF + C(48, title));
            out.line(companyLine(48));
            out.line((billFooter() ? COFF : QString()) + C(48, d.company.city));
        }
        if (isDC()) {
            out.line(numberDate(QStringLiteral("  Doc No.:")));
            out.line(QStringLiteral("  Customer/Party : ") + partyName);
            out.line(B(12) + DW + QStringLiteral("DELIVERY CHALLAN") + COFF);
        } else {
            out.line(numberDate(QStringLiteral("  Doc No.:")));
            out.line(QStringLiteral("  Customer : ") + partyName);
        }
        headEnd();
    }
};

} // namespace

// Pads on the right to n columns but never cuts: a longer text comes back whole and shifts what
// follows, so callers shorten it first where the column must hold.
QString L(int n, const QString& x) {
    return x.size() >= n ? x : x + QString(n - x.size(), QLatin1Char(' '));
}
// Pads on the left, for figures. A figure wider than its column is printed in full, not cut.
QString R(int n, const QString& x) {
    return x.size() >= n ? x : QString(n - x.size(), QLatin1Char(' ')) + x;
}
// Puts the same padding on both sides, so an odd remainder leaves the result one column short: 3
// characters centred on 10 get 3 blanks each side, 9 in all.
QString C(int n, const QString& x) {
    if (x.size() >= n) return x;
    const QString pad = B(int((n - x.size()) / 2));
    return pad + x + pad;
}
// Zero or a negative count gives an empty string, so callers can pass a computed margin such as 39
// minus a title's length without a check.
QString B(int n) {
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}
QString D(int n) {
    return n > 0 ? QString(n, QLatin1Char('-')) : QString();
}
QString F(const Currency& x) {
    return x.toString(2);
}

bool hasLayout(Printer printer, int kind) {
    switch (printer) {
    case Printer::Standard:
        // Tests a range, so it relies on the kinds from SalesInvoice to PurchaseReturn being
        // consecutive. A kind placed between them would be accepted here and would also need cases
        // in StdRun::title() and StdRun::run().
        return kind >= SalesInvoice && kind <= PurchaseReturn;
    case Printer::P8X6:
    case Printer::P6X6:
        // Must name the same kinds as the switches in both setup() methods, which decide for
        // themselves and do not call this function.
        return kind == SalesInvoice || kind == GoodsReceived || kind == DeliveryChallan ||
               kind == SalesReturn || kind == Quotation || kind == DeliveryChallanDisc;
    }
    return false;
}

QByteArray layoutStandard(const TextDoc& doc) {
    // The empty braces start the output and both totals afresh, so each call is independent of the
    // one before.
    StdRun r{doc, {}, {}, {}};
    r.run();
    return r.out.bytes();
}

QByteArray layout8X6(const TextDoc& doc) {
    return Frame8X6(doc).run();
}

QByteArray layout6X6(const TextDoc& doc) {
    return Frame6X6(doc).run();
}

// Single entry point for all printers. A kind the chosen printer has no layout for gives an empty
// array, which hasLayout() lets a caller find out beforehand.
QByteArray layout(Printer printer, const TextDoc& doc) {
    switch (printer) {
    case Printer::Standard:
        return layoutStandard(doc);
    case Printer::P8X6:
        return layout8X6(doc);
    case Printer::P6X6:
        return layout6X6(doc);
    }
    return {};
}

} // namespace TextLayouts
