/*
 * Lists the printable documents and their formats, and stores which formats a company uses. Forms
 * and formats are read from FormList and FrmtList on the data-settings connection, while the
 * choice is kept in PrnFrmt on the form-definition connection. A caller typically finds a form,
 * picks among the formats of its docId and passes both to save in a Choice. PrnFrmt holds up to
 * two rows per company and document that matter here, told apart by the row kind in OldId.
 */
#include "utilities/PrintFormats.h"

#include "core/Paths.h"
#include "platform/db/Values.h"

namespace PrintFormats {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The values fill the struct by position, so their order must follow the fields of Form.
Form formOf(const db::Recordset& rs) {
    return {db::readId(rs, QStringLiteral("FormListId")), db::readId(rs, QStringLiteral("DocId")),
            text(rs[QStringLiteral("ERPDocType")]), text(rs[QStringLiteral("FormUsrName")])};
}

// Also filled by position: the user's name for the format, then the file name, the description and
// the heading taken from DocName.
Format formatOf(const db::Recordset& rs) {
    return {db::readId(rs, QStringLiteral("FrmtListId")), db::readId(rs, QStringLiteral("DocId")),
            text(rs[QStringLiteral("FrmtUsrName")]),      text(rs[QStringLiteral("FrmtName")]),
            text(rs[QStringLiteral("FrmtDesc")]),         text(rs[QStringLiteral("DocName")])};
}

// The callers append their WHERE or ORDER BY directly, so the blank at the end is needed. The same
// holds for kFrmtCols.
const QString kFormCols = QStringLiteral("SELECT FormListId, DocId, ERPDocType, FormUsrName FROM FormList ");
const QString kFrmtCols =
    QStringLiteral("SELECT FrmtListId, DocId, FrmtUsrName, FrmtName, FrmtDesc, DocName FROM FrmtList ");

// Throws the same error type as a failed query, naming the column, so callers need only one kind
// of error handling.
void checkFileName(const QString& name) {
    if (!Paths::isBareName(name))
        throw db::DbError(-1,
                          QStringLiteral("The format file name \"%1\" is not a plain file name.").arg(name),
                          QStringLiteral("FrmtList.FrmtName"));
}

// The row of that kind, added with the next key when missing; returns its key.
qint64 ensureRow(db::Connection& cn, int newId, qint64 docId, int rowKind, bool* added) {
    // Company, document and row kind together identify the row, with the kind held in OldId.
    const QVariant id =
        cn.scalar(QStringLiteral("SELECT PrnFrmtId FROM PrnFrmt WHERE DocId = ? AND NewId = ? AND OldId = ?"),
                  {docId, newId, rowKind});
    *added = id.isNull();
    if (!*added) return db::readId(id, QStringLiteral("PrnFrmt.PrnFrmtId"));
    const qint64 key = db::nextKey(cn, QStringLiteral("PrnFrmt"), QStringLiteral("PrnFrmtId"));
    // Only the identifying columns are filled here. The caller's UPDATE sets the rest within the
    // same transaction.
    cn.execute(QStringLiteral("INSERT INTO PrnFrmt (PrnFrmtId, NewId, OldId, DocId) VALUES (?, ?, ?, ?)"),
               {key, newId, rowKind, docId});
    return key;
}

} // namespace

QList<Form> forms(db::Connection& cnDatSet) {
    QList<Form> out;
    for (db::Recordset rs = cnDatSet.query(kFormCols + QStringLiteral("ORDER BY rowid")); !rs.eof();
         rs.next())
        out << formOf(rs);
    return out;
}

std::optional<Form> findForm(db::Connection& cnDatSet, const QString& name) {
    // Both sides are trimmed and folded alike, so " invoice " finds "Invoice". The connection has
    // to provide the fold function, which is not built into SQLite.
    db::Recordset rs =
        cnDatSet.query(kFormCols + QStringLiteral("WHERE fold(trim(FormUsrName)) = ? ORDER BY rowid LIMIT 1"),
                       {db::fold(name.trimmed())});
    if (rs.eof()) return std::nullopt;
    return formOf(rs);
}

