/*
 * Lists the saved documents of one company and year as rows for a search list. Rows picks one
 * query per kind, binds the company, the year and usually the document kind, and turns each record
 * into a key, a number text, a date and, where the kind has them, a status or party name.
 * Documents come from the year connection and party names from the master connection, so the two
 * are joined in memory.
 */
#include "docservices/DocSearch.h"

#include "platform/db/Values.h"

#include <QHash>

namespace DocSearch {

namespace {

// A null number becomes empty text; without the test it would be listed as 0.
QString number(const QVariant& v) {
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Party names of the company's accounts, read once per fill.
QHash<qint32, QString> partyNames(db::Connection& cnMaster, int newId) {
    QHash<qint32, QString> names;
    db::Recordset rs =
        cnMaster.query(QStringLiteral("SELECT ActId, ActName FROM ActMst WHERE NewId = ?"), {newId});
    for (; !rs.eof(); rs.next())
        names.insert(rs.value(0).toInt(), rs.value(1).toString());
    return names;
}

} // namespace

QList<Row> Rows(Kind kind, db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId,
                int docId) {
    QList<Row> out;
    switch (kind) {
    case Kind::Order: {
        // Kind 2 also takes in kind 6, the cancelled orders, through fixed values in the SQL.
        // Other kinds keep a third placeholder, so the parameter list below must grow by one for
        // them and stay at two for kind 2.
        const QString kinds = docId == 2 ? QStringLiteral("DocId IN (2, 6)") : QStringLiteral("DocId = ?");
        QVariantList p{newId, oldId};
        if (docId != 2) p << docId;
        db::Recordset rs =
            cnYear.query(QStringLiteral("SELECT SPOrdId, DocPref, DocNo, DocDate, DocId FROM SPOrd "
                                        "WHERE NewId = ? AND OldId = ? AND %1 "
                                        "ORDER BY DocPref, DocNo, SPOrdId")
                             .arg(kinds),
                         p);
        for (; !rs.eof(); rs.next())
            out.append({rs.value(0).toInt(), rs.value(1).toString() + number(rs.value(2)),
                        db::readDate(rs, 3),
                        rs.value(4).toInt() == 6 ? QStringLiteral("Canceled") : QString(), QString()});
        break;
    }
    case Kind::Document: {
        // One query fetches the names, and the loop then looks them up by Act1Id. An id without an
        // account gives an empty party, and the document is still listed.
        const QHash<qint32, QString> names = partyNames(cnMaster, newId);
        db::Recordset rs = cnYear.query(QStringLiteral("SELECT SPId, DocPref, DocNo, DocDate, Act1Id FROM SP "
                                                       "WHERE NewId = ? AND OldId = ? AND DocId = ? "
                                                       "ORDER BY DocPref, DocNo, SPId"),
                                        {newId, oldId, docId});
        // Two blanks part prefix and number here, so "PI/" and 12 show as "PI/  12"; the other
        // kinds join them directly.
        for (; !rs.eof(); rs.next())
            out.append({rs.value(0).toInt(),
                        rs.value(1).toString() + QStringLiteral("  ") + number(rs.value(2)),
                        db::readDate(rs, 3), QString(), names.value(rs.value(4).toInt())});
        break;
    }
    case Kind::OpenOrder: {
        const QHash<qint32, QString> names = partyNames(cnMaster, newId);
        db::Recordset rs =
            cnYear.query(QStringLiteral("SELECT SPOrdId, DocPref, DocNo, DocDate, ActId FROM SPOrd "
                                        "WHERE NewId = ? AND OldId = ? AND DocId = ? "
                                        "AND trim(OrdIsOpen) = '1' ORDER BY DocPref, DocNo, SPOrdId"),
                         {newId, oldId, docId});
        for (; !rs.eof(); rs.next())
            out.append({rs.value(0).toInt(), rs.value(1).toString() + number(rs.value(2)),
                        db::readDate(rs, 3), QString(), names.value(rs.value(4).toInt())});
        break;
    }
    case Kind::Schedule: {
        // Company and year are tested on the order the schedule belongs to, while the document
        // kind is tested on the schedule itself. The inner join leaves out a schedule whose order
        // is not there.
        db::Recordset rs =
            cnYear.query(QStringLiteral("SELECT s.SPOrdSchId, s.SchPref, s.SchNo, s.SchDate FROM SPOrdSch s "
                                        "JOIN SPOrd o ON o.SPOrdId = s.SPOrdId WHERE o.NewId = ? "
                                        "AND o.OldId = ? AND s.DocId = ? "
                                        "ORDER BY s.SchPref, s.SchNo, s.SPOrdSchId"),
                         {newId, oldId, docId});
        for (; !rs.eof(); rs.next())
            out.append({rs.value(0).toInt(), rs.value(1).toString() + number(rs.value(2)),
                        db::readDate(rs, 3), QString(), QString()});
        break;
    }
    }
    return out;
}

} // namespace DocSearch
