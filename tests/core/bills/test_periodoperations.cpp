// Rebuilding, carrying forward and clearing the period counters.
#include "core/bills/periodoperations.h"
#include "core/bills/posting.h"
#include "core/db/database.h"
#include "core/filechooser.h"
#include "support/portablesql.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace hemu;

namespace {
// Keeps everything the recalculation reports, so a test can compare the exact sequence. Text lines
// and progress values are appended in call order, and total is overwritten on each call, so it
// ends up holding the last total reported.
class RecordingProgress : public NullProgress
{
public:
    QStringList lines;
    QList<qint64> done;
    qint64 total = 0;
    void line(const QString &text) override { lines << text; }
    void progress(qint64 d, qint64 t) override
    {
        done << d;
        total = t;
    }
};
} // namespace

// Qt Test runs each private slot between init and cleanup, so every test starts from a new account
// set in which only goods 1, 2 and 3 have been added.
class TestPeriodOperations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dateRangeIsOpenAtStartClosedAtEnd_data();
    void dateRangeIsOpenAtStartClosedAtEnd();
    void recalcMatchesPosting();
    void recalcProgressMovesPerStatementAndMonth();
    void recalcOverEmptyRangeKeepsOnlyOpeningRows();
    void recalcIsRepeatable();
    void carryForwardArithmetic();
    void purgeVersusRecalc();
    void purgeOnlyEmptyRows_data();
    void purgeOnlyEmptyRows();
    void deliveriesThatCancelInQuantityKeepTheirAmount();
    void recalcCountsEmptyValuesAsZero_data();
    void recalcCountsEmptyValuesAsZero();
    void clearing();
    void failureLeavesNothing();

private:
    // Each tuple is (goods, quantity, price). The return value is the new header's TabID.
    int addBill(int kind, int party, const QString &date, QList<std::tuple<int, double, double>> lines);
    double val(const QString &sql, const QVariantList &p = {}) { return m_db->scalar(sql, p).toDouble(); }
    test::TempAccountSet *m_set = nullptr;
    Database *m_db = nullptr;
};

void TestPeriodOperations::init()
{
    m_set = new test::TempAccountSet;
    m_db = new Database;
    QVERIFY(m_db->open(m_set->path()));
    // Later checks rely on exactly these three goods rows: clearing expects the Goods count to
    // stay 3, and snapshots list goods 1 to 3.
    QVERIFY(m_db->exec("INSERT INTO Goods(GoodID, Description) VALUES (1, 'A'), (2, 'B'), (3, 'C')"));
}

void TestPeriodOperations::cleanup()
{
    // The database is deleted before the account set it was opened on.
    delete m_db;
    delete m_set;
}

// Writes a bill and posts its lines, as entering it would.
int TestPeriodOperations::addBill(int kind, int party, const QString &date, QList<std::tuple<int, double, double>> lines)
{
    // In these tests, kind 1 moves HandInc, kind 2 moves CustHandInc and the customer rows, and
    // kind 3 moves Sold, as the date-range checks show.
    const BillKind k = BillKind(kind);
    // Every header gets the same BookID 'x'. headerTable picks the header table for the kind, and
    // detailTable below picks the matching line table.
    m_db->exec(QString("INSERT INTO %1(BookID, CustID, TabDate, KindID) VALUES ('x', ?, ?, ?)").arg(headerTable(k)), {party, date, kind});
    // The header's new TabID is taken here, before any line is inserted, because each line must
    // refer to it.
    const int tab = int(m_db->lastInsertId());
    int item = 0;
    for (const auto &[good, qty, price] : lines) {
        m_db->exec(QString("INSERT INTO %1(TabID, ItemNo, GoodID, Qty, Price) VALUES (?,?,?,?,?)").arg(detailTable(k)),
                   {tab, ++item, good, qty, price});
        // Each line is posted as soon as it is written, so the counters already hold posted totals
        // before any recalculation. Tests that recalculate therefore prove the result replaces
        // these totals rather than adding to them.
        Posting::PostGoodsChange(*m_db, k, good, party, qty, price);
    }
    return tab;
}

