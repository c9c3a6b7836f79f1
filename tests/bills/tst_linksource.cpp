// What the two purchase-invoice layouts take into their GRN and LR boxes
// from a bill-family source, by its kind word: they part only for a
// receipt, purchase or return.

#include "bills/LinkSource.h"

#include <QTest>

using namespace bills;

class TestBillsLinkSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grnAndLr_data() {
        QTest::addColumn<bool>("charges");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("billThere");
        QTest::addColumn<QString>("grn"); // "-": not taken
        QTest::addColumn<QString>("lr");  // "-": not taken
        const QString offer = QStringLiteral(" CH/ 7 ");
        for (const bool charges : {false, true}) {
            const QString layout = charges ? QStringLiteral("charges: ") : QStringLiteral("excise: ");
            auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(layout + QString::fromLatin1(name)));
            };
            *row("sale") << charges << QStringLiteral("SALE") << true << QStringLiteral("DC-9")
                         << QStringLiteral("LR-3");
            *row("challan") << charges << QStringLiteral("DLCH") << true << offer << QStringLiteral("LR-3");
            *row("challan without its bill")
                << charges << QStringLiteral("dlch") << false << offer << QStringLiteral("-");
            *row("receipt without its bill")
                << charges << QStringLiteral("PURC") << false << QStringLiteral("-") << QStringLiteral("-");
            *row("other word") << charges << QStringLiteral("QUOT") << true << QStringLiteral("-")
                               << QStringLiteral("-");
        }
        // A receipt, purchase or return: the excise layout takes the source's
        // own number as the GRN and its DC as the LR; the charges layout the
        // DC as the GRN and the LR as the LR.
        for (const char* word : {"MRNS", "PURC", "SLRT", "PRRT"}) {
            QTest::newRow(qPrintable(QStringLiteral("excise: ") + QLatin1String(word)))
                << false << QString::fromLatin1(word) << true << QStringLiteral("CH/7")
                << QStringLiteral("DC-9");
            QTest::newRow(qPrintable(QStringLiteral("charges: ") + QLatin1String(word)))
                << true << QString::fromLatin1(word) << true << QStringLiteral("DC-9")
                << QStringLiteral("LR-3");
        }
    }
    void grnAndLr() {
        QFETCH(bool, charges);
        QFETCH(QString, word);
        QFETCH(bool, billThere);
        QFETCH(QString, grn);
        QFETCH(QString, lr);
        const OfferNumber offer{QStringLiteral(" CH/ "), QStringLiteral("7 "), QDate(2026, 4, 2)};
        SourceBill bill;
        bill.dcNo = QStringLiteral("DC-9");
        bill.dcDate = QDate(2026, 4, 1);
        bill.lrNo = QStringLiteral("LR-3");
        bill.lrDate = QDate(2026, 4, 3);
        bill.poNo = QStringLiteral("PO/4");
        bill.vehNo = QStringLiteral("MH12");
        const HeaderCopy c = InvoiceHeaderFrom(charges ? InvoiceLayout::Charges : InvoiceLayout::Excise,
                                               KindOfWord(word), offer, billThere ? &bill : nullptr);
        QCOMPARE(c.grn, grn != QLatin1String("-"));
        if (c.grn) {
            QCOMPARE(c.grnNo, grn);
            QCOMPARE(c.grnDate, grn == QLatin1String("DC-9") ? bill.dcDate : offer.docDate);
        }
        QCOMPARE(c.fromBill, lr != QLatin1String("-"));
        if (c.fromBill) {
            QCOMPARE(c.lrNo, lr);
            QCOMPARE(c.lrDate, lr == QLatin1String("DC-9") ? bill.dcDate : bill.lrDate);
            QCOMPARE(c.orderNo, bill.poNo);
            QCOMPARE(c.vehicleNo, bill.vehNo);
        }
    }
};

QTEST_GUILESS_MAIN(TestBillsLinkSource)
#include "tst_linksource.moc"
