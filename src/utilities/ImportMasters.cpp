// The master merges and the product merge.

#include "utilities/ImportKit.h"

namespace utilities::detail {

namespace {

// Marks a column that holds a key into another master. Keys differ between source and target, so
// mergeMaster translates such a value instead of copying it. The same column name is read from the
// source row and written to the target row.
struct ParentColumn {
    QString column; // in the merged table
    ParentTable parent;
};

// One master merge. Table and column names are fixed here; only values are bound.
struct MasterDef {
    QString step;  // named in a failure
    QString label; // the count line
    QString table, key, name;
    // Used on both sides: it limits the source rows to the source company's id, and each added row
    // gets the target company's id in it.
    QString companyColumn;     // empty for a table shared by every company
    // Joined to the company condition with AND. It goes into the SQL as it stands, without a bound
    // value.
    QString sourceFilter;      // a further fixed condition on the source rows
    QStringList textColumns;   // written as text (Null as empty text)
    QStringList storedColumns; // written as the source stores them
    // When set, the target run's oldId is written to the OldId column of each added row.
    bool writesOldId = false;
    // Lower bound for new keys. With 31 here, a next key of 12 becomes 31 and a next key of 45
    // stays 45.
    qint64 minKey = 1;
    // Each parent table has to be merged before this one, so that its rows are in the target when
    // the keys are translated.
    QList<ParentColumn> parents;
};

// In these constants the trailing true marks the tables whose rows are written with the company's
// NewId. Those without it are shared by all companies. The flag has to agree with the
// companyColumn of the matching MasterDef.
const ParentTable kCountry{QStringLiteral("CountryMst"), QStringLiteral("CountryId"),
                           QStringLiteral("CountryName")};
const ParentTable kState{QStringLiteral("StateMst"), QStringLiteral("StateId"), QStringLiteral("StateName")};
const ParentTable kCity{QStringLiteral("CityMst"), QStringLiteral("CityId"), QStringLiteral("CityName")};
const ParentTable kActGrp{QStringLiteral("ActGrpMst"), QStringLiteral("ActGrpId"),
                          QStringLiteral("ActGrpName"), true};
const ParentTable kAccount{QStringLiteral("ActMst"), QStringLiteral("ActId"), QStringLiteral("ActName"),
                           true};
const ParentTable kLocation{QStringLiteral("LocMst"), QStringLiteral("LocId"), QStringLiteral("LocName"),
                            true};
const ParentTable kUnit{QStringLiteral("UnitMst"), QStringLiteral("UnitId"), QStringLiteral("UnitName")};
const ParentTable kPrdFld{QStringLiteral("PrdFld"), QStringLiteral("PrdFldId"), QStringLiteral("PrdFldName"),
                          true};
const ParentTable kMainGroup{QStringLiteral("PrdGrpMn"), QStringLiteral("PrdGrpMnId"),
                             QStringLiteral("PrdGrpMnName"), true};
const ParentTable kGroup{QStringLiteral("PrdGrpMst"), QStringLiteral("PrdGrpId"),
                         QStringLiteral("PrdGrpName"), true};
const ParentTable kProduct{QStringLiteral("PrdMst"), QStringLiteral("PrdId"), QStringLiteral("PrdName"),
                           true};

// Reads each name as Latin-1, so the lists must hold plain column names in the order in which they
// are to be written.
QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

// Builds a definition with the defaults: shared by all companies, no extra filter, no OldId, keys
// from 1 and no parents. Callers set whatever differs. The name column must also appear in text,
// because mergeMaster writes the name only as one of the text columns.
MasterDef simple(const char* step, const char* label, const char* table, const char* key, const char* name,
                 QStringList text) {
    MasterDef d;
    d.step = QString::fromLatin1(step);
    d.label = QString::fromLatin1(label);
    d.table = QString::fromLatin1(table);
    d.key = QString::fromLatin1(key);
    d.name = QString::fromLatin1(name);
    d.textColumns = std::move(text);
    return d;
}

// The merges before the products (their parents) ...
QList<MasterDef> mastersBeforeProducts() {
    // The order of the list is the order of the merges. Countries come before states and states
    // before cities, and account groups come before accounts, because each later one translates a
    // key of the earlier one. Accounts, units and product fields have to be done before the
    // products, whose rows refer to all three.
    QList<MasterDef> list;
    list << simple("countries", "Countries Merged : ", "CountryMst", "CountryId", "CountryName",
                   names({"CountryCode", "CountryName"}));
    MasterDef state = simple("states", "States Merged : ", "StateMst", "StateId", "StateName",
                             names({"StateCode", "StateName"}));
    state.parents = {{QStringLiteral("CountryId"), kCountry}};
    list << state;
    MasterDef city = simple("cities", "Cities Merged : ", "CityMst", "CityId", "CityName",
                            names({"CityCode", "CityName"}));
    city.parents = {{QStringLiteral("StateId"), kState}};
    list << city;
    // Groups and accounts up to 30 are every company's fixed entries.
    MasterDef grp = simple("account groups", "Account Groups Merged : ", "ActGrpMst", "ActGrpId",
                           "ActGrpName", names({"ActGrpName", "ActGrpType", "ActGrpCode"}));
    grp.companyColumn = QStringLiteral("NewId");
    // The fixed groups are not read from the source at all, so only a company's own groups are
    // candidates for adding.
    grp.sourceFilter = QStringLiteral("ActGrpId > 30");
    grp.writesOldId = true;
    // Keeps added groups out of the fixed range 1 to 30 even when the target holds few or no
    // groups of its own.
    grp.minKey = 31;
    list << grp;
    MasterDef act = simple("accounts", "Accounts Merged : ", "ActMst", "ActId", "ActName",
                           names({"ActName", "ActType", "ActUsrCode1", "ActUsrCode2", "MStts"}));
    act.companyColumn = QStringLiteral("NewId");
    act.sourceFilter = QStringLiteral("ActId > 30");
    act.writesOldId = true;
    act.minKey = 31;
    act.parents = {{QStringLiteral("ActGrpId"), kActGrp}};
    list << act;
    list << simple("terms", "Terms Merged : ", "TermMst", "TermId", "TermName", names({"TermName"}));
    list << simple("units", "Units Merged : ", "UnitMst", "UnitId", "UnitName",
                   names({"UnitName", "UnitSName"}));
    MasterDef fld = simple("product fields", "Product Fields Merged : ", "PrdFld", "PrdFldId", "PrdFldName",
                           names({"PrdFldName", "PrdFldValId"}));
    fld.companyColumn = QStringLiteral("NewId");
    list << fld;
    return list;
}

// ... and after them.
QList<MasterDef> mastersAfterProducts() {
    // Locations come first because stores and godowns translate their LocId through them. The
    // cities, states and countries that locations refer to were merged in the first list.
    QList<MasterDef> list;
    MasterDef loc = simple("locations", "Locations Merged : ", "LocMst", "LocId", "LocName",
                           names({"LocCode", "LocName", "LocRmk", "LocAdd1", "LocAdd2", "LocAdd3", "LocPin",
                                  "LocPhone1", "LocPhone2", "LocFax", "LocEmail", "LocHead1", "LocHead2"}));
    loc.companyColumn = QStringLiteral("NewId");
    // These columns carry a Loc prefix that the parents' own key columns lack, which is why a
    // ParentColumn names its column separately from the parent's key.
    loc.parents = {{QStringLiteral("LocCityId"), kCity},
                   {QStringLiteral("LocStateId"), kState},
                   {QStringLiteral("LocCountryId"), kCountry}};
    list << loc;
    MasterDef store = simple("stores", "Stores Merged : ", "StoreMst", "StoreId", "StoreName",
                             names({"StoreCode", "StoreName", "StoreRmk"}));
    store.companyColumn = QStringLiteral("NewId");
    store.parents = {{QStringLiteral("LocId"), kLocation}};
    list << store;
    MasterDef gdn = simple("godowns", "Godowns Merged : ", "GdnMst", "GdnId", "GdnName",
                           names({"GdnCode", "GdnName", "GdnRmk"}));
    gdn.companyColumn = QStringLiteral("NewId");
    gdn.parents = {{QStringLiteral("LocId"), kLocation}};
    list << gdn;
    list << simple("consignee categories", "Consignor Catgories Merged : ", "CngeeCat", "CatId", "Category",
                   names({"Category"}));
    list << simple("natures of removal", "No. of Nature of Removal Merged : ", "NatRmvMst", "NatRmvId",
                   "NatOfRmv", names({"NatOfRmv"}));
    list << simple("packing methods", "Packing Methods Merged : ", "PackMst", "TypeId", "PackType",
                   names({"PackType"}));
    MasterDef sp = simple("document extra fields", "Sp Fields Merged : ", "SpFldMst", "SPFldId", "SpFldName",
                          names({"SpFldDocType", "SpFldName", "SpFldValid"}));
    // This table keeps its company in a column of its own name, so both the source filter and the
    // written company id use SpFldNewId.
    sp.companyColumn = QStringLiteral("SpFldNewId");
    // Copied without conversion or translation, so a Null stays Null here, whereas the text
    // columns turn it into empty text.
    sp.storedColumns = names({"SpFldDocId"});
    list << sp;
    return list;
}

// Adds the source rows whose name the target does not have yet. A row whose name is already
// present is skipped, and the target's row is not updated from it. The whole master is one
// transaction, so a failure part way leaves none of its rows behind.
void mergeMaster(Run& run, const MasterDef& d) {
    run.beginStep(d.step);
    db::Connection& cur = *run.t.master;
    qint64 added = 0;
    run.bar(ImportBar::Rows, ImportBarOp::Value, 0);

    BulkCache cache(cur);
    db::Transaction tr(cur);
    // For accounts the finished text is SELECT * FROM ActMst WHERE NewId = ? AND ActId > 30 ORDER
    // BY ActId. For units, which have neither company nor filter, the WHERE part is left out.
    // There is one bound value at most, the source company's id.
    QString sql = QStringLiteral("SELECT * FROM %1").arg(d.table);
    QVariantList params;
    QStringList where;
    if (!d.companyColumn.isEmpty()) {
        where << d.companyColumn + QStringLiteral(" = ?");
        params << run.src.newId();
    }
    if (!d.sourceFilter.isEmpty()) where << d.sourceFilter;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The key order decides which of several equal names wins: the one with the lowest source key.
    // It also makes new keys follow the order of the source.
    sql += QStringLiteral(" ORDER BY ") + d.key;
    const SourceRows rows = SourceRows::read(run.src.master(), sql, params);
    run.rowsBegin(rows.size());

    // Read inside the transaction and kept up to date, so of several equal names only the first is added.
    NameIndex& present = run.namesOf(d.table, d.key, d.name, d.companyColumn);
    for (int r = 0; r < rows.size(); ++r) {
        const QString key = nameKey(rows.value(r, d.name));
        if (!present.contains(key)) {
            // Asked for again for each added row, because the insert before it has used the
            // previous key. The lower bound matters only while the table's next key is still below
            // it.
            const qint64 id = qMax(d.minKey, db::nextKey(cur, d.table, d.key));
            // The two lists are matched by position, so every step below must append to both of
            // them.
            QStringList columns{d.key};
            QVariantList values{id};
            if (!d.companyColumn.isEmpty()) {
                columns << d.companyColumn;
                // The target company's id, not the one the row had in the source.
                values << run.t.newId;
            }
            if (d.writesOldId) {
                columns << QStringLiteral("OldId");
                values << run.t.oldId;
            }
            for (const QString& c : d.textColumns) {
                columns << c;
                values << asText(rows.value(r, c));
            }
            for (const QString& c : d.storedColumns) {
                columns << c;
                values << rows.value(r, c);
            }
            for (const ParentColumn& p : d.parents) {
                columns << p.column;
                // The source's key means nothing in the target. A state numbered 4 there may be
                // number 9 here, so the parent is translated into the target's key.
                values << translate(run, p.parent, rows.value(r, p.column));
            }
            run.insert(cur, d.table, columns, values);
            // Without this a second source row of the same name would be added again, since the
            // index is not read anew inside the loop.
            present.add(key, id);
            ++added;
        }
        // Skipped rows are reported too, so the progress reaches the full row count.
        run.rowsDone(r + 1);
    }
    tr.commit();
    // Comes after the commit, so a count is given only for rows that are really stored.
    run.count(d.label, added);
}

// The product merge's counters and its group, main group and part look-ups.
class ProductMerge {
public:
    // Keeps references only, so the Run and its connections must outlive this object.
    explicit ProductMerge(Run& run) : m_run(run), m_cur(*run.t.master), m_src(run.src.master()) {}
    void run();

private:
    qint64 mainGroup(const QVariant& sourceId);
    qint64 group(const QVariant& sourceId, const QString& product);
    qint64 part(const QVariant& sourceId, int list);
    qint64 addProduct(const SourceRows& rows, int r);
    // Does nothing while m_stagesShown is false, so addProduct can report its stages without
    // asking each time whether the bar is shown.
    void stages(ImportBarOp op, int n = 0) {
        if (m_stagesShown) m_run.bar(ImportBar::Stages, op, n);
    }
    void stage(int n) { stages(ImportBarOp::Value, n); }

