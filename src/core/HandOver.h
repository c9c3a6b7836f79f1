#pragma once
// What an opener gives the report window it opens: the kind of document the
// window serves and, for the print of one document, that document. The
// window keeps it for its life, whatever other windows do meanwhile.

#include <QString>

struct DocHandOver {
    int docId = 0;        // the kind of document (DocIdDef)
    qint32 trnId = 0;     // the row id of the document printed
    QString amtWords;     // its net amount in words
    QString subject = {}; // what the print is called in the status panel ("Purchase Order No. 5")
};

// A window handed a new kind or document while it is open: a window exists
// once, so the opener that brings it forward gives it its own hand-over.
class HandOverTaker {
public:
    virtual ~HandOverTaker() = default;
    virtual void takeHandOver(const DocHandOver& handOver) = 0;
};
