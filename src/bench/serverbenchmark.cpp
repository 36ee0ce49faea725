// The server figures: a generated set pushed to a PostgreSQL server, measured through the
// program against raw libpq on the same database.
#include "bench/serverbenchmark.h"

#include "bench/plainread.h"
#include "bench/rawpg.h"
#include "core/bills/singleprecision.h"
#include "core/data/basedata.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/db/pg/pgschema.h"
#include "core/db/pg/serverpush.h"
#include "core/db/serverlink.h"
#include "core/filechooser.h"
#include "core/format/datetext.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace hemu::bench {

namespace {

// The raw writer's lock: the same one-lock-per-set serialisation as the program's, on a key of
// its own.
constexpr const char *kRawBegin = "BEGIN ISOLATION LEVEL READ COMMITTED; SELECT pg_advisory_xact_lock(7)";

} // namespace

// The database name carries the process id, so two benchmark processes on one server each get a
// database of their own; nothing is created on the server until makeServerSet succeeds.
ServerBenchmark::ServerBenchmark(const BenchSize &size, const QString &folder, const QString &conninfo)
    : m_size(size), m_folder(folder), m_conninfo(conninfo),
      m_database(QStringLiteral("hemu_bench_%1").arg(QCoreApplication::applicationPid())), m_generator(size)
{
}

ServerBenchmark::~ServerBenchmark()
{
    // This process's own connections to the benchmark database are closed before the drop, the
    // modules' first and then the raw libpq one; the drop's FORCE ends any sessions still left on
    // it.
    m_modules.close();
    m_raw.reset();
    dropDatabase();
}

void ServerBenchmark::dropDatabase()
{
    // Only a database this run made is dropped, and m_created is cleared afterwards whether or not
    // the drop worked, so a second call does nothing.
    if (!m_created)
        return;
    // The drop runs from a separate connection to the postgres database, because PostgreSQL will
    // not drop the database a session is connected to.
    RawPgConnection maintenance(ServerLink::withDatabase(m_conninfo, QStringLiteral("postgres")));
    const QByteArray drop = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg::quoteExactly(m_database)).toUtf8();
    // A failure is only reported on stderr, since this is reached from the destructor and has no
    // caller to hand an error to.
    if (!maintenance.ok() || !maintenance.exec(drop.constData()))
        std::fprintf(stderr, "hemu-bench: could not drop %s: %s\n", qPrintable(m_database), qPrintable(maintenance.error()));
    m_created = false;
}

bool ServerBenchmark::makeServerSet(QString *error)
{
    // Both files go in the given folder and are named after the size, so sets of different sizes
    // keep apart: the set the generator writes and the link file the push writes for the server
    // copy.
    const QString file = QDir(m_folder).filePath(QStringLiteral("bench-%1.xb").arg(m_size.name));
    const QString link = QDir(m_folder).filePath(QStringLiteral("bench-%1-server.xb").arg(m_size.name));
    QElapsedTimer timer;
    timer.start();
    if (!m_generator.generate(file, error))
        return false;
    // restart returns the generation time and starts the clock again, so the push time in the note
    // below is measured from here.
    const double generated = double(timer.restart()) / 1000.0;
    NullProgress quiet;
    pg::ServerPush push(quiet);
    const QString conninfo = ServerLink::withDatabase(m_conninfo, m_database);
    // An empty result from withDatabase is taken as a connection string that did not parse.
    if (conninfo.isEmpty()) {
        *error = QStringLiteral("the connection string does not parse: ") + m_conninfo;
        return false;
    }
    if (!push.push(file, conninfo, link, error))
        return false;
    // Set only after the push reports success; from here on the destructor drops the database.
    m_created = true;
    m_notes << QStringLiteral("generated in %1 s, pushed to %2 in %3 s (%4 rows)")
                   .arg(generated, 0, 'f', 1)
                   .arg(m_database)
                   .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                   .arg(push.summary().rows);
    // The raw yardstick opens its own libpq connection on the same connection string the push
    // used.
    m_raw = std::make_unique<RawPgConnection>(conninfo);
    if (!m_raw->ok()) {
        *error = QStringLiteral("raw libpq connection: ") + m_raw->error();
        return false;
    }
    return m_modules.open(link, error);
}

bool ServerBenchmark::run(QString *error)
{
    // The steps run in this order and stop at the first failure, with its reason in error; each
    // measurement needs the set, the opened modules and the raw connection that makeServerSet
    // leaves behind.
    return makeServerSet(error) && measureOpen(error) && measurePost(error) && measureRecalc(error);
}

