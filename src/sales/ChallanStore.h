#pragma once
// Delivery challans in the year file: numbering, the series, the display of
// a stored challan, its use by later documents (a sales bill naming it, link
// steps drawing on it), the delete, and the masters its grid reads. Every
// read keeps to the company, year and kind 164; every value is bound.

#include "docservices/DocEntry.h"
#include "orders/OrderLookups.h"
#include "platform/db/Db.h"
#include "sales/ChallanEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace sales {

struct ChallanContext {
    int newId = 0;
    int oldId = 0;
    int userId = 0;
    int locId = 0;
    QString engnDat;
    QString sttsId = QStringLiteral("1"); // SF1.SttsId
};

// ---- numbering and finding

// The prefix of the latest-dated challan of the year; "" when none.
QString ProposePrefix(db::Connection& cnYear, const ChallanContext& ctx);
// Highest number of the prefix plus one (1 when none); prefixes compare trimmed, any case.
// A db::DbError when the series has no number left.
qint64 ProposeDocNo(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix);
// The challan with that prefix and number; 0 when none.
qint32 FindChallan(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix, qint64 docNo);

struct ChallanRef {
    qint32 spId = 0;
    qint64 docNo = 0;
};
// The challans the arrows step through: those of the prefix, or all when it is empty.
QList<ChallanRef> BrowseList(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix);

// A stored challan with its lines by serial, and the rows it posted.
struct StoredChallan {
    ChallanDoc doc;
    qint32 sf1Id = 0;
    qint32 mdlDefMId = 0;
    qint32 lnkTrn1Id = 0;
};
// nullopt when the company and year hold no challan of that key, or it has
// no lines. Throws db::DbError.
std::optional<StoredChallan> LoadChallan(db::Connection& cnYear, db::Connection& cnMaster,
                                         const ChallanContext& ctx, qint32 spId);

// ---- edit and delete rules

struct ChallanUse {
    bool billed = false;       // a sales bill names the challan (DCGRN)
    bool drawn = false;        // a later document took lines through links
    bool forbidEdit = false;   // drawn, and a step out of challans says BaseEdit 2 or 4
    bool forbidDelete = false; // drawn, and a step says BaseEdit 1 or 4
};
ChallanUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const ChallanContext& ctx, qint32 spId);

struct ChallanResult {
    bool ok = false;
    QString message;
    QString title; // empty: the application's title
    docservices::Tone tone = docservices::Tone::Plain;
    QString detail; // what the window adds below the message (which product, how much)
};
ChallanResult CheckEdit(const QString& sttsId, const ChallanUse& use);
ChallanResult CheckDelete(const ChallanUse& use);

// Removes the challan with its lines, stock rows, posting link, link offers
// and its own link record, after checking the refusals again inside the
// transaction. What later documents recorded about it stays.
ChallanResult DeleteChallan(db::Connection& cnYear, db::Connection& cnMaster, const ChallanContext& ctx,
                            qint32 spId, const std::optional<docservices::DocNumber>& shown = std::nullopt);

// ---- save

struct ChallanSaveRequest {
    ChallanDoc doc;
    bool isNew = true;   // a new challan with a new number, else doc.header.spId
    qint32 agQDefId = 0; // the link step its lines were taken through
    // An edit: the challan as it was shown (see bills::SaveRequest::shown).
    std::optional<docservices::DocNumber> shown;
    // The offers the lines were picked from, as listed (docservices::DocEntry::picked).
    QHash<qint32, docservices::DocNumber> picked;
};

struct ChallanSaveResult : ChallanResult {
    qint32 spId = 0;
    QString docPref;
    qint64 docNo = 0;
    bool renumbered = false; // the typed number was taken meanwhile
    int line = 0;            // the line a refusal names, from 1; 0 for none
};

// Writes the challan in one transaction: header, lines, stock entry, posting
// link, its link offer to later documents and, for one built from links, its
// link record. Any failure rolls everything back and says why.
ChallanSaveResult SaveChallan(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                              const ChallanContext& ctx, const ChallanSaveRequest& req);

// ---- header of a challan built from links

// What the source document of the first picked line gives the header; each
// field is set only when the source kind provides it.
struct LinkSourceHeader {
    std::optional<QString> orderNo, invNo, dcNo, lrNo, vehicleNo, transport, jobName, color;
    std::optional<QDate> orderDate, invDate, lrDate;
    std::optional<qint32> custId;
};
LinkSourceHeader ReadLinkSource(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id);

// ---- company settings

struct ChallanSettings {
    bool strict = false; // the optional header fields are mandatory
    QString note;
};
ChallanSettings ReadSettings(db::Connection& cnMaster, int newId);

// ---- masters

class DbChallanLookups : public ChallanLookups {
public:
    DbChallanLookups(db::Connection& cnMaster, int newId) : m_orders(cnMaster, newId), m_cn(cnMaster) {}

    std::optional<orders::ProductInfo> productByCode(const QString& code) override {
        return m_orders.productByCode(code);
    }
    std::optional<orders::ProductInfo> productByName(const QString& name) override {
        return m_orders.productByName(name);
    }
    std::optional<orders::ProductInfo> productById(qint32 prdId) override {
        return m_orders.productById(prdId);
    }
    Currency prdTax(qint32 prdId, const QDate& date, const Currency& base, int taxId) override {
        return m_orders.prdTax(prdId, date, base, taxId);
    }
    // The account's sale rate of the product, else the general one, else 0.
    Currency prdRate(const QDate& date, qint32 prdId, qint32 actId) override {
        return m_orders.prdRate(date, prdId, actId);
    }
    Currency purchaseRate(const QDate& date, qint32 prdId, qint32 actId) override {
        return m_orders.purchaseRate(date, prdId, actId);
    }
    std::optional<orders::NamedId> unitByName(const QString& name) override {
        return m_orders.unitByName(name);
    }
    std::optional<orders::NamedId> termByName(const QString& name) override {
        return m_orders.termByName(name);
    }
    std::optional<orders::NamedId> packByName(const QString& text) override;

private:
    orders::DbOrderLookups m_orders;
    db::Connection& m_cn;
};

} // namespace sales
