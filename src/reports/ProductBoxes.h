#pragma once
// The product boxes of a report window: a code box, whose tag holds the
// accepted product id, and a combo of product names. Each check accepts the
// product typed in one box and shows it in the other, or says there is none
// (false). `id`, when given, receives the product found (0 for none).
// Database errors are thrown (db::DbError) for the window to show.

#include <QtGlobal>

class QComboBox;
class QLineEdit;

namespace reports {

// An empty code keeps the earlier choice.
bool acceptProductCode(QLineEdit* code, QComboBox* name, qint64* id = nullptr);
// An empty name clears the choice.
bool acceptProductName(QLineEdit* code, QComboBox* name, qint64* id = nullptr);

} // namespace reports
