// Every stored document of the sample folder, in every company and year,
// opens in the window its menu opens for that year, and Edit then Save with
// nothing changed saves without a word and leaves the year file as it was.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "platform/db/Db.h"
#include "platform/ui/FlexGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using testsupport::Prompts;
using testsupport::settle;

namespace {

// A kind of stored document: where its rows are, and the menu item (or, for
// the sales windows, which the purchase menus do not offer, the window) that
// opens it.
struct Kind {
    const char* name;
    const char* menu;
    const char* window;
    // Key and shown number of every document of the kind in the open year.
    const char* documents;
};

const Kind kKinds[] = {
    {"purchase order", "mnuPurOrd1", nullptr,
     "SELECT SPOrdId, DocPref || DocNo FROM SPOrd WHERE DocId = 2 AND NewId = ? AND OldId = ?"},
    {"requisition", "mnuBuyReq1", nullptr,
     "SELECT SPOrdId, DocPref || DocNo FROM SPOrd WHERE DocId = 5 AND NewId = ? AND OldId = ?"},
    {"schedule", "mnuPOSch1", nullptr,
     "SELECT s.SPOrdSchId, ifnull(s.SchPref, '') || s.SchNo FROM SPOrdSch s JOIN SPOrd o ON o.SPOrdId = "
     "s.SPOrdId WHERE o.NewId = ? AND o.OldId = ?"},
    {"quotation", "mnuQTNRec1", nullptr,
     "SELECT SPId, DocPref || DocNo FROM SP WHERE DocId = 198 AND NewId = ? AND OldId = ?"},
    {"purchase bill", "mnuPur1", nullptr,
     "SELECT SPId, DocPref || DocNo FROM SP WHERE DocId = 170 AND NewId = ? AND OldId = ?"},
    {"sales order", nullptr, "frmSO",
     "SELECT SPOrdId, DocPref || DocNo FROM SPOrd WHERE DocId = 1 AND NewId = ? AND OldId = ?"},
    {"challan", nullptr, "frmDC164",
     "SELECT SPId, DocPref || DocNo FROM SP WHERE DocId = 164 AND NewId = ? AND OldId = ?"},
    {"sales bill", nullptr, "frmSales165",
     "SELECT SPId, DocPref || DocNo FROM SP WHERE DocId = 165 AND NewId = ? AND OldId = ?"},
};

// What Edit answers on a document that others were made against.
const QStringList kRefusals{
    QStringLiteral("This document has  adjusted against some other document. Hence can't Edit.\n"
                   "Instead Delete & Add New document."),
    QStringLiteral("In Link defination it is defined that it can not be Edited.")};

const Kind& kindNamed(const QString& name) {
    for (const Kind& k : kKinds)
        if (name == QLatin1String(k.name)) return k;
    qFatal("no kind %s", qPrintable(name));
}

struct Year {
    int newId;
    int oldId;
    QDate to;
    QString label;
};

// Every company year of the sample folder.
QList<Year> sampleYears() {
    testsupport::ProgramFolder folder;
    folder.openCompany();
    QList<Year> years;
    db::Recordset rs = Globals::cnSysDb.query(
        QStringLiteral("SELECT NewId, OldId, OldFrDt, OldToDt FROM OldMst ORDER BY NewId, OldId"));
    for (; !rs.eof(); rs.next()) {
        const QDate from = QDate::fromString(rs[2].toString(), Qt::ISODate);
        const QDate to = QDate::fromString(rs[3].toString(), Qt::ISODate);
        years << Year{rs[0].toInt(), rs[1].toInt(), to,
                      QStringLiteral("company %1 %2-%3")
                          .arg(rs[0].toInt())
                          .arg(from.year())
                          .arg(to.year() % 100, 2, 10, QLatin1Char('0'))};
    }
    return years;
}

// Dates and times, and the empty boxes a date picker fills, are the
// window's to propose again (an invoice's removal and voucher dates, and the
// time of its tax journal, are those of the entry; that time is written
// without leading zeros, "9:5" for five past nine).
bool isDate(const QString& value) {
    static const QRegularExpression date(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}|\\d{1,2}:\\d{1,2})?$"));
    return date.match(value).hasMatch();
}