    Run& m_run;
    db::Connection& m_cur;
    db::Connection& m_src;
    // These count rows added to the target. Groups and products that were found there already are
    // not included.
    qint64 m_mainGroups = 0, m_groups = 0, m_products = 0;
    // Part list n is counted at index n - 1.
    qint64 m_parts[5] = {0, 0, 0, 0, 0};
    bool m_stagesShown = false; // the stages bar follows the product in hand
};

// Returns the target's key for a source main group and adds the main group when its name is not
// there yet. The result is 0 when the source key is Null, zero or negative, meaning no main group.
qint64 ProductMerge::mainGroup(const QVariant& sourceId) {
    if (sourceId.isNull() || sourceId.toLongLong() <= 0) return 0;
    const QString name = sourceName(m_run, kMainGroup, sourceId);
    // A result of 0 means the name was not found, and the code goes on to add it.
    if (const qint64 found = currentId(m_run, kMainGroup, name)) return found;
    const qint64 id = db::nextKey(m_cur, kMainGroup.table, kMainGroup.key);
    // The name was looked up alone, so the code needs a query of its own. It runs only when a row
    // is about to be added.
    const QVariant code =
        m_src.scalar(QStringLiteral("SELECT PrdGrpMnCode FROM PrdGrpMn WHERE PrdGrpMnId = ?"), {sourceId});
    m_run.insert(m_cur, kMainGroup.table,
                 names({"PrdGrpMnId", "NewId", "PrdGrpMnName", "PrdGrpMnCode", "PrdGrpMnRmk"}),
                 {id, m_run.t.newId, name, asText(code), QString()});
    // Lets the next group under this main group find it by name instead of adding it a second
    // time.
    m_run.namesOf(kMainGroup).add(nameKey(name), id);
    ++m_mainGroups;
    return id;
}

// Works like mainGroup but reads the whole source row, since a new group also needs its code,
// remark and main group. The product name serves only the log line for a group that is missing in
// the source. In that case the product goes on with group 0.
qint64 ProductMerge::group(const QVariant& sourceId, const QString& product) {
    if (sourceId.isNull() || sourceId.toLongLong() <= 0) return 0;
    const SourceRows src =
        SourceRows::read(m_src, QStringLiteral("SELECT * FROM PrdGrpMst WHERE PrdGrpId = ?"), {sourceId});
    if (src.isEmpty()) {
        m_run.log.line(QStringLiteral("Product \"%1\": its group %2 is not in the source company; the "
                                      "product is merged without a group.")
                           .arg(product.trimmed(), sourceId.toString()));
        return 0;
    }
    // Found by its trimmed name in any case, like every other master, so that
    // a name with surrounding blanks is not added once per product.
    const QString name = asText(src.value(0, QStringLiteral("PrdGrpName"))).toString();
    // A group that exists already is taken as it is. Its main group is neither looked up nor
    // added.
    if (const qint64 found = currentId(m_run, kGroup, name)) return found;
    // The main group must exist before the group row is written, because that row stores its key.
    const qint64 mn = mainGroup(src.value(0, QStringLiteral("PrdGrpMnId")));
    // Reached only when a group is being added. For a group that was found, the bar goes from 0
    // straight to 2.
    stage(1);
    const qint64 id = db::nextKey(m_cur, kGroup.table, kGroup.key);
    m_run.insert(m_cur, kGroup.table,
                 names({"PrdGrpId", "NewId", "PrdGrpName", "PrdGrpMnId", "PrdGrpCode", "PrdGrpRmk"}),
                 {id, m_run.t.newId, name, mn, asText(src.value(0, QStringLiteral("PrdGrpCode"))),
                  asText(src.value(0, QStringLiteral("PrdGrpRmk")))});
    m_run.namesOf(kGroup).add(nameKey(name), id);
    ++m_groups;
    return id;
}

// Finds or adds an entry in one of the five part tables, which share one shape. List 3, for
// example, uses table PrdMst3 with the columns PrdId3 and PrdName3.
qint64 ProductMerge::part(const QVariant& sourceId, int list) {
    // The range check also protects m_parts[list - 1] further down. A part that is not set gives
    // 0, as with the groups.
    if (list < 1 || list > 5 || sourceId.isNull() || sourceId.toLongLong() <= 0) return 0;
    const QString n = QString::number(list);
    const ParentTable table{QStringLiteral("PrdMst") + n, QStringLiteral("PrdId") + n,
                            QStringLiteral("PrdName") + n, true};
    const QString name = sourceName(m_run, table, sourceId);
    if (const qint64 found = currentId(m_run, table, name)) return found;
    const qint64 id = db::nextKey(m_cur, table.table, table.key);
    m_run.insert(m_cur, table.table, {table.key, table.name, QStringLiteral("NewId")},
                 {id, name, m_run.t.newId});
    m_run.namesOf(table).add(nameKey(name), id);
    ++m_parts[list - 1];
    return id;
}

// Adds one product with all that hangs on it and returns its new key. The caller must have checked
// that the name is not present, because nothing here looks for an existing product. The group and
// parts come first since the product row stores their keys, and the detail rows come last since
// they store the product's key.
qint64 ProductMerge::addProduct(const SourceRows& rows, int r) {
    auto v = [&](const char* column) { return rows.value(r, QString::fromLatin1(column)); };
    const QVariant srcId = v("PrdId");
    stages(ImportBarOp::Show);
    // Stage 1 is a new group, 2 the group done, 3 to 7 the five parts, 8 the sources, 9 the rates
    // and 10 the field values.
    stages(ImportBarOp::Maximum, 10);
    stage(0);

    const qint64 grp = group(v("PrdGrpId"), v("PrdName").toString());
    stage(2);
    qint64 parts[5];
    // The index starts at 0 but columns and lists start at 1. So i = 0 reads PrdId1 and ends at
    // stage 3, and i = 4 reads PrdId5 and ends at stage 7.
    for (int i = 0; i < 5; ++i) {
        parts[i] = part(rows.value(r, QStringLiteral("PrdId%1").arg(i + 1)), i + 1);
        stage(3 + i);
    }

    qint64 unit = translate(m_run, kUnit, v("PrdUnit1Id"));
    // A product whose unit has no counterpart in the target is stored with unit 1, not with 0.
    if (unit == 0) unit = 1;
    const qint64 id = db::nextKey(m_cur, QStringLiteral("PrdMst"), QStringLiteral("PrdId"));
    // The 21 columns and 21 values are matched by position, so a change to one list needs the same
    // change in the other. The three level columns are passed as stored and the descriptive ones
    // go through asText.
    m_run.insert(m_cur, QStringLiteral("PrdMst"),
                 names({"PrdId",        "NewId",       "PrdName",     "PrdCode",  "Prdtype",     "PrdUnit1Id",
                        "PrdGrpId",     "PrdMinLevel", "PrdMaxLevel", "PrdReOrd", "PrdTerifCls", "PrdIdMark",
                        "PrdChaptHead", "PrdNoCtrl",   "PrdExt1",     "PrdExt2",  "PrdId1",      "PrdId2",
                        "PrdId3",       "PrdId4",      "PrdId5"}),
                 {id,
                  m_run.t.newId,
                  asText(v("PrdName")),
                  asText(v("PrdCode")),
                  asText(v("Prdtype")),
                  unit,
                  grp,
                  v("PrdMinLevel"),
                  v("PrdMaxLevel"),
                  v("PrdReOrd"),
                  asText(v("PrdTerifCls")),
                  asText(v("PrdIdMark")),
                  asText(v("PrdChaptHead")),
                  asText(v("PrdNoCtrl")),
                  asText(v("PrdExt1")),
                  asText(v("PrdExt2")),
                  parts[0],
                  parts[1],
                  parts[2],
                  parts[3],
                  parts[4]});

    // The product is new, so its sources, rates and field values are all new.
    const SourceRows sources = SourceRows::read(
        m_src, QStringLiteral("SELECT * FROM PrdSource WHERE PrdId = ? ORDER BY PrdSourceId"), {srcId});
    // The rows are selected by the source's product key and written with the new one. Each gets
    // its own next key, and its account is translated, which relies on the accounts merge having
    // run.
    for (int i = 0; i < sources.size(); ++i)
        m_run.insert(m_cur, QStringLiteral("PrdSource"),
                     names({"PrdSourceId", "PrdSourceDt", "PrdId", "ActId", "SupplCode"}),
                     {db::nextKey(m_cur, QStringLiteral("PrdSource"), QStringLiteral("PrdSourceId")),
                      sources.value(i, QStringLiteral("PrdSourceDt")), id,
                      translate(m_run, kAccount, sources.value(i, QStringLiteral("ActId"))),
                      asText(sources.value(i, QStringLiteral("SupplCode")))});
    stage(8);

    const SourceRows rates = SourceRows::read(
        m_src, QStringLiteral("SELECT * FROM PrtyWRate WHERE PrdId = ? ORDER BY PrtyWRateId"), {srcId});
    // The date and both rates are copied as the source stores them. Unlike the product sources,
    // these rows also carry the company's id.
    for (int i = 0; i < rates.size(); ++i)
        m_run.insert(
            m_cur, QStringLiteral("PrtyWRate"),
            names({"PrtyWRateId", "NewId", "PrdId", "RateType", "RateDate", "ActId", "PurRate", "SalRate"}),
            {db::nextKey(m_cur, QStringLiteral("PrtyWRate"), QStringLiteral("PrtyWRateId")), m_run.t.newId,
             id, asText(rates.value(i, QStringLiteral("RateType"))),
             rates.value(i, QStringLiteral("RateDate")),
             translate(m_run, kAccount, rates.value(i, QStringLiteral("ActId"))),
             rates.value(i, QStringLiteral("PurRate")), rates.value(i, QStringLiteral("SalRate"))});
    stage(9);

    const SourceRows fields = SourceRows::read(
        m_src, QStringLiteral("SELECT * FROM PrdDetFld WHERE PrdId = ? ORDER BY PrdDetFldId"), {srcId});
    // The field key is translated by way of the product fields merged earlier, and only the value
    // itself is copied.
    for (int i = 0; i < fields.size(); ++i)
        m_run.insert(m_cur, QStringLiteral("PrdDetFld"),
                     names({"PrdDetFldId", "PrdId", "PrdFldId", "PrdFldVal"}),
                     {db::nextKey(m_cur, QStringLiteral("PrdDetFld"), QStringLiteral("PrdDetFldId")), id,
                      translate(m_run, kPrdFld, fields.value(i, QStringLiteral("PrdFldId"))),
                      asText(fields.value(i, QStringLiteral("PrdFldVal")))});
    stage(10);
    ++m_products;
    return id;
}

// Merges all products of the source company in one transaction, which also covers the main groups,
// groups and parts added along the way. A failure therefore undoes those as well.
void ProductMerge::run() {
    m_run.beginStep(QStringLiteral("products"));
    m_run.bar(ImportBar::Rows, ImportBarOp::Value, 0);
    BulkCache cache(m_cur);
    db::Transaction tr(m_cur);
    const SourceRows rows = SourceRows::read(
        m_src, QStringLiteral("SELECT * FROM PrdMst WHERE NewId = ? ORDER BY PrdId"), {m_run.src.newId()});
    m_run.rowsBegin(rows.size());
    // This reference stays in use while addProduct fetches the indexes of other tables through
    // namesOf, so those calls must not invalidate it.
    NameIndex& present = m_run.namesOf(kProduct);
    for (int r = 0; r < rows.size(); ++r) {
        // Decided before addProduct runs, because each stage call in there depends on it.
        m_stagesShown = m_run.rowMoves(r + 1);
        const QString key = nameKey(rows.value(r, QStringLiteral("PrdName")));
        // The product and its details are inserted first, and only then does the name enter the
        // index. When the name is already present, the source product's rates, sources and field
        // values are skipped along with it.
        if (!present.contains(key)) present.add(key, addProduct(rows, r));
        stages(ImportBarOp::Hide);
        m_run.rowsDone(r + 1);
    }
    // From here on no row is in hand, so later stage calls have no effect.
    m_stagesShown = false;
    tr.commit();
    m_run.count(QStringLiteral("Product Main Groups Merged : "), m_mainGroups);
    m_run.count(QStringLiteral("Product Sub Groups Merged : "), m_groups);
    for (int i = 0; i < 5; ++i)
        m_run.count(QStringLiteral("Product Part%1 Merged : ").arg(i + 1), m_parts[i]);
    m_run.count(QStringLiteral("Products Merged : "), m_products);
}

} // namespace

// Runs the merges in the order their keys depend on each other. Each master, and the products as a
// whole, commits its own transaction, so a failure in a later step leaves the earlier steps
// stored. A repeated run then skips the names that are already present.
void MergeMasters(Run& run) {
    for (const MasterDef& d : mastersBeforeProducts())
        mergeMaster(run, d);
    MergeProducts(run);
    for (const MasterDef& d : mastersAfterProducts())
        mergeMaster(run, d);
}

// Uses a new ProductMerge for each call, so the counters start from zero. The accounts, units and
// product fields should be merged beforehand, since products refer to them.
void MergeProducts(Run& run) {
    ProductMerge merge(run);
    merge.run();
}

} // namespace utilities::detail
