/*
 * Lets the user pick a company and year from the system database of a given folder.
 * PickSecondCompany drives it: it clears the hand-over ids, builds the dialog, calls
 * OpenConnection and runs the dialog modally. Showing the dialog fills the tree, and OK stores the
 * choice in m_picked and in the globals before closing. The tree is read over the dialog's own
 * connection, so OpenConnection has to succeed first; without it the tree stays empty.
 */
#include "company/frmSelCompWIP.h"

#include "company/CompanyTreeView.h"
#include "company/FormKit.h"
#include "company/Selection.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/OpenForReading.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

frmSelCompWIP::frmSelCompWIP(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelCompWIP"));
    setWindowTitle(QStringLiteral("Select Company"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    const company::CompanyPicker parts =
        company::buildCompanyPicker(this, &strSelKey, [this] { cmdOk_Click(); });
    TvwNewOld = parts.tree;
    cmdOk = parts.ok;
    cmdCancel = parts.cancel;
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    formkit::place(this, 2500, 1300, 7590, 4920);
}

namespace {

// A busy file in the box every window gives it; anything else critical,
// under `heading` when given.
void showReadError(const db::DbError& e, const QString& heading = {}) {
    if (!LibFun01::ShowIfBusy(e))
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Critical message"), heading);
}

} // namespace

bool frmSelCompWIP::OpenConnection(const QString& folder, const company::OpenFile& open) {
    m_cn.close();
    // A new folder means new rows, so the next showing must fill the tree again.
    m_filled = false;
    const QString path = Paths::inFolder(folder, QStringLiteral("VLSYSDB.MDB"));
    try {
        // A missing file is thrown as a DbError so that it ends like a failed open: connection
        // closed, box shown, false returned.
        if (folder.isEmpty() || path.isEmpty() || !QFileInfo::exists(path))
            throw db::DbError(0, QStringLiteral("The folder holds no system database (VLSYSDB.MDB)."));
        if (open)
            open(m_cn, path, Globals::dbKey());
        else
            db::openOwnFile(m_cn, path, Globals::dbKey());
        datafiles::requireInstalledTables(m_cn, datafiles::FileKind::System);
        return true;
    } catch (const db::DbError& e) {
        m_cn.close();
        showReadError(e, QStringLiteral("The companies of this folder cannot be read:\n%1").arg(folder));
        return false;
    }
}

void frmSelCompWIP::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PopCompTree();
    ensureTds();
}

// Filled once per opened folder, so keys stay unique however often the window is activated.
void frmSelCompWIP::PopCompTree() {
    // m_filled is set only after the whole fill succeeded, so a failed read is tried again at the
    // next showing.
    if (m_filled || !m_cn.isOpen()) return;
    try {
        company::fillCompanyTree(TvwNewOld, company::loadCompanyTree(m_cn));
        TvwNewOld->expandAll();
        m_filled = true;
    } catch (const db::DbError& e) {
        showReadError(e);
    }
    strSelKey.clear();
}

// Works on the current company and year, not on the ones picked here, and does nothing while no
// company is current or cnMaster is closed.
void frmSelCompWIP::ensureTds() {
    if (Globals::intNewId <= 0 || !Globals::cnMaster.isOpen()) return;
    try {
        company::EnsureTdsAccount(Globals::cnMaster, Globals::intNewId, Globals::intOldId, 2);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read);
    }
}

void frmSelCompWIP::cmdOk_Click() {
    const company::PickedYear pick = company::pickedYear(TvwNewOld, strSelKey);
    // Without a year id the dialog stays open, and m_picked and the globals keep their values.
    if (pick.oldId <= 0) {
        ui::MsgBox(QStringLiteral("Please select year."), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return;
    }
    m_picked = pick;
    Globals::intSelNewId = pick.newId;
    Globals::intSelOldId = pick.oldId;
    ensureTds();
    accept();
}

namespace company {

PickedYear PickSecondCompany(const QString& folder, const QString& caption, QWidget* parent,
                             const OpenFile& open) {
    Globals::intSelNewId = 0;
    Globals::intSelOldId = 0;
    frmSelCompWIP dlg(parent ? parent : MDIPur::instance());
    dlg.setWindowTitle(caption);
    if (!dlg.OpenConnection(folder, open)) return {};
    if (dlg.exec() != QDialog::Accepted) return {};
    const PickedYear pick = dlg.picked();
    // Both ids must be positive: newId 0 with oldId 4 comes back as two zeros.
    return pick.newId > 0 && pick.oldId > 0 ? pick : PickedYear{};
}

} // namespace company
