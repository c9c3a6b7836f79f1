#include "requisitions/frmBR.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "requisitions/RequisitionChain.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <optional>

using namespace orders;
using namespace requisitions::br;

namespace {

const QString kCaption = QStringLiteral("Buying Requisition");
const QString kLinkedCaption = QStringLiteral("Buying Requisition  (Linked)");

const OrderKind kRequisitionKind{kRequisition, &FindRequisition, &LoadRequisition, &ReqExtraDefinitions,
                                 &LatestReqPrefix};

// The company's rounding of the net, read when a net is first worked out; a
// read that fails stops that change (the net is never left unrounded for it)
// and is tried again at the next. A missing or wrong setting is reported once
// for the window, not at every recomputation.
DocChargeEntry::Rounder windowRounder() {
    auto rounder = std::make_shared<std::optional<OnceRounder>>();
    return [rounder](const Currency& net) {
        if (!*rounder) {
            RoundSetting setting;
            try {
                setting = ReadRoundSetting(Globals::cnSysDb, Globals::intNewId);
            } catch (const db::DbError& e) {
                LibFun01::ShowInfoError(2, e);
                throw db::ReadFailed();
            }
            rounder->emplace(std::move(setting),
                             [](const QString& problem) { ui::MsgBox(problem, ui::mb::OKOnly); });
        }
        return (**rounder)(net);
    };
}

} // namespace

frmBR::frmBR(QWidget* parent) : frmPOKMV(parent, kRequisitionKind, windowRounder(), CalcReqTotals) {
    setObjectName(QStringLiteral("frmBR"));
    m_req = std::make_unique<RequisitionDocEntry>(Globals::cnYear, Globals::cnMaster, &OrderWindow::context,
                                                  *m_doc);
    lblOrder->setText(QStringLiteral("Requi No"));
    m_buttons.cmdCancel->setText(QStringLiteral("&Cancel"));
    // The order's own controls have no place on a requisition.
    for (const char* name :
         {"CboType", "lblCapType", "DTPEffective", "lblCapEffective", "ChOpen", "cmdCanPO"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name))) {
            w->hide();
            w->setEnabled(false);
        }
    // The value column runs past the grid's right edge: a figure aligned right there is out of sight.
    fgExtra->setColAlignment(2, ui::GridAlign::Left);
    fitCaptions();
    // Numbering and the caption follow the requisition's own entry from here on.
    clearDocument();
}

// The whole "Load from Lin&k" shows, and "Rounded Net :" stands before the
// rounded net clear of the buttons: the vendor name gives the link button the
// width it needs, and the window opens as much wider as the caption needs.
void frmBR::fitCaptions() {
    if (const int need = CmdLink->sizeHint().width() - CmdLink->width(); need > 0) {
        CboParty->resize(CboParty->width() - need, CboParty->height());
        CmdLink->setGeometry(CmdLink->x() - need, CmdLink->y(), CmdLink->width() + need, CmdLink->height());
    }
    auto* rounded = findChild<QLabel*>(QStringLiteral("LblRndNet"));
    if (!rounded) return;
    auto* caption = new QLabel(QStringLiteral("Rounded Net :"), this);
    caption->setObjectName(QStringLiteral("lblCapRndNet"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int gap = ui::Twips::toPx(60);
    const int width = caption->sizeHint().width();
    caption->setGeometry(rounded->x() - gap - width, rounded->y(), width, rounded->height());
    int buttonsRight = 0;
    for (QWidget* b : buttonChain())
        if (b && !b->isHidden() && b->geometry().bottom() >= caption->y() &&
            b->y() <= caption->geometry().bottom())
            buttonsRight = qMax(buttonsRight, b->geometry().right());
    growWith(caption, docservices::MoveDown | docservices::MoveRight);
    if (const int wider = buttonsRight + gap - caption->x(); wider > 0) {
        resize(this->width() + wider, height());
        setMinimumSize(size());
    }
}

// A stored requisition on screen is only looked at: New waits for Cancel or
// a number not yet taken.
bool frmBR::ShowDocument(qint32 spOrdId) {
    if (!frmPOKMV::ShowDocument(spOrdId)) return false;
    m_buttons.cmdNew->setEnabled(false);
    return true;
}

frmBR::~frmBR() = default;

void frmBR::setCaption() {
    setWindowTitle(head().sttsId.trimmed() == kFromLinks ? kLinkedCaption : kCaption);
}

void frmBR::newOwn() {
    frmPOKMV::newOwn();
    setCaption();
}

void frmBR::showHeader(const OrderHeader& h) {
    frmPOKMV::showHeader(h);
    setCaption();
}

std::optional<int> frmBR::printKind() {
    std::optional<StoredNumber> n;
    try {
        n = ReadReqNumber(Globals::cnYear, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return std::nullopt;
    }
    if (!n) return std::nullopt;
    return n->docId;
}

// A discount or tax value typed over a zero base is refused here, before the
// line takes it: no rate can be worked back from it.
ui::GridCommitResult frmBR::commitCell(ui::FlexGrid& grid, ui::GridCommit& c) {
    const LineColumns& k = orderEntry().columns();
    const int r = c.row - 1;
    if (&grid == fg && (c.col == k.discVal || c.col == k.staxVal) && r >= 0 && r < orderEntry().rows.size()) {
        OrderLine probe = orderEntry().rows[r];
        const int col = c.col == k.discVal ? int(ColDiscVal) : int(ColSTaxVal);
        if (refused(ValidCol(probe, col, Num(c.text), head().sttsId == kFromLinks)))
            return ui::GridCommitResult::Refuse;
    }
    return frmPOKMV::commitCell(grid, c);
}
