#pragma once
// Top and bottom margins (in lines) of the 8 X 6 and 6 X 6 text prints, one
// Frmt1 row per document kind in the company's margin file.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <optional>

namespace Margins {

struct Entry {
    QString name;
    int docId;
};

// The margin window's document list, as built (not sorted). Two entries
// share kind 87.
const QList<Entry>& documents();

struct Row {
    qint64 frmtId = 0;
    QString name;
    int top = 0, bottom = 0;
};

std::optional<Row> load(db::Connection& cnFmt, int docId);
// Adds or updates the kind's row in one transaction; returns its FrmtId.
// Throws db::DbError after rolling back.
qint64 save(db::Connection& cnFmt, int docId, const QString& name, int top, int bottom);

} // namespace Margins