void TestPeriodOperations::dateRangeIsOpenAtStartClosedAtEnd_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("counted");
    // The range used is 2004-02-01 to 2004-02-29, which is a leap-year February. The start day is
    // left out even with a time of day, every time on the end day up to 23:59:59 counts, and the
    // next day is out.
    QTest::newRow("start day") << "2004-02-01" << false;
    QTest::newRow("start day with a time") << "2004-02-01 09:15:00" << false;
    QTest::newRow("day after start") << "2004-02-02" << true;
    QTest::newRow("end day") << "2004-02-29" << true;
    QTest::newRow("end day with a time") << "2004-02-29 18:30:00" << true;
    QTest::newRow("end day at the last second") << "2004-02-29 23:59:59" << true;
    QTest::newRow("day after end") << "2004-03-01" << false;
    QTest::newRow("day after end with a time") << "2004-03-01 00:00:01" << false;
}

void TestPeriodOperations::dateRangeIsOpenAtStartClosedAtEnd()
{
    QFETCH(QString, date);
    QFETCH(bool, counted);
    // One bill of each kind, all on the tested date, with quantities 4, 3 and 1, so each counter
    // shows which bill was counted.
    addBill(1, 1, date, {{1, 4, 2}});
    addBill(2, 5, date, {{1, 3, 3}});
    addBill(3, 5, date, {{1, 1, 3}});
    NullProgress progress;
    // An uncounted date leaves 0 even though posting had already written the bill's quantity,
    // which shows that recalculation rebuilds the counters from scratch.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2004-02-01", "2004-02-29", progress).ok);
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), counted ? 4.0 : 0.0);
    QCOMPARE(val("SELECT CustHandInc FROM Goods WHERE GoodID = 1"), counted ? 3.0 : 0.0);
    QCOMPARE(val("SELECT Sold FROM Goods WHERE GoodID = 1"), counted ? 1.0 : 0.0);
    // When the date is out of range, the customer row that posting created is dropped, because it
    // has no opening values to keep.
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), counted ? 1 : 0);
}

void TestPeriodOperations::recalcMatchesPosting()
{
    // Worked totals for goods 1: HandInc is 10 from the first bill, CustHandInc is 4 + 1 = 5 over
    // customers 5 and 6, and Sold is 3 at 3.2.
    addBill(1, 1, "2026-03-02", {{1, 10, 2.5}, {2, 7, 0.1}});
    addBill(2, 5, "2026-03-03", {{1, 4, 3}, {2, 2, 1.1}});
    addBill(2, 6, "2026-03-04", {{1, 1, 3}});
    addBill(3, 5, "2026-03-05", {{1, 3, 3.2}});
    RecordingProgress progress;
    // The last argument is a date; its month, 7, ends up in UserInfo, as the final check shows.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2026-01-01", "2026-12-31", progress, QDate(2026, 7, 15)).ok);
    // Exactly these five lines are expected, in this order, including the blank spacer line before
    // the last one.
    QCOMPARE(progress.lines, QStringList({" 1、统计库存变动...", " 2、统计客户提货...", " 3、统计客户缴款...", "    ",
                                          "   汇总完毕，请关闭此窗口."}));
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), 10.0);
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 2"), 7.0);
    QCOMPARE(val("SELECT CustHandInc FROM Goods WHERE GoodID = 1"), 5.0);
    // The database sums in double: 3 x 3.2 without narrowing.
    QCOMPARE(test::exact(val("SELECT SoldMny FROM Goods WHERE GoodID = 1")), test::exact(3 * 3.2));
    // Each customer row holds only that customer's own bills: customer 6 has one delivery of 1,
    // and customer 5 has the kind-3 quantity of 3.
    QCOMPARE(val("SELECT HandInc FROM GoodsInCusts WHERE GoodID = 1 AND CustID = 6"), 1.0);
    QCOMPARE(val("SELECT Sold FROM GoodsInCusts WHERE GoodID = 1 AND CustID = 5"), 3.0);
    QCOMPARE(m_db->scalar("SELECT 闸帐月 FROM UserInfo").toInt(), 7);
}

