#pragma once
// Accounts of a company (ActMst) with their details (ActDet): the id of a new
// account, the checks before a save, the save, the usage check and the
// delete. Ids up to 30 belong to the fixed accounts.

#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ActMaster {

constexpr qint32 kLastReserved = 30;

// ActDet text columns in the order of the window's boxes.
const QStringList& detailColumns();
// Width limit of each detail column (same order).
const QList<int>& detailWidths();

// Party type words of MType 1..4.
const QStringList& mTypeWords();
QString mTypeText(const QVariant& mType); // 1 "Manufacturer" ...; other values as they are; Null ""
int mTypeOf(const QString& word);         // 0 for a word not in the list

struct Account {
    qint32 actId = 0;
    QString name;
    QString code;
    qint32 grpId = 0;
    QStringList details; // one text per detailColumns()
    QString mType;       // the type box's text
};

// Highest ActId of every company plus one, at least 31.
qint32 ProposeId(db::Connection& cnMaster);

enum class Check { Ok, NoName, NoGroup, NameTaken, CodeTaken };
Check Validate(db::Connection& cnMaster, int newId, const Account& a);
QString checkMessage(Check c);

enum class SaveResult { Saved, Refused, Gone };
// Writes the account and its detail row in one transaction. A new account
// whose id another user took meanwhile gets the next free id (a.actId) and is
// checked again (`refusal` tells why when Refused). An edited account that
// another user deleted is Gone and nothing is written.
SaveResult Save(db::Connection& cnMaster, int newId, int oldId, Account& a, bool isNew,
                Check* refusal = nullptr);

std::optional<Account> Load(db::Connection& cnMaster, qint32 actId);
QString GroupType(db::Connection& cnMaster, qint32 grpId);
// Group types whose accounts carry address and tax details.
bool groupHasDetails(const QString& groupType);

// True when a document, link record, voucher, opening balance, excise entry
// or stock movement of any financial year of the company names the account.
bool IsInUse(int newId, int currentOldId, qint32 actId);

enum class DeleteResult { Deleted, Gone };
// Deletes the account and its detail row in one transaction.
DeleteResult Delete(db::Connection& cnMaster, qint32 actId);

} // namespace ActMaster
