#pragma once
// A challan of another company of the installation copied into the challan
// being entered: its reference fields and its lines, each product, packing
// kind and unit matched by name to the current company's masters. The other
// company's files are opened read-only through connections of their own,
// once for each copy, and closed again after it.

#include "docservices/DocEntry.h"
#include "platform/db/Db.h"
#include "sales/ChallanEntry.h"
#include "sales/ChallanMatch.h"
#include "utilities/Import.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sales {

// Where the other challan lives and where its lines are matched.
struct CopyRequest {
    QString folder; // the program folder holding both companies
    int srcNewId = 0;
    int srcOldId = 0;
    db::Key key;
    db::Connection* cnMaster = nullptr; // the current company's masters
    int newId = 0;                      // the current company
    QString dcNo;                       // prefix followed by number, as typed
    qint32 srcSpId = 0;                 // the challan chosen among those dcNo names; 0: none yet
};

struct CopiedChallan {
    enum Status {
        Copied,         // header and every line
        NotFound,       // no challan of that prefix and number
        Ambiguous,      // the number names more than one challan (matches): the user chooses
        ProductMissing, // stopped at a line whose product the current company lacks
        Failed,         // the other company's files could not be read
    } status = Failed;
    qint32 srcSpId = 0;
    QDate docDate;
    QString invNo;
    QDate invDate;
    QString orderNo;
    QDate orderDate;
    QString lrNo;
    QDate lrDate;
    QString vehicleNo, transport;
    QList<ChallanLine> lines;    // the lines copied (up to the missing product)
    QString missingProduct;      // its name in the other company
    QList<ChallanMatch> matches; // Ambiguous: the challans the number names
    QString message, title;
    docservices::Tone tone = docservices::Tone::Plain;
};

// The other company's files one copy reads: its company list and masters,
// and the chosen year's file. Open from the first CopyChallan that uses it
// (the number typed, then the user's choice among the challans it names)
// until it is closed or goes.
class ChallanSource {
public:
    bool isOpen() const { return m_year.isOpen(); }
    void close();

private:
    friend CopiedChallan CopyChallan(ChallanSource& source, const CopyRequest& req);
    int m_newId = 0, m_oldId = 0;
    QString m_folder;
    utilities::ImportSource m_files;
    db::Connection m_year;
};

// Copies the challan `req` names through `source`, which is opened for the
// request's company and year when it is not open for them.
CopiedChallan CopyChallan(ChallanSource& source, const CopyRequest& req);
// The same through files opened for this copy alone.
CopiedChallan CopyChallan(const CopyRequest& req);

// "NAME\n (From 01/Apr/2026  To 31/Mar/2027)" for the chosen company and
// year, read on the folder's system database; empty when it holds neither.
QString SourceCaption(db::Connection& cnSysDb, int newId, int oldId);

} // namespace sales