// The year file's rows, table by table, as sorted texts. Columns that are
// some table's own key are left out: a save may write a document's lines
// (and what refers to them) again under new keys.
std::map<QString, QStringList> yearRows() {
    QStringList tables;
    for (db::Recordset rs =
             Globals::cnYear.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                  "name NOT LIKE 'sqlite%' ORDER BY name"));
         !rs.eof(); rs.next())
        tables << rs[0].toString();
    std::set<QString> keys;
    for (const QString& t : std::as_const(tables))
        for (db::Recordset rs = Globals::cnYear.query(QStringLiteral("PRAGMA table_info(%1)").arg(t));
             !rs.eof(); rs.next())
            if (rs[QStringLiteral("pk")].toInt() > 0)
                keys.insert(rs[QStringLiteral("name")].toString().toLower());

    std::map<QString, QStringList> out;
    for (const QString& t : std::as_const(tables)) {
        QStringList& rows = out[t];
        for (db::Recordset rs = Globals::cnYear.query(QStringLiteral("SELECT * FROM %1").arg(t)); !rs.eof();
             rs.next()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QString value = rs[i].isNull() ? QStringLiteral("NULL") : rs[i].toString();
                if (keys.count(rs.fieldName(i).toLower()) || isDate(value)) continue;
                cells << rs.fieldName(i) + QLatin1Char('=') + value;
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
    }
    return out;
}

// What differs between two reads of the year file, one line per row.
QStringList differences(const std::map<QString, QStringList>& before,
                        const std::map<QString, QStringList>& after) {
    QStringList out;
    for (const auto& [table, rows] : before) {
        const QStringList& now = after.at(table);
        if (rows == now) continue;
        for (const QString& r : rows)
            if (!now.contains(r)) out << QStringLiteral("%1 before: %2").arg(table, r);
        for (const QString& r : now)
            if (!rows.contains(r)) out << QStringLiteral("%1 after: %2").arg(table, r);
        if (rows.size() != now.size())
            out << QStringLiteral("%1: %2 rows, then %3").arg(table).arg(rows.size()).arg(now.size());
    }
    return out;
}

QPushButton* button(QWidget* w, const char* name) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

} // namespace

class TestSampleDocuments : public QObject {
    Q_OBJECT

    // Opens the document in the window its menu opens and presses Edit: the
    // window, in Edit mode, or in Idle after one of the refusals above; null
    // (after a failed check) when it goes otherwise.
    docservices::DocWindow* openInEdit(MDIPur& frame, const Kind& k, qint32 key, Prompts& prompts) {
        frame.resize(1600, 1000);
        if (!testsupport::showActive(&frame)) return nullptr;
        if (k.menu) {
            QAction* item = frame.menuAction(QLatin1String(k.menu));
            if (!item) return nullptr;
            item->trigger();
        } else {
            frame.openWindow(QLatin1String(k.window));
        }
        settle();
        if (frame.openWindows().isEmpty()) return nullptr;
        auto* w = qobject_cast<docservices::DocWindow*>(frame.openWindows().last());
        if (!w || !w->ShowDocument(key)) return nullptr;
        settle();
        // The number shown, taken from the number box as a user's typed
        // number is: that is what offers Edit in the order family.
        auto* prefix = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
        auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
        if (prefix && number && number->isEnabled()) {
            const QString shownPrefix = prefix->text(), shownNumber = number->text();
            number->setFocus();
            settle();
            prefix->setText(shownPrefix);
            number->setText(shownNumber);
            testsupport::press(Qt::Key_Tab);
            settle();
        }
        QPushButton* edit = button(w, "CmdEdit");
        if (!edit || !edit->isEnabled()) return nullptr;
        prompts.answerAll(ui::mb::OK);
        edit->click();
        settle();
        prompts.answerAll(0);
        const bool refused = prompts.count() == 1 && kRefusals.contains(prompts.lastText());
        if (prompts.count() != 0 && !refused) {
            qWarning().noquote() << "Edit said:" << prompts.lastText();
            return nullptr;
        }
        if (refused) return w->mode() == docservices::DocMode::Idle ? w : nullptr;
        prompts.clear();
        return w->mode() == docservices::DocMode::Edit ? w : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { app::prepare(); }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
        // What start-up sets: the accounts file the postings name.
        Globals::strEngnDat = QStringLiteral("FY042003.MDB");
    }
    void cleanup() { VLChkRgt::setEdtDelPassPrompt({}); }

    // Every kind of document the sample's year files hold is one the rows
    // below go through.
    void everyStoredKindIsCovered() {
        for (const Year& y : sampleYears()) {
            testsupport::SampleSession session(y.to, y.newId, y.oldId);
            int covered = 0;
            for (const Kind& k : kKinds)
                covered += testsupport::count(
                    QStringLiteral("SELECT count(*) FROM (%1)").arg(QLatin1String(k.documents)),
                    {y.newId, y.oldId});
            const int stored = testsupport::count(QStringLiteral("SELECT count(*) FROM SPOrd")) +
                               testsupport::count(QStringLiteral("SELECT count(*) FROM SP")) +
                               testsupport::count(QStringLiteral("SELECT count(*) FROM SPOrdSch"));
            QVERIFY2(stored > 0, qPrintable(y.label));
            QCOMPARE(covered, stored);
        }
    }

