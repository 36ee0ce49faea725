// The recalculation figure: TabData::RecalcTotals over the year against the fewest set-based
// statements that give the same counters (checked equal after every run), and against the
// statements the recalculation ran before, kept as a second reading.
#include "bench/benchmark.h"
#include "bench/ourwork.h"
#include "bench/plainread.h"
#include "bench/rawstatement.h"
#include "core/data/basedata.h"
#include "core/data/tabdata.h"
#include "core/db/database.h"
#include "core/filechooser.h"
#include "core/format/datetext.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

namespace hemu::bench {

// Each run times RecalcTotals, snapshots its counters, and then times the fewest and the per-kind
// raw statements, checking after each that the counters equal the snapshot. Any failure or
// mismatch stops the figure with `error` set.
bool Benchmark::measureRecalc(QString *error)
{
    // The raw statements run on the same SQLite handle as the modules, so both sides see the same
    // tables and rows.
    Database &db = m_modules.base->MyADOCnn();
    sqlite3 *h = db.handle();
    // The statements the period operation ran before it was merged, one per kind and
    // customer sum, with the date range tested on substr(): kept as a second reading.
    const char *const perKind[] = {
        "BEGIN IMMEDIATE",
        "DELETE FROM GoodsInCusts WHERE PrevOnHand = 0 AND PrevOnHandMny = 0",
        "UPDATE GoodsInCusts SET HandInc = 0, HandIncMny = 0, Sold = 0, SoldMny = 0",
        "UPDATE Goods SET HandInc = 0, HandIncMny = 0, CustHandInc = 0, CustHandIncMny = 0, Sold = 0, SoldMny = 0",
        "UPDATE UserInfo SET 闸帐月 = ?3 WHERE id = (SELECT min(id) FROM UserInfo)",
        "UPDATE Goods SET HandInc = s.q, HandIncMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM RuKuDan h JOIN RuKuMx m ON h.TabID = m.TabID WHERE substr(h.TabDate, 1, 10) > ?1 AND substr(h.TabDate, 1, 10) <= ?2 "
        "GROUP BY m.GoodID) s WHERE Goods.GoodID = s.GoodID",
        "UPDATE Goods SET CustHandInc = s.q, CustHandIncMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM DiaoBoDan h JOIN DiaoBoMx m ON h.TabID = m.TabID WHERE substr(h.TabDate, 1, 10) > ?1 AND substr(h.TabDate, 1, 10) <= ?2 "
        "GROUP BY m.GoodID) s WHERE Goods.GoodID = s.GoodID",
        "UPDATE Goods SET Sold = s.q, SoldMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM ChuKuDan h JOIN ChuKuMx m ON h.TabID = m.TabID WHERE substr(h.TabDate, 1, 10) > ?1 AND substr(h.TabDate, 1, 10) <= ?2 "
        "GROUP BY m.GoodID) s WHERE Goods.GoodID = s.GoodID",
        "INSERT INTO GoodsInCusts(CustID, GoodID, HandInc, HandIncMny) SELECT h.CustID, m.GoodID, sum(m.Qty), sum(m.Qty * m.Price) "
        "FROM DiaoBoDan h JOIN DiaoBoMx m ON h.TabID = m.TabID WHERE substr(h.TabDate, 1, 10) > ?1 AND substr(h.TabDate, 1, 10) <= ?2 "
        "GROUP BY h.CustID, m.GoodID ON CONFLICT(GoodID, CustID) DO UPDATE SET HandInc = excluded.HandInc, HandIncMny = excluded.HandIncMny",
        "INSERT INTO GoodsInCusts(CustID, GoodID, Sold, SoldMny) SELECT h.CustID, m.GoodID, sum(m.Qty), sum(m.Qty * m.Price) "
        "FROM ChuKuDan h JOIN ChuKuMx m ON h.TabID = m.TabID WHERE substr(h.TabDate, 1, 10) > ?1 AND substr(h.TabDate, 1, 10) <= ?2 "
        "GROUP BY h.CustID, m.GoodID ON CONFLICT(GoodID, CustID) DO UPDATE SET Sold = excluded.Sold, SoldMny = excluded.SoldMny",
        "COMMIT",
    };
    // The fewest set-based statements that give the same counters, written from the rules
    // and not from PeriodOperations: idle customer rows out, every movement zeroed, the three
    // goods sums as UPDATE ... FROM aggregates, deliveries and receipts per customer in one
    // upsert, the range tested on the stored date so that the TabDate index serves it
    // (?1 the day after the start, ?2 the day after the end).
    const char *const fewest[] = {
        "BEGIN IMMEDIATE",
        "DELETE FROM GoodsInCusts WHERE PrevOnHand = 0 AND PrevOnHandMny = 0",
        "UPDATE GoodsInCusts SET HandInc = 0, HandIncMny = 0, Sold = 0, SoldMny = 0",
        "UPDATE Goods SET HandInc = 0, HandIncMny = 0, CustHandInc = 0, CustHandIncMny = 0, Sold = 0, SoldMny = 0",
        "UPDATE UserInfo SET 闸帐月 = ?3 WHERE id = (SELECT min(id) FROM UserInfo)",
        "UPDATE Goods SET HandInc = s.q, HandIncMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM RuKuDan h JOIN RuKuMx m ON h.TabID = m.TabID WHERE h.TabDate >= ?1 AND h.TabDate < ?2 GROUP BY m.GoodID) s "
        "WHERE Goods.GoodID = s.GoodID",
        "UPDATE Goods SET CustHandInc = s.q, CustHandIncMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM DiaoBoDan h JOIN DiaoBoMx m ON h.TabID = m.TabID WHERE h.TabDate >= ?1 AND h.TabDate < ?2 GROUP BY m.GoodID) s "
        "WHERE Goods.GoodID = s.GoodID",
        "UPDATE Goods SET Sold = s.q, SoldMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM ChuKuDan h JOIN ChuKuMx m ON h.TabID = m.TabID WHERE h.TabDate >= ?1 AND h.TabDate < ?2 GROUP BY m.GoodID) s "
        "WHERE Goods.GoodID = s.GoodID",
        "INSERT INTO GoodsInCusts(CustID, GoodID, HandInc, HandIncMny, Sold, SoldMny) "
        "SELECT c, g, sum(dq), sum(dm), sum(sq), sum(sm) FROM ("
        "SELECT h.CustID AS c, m.GoodID AS g, m.Qty AS dq, m.Qty * m.Price AS dm, 0 AS sq, 0 AS sm FROM DiaoBoDan h "
        "JOIN DiaoBoMx m ON h.TabID = m.TabID WHERE h.TabDate >= ?1 AND h.TabDate < ?2 "
        "UNION ALL SELECT h.CustID, m.GoodID, 0, 0, m.Qty, m.Qty * m.Price FROM ChuKuDan h JOIN ChuKuMx m ON h.TabID = m.TabID "
        "WHERE h.TabDate >= ?1 AND h.TabDate < ?2) WHERE true GROUP BY c, g "
        "ON CONFLICT(GoodID, CustID) DO UPDATE SET HandInc = excluded.HandInc, HandIncMny = excluded.HandIncMny, "
        "Sold = excluded.Sold, SoldMny = excluded.SoldMny",
        "COMMIT",
    };
    // Every statement is compiled once, before timing, so the timed part only binds and steps.
    auto prepare = [&](const auto &statements) {
        std::vector<std::unique_ptr<RawStatement>> prepared;
        for (const char *sql : statements)
            prepared.push_back(std::make_unique<RawStatement>(h, sql));
        return prepared;
    };
    // BEGIN and COMMIT are prepared too, so each set runs as one transaction.
    const auto perKindPrepared = prepare(perKind), fewestPrepared = prepare(fewest);
    // The per-kind statements compare substr(TabDate, 1, 10) with these two texts directly: after
    // the start, up to and including the end.
    const QByteArray start = periodStart().toUtf8(), end = periodEnd().toUtf8();
    // The fewest statements use a half-open range on the full stored TabDate instead. A bill
    // stamped late on the end day sorts below the day after the end, so it counts. A bill on the
    // start day sorts below the day after the start, so it is excluded. That matches the per-kind
    // "> start" test.
    const QByteArray dayAfterStart = isoDateText(QDate::fromString(periodStart(), Qt::ISODate).addDays(1)).toUtf8();
    const QByteArray dayAfterEnd = isoDateText(QDate::fromString(periodEnd(), Qt::ISODate).addDays(1)).toUtf8();
    // The count SQLite reports is the largest parameter index. So the UserInfo statement, which
    // names only ?3, counts 3 and gets all three values bound, while statements without parameters
    // get none.
    auto rawRecalc = [&](const std::vector<std::unique_ptr<RawStatement>> &prepared, const QByteArray &from, const QByteArray &to) {
        for (auto &st : prepared) {
            const int parameters = sqlite3_bind_parameter_count(st->handle());
            if (parameters >= 2)
                st->bind(1, from).bind(2, to);
            if (parameters >= 3)
                st->bind(3, QDate::currentDate().month());
            // Rolling back ends the open transaction, so the next statement set starts from a
            // clean state.
            if (!st->run()) {
                rawExec(h, "ROLLBACK");
                return false;
            }
        }
        return true;
    };

    // A silent progress object keeps progress reporting out of the timed recalculation.
    NullProgress quiet;
    QList<double> ours, raw, perKindRaw;
    QString difference;
    // Within a run the order is ours, then the fewest set, then the per-kind set. Each rewrites
    // the same counters from the same bills, so each starts from equal data.
    for (int run = 0; run < m_size.runs; ++run) {
        bool ok = true;
        // `ok` is checked outside the timed lambda, so the check costs no measured time.
        ours << timeMs([&] { ok = m_modules.tab->RecalcTotals(periodStart(), periodEnd(), quiet, error); });
        if (!ok)
            return false;
        // This snapshot is the reference that both raw sets must reproduce.
        const Counters ourCounters = readCounters(db);
        for (const bool merged : {true, false}) {
            (merged ? raw : perKindRaw) << timeMs([&] {
                ok = merged ? rawRecalc(fewestPrepared, dayAfterStart, dayAfterEnd) : rawRecalc(perKindPrepared, start, end);
            });
            if (!ok) {
                *error = QStringLiteral("raw recomputation failed: ") + QString::fromUtf8(sqlite3_errmsg(h));
                return false;
            }
            // A mismatch names the statement set and the first differing row and column.
            if (!sameCounters(ourCounters, readCounters(db), &difference)) {
                *error = QStringLiteral("RecalcTotals and the %1 statements disagree: %2")
                             .arg(merged ? QStringLiteral("fewest set-based") : QStringLiteral("per-kind"), difference);
                return false;
            }
        }
    }
    // Only the fewest set's timings go to add() beside ours. The per-kind timings appear only in
    // the note below.
    add(QStringLiteral("recalc_totals"), ours, raw, 1.3);
    // The ratio divides our median by the per-kind median. For example, 130 ms against 100 ms
    // gives 1.30.
    m_notes << QStringLiteral("recalc_totals: against the fewest set-based statements %1 ms; against the earlier per-kind "
                              "statements (range on substr(), two customer upserts) %2 ms, ratio %3")
                   .arg(median(raw), 0, 'f', 1)
                   .arg(median(perKindRaw), 0, 'f', 1)
                   .arg(median(ours) / median(perKindRaw), 0, 'f', 2);
    // This is reached only after every run matched on both raw sets.
    return true;
}

} // namespace hemu::bench
