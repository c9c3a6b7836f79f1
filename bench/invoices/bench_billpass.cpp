// Bill passing's list on a busy year: the sample year grown to 40,000
// purchase bills (10 lines each) is listed for passing while another clerk,
// on a connection of their own, saves a bill every 300 ms. Prints the
// listing's time, the saves made and refused while it ran, and the longest
// time a save took (from its start to its commit); the goal is no save
// refused and none over 1 s.
//
// The year file is written without waiting for the disk's flush at each
// commit (on both sides), so that a save's time is its wait and its
// statements, not the flush of a disk other programs keep busy.

#include "BenchSupport.h"
#include "BigYear.h"
#include "core/Globals.h"
#include "invoices/BillPass.h"

#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace bench;

namespace {

constexpr qint64 kBills = 40000;
constexpr int kSaveEveryMs = 300;
constexpr double kGoalMs = 1000;

struct Saves {
    int made = 0;
    int refused = 0;
    double longestMs = 0;
    QString firstRefusal;
};

// Saves a bill's remark (one bill after another) every kSaveEveryMs until `stop`.
Saves saveMeanwhile(const QString& path, const std::atomic<bool>& stop) {
    Saves s;
    db::Connection cn;
    cn.open(path, Globals::dbKey());
    cn.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    const qint64 first = cn.scalar(QStringLiteral("SELECT min(SPId) FROM SP WHERE DocId = 170")).toLongLong();
    for (qint64 n = 0; !stop; ++n) {
        QElapsedTimer t;
        t.start();
        try {
            db::Transaction tx(cn);
            cn.execute(QStringLiteral("UPDATE SP SET DocRmk = ? WHERE SPId = ?"),
                       {QStringLiteral("saved meanwhile %1").arg(n), first + n * 97 % kBills});
            tx.commit();
            ++s.made;
        } catch (const db::DbError& e) {
            if (s.firstRefusal.isEmpty()) s.firstRefusal = e.description();
            ++s.refused;
        }
        s.longestMs = std::max(s.longestMs, double(t.nsecsElapsed()) / 1e6);
        for (int waited = 0; waited < kSaveEveryMs && !stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    return runOnSample(argc, argv, [] {
        QElapsedTimer made;
        made.start();
        Globals::cnYear.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        YearMix mix;
        mix.purchaseLines = kBills * mix.linesPerDoc;
        growYear(Globals::cnYear, mix);
        report("billpass_year_made", double(made.elapsed()), "ms");

        db::Connection passer;
        passer.open(Globals::cnYear.path(), Globals::dbKey());
        std::atomic<bool> stop{false};
        Saves saves;
        std::thread other([&] { saves = saveMeanwhile(Globals::cnYear.path(), stop); });
        // The other clerk is saving before the list begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(kSaveEveryMs));
        QElapsedTimer t;
        t.start();
        const QList<invoices::billpass::BillRow> rows = invoices::billpass::ListBills(
            passer, invoices::billpass::BillFilter{1, 2, QDate(2026, 4, 1), QDate(2027, 3, 31), 0});
        const double listMs = double(t.elapsed());
        stop = true;
        other.join();

        report("billpass_list_bills", double(rows.size()), "bills");
        report("billpass_list", listMs, "ms");
        report("billpass_saves_meanwhile", saves.made, "saves");
        report("billpass_saves_refused", saves.refused, "saves");
        report("billpass_longest_save", saves.longestMs, "ms");
        if (!saves.firstRefusal.isEmpty()) out() << "first refusal: " << saves.firstRefusal << Qt::endl;
        out() << "billpass goal (no save refused, none over " << kGoalMs
              << " ms): " << (saves.refused == 0 && saves.longestMs <= kGoalMs ? "met" : "NOT met")
              << Qt::endl;
    });
}
