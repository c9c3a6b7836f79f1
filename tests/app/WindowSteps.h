#pragma once
// What the window tests share: every entry and report window registered, a
// control found by its name, an open list closed, and one step of a window's
// set-up done by the keys a clerk presses.

#include "Fixture.h"
#include "Keys.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "docservices/DocWindow.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/ui/FlexGrid.h"
#include "reports/Register.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <optional>
#include <utility>

namespace testsupport {

// The windows a clerk opens from the menus (and the sales windows), each
// registered by name; the edit/delete password prompt answers the sample's.
inline void registerEntryAndReportWindows() {
    orders::registerWindows();
    invoices::registerWindows();
    requisitions::registerWindows();
    sales::registerWindows();
    reports::registerWindows();
    VLChkRgt::setEdtDelPassPrompt([] { return kSampleEdtDelPass; });
}

// Every window with a date box outside a grid, and what makes its boxes
// usable (the windows a document-kind hand-over opens share these windows'
// boxes; the company window's period box takes keys only while the first
// company is made, which the company tests go through).
inline QList<std::pair<QString, QString>> windowsWithDateBoxes() {
    QList<std::pair<QString, QString>> windows;
    for (const char* w : {"frmPO", "frmPOKMV", "frmBR", "frmSO", "frmQuotRec", "frmPOSch", "frmPur170EX",
                          "frmPur170KMV", "frmDC164", "frmSales165"})
        windows << std::pair{QString::fromLatin1(w), QStringLiteral("new")};
    windows << std::pair{QStringLiteral("FrmBillPass"), QString()};
    for (const char* w : {"RptPendLink", "RptNonPendLink"})
        windows << std::pair{QString::fromLatin1(w), QStringLiteral("pick:CboLink:0")};
    for (const char* w : {"RptSODatewise", "RptSOPrtyWse", "RptSOPrdWse", "RptBillPass", "RptCENVAT",
                          "RptER1", "RptDailyStock", "RptWIPDatewise", "RptWIPPrtyWse", "RptWIPPrdWse",
                          "RptWIPSummary", "RptQuotPrtyWse", "RptQuotPrdWse"})
        windows << std::pair{QString::fromLatin1(w), QString()};
    return windows;
}

// A window whose line amount typed over a quantity gives the line's rate:
// its header set up for line 1 (the step "debtors" included where needed),
// its item grid and the columns of quantity, rate and amount.
struct AmountWindow {
    const char* window;
    const char* header;
    const char* grid;
    int qtyCol, rateCol, amountCol;
};
inline constexpr AmountWindow kAmountWindows[] = {
    {"frmPO", "new box:TxtParty:DST01 pick:CboType:0", "fg", 4, 5, 6},
    {"frmPOKMV", "new box:TxtParty:DST01 pick:CboType:0", "fg", 4, 5, 6},
    {"frmBR", "new box:TxtParty:DST01", "fg", 4, 5, 6},
    {"frmSO", "new box:TxtParty:GBH01 box:TxtCustomer:DST01", "fg", 4, 5, 6},
    {"frmQuotRec", "new box:TxtParty:DST01", "Fg", 3, 5, 6},
    {"frmPur170KMV", "new box:TxtParty:DST01", "Fg", 6, 7, 8},
    {"frmDC164", "new box:TxtParty:GBH01 box:TxtCustomer:SGF01", "Fg", 5, 7, 8},
    // The sales bill's amount typed is its Ass. Value.
    {"frmSales165", "debtors new box:TxtParty:DST01 box:TxtCnge:GBH01 box:TxtCustCode:MAE01", "Fg", 5, 7, 8},
};

// The sample's consignee and customer of a sales bill made debtors.
inline void makeSalesBillPartiesDebtors() {
    Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 5 WHERE ActId IN (32, 33)"));
}

template <typename T> T* childOf(QWidget* w, const QString& name) {
    for (T* c : w->findChildren<T*>())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

inline void closePopup() {
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
}

inline bool within(const QWidget* w, const QWidget* outer) {
    return w && (w == outer || outer->isAncestorOf(w));
}

// One step of a set-up in window `w`: "debtors" (the sales bill's parties
// made debtors), "new" (New, every question answered
// Yes), "box:<name>:<text>" (typed over the box's text, then Tab),
// "pick:<list>:<index>" (the list's item chosen), "cell:<grid>:<row>:<col>:<text>"
// (typed into the cell, then Enter). Whether it was done; none for a step
// of another kind.
inline std::optional<bool> runWindowStep(QWidget* w, const QString& step) {
    const QStringList p = step.split(QLatin1Char(':'));
    const QString& what = p.first();
    if (what == QLatin1String("debtors")) {
        makeSalesBillPartiesDebtors();
        return true;
    }
    if (what == QLatin1String("new")) {
        auto* b = childOf<QPushButton>(w, QStringLiteral("CmdNew"));
        if (!b || !b->isEnabled()) return false;
        b->click();
        settle();
        auto* doc = qobject_cast<docservices::DocWindow*>(w);
        return doc && doc->mode() == docservices::DocMode::New;
    }
    if (what == QLatin1String("box")) {
        QWidget* box = childOf<QWidget>(w, p.value(1));
        if (!box || !box->isEnabled()) return false;
        box->setFocus(Qt::TabFocusReason);
        settle();
        if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
        type(p.value(2));
        press(Qt::Key_Tab);
        closePopup();
        return true;
    }
    if (what == QLatin1String("pick")) {
        auto* list = childOf<QComboBox>(w, p.value(1));
        if (!list || list->count() <= p.value(2).toInt()) return false;
        list->setCurrentIndex(p.value(2).toInt());
        return true;
    }
    if (what == QLatin1String("cell")) {
        auto* g = childOf<ui::FlexGrid>(w, p.value(1));
        if (!g) return false;
        g->setFocus();
        settle();
        g->moveTo(p.value(2).toInt(), p.value(3).toInt());
        type(p.value(4));
        enter();
        closePopup();
        return !g->isEditing();
    }
    return std::nullopt;
}

} // namespace testsupport
