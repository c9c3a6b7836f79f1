#pragma once
// The document print formats of a company: which report definition file and
// heading (graphics row, OldId 1) and which text format (text row, OldId 2)
// apply to each printable document kind. The choices come from FormList and
// FrmtList of the data-settings file; the rows live in PrnFrmt of the
// company's form-definition file.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <optional>

namespace PrintFormats {

constexpr int GraphicsRow = 1;
constexpr int TextRow = 2;

struct Form {
    qint64 formListId = 0;
    qint64 docId = 0;
    QString erpDocType;
    QString name;
};

struct Format {
    qint64 frmtListId = 0;
    qint64 docId = 0;
    QString usrName;
    QString fileName; // FrmtName: a bare file name in the program folder
    QString description;
    QString heading; // DocName
};

// Every FormList row, in table order.
QList<Form> forms(db::Connection& cnDatSet);
// The document of that name (trimmed, any letter case).
std::optional<Form> findForm(db::Connection& cnDatSet, const QString& name);
// The formats of a document kind: "W" graphics, "T" text; table order.
QList<Format> formats(db::Connection& cnDatSet, qint64 docId, const QString& winText);
// The first graphics format of that name (trimmed, any case) among the
// formats of document kind `docId`, in table order.
std::optional<Format> findFormat(db::Connection& cnDatSet, qint64 docId, const QString& usrName);
std::optional<Format> formatById(db::Connection& cnDatSet, qint64 frmtListId);
// FrmtListId of the company's row of that kind; 0 when there is none.
qint64 currentFormatId(db::Connection& cnFormDef, int newId, qint64 docId, int rowKind);

struct Choice {
    int newId = 0;
    Form form;
    std::optional<Format> graphics;     // none: an existing graphics row stays as it is
    std::optional<qint64> textFormatId; // none: the text row is removed
};

// Writes the choice in one transaction on cnFormDef; a failure rolls back
// and throws db::DbError. A stored file name that is not a bare name is
// refused (DbError) before anything is written.
void save(db::Connection& cnFormDef, db::Connection& cnDatSet, const Choice& choice);

} // namespace PrintFormats
