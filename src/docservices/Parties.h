#pragma once
// Party look-ups of the entry and report windows: the list of parties by
// name and the typed code or name. Each takes the group types (ActGrpType)
// its field accepts; a window fills a list and looks up its field with the
// same types, so that what a list offers is always accepted. Employee groups
// are spelt either "EMPY" or "EMPLY"; the type lists hold both. Every value
// is bound.

#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Parties {

struct Party {
    qint32 actId = 0;
    QString name;
    QString code;
    qint32 grpId = 0;
};

// The parties of the purchase, order and sales windows: ASST, LIAB, EMPY,
// EMPLY, PRTY, CASH.
const QStringList& partyGroupTypes();
// The sales bill's consignee and customer: ASST, LIAB, SUPL, CUST, EMPY,
// EMPLY, CASH.
const QStringList& consigneeGroupTypes();
// True when the group type (trimmed, any case) is one of `accepted`.
bool isPartyGroupType(const QString& groupType, const QStringList& accepted = partyGroupTypes());

// The company's accounts of the accepted group types by ActName.
QList<Party> List(db::Connection& cnMaster, int newId, const QStringList& accepted = partyGroupTypes());
// An account of the company by code or by name, compared trimmed and without
// regard to case; nullopt when none, or when its group type is not accepted.
std::optional<Party> ByCode(db::Connection& cnMaster, int newId, const QString& code,
                            const QStringList& accepted = partyGroupTypes());
std::optional<Party> ByName(db::Connection& cnMaster, int newId, const QString& name,
                            const QStringList& accepted = partyGroupTypes());
// The account by id when it is of the company and of an accepted group type.
std::optional<Party> ById(db::Connection& cnMaster, int newId, qint32 actId,
                          const QStringList& accepted = partyGroupTypes());
// The account by id when it is of the company, whatever its group: what a
// stored document or its source names is shown as it is.
std::optional<Party> Held(db::Connection& cnMaster, int newId, qint32 actId);

} // namespace Parties
