#pragma once
// The company row of NewMst as the company-information window shows it.

#include "platform/db/Db.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace company {

struct CompField {
    const char* box;    // object name of the window's box
    const char* column; // NewMst column
};
// The 22 columns that have a box, in the window's order.
const QList<CompField>& compInfoFields();

using CompValues = QHash<QString, QString>; // column -> text

// The company's values (Null as empty text); nullopt when there is no row.
std::optional<CompValues> LoadCompany(db::Connection& cnSys, int newId);
// Writes the columns of `values` that have a box, in one transaction. False
// when the company row no longer exists. Throws db::DbError.
bool SaveCompany(db::Connection& cnSys, int newId, const CompValues& values);

} // namespace company