void TestPeriodOperations::recalcProgressMovesPerStatementAndMonth()
{
    // Bills of every kind in three months: the bar steps once per statement before the bills
    // are read, then once per month in each of the five reads, in order, up to its end.
    for (const char *day : {"2026-01-10", "2026-02-10 08:00:00", "2026-03-31 17:45:00"}) {
        addBill(1, 1, day, {{1, 1, 1}});
        addBill(2, 5, day, {{1, 1, 1}});
        addBill(3, 5, day, {{1, 1, 1}});
    }
    RecordingProgress progress;
    // The start day 2025-12-31 is itself excluded, so the months counted are January, February and
    // March 2026. The end day includes the bill dated 17:45 on 2026-03-31.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2025-12-31", "2026-03-31", progress).ok);
    // Worked total: 4 statement steps plus 5 reads times 3 months gives 19.
    const qint64 steps = 4 + 5 * 3;
    QCOMPARE(progress.total, steps);
    QList<qint64> expected;
    if (test::onServer()) {
        // The server cannot call into the program while a statement runs: the bar moves per
        // statement, each scan taking its months' steps at once when it ends (the customer
        // sums read deliveries and receipts in one statement).
        expected = {0, 1, 2, 3, 4, 4 + 3, 4 + 6, 4 + 9, steps};
    } else {
        // Locally every value from 0 to 19 is reported once, in order.
        for (qint64 i = 0; i <= steps; ++i)
            expected << i;
    }
    QCOMPARE(progress.done, expected);
    // The result is one kind-1 bill of quantity 1 in each of the three months.
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), 3.0);
    QCOMPARE(val("SELECT Sold FROM GoodsInCusts WHERE GoodID = 1 AND CustID = 5"), 3.0);

    // Without a start the months run from the oldest bill; an empty range still ends the bar.
    RecordingProgress all;
    // With an empty start, the months run from January, the oldest bill, to February, giving 4 + 5
    // × 2 = 14 steps. HandInc is 2 because the March bill lies past the end.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "", "2026-02-28", all).ok);
    QCOMPARE(all.total, 4 + 5 * 2);
    QCOMPARE(all.done.last(), all.total);
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), 2.0);
    RecordingProgress none;
    // 2020 holds no bills: every counter drops to 0, yet the bar is still driven to its total.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2020-01-01", "2020-01-31", none).ok);
    QCOMPARE(none.done.last(), none.total);
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), 0.0);
}

void TestPeriodOperations::recalcOverEmptyRangeKeepsOnlyOpeningRows()
{
    // The posted delivery lies outside the 2020 range. Its customer row is dropped, while the two
    // rows of customer 9 have an opening quantity or amount and stay, which gives "2,3".
    addBill(2, 5, "2026-03-03", {{1, 4, 3}});
    QVERIFY(m_db->exec("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHand) VALUES (2, 9, 3)"));
    QVERIFY(m_db->exec("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHandMny) VALUES (3, 9, -10)"));
    NullProgress progress;
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2020-01-01", "2020-01-31", progress).ok);
    // This sums all six period counters over every goods row.
    QCOMPARE(val("SELECT sum(HandInc + HandIncMny + CustHandInc + CustHandIncMny + Sold + SoldMny) FROM Goods"), 0.0);
    QCOMPARE(test::rowsText(*m_db, "SELECT GoodID FROM GoodsInCusts ORDER BY GoodID"), QString("2,3"));
}

void TestPeriodOperations::recalcIsRepeatable()
{
    addBill(1, 1, "2026-03-02", {{1, 10, 2.5}});
    addBill(2, 5, "2026-03-03", {{1, 4, 3}});
    NullProgress progress;
    const QString snapshot = "SELECT GoodID, HandInc, CustHandIncMny FROM Goods ORDER BY GoodID";
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2026-01-01", "2026-12-31", progress).ok);
    const QString first = test::rowsText(*m_db, snapshot);
    // Worked values: goods 1 has HandInc 10 and CustHandIncMny 4 × 3 = 12; goods 2 and 3 stay at
    // zero.
    QCOMPARE(first, QString("1:10:12,2:0:0,3:0:0"));
    // A second run over the same range must give the same text.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2026-01-01", "2026-12-31", progress).ok);
    QCOMPARE(test::rowsText(*m_db, snapshot), first);
}

