#pragma once
// What the report tests share: the sample folder with the report
// definitions in it, the text of a PDF as pdftotext lays it out, and the
// plan SQLite makes for a report's query.
// Set REPORTS_PDF_DIR to a folder to keep a copy of each PDF read (and,
// when asked, a PNG of its pages) for looking at.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "core/Globals.h"
#include "docservices/YearFiles.h"
#include "platform/report/Data.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace reportstest {

// Copies every report definition into a program folder.
inline void copyDefinitions(const testsupport::ProgramFolder& folder) {
    const QDir defs(QStringLiteral(BREVIX_REPORTS_DIR));
    for (const QString& name : defs.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
        QFile::remove(folder.file(name));
        if (!QFile::copy(defs.filePath(name), QDir(folder.path()).filePath(name)))
            qFatal("cannot copy %s", qPrintable(name));
    }
}

// The sample folder with the company's second year open and the report
// definitions in it, as the build lays them into the program folder.
struct Folder {
    testsupport::ProgramFolder folder;
    Folder() {
        folder.openCompany(1, 2);
        copyDefinitions(folder);
    }
    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

// A print test's day and folder, set up for one test function and undone
// after it with the print hand-over values.
struct PrintSession {
    explicit PrintSession(const QDate& today) {
        testsupport::coreSwitches().fixToday(today);
        folder = std::make_unique<Folder>();
        Globals::intUserId = 1;
    }
    ~PrintSession() {
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        Globals::strAmtWords.clear();
        folder.reset();
        docservices::YearFiles::reset();
        testsupport::coreSwitches().releaseToday();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;
    QString out(const QString& name) const { return folder->out(name); }
    std::unique_ptr<Folder> folder;
};

inline QString pdfText(const QString& path, bool png = false) {
    if (const QString keep = qEnvironmentVariable("REPORTS_PDF_DIR"); !keep.isEmpty()) {
        const QString copy = QDir(keep).filePath(QFileInfo(path).fileName());
        QFile::remove(copy);
        QFile::copy(path, copy);
        if (png)
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), copy,
                               QDir(keep).filePath(QFileInfo(path).baseName())});
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first line of the text that holds every part in this order, or "".
inline QString lineWith(const QString& text, const QStringList& parts) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        bool all = true;
        for (const QString& p : parts) {
            at = line.indexOf(p, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += p.size();
        }
        if (all) return line;
    }
    return {};
}

// The first line of the text that holds every part in this order, each one
// whole: with a blank or the line's end on both sides, so that two figures
// printed into each other ("6,660.009,08,965.96") are not read as two.
inline QString lineWithWhole(const QString& text, const QStringList& parts) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype from = 0;
        bool all = true;
        for (const QString& p : parts) {
            qsizetype at = line.indexOf(p, from);
            auto whole = [&](qsizetype i) {
                return (i == 0 || line.at(i - 1).isSpace()) &&
                       (i + p.size() == line.size() || line.at(i + p.size()).isSpace());
            };
            while (at >= 0 && !whole(at))
                at = line.indexOf(p, at + 1);
            if (at < 0) {
                all = false;
                break;
            }
            from = at + p.size();
        }
        if (all) return line;
    }
    return {};
}

// The steps of SQLite's plan for the main body's query of `def` run with
// `main`, one a line, each table the query aliases named before its alias
// ("SCAN PrnLine AS t0 USING INDEX ..."); empty after a failed prepare
// (`*error` says why).
inline QStringList queryPlan(const report::Definition& def, const report::BodySettings& main,
                             const db::Key& key, QString* error) {
    report::ReportData data;
    if (!data.prepare(def, main, {}, key, error)) return {};
    const report::BuiltQuery& q = data.query(-1);
    QHash<QString, QString> tables; // alias -> table
    static const QRegularExpression ref(QStringLiteral("\\.\"([^\"]+)\" AS (t[0-9]+)\\b"));
    for (auto m = ref.globalMatch(q.sql); m.hasNext();) {
        const QRegularExpressionMatch found = m.next();
        tables.insert(found.captured(2), found.captured(1));
    }
    static const QRegularExpression step(QStringLiteral("^(SCAN|SEARCH) (t[0-9]+)\\b"));
    QStringList plan;
    for (db::Recordset rs = data.connection().query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params);
         !rs.eof(); rs.next()) {
        QString line = rs.value(3).toString();
        if (const QRegularExpressionMatch m = step.match(line);
            m.hasMatch() && tables.contains(m.captured(2)))
            line.insert(m.capturedStart(2), tables.value(m.captured(2)) + QStringLiteral(" AS "));
        plan << line;
    }
    return plan;
}

// The first step of a plan that reads a table (the subqueries it announces first aside).
inline QString firstRead(const QStringList& plan) {
    for (const QString& line : plan)
        if (line.startsWith(QLatin1String("SCAN ")) || line.startsWith(QLatin1String("SEARCH "))) return line;
    return {};
}

} // namespace reportstest
