/*
 * Couples the names of the report windows with the functions that make them, and shows a window by
 * its name. The registry is given functions rather than windows, so registering builds no report
 * window. Callers need just a string and, for some windows, a DocHandOver, which keeps the report
 * classes out of their includes. registerWindows has to run before the first showModal, since the
 * name is looked up there.
 */
#include "reports/Register.h"

#include "core/MDIPur.h"
#include "core/ModalWindow.h"
#include "core/WindowRegistry.h"
#include "reports/RptBillPass.h"
#include "reports/RptCENVAT.h"
#include "reports/RptDailyStock.h"
#include "reports/RptER1.h"
#include "reports/RptPendLink.h"
#include "reports/RptPendLinkDoc.h"
#include "reports/RptQuotBill.h"
#include "reports/RptQuotPrdWse.h"
#include "reports/RptQuotPrtyWse.h"
#include "reports/RptSO.h"
#include "reports/RptSODatewise.h"
#include "reports/RptSOPrdWse.h"
#include "reports/RptSOPrtyWse.h"
#include "reports/RptSOSch.h"
#include "reports/RptTermMst.h"
#include "reports/RptUnitMst.h"
#include "reports/RptUserMst.h"
#include "reports/RptWIPBill.h"
#include "reports/RptWIPDatewise.h"
#include "reports/RptWIPPrdWse.h"
#include "reports/RptWIPPrtyWse.h"
#include "reports/RptWIPSales.h"
#include "reports/RptWIPSummary.h"

namespace reports {

// The names are plain text that the compiler cannot check against the callers, so renaming one
// means changing each place that opens it. The makers capture nothing and return a fresh window
// from new, which the code calling the maker has to take over.
void registerWindows() {
    using WindowRegistry::Kind;
    WindowRegistry::add(QStringLiteral("RptTermMst"), Kind::Separate, [] { return new RptTermMst; });
    WindowRegistry::add(QStringLiteral("RptUnitMst"), Kind::Child, [] { return new RptUnitMst; });
    WindowRegistry::add(QStringLiteral("RptUserMst"), Kind::Separate, [] { return new RptUserMst; });
    // This maker passes the hand-over whole, so the window gets the document itself and not the
    // document kind alone. The makers in this table that do so are all registered as Separate.
    WindowRegistry::add(QStringLiteral("RptSO"), Kind::Separate,
                        [](const DocHandOver& h) { return new RptSO(h); });
    WindowRegistry::add(QStringLiteral("RptSOSch"), Kind::Separate,
                        [](const DocHandOver& h) { return new RptSOSch(h); });
    // Just the document kind goes on: a register lists the documents of a date range, so it needs
    // no single document. One class thus serves several kinds; docId 2, for instance, gives the
    // purchase order caption and report file.
    WindowRegistry::add(QStringLiteral("RptSODatewise"), Kind::Child,
                        [](const DocHandOver& h) { return new RptSODatewise(h.docId); });
    WindowRegistry::add(QStringLiteral("RptSOPrtyWse"), Kind::Child,
                        [](const DocHandOver& h) { return new RptSOPrtyWse(h.docId); });
    WindowRegistry::add(QStringLiteral("RptSOPrdWse"), Kind::Child,
                        [](const DocHandOver& h) { return new RptSOPrdWse(h.docId); });
    WindowRegistry::add(QStringLiteral("RptPendLink"), Kind::Child, [] { return new RptPendLink; });
    // No include above is named after this class, so it comes in through one of the other report
    // headers.
    WindowRegistry::add(QStringLiteral("RptNonPendLink"), Kind::Child, [] { return new RptNonPendLink; });
    WindowRegistry::add(QStringLiteral("RptPendLinkDoc"), Kind::Child, [] { return new RptPendLinkDoc; });
    WindowRegistry::add(QStringLiteral("RptBillPass"), Kind::Separate,
                        [](const DocHandOver& h) { return new RptBillPass(h); });
    WindowRegistry::add(QStringLiteral("RptNonPendLinkDoc"), Kind::Child,
                        [] { return new RptNonPendLinkDoc; });
    WindowRegistry::add(QStringLiteral("RptCENVAT"), Kind::Separate, [] { return new RptCENVAT; });
    WindowRegistry::add(QStringLiteral("RptER1"), Kind::Separate, [] { return new RptER1; });
    WindowRegistry::add(QStringLiteral("RptDailyStock"), Kind::Child, [] { return new RptDailyStock; });
    WindowRegistry::add(QStringLiteral("RptWIPDatewise"), Kind::Child,
                        [](const DocHandOver& h) { return new RptWIPDatewise(h.docId); });
    WindowRegistry::add(QStringLiteral("RptWIPPrtyWse"), Kind::Child,
                        [](const DocHandOver& h) { return new RptWIPPrtyWse(h.docId); });
    WindowRegistry::add(QStringLiteral("RptWIPPrdWse"), Kind::Child,
                        [](const DocHandOver& h) { return new RptWIPPrdWse(h.docId); });
    WindowRegistry::add(QStringLiteral("RptWIPSummary"), Kind::Child,
                        [](const DocHandOver& h) { return new RptWIPSummary(h.docId); });
    WindowRegistry::add(QStringLiteral("RptWIPSales"), Kind::Separate,
                        [](const DocHandOver& h) { return new RptWIPSales(h); });
    WindowRegistry::add(QStringLiteral("RptWIPBill"), Kind::Separate,
                        [](const DocHandOver& h) { return new RptWIPBill(h); });
    WindowRegistry::add(QStringLiteral("RptQuotBill"), Kind::Separate,
                        [](const DocHandOver& h) { return new RptQuotBill(h); });
    WindowRegistry::add(QStringLiteral("RptQuotPrtyWse"), Kind::Child, [] { return new RptQuotPrtyWse; });
    WindowRegistry::add(QStringLiteral("RptQuotPrdWse"), Kind::Child, [] { return new RptQuotPrdWse; });
}

QWidget* showModal(const QString& name, const std::function<void(QWidget*)>& setup) {
    return ModalWindow::show(name, setup);
}

// The type of the second argument picks the overload: a DocHandOver leads here, a lambda to the
// form above. `setup` may be left out in both and is then passed on as an empty function.
QWidget* showModal(const QString& name, const DocHandOver& doc, const std::function<void(QWidget*)>& setup) {
    return ModalWindow::show(name, doc, setup);
}

} // namespace reports
