#include "reports/RegisterWindow.h"

#include "core/Globals.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

#include <QRadioButton>

using namespace reports;

namespace {
// The figures file follows the five data files of the report's own tables.
constexpr int kFiguresFile = 5;
} // namespace

SORegister::SORegister(OrderRegister kind, int docId, const Layout& layout, QWidget* parent)
    : RptFrame(layout, DocHandOver{docId, 0, {}}, parent), m_kind(kind) {
    setWindowTitle(registerCaption(kind, docId));
}

SORegister::~SORegister() = default;

void SORegister::handOverTaken() {
    setWindowTitle(registerCaption(m_kind, docId()));
}

bool SORegister::BuildSelFormula(QString* formula) {
    if (registerFile(m_kind, docId()).isEmpty()) {
        ui::MsgBox(QStringLiteral("There is no register of this document type."), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return false;
    }
    *formula =
        registerBaseFormula(DTPFrDt->date(), DTPToDt->date(), Globals::intNewId, Globals::intOldId, docId());
    return true;
}

QString SORegister::reportName() const {
    return registerFile(m_kind, docId());
}

bool SORegister::setOwnFormulas() {
    Cr.setFormulas(7, registerTitleFormula(m_kind, docId(), DTPFrDt->date(), DTPToDt->date()));
    return true;
}

bool SORegister::setDataFiles() {
    using namespace Globals;
    // Line values and nets of the documents in the range, worked out anew at each run.
    // A register run for one party or product needs the lines of that one only.
    const qint64 onlyId = CmbSelected && OptSelected->isChecked() ? chosenId() : 0;
    m_figures.reset(); // the previous run's files go before this run's are written
    auto figures = std::make_unique<FigureFile>();
    const bool ready = prepareFigures(*figures, QStringLiteral("documents"), [&](db::Connection& cn) {
        writeRegisterFigures(cn, cnYear, cnMaster, intNewId, intOldId, docId(), DTPFrDt->date(),
                             DTPToDt->date(), m_kind, onlyId);
        return true;
    });
    if (!ready) return false;
    m_figures = std::move(figures);
    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    for (int i = 2; i <= 4; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(kFiguresFile, m_figures->path());
    return true;
}
