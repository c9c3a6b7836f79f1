// The document number as the status bar and the print hand-over read it.

#include "TestMain.h"
#include "docservices/DocEntry.h"

#include <QTest>

class TestDocEntry : public QObject {
    Q_OBJECT
private slots:
    void numberText_data();
    void numberText();
};

void TestDocEntry::numberText_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("no");
    QTest::addColumn<QString>("text");
    QTest::newRow("no prefix") << QString() << qint64(12) << QStringLiteral("12");
    QTest::newRow("blank prefix") << QStringLiteral("  ") << qint64(3) << QStringLiteral("3");
    QTest::newRow("prefix") << QStringLiteral("PO") << qint64(12) << QStringLiteral("PO/12");
    QTest::newRow("prefix with its slash") << QStringLiteral("PO/") << qint64(12) << QStringLiteral("PO/12");
    QTest::newRow("padded prefix") << QStringLiteral(" BR/ ") << qint64(7) << QStringLiteral("BR/7");
}

void TestDocEntry::numberText() {
    QFETCH(QString, prefix);
    QFETCH(qint64, no);
    QFETCH(QString, text);
    QCOMPARE(docservices::DocNumberText(prefix, no), text);
}

DOCSERVICES_TEST(TestDocEntry)
#include "tst_docentry.moc"