void TestPeriodOperations::carryForwardArithmetic()
{
    // Worked carry-forward: PrevOnHand 5 + 10 − 4 = 11, PrevOnHandMny 50 + 100 − 48 = 102,
    // PrevOnCustHand 1 + 4 − 2 = 3, and PrevOnCustHandMny 48 − 30 = 18.
    QVERIFY(m_db->exec("UPDATE Goods SET PrevOnHand = 5, HandInc = 10, CustHandInc = 4, PrevOnHandMny = 50, HandIncMny = 100, "
                       "CustHandIncMny = 48, PrevOnCustHand = 1, Sold = 2, SoldMny = 30 WHERE GoodID = 1"));
    // For the customer row: PrevOnHand 2 + 4 − 6 = 0, and PrevOnHandMny 20 + 48 − 72 = −4.
    QVERIFY(m_db->exec("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHand, HandInc, Sold, PrevOnHandMny, HandIncMny, SoldMny) "
                       "VALUES (1, 5, 2, 4, 6, 20, 48, 72)"));
    QVERIFY(PeriodOperations::CarryForward(*m_db).ok);
    QCOMPARE(val("SELECT PrevOnHand FROM Goods WHERE GoodID = 1"), 11.0);
    QCOMPARE(val("SELECT PrevOnHandMny FROM Goods WHERE GoodID = 1"), 102.0);
    QCOMPARE(val("SELECT PrevOnCustHand FROM Goods WHERE GoodID = 1"), 3.0);
    QCOMPARE(val("SELECT PrevOnCustHandMny FROM Goods WHERE GoodID = 1"), 18.0);
    // Carrying forward leaves all six period counters of the goods at zero.
    QCOMPARE(val("SELECT HandInc + HandIncMny + CustHandInc + CustHandIncMny + Sold + SoldMny FROM Goods WHERE GoodID = 1"), 0.0);
    QCOMPARE(val("SELECT PrevOnHand FROM GoodsInCusts"), 0.0);
    QCOMPARE(val("SELECT PrevOnHandMny FROM GoodsInCusts"), -4.0);
    // No quantity left, but an amount: the customer row keeps it.
    QVERIFY(PeriodOperations::PurgeIdleCustStock(*m_db).ok);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 1);
}

void TestPeriodOperations::purgeVersusRecalc()
{
    // Quantities all zero, an opening amount left: both keep it (the amount is owed).
    QVERIFY(m_db->exec("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHandMny) VALUES (1, 5, -10)"));
    NullProgress progress;
    // A year without bills still keeps the row, because its opening amount is not zero.
    QVERIFY(PeriodOperations::RecalcTotals(*m_db, "2026-01-01", "2026-12-31", progress).ok);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 1);
    QVERIFY(PeriodOperations::PurgeIdleCustStock(*m_db).ok);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 1);
}

void TestPeriodOperations::purgeOnlyEmptyRows_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("purged");
    // The six values fill PrevOnHand, PrevOnHandMny, HandInc, HandIncMny, Sold and SoldMny, in
    // that order. Only the row with all six at zero is purged.
    QTest::newRow("all zero") << "0, 0, 0, 0, 0, 0" << true;
    QTest::newRow("delivered amount left") << "0, 0, 0, -5, 0, 0" << false;
    QTest::newRow("opening amount left") << "0, 7, 0, 0, 0, 0" << false;
    QTest::newRow("sold amount left") << "0, 0, 0, 0, 0, 3" << false;
    QTest::newRow("a quantity left") << "1, 0, 0, 0, 0, 0" << false;
}

