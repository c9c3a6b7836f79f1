/*
 * Checks a product typed into a form by code or by name against PrdMst and brings the paired box
 * into line with it. Either way the product's id ends up as text in the code box's tag, and a
 * failed lookup empties that tag after a message. Both functions use the global master connection
 * and company id.
 */
#include "reports/ProductBoxes.h"

#include "core/Globals.h"
#include "platform/db/Values.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "reports/ChooserData.h"

#include <QComboBox>
#include <QLineEdit>

namespace reports {

namespace {

bool noProduct(const QString& message, QLineEdit* code) {
    ui::MsgBox(message, ui::mb::Information, QStringLiteral("Validation Message"));
    ui::setTag(code, QString());
    return false;
}

} // namespace

// An empty code is accepted with the tag, the name box and *id left as they were.
bool acceptProductCode(QLineEdit* code, QComboBox* name, qint64* id) {
    using namespace Globals;
    const QString typed = code->text();
    if (typed.trimmed().isEmpty()) return true;
    // Case and outer blanks are ignored, so " ab1 " finds "AB1"; among duplicates the lowest PrdId
    // comes first.
    const qint64 found =
        db::readId(cnMaster.scalar(
                       QStringLiteral("SELECT PrdId FROM PrdMst WHERE NewId = ? AND UPPER(TRIM(PrdCode)) = ? "
                                      "ORDER BY PrdId"),
                       {intNewId, typed.trimmed().toUpper()}),
                   QStringLiteral("PrdMst.PrdId"));
    if (id) *id = found;
    if (found == 0) return noProduct(QStringLiteral("There is no product with this code."), code);
    ui::setTag(code, QString::number(found));
    ui::DropSuspender quiet(name);
    // The list's choice follows the code, so that a name picked earlier is
    // not what the list offers (and Enter takes) next.
    const QString product =
        cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {found}).toString();
    int at = name->findData(found);
    // A product not found by id is looked up by name; if that fails too, index -1 leaves nothing
    // selected.
    if (at < 0) at = name->findText(product, Qt::MatchFixedString);
    name->setCurrentIndex(at);
    // Must follow setCurrentIndex, which replaces the edit text.
    name->setEditText(product);
    return true;
}

// Unlike an empty code, an empty name clears the code, its tag and *id.
bool acceptProductName(QLineEdit* code, QComboBox* name, qint64* id) {
    using namespace Globals;
    const QString typed = name->currentText();
    if (typed.trimmed().isEmpty()) {
        code->clear();
        ui::setTag(code, QString());
        if (id) *id = 0;
        return true;
    }
    const qint64 found = findProductId(cnMaster, intNewId, typed);
    if (id) *id = found;
    if (found == 0) return noProduct(QStringLiteral("There is no product with this name."), code);
    ui::setTag(code, QString::number(found));
    code->setText(
        cnMaster.scalar(QStringLiteral("SELECT PrdCode FROM PrdMst WHERE PrdId = ?"), {found}).toString());
    return true;
}

} // namespace reports