bool ServerBenchmark::measureOpen(QString *error)
{
    DatasetRegistry &registry = m_modules.base->registry();
    // This first, untimed open finds out which datasets hold rows afterwards; the timed runs below
    // close and open them again.
    std::optional<DatasetRegistry::OpenFailure> failure = registry.openTables();
    if (failure) {
        *error = failure->message() + QLatin1Char(' ') + failure->error.message();
        return false;
    }
    // The yardstick reads what the open leaves in memory: every opened dataset's rows but those
    // of the views that read theirs on first use.
    QList<Dataset *> holding;
    for (Dataset *ds : registry.datasets()) {
        if (ds->isOpen() && ds->kind() != Dataset::Kind::Query && !ds->loadOnFirstUse())
            holding << ds;
    }
    const QList<PlainRead> reads = forServer(plainReadsOf(holding));
    QList<double> ours, raw;
    for (int run = 0; run < m_size.runs; ++run) {
        // Each run starts from closed datasets, so every timing is a whole open; the plain reads
        // of the same datasets' rows then run on the raw connection.
        registry.closeAll();
        ours << timeMs([&] { failure = registry.openTables(); });
        if (failure) {
            *error = failure->message();
            return false;
        }
        raw << timeMs([&] { runPlainReads(*m_raw, reads); });
    }
    m_figures << Figure::ofRuns(QStringLiteral("open_account_set"), ours, raw, 2.0);
    m_notes << QStringLiteral("open_account_set: %1 datasets hold rows after the open").arg(holding.size());
    return true;
}

bool ServerBenchmark::measurePost(QString *error)
{
    Database &db = m_modules.base->MyADOCnn();
    TabData &tab = *m_modules.tab;
    const int cust = m_generator.benchCustomer();
    const QString day = periodEnd();
    // The program's bill is entered first for the bench customer at the period end; the raw side
    // then makes its own DiaoBoDan bill with the same customer and dates, starting at a SumMoney
    // of 0, and RETURNING hands back its TabID as rawBill.
    if (!enterDeliveryBill(tab, cust, day, error))
        return false;
    RawPgConnection &raw = *m_raw;
    RawPgStatement bill(raw, "INSERT INTO DiaoBoDan(BookID, CustID, TabDate, RegDate, SumMoney, PersonID, KindID) "
                             "VALUES ('CK-2025-12-31', $1, $2, $3, 0, 1, 2) RETURNING TabID");
    if (!bill.bind(1, cust).bind(2, day.toUtf8()).bind(3, day.toUtf8()).run()) {
        *error = bill.error();
        return false;
    }
    const qint64 rawBill = bill.integer(0, 0);
    RawPgStatement itemNo(raw, "SELECT coalesce(max(ItemNo), 0) + 1 FROM DiaoBoMx WHERE TabID = $1");
    RawPgStatement insert(raw, "INSERT INTO DiaoBoMx(TabID, ItemNo, GoodID, Price, Qty) VALUES ($1, $2, $3, $4, $5)");
    RawPgStatement goods(raw, "UPDATE Goods SET CustHandInc = CustHandInc + $1, CustHandIncMny = CustHandIncMny + $2, "
                              "SellPrice = $3 WHERE GoodID = $4");
    RawPgStatement stock(raw, "INSERT INTO GoodsInCusts(GoodID, CustID, HandInc, HandIncMny) VALUES ($1, $2, $3, $4) "
                              "ON CONFLICT(GoodID, CustID) DO UPDATE SET HandInc = GoodsInCusts.HandInc + excluded.HandInc, "
                              "HandIncMny = GoodsInCusts.HandIncMny + excluded.HandIncMny");
    RawPgStatement billLines(raw, "SELECT Qty, Price FROM DiaoBoMx WHERE TabID = $1 ORDER BY rowid");
    RawPgStatement total(raw, "UPDATE DiaoBoDan SET SumMoney = $1 WHERE TabID = $2");
    // All raw statements are prepared once before the timed loop and checked here, so a statement
    // the server refuses ends the measurement before any line is posted.
    for (const RawPgStatement *st : {&itemNo, &insert, &goods, &stock, &billLines, &total}) {
        if (!st->ok()) {
            *error = QStringLiteral("raw statement: ") + st->error();
            return false;
        }
    }
    QString rawError;
    auto rawPost = [&](int good, double qty, double price) {
        // Quantity and price are rounded to single precision for the counters, and the bill total
        // is summed with addSingle, so the raw bill's total can be compared exactly with the
        // program's at the end.
        const double q = toSingle(qty), p = toSingle(price);
        // Each line is one transaction under kRawBegin's advisory lock: the next item number on
        // the raw bill, the line itself, the goods item's counters and selling price, the
        // customer's stock row (made on first delivery, added to after), then the total recomputed
        // from all the bill's lines.
        bool ok = raw.exec(kRawBegin);
        ok = ok && itemNo.bind(1, rawBill).run();
        const qint64 item = ok ? itemNo.integer(0, 0) : 0;
        ok = ok && insert.bind(1, rawBill).bind(2, item).bind(3, good).bind(4, price).bind(5, qty).run();
        ok = ok && goods.bind(1, q).bind(2, q * p).bind(3, p).bind(4, good).run();
        ok = ok && stock.bind(1, good).bind(2, cust).bind(3, q).bind(4, q * p).run();
        ok = ok && billLines.bind(1, rawBill).run();
        double sum = 0;
        for (int row = 0; ok && row < billLines.rows(); ++row)
            sum = addSingle(sum, billLines.real(row, 0) * billLines.real(row, 1));
        ok = ok && total.bind(1, sum).bind(2, rawBill).run();
        ok = ok && raw.exec("COMMIT");
        if (!ok) {
            // The error text is taken before ROLLBACK, which runs on the same connection.
            rawError = raw.error();
            raw.exec("ROLLBACK");
        }
        return ok;
    };

    Dataset *lines = tab.DiaoBoMx;
    const QList<int> assortment = m_generator.assortment(cust);
    QList<double> ours, rawTimes;
    // At least 31 lines, or three per run when that is more, but never more than the customer's
    // assortment holds: with 5 runs that is max(31, 15) = 31, and with an assortment of 20 goods
    // it becomes 20.
    const int runs = qMin(qMax(31, 3 * m_size.runs), int(assortment.size()));
    for (int run = 0; run < runs; ++run) {
        const int good = assortment[run];
        // The price is read from Goods on each run, since both posting paths set SellPrice;
        // quantities cycle from 1 to 7, so run 9 posts 1 + 9 % 7 = 3.
        const double price = db.scalar(QStringLiteral("SELECT SellPrice FROM Goods WHERE GoodID = ?"), {good}).toDouble();
        const double qty = double(1 + run % 7);
        DatasetError e;
        bool rawOk = true;
        auto viaModules = [&] { ours << timeMs([&] { e = enterLine(*lines, good, qty, price); }); };
        auto viaRaw = [&] { rawTimes << timeMs([&] { rawOk = rawPost(good, qty, price); }); };
        // Alternate which goes first, so that neither always meets a warmer cache.
        if (run % 2) {
            viaRaw();
            viaModules();
        } else {
            viaModules();
            viaRaw();
        }
        if (!datasetOk(e, QStringLiteral("posting a line"), error))
            return false;
        if (!rawOk) {
            *error = QStringLiteral("raw posting failed: ") + rawError;
            return false;
        }
    }
    // Both bills received the same lines with the same rounding, so their totals must be equal
    // exactly; any difference means the two sides did unlike work and the figure is not recorded.
    const double ourTotal = tab.DiaoBo->value(QStringLiteral("SumMoney")).toDouble();
    const double rawTotal = db.scalar(QStringLiteral("SELECT SumMoney FROM DiaoBoDan WHERE TabID = ?"), {rawBill}).toDouble();
    if (ourTotal != rawTotal) {
        *error = QStringLiteral("the two bills differ: %1 and %2").arg(ourTotal).arg(rawTotal);
        return false;
    }
    m_figures << Figure::ofRuns(QStringLiteral("post_line"), ours, rawTimes, 2.0);
    return true;
}