void TestPeriodOperations::purgeOnlyEmptyRows()
{
    QFETCH(QString, values);
    QFETCH(bool, purged);
    // %1 pastes the row's six values, including any SQL NULL, straight into the statement.
    QVERIFY(m_db->exec(QString("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHand, PrevOnHandMny, HandInc, HandIncMny, "
                               "Sold, SoldMny) VALUES (1, 5, %1)").arg(values)));
    QVERIFY(PeriodOperations::PurgeIdleCustStock(*m_db).ok);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), purged ? 0 : 1);
}

void TestPeriodOperations::deliveriesThatCancelInQuantityKeepTheirAmount()
{
    // 5 @ 1 and -5 @ 2 leave no quantity but -5 in money: purging must not lose it.
    addBill(2, 5, "2026-03-02", {{1, 5, 1}});
    // Worked: 5 × 1 + (−5) × 2 = −5 in money, while the quantity nets to 0.
    addBill(2, 5, "2026-03-03", {{1, -5, 2}});
    QCOMPARE(val("SELECT HandIncMny FROM GoodsInCusts WHERE GoodID = 1 AND CustID = 5"), -5.0);
    QVERIFY(PeriodOperations::PurgeIdleCustStock(*m_db).ok);
    QCOMPARE(val("SELECT HandIncMny FROM GoodsInCusts WHERE GoodID = 1 AND CustID = 5"), -5.0);
    // The goods' customer amount still equals the sum over its customers.
    QCOMPARE(val("SELECT CustHandIncMny FROM Goods WHERE GoodID = 1"), -5.0);
}

// Each line value is GoodID, Qty and Price, and party is the header's CustID. NULL is pasted as
// literal SQL.
void TestPeriodOperations::recalcCountsEmptyValuesAsZero_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("party");
    QTest::newRow("empty quantity") << "1, NULL, 2" << "5";
    QTest::newRow("empty price") << "1, 3, NULL" << "5";
    QTest::newRow("empty goods") << "NULL, 3, 2" << "5";
    QTest::newRow("header without customer") << "1, 3, 2" << "NULL";
}

void TestPeriodOperations::recalcCountsEmptyValuesAsZero()
{
    // Older files hold such rows; recalculation must not fail on them and counts what posting
    // counts: an empty value is 0, a line without goods is not posted.
    QFETCH(QString, line);
    QFETCH(QString, party);
    // One bill of each kind carries the same line, so HandInc, CustHandIncMny and SoldMny each see
    // it.
    for (int kind : {1, 2, 3}) {
        const BillKind k = BillKind(kind);
        QVERIFY(m_db->exec(QString("INSERT INTO %1(BookID, CustID, TabDate, KindID) VALUES ('x', %2, '2026-03-02', %3)")
                               .arg(headerTable(k), party)
                               .arg(kind)));
        // lastInsertId is the TabID of the header inserted just before.
        QVERIFY(m_db->exec(QString("INSERT INTO %1(TabID, ItemNo, GoodID, Qty, Price) VALUES (?, 1, %2)").arg(detailTable(k), line),
                           {m_db->lastInsertId()}));
    }
    NullProgress progress;
    const PeriodOperations::Result r = PeriodOperations::RecalcTotals(*m_db, "2026-01-01", "2026-12-31", progress);
    // If recalculation fails, its error text is shown as the failure message.
    QVERIFY2(r.ok, qPrintable(r.error.text()));
    const QStringList v = line.split(", ");
    // Expected values: an empty goods or an empty quantity counts as 0. For "1, 3, 2" the quantity
    // is 3 and the money 3 × 2 = 6; an empty price makes the money 0.
    const double qty = v[1] == "NULL" || v[0] == "NULL" ? 0 : v[1].toDouble();
    const double money = v[2] == "NULL" || v[0] == "NULL" ? 0 : qty * v[2].toDouble();
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), qty);
    QCOMPARE(val("SELECT CustHandIncMny FROM Goods WHERE GoodID = 1"), money);
    QCOMPARE(val("SELECT SoldMny FROM Goods WHERE GoodID = 1"), money);
    // coalesce turns the sum over no rows into 0 instead of NULL.
    QCOMPARE(val("SELECT coalesce(sum(HandInc), 0) FROM GoodsInCusts"), qty);
    // No customer row may be created with an empty goods or an empty customer.
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts WHERE GoodID IS NULL OR CustID IS NULL").toInt(), 0);
}

