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
#include "reports/RptWIPBill.h"
#include "reports/RptWIPDatewise.h"
#include "reports/RptWIPPrdWse.h"
#include "reports/RptWIPPrtyWse.h"
#include "reports/RptWIPSales.h"
#include "reports/RptWIPSummary.h"

namespace reports {

void registerWindows() {
    using WindowRegistry::Kind;
    WindowRegistry::add(QStringLiteral("RptTermMst"), Kind::Separate, [] { return new RptTermMst; });
    WindowRegistry::add(QStringLiteral("RptUnitMst"), Kind::Child, [] { return new RptUnitMst; });
    WindowRegistry::add(QStringLiteral("RptSO"), Kind::Separate, [] { return new RptSO; });
    WindowRegistry::add(QStringLiteral("RptSOSch"), Kind::Separate, [] { return new RptSOSch; });
    WindowRegistry::add(QStringLiteral("RptSODatewise"), Kind::Child, [] { return new RptSODatewise; });
    WindowRegistry::add(QStringLiteral("RptSOPrtyWse"), Kind::Child, [] { return new RptSOPrtyWse; });
    WindowRegistry::add(QStringLiteral("RptSOPrdWse"), Kind::Child, [] { return new RptSOPrdWse; });
    WindowRegistry::add(QStringLiteral("RptPendLink"), Kind::Child, [] { return new RptPendLink; });
    WindowRegistry::add(QStringLiteral("RptNonPendLink"), Kind::Child, [] { return new RptNonPendLink; });
    WindowRegistry::add(QStringLiteral("RptPendLinkDoc"), Kind::Child, [] { return new RptPendLinkDoc; });
    WindowRegistry::add(QStringLiteral("RptBillPass"), Kind::Separate, [] { return new RptBillPass; });
    WindowRegistry::add(QStringLiteral("RptNonPendLinkDoc"), Kind::Child,
                        [] { return new RptNonPendLinkDoc; });
    WindowRegistry::add(QStringLiteral("RptCENVAT"), Kind::Separate, [] { return new RptCENVAT; });
    WindowRegistry::add(QStringLiteral("RptER1"), Kind::Separate, [] { return new RptER1; });
    WindowRegistry::add(QStringLiteral("RptDailyStock"), Kind::Child, [] { return new RptDailyStock; });
    WindowRegistry::add(QStringLiteral("RptWIPDatewise"), Kind::Child, [] { return new RptWIPDatewise; });
    WindowRegistry::add(QStringLiteral("RptWIPPrtyWse"), Kind::Child, [] { return new RptWIPPrtyWse; });
    WindowRegistry::add(QStringLiteral("RptWIPPrdWse"), Kind::Child, [] { return new RptWIPPrdWse; });
    WindowRegistry::add(QStringLiteral("RptWIPSummary"), Kind::Child, [] { return new RptWIPSummary; });
    WindowRegistry::add(QStringLiteral("RptWIPSales"), Kind::Separate, [] { return new RptWIPSales; });
    WindowRegistry::add(QStringLiteral("RptWIPBill"), Kind::Separate, [] { return new RptWIPBill; });
    WindowRegistry::add(QStringLiteral("RptQuotBill"), Kind::Separate, [] { return new RptQuotBill; });
    WindowRegistry::add(QStringLiteral("RptQuotPrtyWse"), Kind::Child, [] { return new RptQuotPrtyWse; });
    WindowRegistry::add(QStringLiteral("RptQuotPrdWse"), Kind::Child, [] { return new RptQuotPrdWse; });
}

QWidget* showModal(const QString& name, const std::function<void(QWidget*)>& setup) {
    return ModalWindow::show(name, setup);
}

} // namespace reports
