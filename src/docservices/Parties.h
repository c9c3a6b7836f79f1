#pragma once
// Party look-ups of the entry windows: the list of parties by name and the
// typed code or name. The lists and the typed look-ups accept the same group
// types, employee groups spelt either "EMPY" or "EMPLY", so that a party
// chosen from a list is always accepted. Every value is bound.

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

// ASST, LIAB, EMPY, EMPLY, PRTY, CASH
const QStringList& partyGroupTypes();
// True for a group type of the party lists ("EMPY" and "EMPLY" alike).
bool isPartyGroupType(const QString& groupType);

// The company's parties by ActName.
QList<Party> List(db::Connection& cnMaster, int newId);
// A party of the company by code or by name, compared trimmed and without
// regard to case; nullopt when none, or when the account is not a party.
std::optional<Party> ByCode(db::Connection& cnMaster, int newId, const QString& code);
std::optional<Party> ByName(db::Connection& cnMaster, int newId, const QString& name);
// The account by id when it is a party of the company.
std::optional<Party> ById(db::Connection& cnMaster, int newId, qint32 actId);

} // namespace Parties