// The winText value is compared exactly as given, without folding. A kind that has no formats
// gives an empty list.
QList<Format> formats(db::Connection& cnDatSet, qint64 docId, const QString& winText) {
    QList<Format> out;
    for (db::Recordset rs = cnDatSet.query(
             kFrmtCols + QStringLiteral("WHERE DocId = ? AND WinText = ? ORDER BY rowid"), {docId, winText});
         !rs.eof(); rs.next())
        out << formatOf(rs);
    return out;
}

std::optional<Format> findFormat(db::Connection& cnDatSet, qint64 docId, const QString& usrName) {
    db::Recordset rs = cnDatSet.query(
        kFrmtCols + QStringLiteral("WHERE DocId = ? AND WinText = 'W' AND fold(trim(FrmtUsrName)) = ? "
                                   "ORDER BY rowid LIMIT 1"),
        {docId, db::fold(usrName.trimmed())});
    if (rs.eof()) return std::nullopt;
    return formatOf(rs);
}

// Looks by key alone, so the result may be a graphics or a text format of any document.
std::optional<Format> formatById(db::Connection& cnDatSet, qint64 frmtListId) {
    db::Recordset rs = cnDatSet.query(kFrmtCols + QStringLiteral("WHERE FrmtListId = ?"), {frmtListId});
    if (rs.eof()) return std::nullopt;
    return formatOf(rs);
}

// Gives 0 both when the row is missing and when it exists with a Null format.
qint64 currentFormatId(db::Connection& cnFormDef, int newId, qint64 docId, int rowKind) {
    const QVariant v = cnFormDef.scalar(
        QStringLiteral("SELECT FrmtListId FROM PrnFrmt WHERE NewId = ? AND OldId = ? AND DocId = ?"),
        {newId, rowKind, docId});
    return v.isNull() ? 0 : db::readId(v, QStringLiteral("PrnFrmt.FrmtListId"));
}

// Both file names are checked before the transaction opens, so a refused name leaves PrnFrmt
// untouched. The formats are read on one connection and the choice is written on the other, and
// only the latter is covered by the transaction.
void save(db::Connection& cnFormDef, db::Connection& cnDatSet, const Choice& c) {
    std::optional<Format> text;
    if (c.textFormatId) {
        text = formatById(cnDatSet, *c.textFormatId);
        if (text) checkFileName(text->fileName);
    }
    if (c.graphics) checkFileName(c.graphics->fileName);

    db::Transaction tx(cnFormDef);
    bool added = false;
    // Without a graphics choice this block is passed over, whereas a missing text choice further
    // down removes the text row.
    if (c.graphics) {
        const qint64 key = ensureRow(cnFormDef, c.newId, c.form.docId, GraphicsRow, &added);
        cnFormDef.execute(
            QStringLiteral("UPDATE PrnFrmt SET DocId = ?, ERPDocType = ?, FrmtName = ?, FrmtListId = ?, "
                           "FormListId = ?, RptHdng = ? WHERE PrnFrmtId = ?"),
            {c.form.docId, c.form.erpDocType, c.graphics->fileName, c.graphics->frmtListId, c.form.formListId,
             c.graphics->heading, key});
    }
    // An id that has no row in FrmtList is still stored, with an empty file name beside it. The
    // text row gets no heading or document type, unlike the graphics row.
    if (c.textFormatId) {
        const qint64 key = ensureRow(cnFormDef, c.newId, c.form.docId, TextRow, &added);
        cnFormDef.execute(
            QStringLiteral("UPDATE PrnFrmt SET FrmtName = ?, FrmtListId = ?, FormListId = ? "
                           "WHERE PrnFrmtId = ?"),
            {text ? QVariant(text->fileName) : QVariant(QString()), *c.textFormatId, c.form.formListId, key});
    } else {
        // Matches nothing when the company has no text row, so repeating the same choice does no
        // harm.
        cnFormDef.execute(QStringLiteral("DELETE FROM PrnFrmt WHERE DocId = ? AND NewId = ? AND OldId = ?"),
                          {c.form.docId, c.newId, TextRow});
    }
    tx.commit();
}

} // namespace PrintFormats