void TestPeriodOperations::clearing()
{
    // Clearing an empty set succeeds.
    QVERIFY(PeriodOperations::ClearBills(*m_db).ok);
    addBill(1, 1, "2026-03-02", {{1, 10, 2.5}});
    addBill(2, 5, "2026-03-03", {{1, 4, 3}});
    // This invoice row refers to TabID 1.
    QVERIFY(m_db->exec("INSERT INTO Invoices(TabID, invoice) VALUES (1, 'F1')"));
    QVERIFY(PeriodOperations::ClearBills(*m_db).ok);
    // These six tables hold the headers and lines of the three bill kinds, and all must be empty
    // after clearing.
    for (const char *t : {"RuKuDan", "RuKuMx", "DiaoBoDan", "DiaoBoMx", "ChuKuDan", "ChuKuMx"})
        QCOMPARE(m_db->scalar(QString("SELECT count(*) FROM %1").arg(t)).toInt(), 0);
    // Counters and invoices are not touched by clearing bills.
    QCOMPARE(val("SELECT HandInc FROM Goods WHERE GoodID = 1"), 10.0);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM Invoices").toInt(), 1);
    // ClearTotals zeroes the goods counters and removes every customer row, but keeps the goods
    // themselves.
    QVERIFY(PeriodOperations::ClearTotals(*m_db).ok);
    QCOMPARE(val("SELECT sum(abs(HandInc) + abs(CustHandInc) + abs(PrevOnHand) + abs(HandIncMny)) FROM Goods"), 0.0);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 0);
    QCOMPARE(m_db->scalar("SELECT count(*) FROM Goods").toInt(), 3);
}

void TestPeriodOperations::failureLeavesNothing()
{
    addBill(1, 1, "2026-03-02", {{1, 10, 2.5}});
    addBill(2, 5, "2026-03-03", {{1, 4, 3}});
    // 99 differs from anything a recalculation would write, so a partly applied rewrite would show
    // in the snapshot.
    QVERIFY(m_db->exec("UPDATE Goods SET HandInc = 99 WHERE GoodID = 1"));
    // Triggers stand in for a write that fails after the goods rows were already rewritten.
    test::RefusingTrigger failInsert(*m_db, "failInsert", "INSERT", "GoodsInCusts");
    test::RefusingTrigger failUpdate(*m_db, "failUpdate", "UPDATE OF PrevOnHand", "GoodsInCusts");
    QVERIFY2(failInsert.isValid() && failUpdate.isValid(), qPrintable(failInsert.error() + failUpdate.error()));
    auto snapshot = [this] {
        return test::rowsText(*m_db, "SELECT GoodID, HandInc, PrevOnHand, CustHandInc FROM Goods ORDER BY GoodID") + '/'
               + test::rowsText(*m_db, "SELECT GoodID, CustID, HandInc, PrevOnHand FROM GoodsInCusts ORDER BY GoodID, CustID");
    };
    const QString before = snapshot();
    // Worked starting state: goods 1 has HandInc 99 and CustHandInc 4 from posting, and there is
    // one customer row, 1:5:4:0.
    QCOMPARE(before, QString("1:99:0:4,2:0:0:0,3:0:0:0/1:5:4:0"));
    NullProgress progress;
    const auto recalc = PeriodOperations::RecalcTotals(*m_db, "2026-01-01", "2026-12-31", progress);
    QVERIFY(!recalc.ok);
    QVERIFY(recalc.error.text().contains("disk full"));
    // The goods rows rewritten before the refused write must be rolled back as well.
    QCOMPARE(snapshot(), before);
    QVERIFY(!PeriodOperations::CarryForward(*m_db).ok);
    QCOMPARE(snapshot(), before);
    // Neither failure may leave a transaction open on the connection.
    QCOMPARE(m_db->transactionDepth(), 0);
}

QTEST_GUILESS_MAIN(TestPeriodOperations)
#include "test_periodoperations.moc"
