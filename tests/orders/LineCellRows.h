#pragma once
// Product codes typed into the first line of the quotation and challan grids,
// which commit their cells alike: each window's test runs these rows.

#include "Keys.h"
#include "Prompts.h"

#include "platform/ui/FlexGrid.h"

#include <QTest>

namespace ordertest {

inline void addLineCodeRows() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // empty: no box
    QTest::addColumn<bool>("editing");    // the editor stays open
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown code") << QStringLiteral("ZZ-404")
                                  << QStringLiteral("There is no product with this code!") << true
                                  << QString();
    QTest::newRow("known code") << QStringLiteral("br-6205") << QString() << false
                                << QStringLiteral("BALL BEARING 6205 ZZ");
}

// Types the row's code into the code cell (column 1) of line 1 of `grid`, on
// a document being entered, and checks what the grid shows.
inline void typeLineCode(ui::FlexGrid& grid, int nameCol) {
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(bool, editing);
    QFETCH(QString, name);
    testsupport::Prompts prompts;
    if (!message.isEmpty()) prompts.expect(message);
    grid.setFocus();
    grid.moveTo(1, 1);
    testsupport::settle();
    testsupport::type(code);
    testsupport::enter();
    QVERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    QCOMPARE(prompts.count(), message.isEmpty() ? 0 : 1);
    QCOMPARE(grid.isEditing(), editing);
    QCOMPARE(grid.TextMatrix(1, nameCol), name);
    QCOMPARE(grid.TextMatrix(1, 1), editing ? QString() : code);
}

} // namespace ordertest
