/*
 * Looks up the texts of the order registers in fixed tables and builds their formula strings. A
 * document kind and a window are each turned into a subscript first, so the order of the table
 * entries carries meaning. The functions share no state and can be called in any order.
 */
#include "reports/RegisterBooks.h"

#include "reports/RptCalc.h"

namespace reports {

namespace {

// Index of the kind in the tables below; -1 for a kind without a register.
int kindIndex(int docId) {
    // Document ids have gaps, so they are mapped by hand: 1, 2 and 5 become rows 0, 1 and 2.
    // Callers must test for -1 before using the result as a subscript.
    switch (docId) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 5:
        return 2;
    default:
        return -1;
    }
}

// Relies on the enumerators counting from 0 in the order Datewise, PartyWise, ProductWise. A new
// or moved one needs the same change in each table here.
int windowIndex(OrderRegister window) {
    return static_cast<int>(window);
}

} // namespace

QString registerDesignCaption(OrderRegister window) {
    static const char* const captions[] = {"Date Wise Sales Order Report", "Party wise Sales Order Report",
                                           "Product Wise Sales Order Report"};
    return QString::fromLatin1(captions[windowIndex(window)]);
}

QString registerCaption(OrderRegister window, int docId) {
    static const char* const captions[3][3] = {
        {"Sales Order Report General", "Sales Order Party Wise", "Sales Order Product Wise"},
        {"Purchase Order Report General", "Purchase Order Party Wise", "Purchse Order Product wise"},
        {"Buying Requisition Report General", "Buying Requisition Party wise",
         "Buying Requisition Product wise"},
    };
    const int k = kindIndex(docId);
    // PartyWise with docId 2 reads captions[1][1], "Purchase Order Party Wise".
    return k < 0 ? registerDesignCaption(window) : QString::fromLatin1(captions[k][windowIndex(window)]);
}

QString registerFile(OrderRegister window, int docId) {
    static const char* const sales[] = {"rptSOReport.rpt", "rptPrtyWseSO.rpt", "rptPrdWseSO.rpt"};
    static const char* const purchase[] = {"RptPOReportKMV.rpt", "RptPoPrtyKMV.rpt", "rptPrdWsePO.rpt"};
    const int k = kindIndex(docId);
    if (k < 0) return {};
    // Requisitions (k = 2) share the purchase order files; the title formula tells the two apart.
    return QString::fromLatin1(k == 0 ? sales[windowIndex(window)] : purchase[windowIndex(window)]);
}

QString registerTitle(OrderRegister window, int docId) {
    static const char* const prefixes[] = {"Date Wise ", "Party Wise ", "Product Wise "};
    static const char* const kinds[] = {"Sales Order", "Purchase Order", "Buying Requisition"};
    const int k = kindIndex(docId);
    if (k < 0) return {};
    return QString::fromLatin1(prefixes[windowIndex(window)]) + QString::fromLatin1(kinds[k]) +
           QStringLiteral(" report - from ");
}

QString registerTitleFormula(OrderRegister window, int docId, const QDate& from, const QDate& to) {
    const QString format = QStringLiteral("dd-MM-yyyy");
    // In Qt formats MM is the month and mm the minutes. A date-wise purchase register for April
    // 2024 gets the title "Date Wise Purchase Order report - from 01-04-2024 to 30-04-2024".
    return formulaText(QStringLiteral("RptTitle"), registerTitle(window, docId) + from.toString(format) +
                                                       QStringLiteral(" to ") + to.toString(format));
}

QString registerBaseFormula(const QDate& from, const QDate& to, int newId, int oldId, int docId) {
    // Both end dates are included. The last condition ties each line to its own header.
    return QStringLiteral("{SPOrd.DocDate} >= ") + GetCrDate(from) +
           QStringLiteral(" And {SPOrd.DocDate} <= ") + GetCrDate(to) +
           QStringLiteral("  And {SPOrd.NewId} = ") + QString::number(newId) +
           QStringLiteral(" And {SPOrd.OldId} = ") + QString::number(oldId) +
           QStringLiteral(" And {SPOrd.DocId} = ") + QString::number(docId) +
           QStringLiteral(" And {SPOrd.SPOrdId} = {SPOrdDet.SPOrdId}");
}

} // namespace reports