bool ServerBenchmark::measureRecalc(QString *error)
{
    Database &db = m_modules.base->MyADOCnn();
    // The fewest set-based statements that give the same counters, as the file's yardstick
    // runs them ($1 the day after the start, $2 the day after the end).
    const char *const fewest[] = {
        "DELETE FROM GoodsInCusts WHERE PrevOnHand = 0 AND PrevOnHandMny = 0",
        "UPDATE GoodsInCusts SET HandInc = 0, HandIncMny = 0, Sold = 0, SoldMny = 0",
        "UPDATE Goods SET HandInc = 0, HandIncMny = 0, CustHandInc = 0, CustHandIncMny = 0, Sold = 0, SoldMny = 0",
        "UPDATE UserInfo SET 闸帐月 = $1 WHERE id = (SELECT min(id) FROM UserInfo)",
        "UPDATE Goods SET HandInc = s.q, HandIncMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM RuKuDan h JOIN RuKuMx m ON h.TabID = m.TabID WHERE h.TabDate >= $1 AND h.TabDate < $2 GROUP BY m.GoodID) s "
        "WHERE Goods.GoodID = s.GoodID",
        "UPDATE Goods SET CustHandInc = s.q, CustHandIncMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM DiaoBoDan h JOIN DiaoBoMx m ON h.TabID = m.TabID WHERE h.TabDate >= $1 AND h.TabDate < $2 GROUP BY m.GoodID) s "
        "WHERE Goods.GoodID = s.GoodID",
        "UPDATE Goods SET Sold = s.q, SoldMny = s.m FROM (SELECT m.GoodID, sum(m.Qty) AS q, sum(m.Qty * m.Price) AS m "
        "FROM ChuKuDan h JOIN ChuKuMx m ON h.TabID = m.TabID WHERE h.TabDate >= $1 AND h.TabDate < $2 GROUP BY m.GoodID) s "
        "WHERE Goods.GoodID = s.GoodID",
        "INSERT INTO GoodsInCusts(CustID, GoodID, HandInc, HandIncMny, Sold, SoldMny) "
        "SELECT c, g, sum(dq), sum(dm), sum(sq), sum(sm) FROM ("
        "SELECT h.CustID AS c, m.GoodID AS g, m.Qty AS dq, m.Qty * m.Price AS dm, 0 AS sq, 0 AS sm FROM DiaoBoDan h "
        "JOIN DiaoBoMx m ON h.TabID = m.TabID WHERE h.TabDate >= $1 AND h.TabDate < $2 "
        "UNION ALL SELECT h.CustID, m.GoodID, 0, 0, m.Qty, m.Qty * m.Price FROM ChuKuDan h JOIN ChuKuMx m ON h.TabID = m.TabID "
        "WHERE h.TabDate >= $1 AND h.TabDate < $2) u GROUP BY c, g "
        "ON CONFLICT(GoodID, CustID) DO UPDATE SET HandInc = excluded.HandInc, HandIncMny = excluded.HandIncMny, "
        "Sold = excluded.Sold, SoldMny = excluded.SoldMny",
    };
    std::vector<std::unique_ptr<RawPgStatement>> prepared;
    for (const char *sql : fewest) {
        prepared.push_back(std::make_unique<RawPgStatement>(*m_raw, sql));
        if (!prepared.back()->ok()) {
            *error = QStringLiteral("raw statement: ") + prepared.back()->error();
            return false;
        }
    }
    // With a start day S and end day E the bounds are S+1 and E+1, and TabDate >= $1 AND TabDate <
    // $2 then counts bills dated from the day after the start through the end day.
    const QByteArray dayAfterStart = isoDateText(QDate::fromString(periodStart(), Qt::ISODate).addDays(1)).toUtf8();
    const QByteArray dayAfterEnd = isoDateText(QDate::fromString(periodEnd(), Qt::ISODate).addDays(1)).toUtf8();
    // Bound into the one statement with a single parameter, the UserInfo update; it is the current
    // month, not a month of the period.
    const QByteArray month = QByteArray::number(QDate::currentDate().month());
    QString rawError;
    auto rawRecalc = [&] {
        bool ok = m_raw->exec(kRawBegin);
        for (auto &st : prepared) {
            if (!ok)
                break;
            // Statements are told apart by their parameter count: one takes the month, two take
            // the day bounds, and those with none run as they are.
            if (st->parameterCount() == 1)
                st->bind(1, month);
            else if (st->parameterCount() == 2)
                st->bind(1, dayAfterStart).bind(2, dayAfterEnd);
            ok = st->run();
            if (!ok)
                rawError = st->error();
        }
        ok = ok && m_raw->exec("COMMIT");
        if (!ok) {
            // A statement's own error is kept; otherwise the failure came from BEGIN or COMMIT and
            // the connection's error is used.
            if (rawError.isEmpty())
                rawError = m_raw->error();
            m_raw->exec("ROLLBACK");
        }
        return ok;
    };

    NullProgress quiet;
    QList<double> ours, raw;
    QString difference;
    // Both recomputations write the same counters in the same database: the program's are read
    // right after RecalcTotals, the raw statements then overwrite them and the two readings must
    // agree, and the next run's RecalcTotals starts from the raw result.
    for (int run = 0; run < m_size.runs; ++run) {
        bool ok = true;
        ours << timeMs([&] { ok = m_modules.tab->RecalcTotals(periodStart(), periodEnd(), quiet, error); });
        // RecalcTotals has already put its reason in error.
        if (!ok)
            return false;
        const Counters ourCounters = readCounters(db);
        raw << timeMs([&] { ok = rawRecalc(); });
        if (!ok) {
            *error = QStringLiteral("raw recomputation failed: ") + rawError;
            return false;
        }
        if (!sameCounters(ourCounters, readCounters(db), &difference)) {
            *error = QStringLiteral("RecalcTotals and the set-based statements disagree: ") + difference;
            return false;
        }
    }
    m_figures << Figure::ofRuns(QStringLiteral("recalc_totals"), ours, raw, 1.5);
    return true;
}

} // namespace hemu::bench