    void editAndSaveUnchanged_data() {
        QTest::addColumn<int>("newId");
        QTest::addColumn<int>("oldId");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint32>("key");
        for (const Year& y : sampleYears()) {
            testsupport::SampleSession session(y.to, y.newId, y.oldId);
            for (const Kind& k : kKinds)
                for (db::Recordset rs = Globals::cnYear.query(QLatin1String(k.documents), {y.newId, y.oldId});
                     !rs.eof(); rs.next())
                    QTest::addRow("%s %s %s", qPrintable(y.label), k.name, qPrintable(rs[1].toString()))
                        << y.newId << y.oldId << y.to << QString::fromLatin1(k.name) << rs[0].toInt();
        }
    }

    void editAndSaveUnchanged() {
        QFETCH(int, newId);
        QFETCH(int, oldId);
        QFETCH(QDate, today);
        QFETCH(QString, kind);
        QFETCH(qint32, key);
        testsupport::SampleSession session(today, newId, oldId);
        const auto before = yearRows();

        MDIPur frame;
        Prompts prompts;
        docservices::DocWindow* w = openInEdit(frame, kindNamed(kind), key, prompts);
        QVERIFY(w);
        if (w->mode() != docservices::DocMode::Edit) {
            // A document another one was made against stays as it is.
            QVERIFY(differences(before, yearRows()).isEmpty());
            return;
        }
        QCOMPARE(w->mode(), docservices::DocMode::Edit);
        QPushButton* save = button(w, "CmdSave");
        QVERIFY(save && save->isEnabled());
        save->click();
        settle();
        QVERIFY2(w->bSaved(), qPrintable(prompts.lastText()));
        QCOMPARE(prompts.count(), 0);
        QVERIFY(w->mode() != docservices::DocMode::Edit);

        const QStringList changed = differences(before, yearRows());
        for (const QString& line : changed)
            qInfo().noquote() << line;
        QVERIFY2(changed.isEmpty(), "the year file changed (the rows above)");
    }

    void walkEveryLineInEdit_data() { editAndSaveUnchanged_data(); }

    // Every cell of every stored line opens in Edit (F2, then left without a
    // change) without a box: each line holds what its window asks of a line
    // before a cell further along it.
    void walkEveryLineInEdit() {
        QFETCH(int, newId);
        QFETCH(int, oldId);
        QFETCH(QDate, today);
        QFETCH(QString, kind);
        QFETCH(qint32, key);
        testsupport::SampleSession session(today, newId, oldId);
        MDIPur frame;
        Prompts prompts;
        docservices::DocWindow* w = openInEdit(frame, kindNamed(kind), key, prompts);
        QVERIFY(w);
        if (w->mode() != docservices::DocMode::Edit) return;
        ui::FlexGrid* grid = nullptr;
        for (ui::FlexGrid* g : w->findChildren<ui::FlexGrid*>())
            if (g->objectName().compare(QLatin1String("fg"), Qt::CaseInsensitive) == 0) grid = g;
        QVERIFY(grid);
        prompts.answerAll(ui::mb::OK);
        QStringList said;
        int lines = 0;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            bool stored = false;
            for (int c = grid->FixedCols(); c < qMin(grid->Cols(), 4); ++c)
                stored = stored || !grid->TextMatrix(r, c).trimmed().isEmpty();
            if (!stored) continue;
            ++lines;
            for (int c = grid->FixedCols(); c < grid->Cols(); ++c) {
                if (grid->ColWidth(c) == 0 || grid->isColumnHidden(c)) continue;
                grid->setFocus();
                grid->moveTo(r, c);
                settle();
                QTest::keyClick(grid, Qt::Key_F2);
                settle();
                // Left without a change, so each cell meets the line as stored.
                if (grid->isEditing()) grid->closeEditor();
                settle();
                for (const ui::Prompt& p : prompts.shown())
                    said << QStringLiteral("line %1, column %2 \"%3\": %4")
                                .arg(r)
                                .arg(c)
                                .arg(grid->TextMatrix(0, c), p.text);
                prompts.clear();
                prompts.answerAll(ui::mb::OK);
            }
        }
        QVERIFY(lines > 0);
        prompts.answerAll(0);
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestSampleDocuments)
#include "tst_sampledocuments.moc"
