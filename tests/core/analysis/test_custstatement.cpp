// The outlet statement and the age of what outlets hold, on the statement books: a small set
// of bills whose every figure is known, carried forward in the middle.
#include "core/analysis/custstatement.h"
#include "core/analysis/receivables.h"
#include "core/bills/posting.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "support/statementbooks.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QtTest>

using namespace hemu;

namespace {
/// One goods row of a statement: quantity and amount of start, delivered, returned, paid,
/// refunded and end.
using Figures = QList<double>;
using Statement = QMap<qint64, Figures>;
} // namespace

// Every slot runs on new books. init builds a temporary account set and fills it with the
// statement books, and cleanup deletes both. Anything one test writes, such as the receipt added
// in eachListReadsTheFileAgain, never reaches the next test.
class TestCustStatement : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statementLineByLine_data();
    void statementLineByLine();
    void billsBehindTheFigures();
    void rangesJoinUp();
    void agesFirstInFirstOut_data();
    void agesFirstInFirstOut();
    void agreesWithReceivables();
    void refusesARangeBackwards();
    void eachListReadsTheFileAgain();
    void agesAcrossBandLimits_data();
    void agesAcrossBandLimits();
    void statementOfTheAgeBooks_data();
    void statementOfTheAgeBooks();

private:
    // Turns the statement into a map from GoodID to its twelve figures, taken in figureNames
    // order. Because the map is keyed by id, comparisons do not depend on row order. If a GoodID
    // appeared twice, only its last row would be kept.
    Statement read(CustStatement &s);
    /// The bills behind the figures, each as "date kind quantity amount".
    static QStringList billLines(const CustStatement &s);
    /// Opens m_db on the age books instead of the statement books.
    void useAgeBooks();
    // Both are owned by the test. They are created in init or useAgeBooks and deleted in cleanup,
    // the database before the set it was opened on.
    test::TempAccountSet *m_set = nullptr;
    Database *m_db = nullptr;
};

void TestCustStatement::init()
{
    m_set = new test::TempAccountSet;
    m_db = new Database;
    // A failed QVERIFY in init fails the current row and skips its slot.
    QVERIFY(m_db->open(m_set->path()));
    QString error;
    QVERIFY2(test::fillStatementBooks(*m_db, &error), qPrintable(error));
}

void TestCustStatement::cleanup()
{
    // The database is deleted first, so the connection goes before the account set it was opened
    // on.
    delete m_db;
    delete m_set;
}

QStringList TestCustStatement::billLines(const CustStatement &s)
{
    // Reads the second list the statement fills, the bills behind the figures. Quantity and amount
    // go through test::exact so they compare as text, for example a refund shows as "2026-03-15
    // 收款单 -1 -12".
    const Dataset &b = *s.qStatementBills;
    QStringList seen;
    for (int r = 0; r < b.rowCount(); ++r) {
        // The lambda captures r by reference, so each call reads the row the loop is on.
        const auto v = [&](const char *name) { return b.value(r, b.fieldIndex(QLatin1String(name))); };
        seen << QStringLiteral("%1 %2 %3 %4").arg(v("TabDate").toString(), v("Kind").toString(), test::exact(v("Qty").toDouble()),
                                                 test::exact(v("Mny").toDouble()));
    }
    return seen;
}

void TestCustStatement::useAgeBooks()
{
    // Drops the set that init filled and builds a new one with the age books. It must be called
    // before any CustStatement is built on m_db, because the old database is deleted here.
    delete m_db;
    delete m_set;
    m_set = new test::TempAccountSet;
    m_db = new Database;
    QVERIFY(m_db->open(m_set->path()));
    QString error;
    QVERIFY2(test::fillAgeBooks(*m_db, &error), qPrintable(error));
}

Statement TestCustStatement::read(CustStatement &s)
{
    Statement out;
    const Dataset &ds = *s.qStatement;
    for (int r = 0; r < ds.rowCount(); ++r) {
        Figures f;
        for (const QString &name : CustStatement::figureNames())
            f << ds.value(r, ds.fieldIndex(name)).toDouble();
        out.insert(ds.value(r, ds.fieldIndex(QStringLiteral("GoodID"))).toLongLong(), f);
    }
    return out;
}

// Each expected row holds six quantity and amount pairs. For goods 1 in February: start 14/140,
// paid 6/72, so end is 14−6=8 and 140−72=68.
void TestCustStatement::statementLineByLine_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<Statement>("expected");
    //                                  start     delivered  returned  paid      refunded  end
    QTest::newRow("February, before the carry-forward")
        << QDate(2026, 2, 1) << QDate(2026, 2, 28)
        << Statement{{1, {14, 140, 0, 0, 0, 0, 6, 72, 0, 0, 8, 68}}, {2, {5, 20, 0, 0, 2, 8, 0, 0, 0, 0, 3, 12}}};
    // March starts where February ended (8/68 for goods 1). Then 8+4−3+1=10 and 68+40−36+12=84.
    // Goods 3 has no start and appears only through its 03-20 delivery of 2 at 5.
    QTest::newRow("March, after it")
        << QDate(2026, 3, 1) << QDate(2026, 3, 31)
        << Statement{{1, {8, 68, 4, 40, 0, 0, 3, 36, 1, 12, 10, 84}},
                     {2, {3, 12, 0, 0, 0, 0, 2, 10, 0, 0, 1, 2}},
                     {3, {0, 0, 2, 5, 0, 0, 0, 0, 0, 0, 2, 5}}};
    // With no dates the whole file counts, and start is the opening balance rather than zero. For
    // goods 1, 4+14−9+1=10 and 40+140−108+12=84, the same end as March.
    QTest::newRow("every bill: the opening balance starts")
        << QDate() << QDate()
        << Statement{{1, {4, 40, 14, 140, 0, 0, 9, 108, 1, 12, 10, 84}},
                     {2, {0, 0, 5, 20, 2, 8, 2, 10, 0, 0, 1, 2}},
                     {3, {0, 0, 2, 5, 0, 0, 0, 0, 0, 0, 2, 5}}};
    // In a range before any bill only goods 1 appears, because only it has an opening balance.
    // Goods 2 and 3 have nothing up to the end date and get no row.
    QTest::newRow("before the first bill: only the opening balance")
        << QDate(2025, 1, 1) << QDate(2025, 12, 31) << Statement{{1, {4, 40, 0, 0, 0, 0, 0, 0, 0, 0, 4, 40}}};
    // Start is the balance after the 03-03 receipt: for goods 1, 8−3=5 and 68−36=32. The 03-15
    // refund of 1 at 12 falls inside the range, giving 6/44. The 03-20 delivery falls after it.
    QTest::newRow("one day, both ends included")
        << QDate(2026, 3, 15) << QDate(2026, 3, 15)
        << Statement{{1, {5, 32, 0, 0, 0, 0, 0, 0, 1, 12, 6, 44}}, {2, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}}};
}

void TestCustStatement::statementLineByLine()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(Statement, expected);
    CustStatement s(*m_db);
    const DatasetError e = s.open(1, from, to);
    QVERIFY2(e.ok(), qPrintable(e.message()));
    QCOMPARE(read(s), expected);
    // The totals are checked two ways: their end amount equals the sum of the rows' end amounts
    // (index 11), and they keep the same balance rule as each row. The figures are whole numbers,
    // so the exact double comparison holds.
    const CustStatement::Totals t = s.totals();
    double endMny = 0;
    for (const Figures &f : std::as_const(expected))
        endMny += f[11];
    QCOMPARE(t.endMny, endMny);
    QCOMPARE(t.startMny + t.deliveredMny - t.returnedMny - t.paidMny + t.refundedMny, t.endMny);
}

void TestCustStatement::billsBehindTheFigures()
{
    CustStatement s(*m_db);
    QVERIFY(s.open(1, QDate(2026, 2, 1), QDate(2026, 3, 31)).ok());
    // One line per bill, by date, summed over its goods. The 03-03 receipt of 5/46 is goods 1 at
    // 3/36 plus goods 2 at 2/10. A return shows as a delivery with negative figures (−2 −8), and a
    // refund as a receipt with negative figures (−1 −12).
    QCOMPARE(billLines(s), (QStringList{QStringLiteral("2026-02-05 收款单 6 72"), QStringLiteral("2026-02-20 送货单 -2 -8"),
                                QStringLiteral("2026-03-03 收款单 5 46"), QStringLiteral("2026-03-15 收款单 -1 -12"),
                                QStringLiteral("2026-03-20 送货单 6 45")}));

    // The JSON carries the customer and the range as yyyy-MM-dd text. It has one entry per bill
    // and one per goods row, using the field names of the figures. Goods 1 over February and March
    // has refundedMny 12 and endQty 10.
    const QJsonObject json = s.toJson();
    QCOMPARE(json.value(QStringLiteral("customer")).toInteger(), 1);
    QCOMPARE(json.value(QStringLiteral("from")).toString(), QStringLiteral("2026-02-01"));
    QCOMPARE(json.value(QStringLiteral("to")).toString(), QStringLiteral("2026-03-31"));
    QCOMPARE(json.value(QStringLiteral("bills")).toArray().size(), 5);
    const QJsonObject first = json.value(QStringLiteral("goods")).toArray().first().toObject();
    QCOMPARE(first.value(QStringLiteral("GoodID")).toInteger(), 1);
    QCOMPARE(first.value(QStringLiteral("refundedMny")).toDouble(), 12.0);
    QCOMPARE(first.value(QStringLiteral("endQty")).toDouble(), 10.0);
}

void TestCustStatement::rangesJoinUp()
{
    // Month by month, across the carry-forward: where one statement ends the next starts.
    CustStatement s(*m_db);
    // A null start with an end of 2025-12-31 gives the balance before any bill: goods 1 at 4/40
    // and nothing else.
    QVERIFY(s.open(1, QDate(), QDate(2025, 12, 31)).ok());
    Statement previous = read(s);
    QCOMPARE(previous.value(1), (Figures{4, 40, 0, 0, 0, 0, 0, 0, 0, 0, 4, 40}));
    for (int month = 1; month <= 4; ++month) {
        const QDate from(2026, month, 1);
        // addMonths(1).addDays(−1) gives the month's last day; for February, 03-01 minus one day
        // is 02-28.
        QVERIFY(s.open(1, from, from.addMonths(1).addDays(-1)).ok());
        const Statement now = read(s);
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // A goods item absent from the previous month counts as all zero, so its start this
            // month must be zero.
            const Figures before = previous.value(it.key(), Figures(12, 0.0));
            QCOMPARE(it.value()[0], before[10]);
            QCOMPARE(it.value()[1], before[11]);
        }
        // Any goods item still holding a quantity or amount must appear in the next month, even if
        // that month has no bill for it.
        for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
            if (it.value()[10] != 0 || it.value()[11] != 0)
                QVERIFY2(now.contains(it.key()), qPrintable(QStringLiteral("goods %1 lost in month %2").arg(it.key()).arg(month)));
        }
        previous = now;
    }
    // After April, goods 1 holds 10, the same end as March and as the statement of every bill.
    QCOMPARE(previous.value(1)[10], 10.0);
}

void TestCustStatement::agesFirstInFirstOut_data()
{
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<int>("cust");
    QTest::addColumn<int>("goods");
    QTest::addColumn<QList<double>>("ages"); // held, 0-30, 31-90, 91-180, over 180 days
    // Goods 1: the opening 4 and 6 of the 10 delivered on 01-10 went by receipts (6 + 3 - 1
    // refunded = 8); 6 of that delivery and the 4 of 03-20 are left.
    QTest::newRow("partly paid delivery, 80 days") << QDate(2026, 3, 31) << 1 << 1 << QList<double>{10, 4, 6, 0, 0};
    // By 07-15 the 01-10 delivery is 186 days old and moves past 180. The 03-20 one is 117 days
    // old, in 91–180.
    QTest::newRow("same goods in July") << QDate(2026, 7, 15) << 1 << 1 << QList<double>{10, 0, 0, 4, 6};
    // The return and the receipt use up the oldest deliveries first, so the one item left belongs
    // to a delivery 31–90 days old.
    QTest::newRow("return and receipt take the oldest") << QDate(2026, 3, 31) << 1 << 2 << QList<double>{1, 0, 1, 0, 0};
    // Goods without a unit are still aged: the 2 delivered on 03-20 are 11 days old.
    QTest::newRow("goods without a unit") << QDate(2026, 3, 31) << 1 << 3 << QList<double>{2, 2, 0, 0, 0};
    // As of 02-10 only earlier bills count. The 02-05 receipt of 6 takes the opening 4 and 2 of
    // 01-10, leaving 8 that are exactly 31 days old, which is the first day of the 31–90 band.
    QTest::newRow("before the later bills") << QDate(2026, 2, 10) << 1 << 1 << QList<double>{8, 0, 8, 0, 0};
    // When receipts exceed deliveries the held quantity is negative, and it is put in the 0–30
    // band.
    QTest::newRow("paid for more than delivered counts as recent") << QDate(2026, 12, 31) << 3 << 2
                                                                     << QList<double>{-2, -2, 0, 0, 0};
    QTest::newRow("another customer") << QDate(2026, 3, 31) << 2 << 1 << QList<double>{7, 7, 0, 0, 0};
}

void TestCustStatement::agesFirstInFirstOut()
{
    QFETCH(QDate, asOf);
    QFETCH(int, cust);
    QFETCH(int, goods);
    QFETCH(QList<double>, ages);
    CustStatement s(*m_db);
    // 0 asks for every customer. The same customer and goods row must carry the same figures in
    // both lists.
    for (int only : {0, cust}) { // every customer, or the one alone
        QVERIFY(s.openAges(asOf, only).ok());
        const Dataset &a = *s.qHeldAge;
        int found = -1;
        for (int r = 0; r < a.rowCount(); ++r) {
            // The whole list is scanned, so if the pair appeared twice, found would hold the last
            // row.
            if (a.value(r, a.fieldIndex(QStringLiteral("CustID"))).toInt() == cust
                && a.value(r, a.fieldIndex(QStringLiteral("GoodID"))).toInt() == goods)
                found = r;
        }
        QVERIFY(found >= 0);
        QList<double> got;
        for (const char *name : {"heldQty", "age0", "age31", "age91", "age181"})
            got << a.value(found, a.fieldIndex(QLatin1String(name))).toDouble();
        QCOMPARE(got, ages);
    }
}

void TestCustStatement::agreesWithReceivables()
{
    Receivables due(*m_db);
    QVERIFY(due.open().ok());
    CustStatement s(*m_db);
    // Ages to the end of the year, for every customer, so every bill in the file counts.
    QVERIFY(s.openAges(QDate(2026, 12, 31)).ok());
    const Dataset &lines = *due.qCustsDue;
    const Dataset &aged = *s.qHeldAge;
    QMap<QPair<int, int>, QPair<double, double>> held;
    for (int r = 0; r < aged.rowCount(); ++r)
        held.insert({aged.value(r, aged.fieldIndex(QStringLiteral("CustID"))).toInt(),
                     aged.value(r, aged.fieldIndex(QStringLiteral("GoodID"))).toInt()},
                    {aged.value(r, aged.fieldIndex(QStringLiteral("heldQty"))).toDouble(),
                     aged.value(r, aged.fieldIndex(QStringLiteral("heldMny"))).toDouble()});
    // The receivables list leaves out goods without a known unit; the ages keep them.
    QCOMPARE(lines.rowCount(), held.size() - 1);
    for (int r = 0; r < lines.rowCount(); ++r) {
        const int cust = lines.value(r, lines.fieldIndex(QStringLiteral("CustID"))).toInt();
        const int goods = lines.value(r, lines.fieldIndex(QStringLiteral("GoodID"))).toInt();
        QVERIFY(held.contains({cust, goods}));
        QCOMPARE(held.value({cust, goods}).first, lines.value(r, lines.fieldIndex(QStringLiteral("OnHand"))).toDouble());
        QCOMPARE(held.value({cust, goods}).second, lines.value(r, lines.fieldIndex(QStringLiteral("OnHandMny"))).toDouble());
        // The statement up to the last bill ends where the receivables stand.
        QVERIFY(s.open(cust, QDate(), QDate()).ok());
        // locate moves the current row, so the value calls below read that goods row.
        QVERIFY(s.qStatement->locate(QStringLiteral("GoodID"), goods));
        QCOMPARE(s.qStatement->value(QStringLiteral("endQty")).toDouble(), held.value({cust, goods}).first);
        QCOMPARE(s.qStatement->value(QStringLiteral("endMny")).toDouble(), held.value({cust, goods}).second);
    }
}

void TestCustStatement::refusesARangeBackwards()
{
    CustStatement s(*m_db);
    // Only a start after the end is refused; a one-day range with equal ends is accepted above.
    // The statement list is left closed rather than showing an earlier result.
    const DatasetError e = s.open(1, QDate(2026, 3, 2), QDate(2026, 3, 1));
    QVERIFY(e.failed());
    QCOMPARE(e.message(), CustStatement::badRangeText());
    QVERIFY(!s.qStatement->isOpen());
    // A customer without any bill or stock has an empty statement, not an error.
    QVERIFY(s.open(99, QDate(), QDate()).ok());
    QCOMPARE(s.qStatement->rowCount(), 0);
    QCOMPARE(s.totals().endMny, 0.0);
}

void TestCustStatement::eachListReadsTheFileAgain()
{
    CustStatement s(*m_db);
    QVERIFY(s.open(1, QDate(2026, 3, 1), QDate(2026, 3, 31)).ok());
    QVERIFY(s.qStatementBills->refresh().ok()); // nothing changed yet
    // March has three bills: the receipts of 03-03 and 03-15 and the delivery of 03-20.
    QCOMPARE(s.qStatementBills->rowCount(), 3);
    // Another receipt on 03-25: goods 2, 1 at 5.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO ChuKuDan(BookID, CustID, TabDate, KindID) VALUES ('SK-0325', 1, '2026-03-25', 3)")));
    const qint64 tab = m_db->lastInsertId();
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO ChuKuMx(TabID, ItemNo, GoodID, Qty, Price) VALUES (?, 1, 2, 1, 5)"), {tab}));
    // The receipt is also posted to the goods counters, for goods 2 with quantity 1 at 5.
    QVERIFY(Posting::PostGoodsChange(*m_db, BillKind::Receipt, 2, 1, 1, 5).ok());
    // Either list refreshed on its own shows the file as it is now.
    QVERIFY(s.qStatement->refresh().ok());
    QVERIFY(s.qStatement->locate(QStringLiteral("GoodID"), 2));
    // Goods 2 had paid 2 in March, so paid is now 2+1=3 and end is 1−1=0.
    QCOMPARE(s.qStatement->value(QStringLiteral("paidQty")).toDouble(), 3.0);
    QCOMPARE(s.qStatement->value(QStringLiteral("endQty")).toDouble(), 0.0);
    QVERIFY(s.qStatementBills->refresh().ok());
    // Being the latest date, the new receipt is the last bill line.
    QCOMPARE(billLines(s).last(), QStringLiteral("2026-03-25 收款单 1 5"));
}

void TestCustStatement::agesAcrossBandLimits_data()
{
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<int>("cust");
    QTest::addColumn<QList<double>>("ages"); // held, its amount, 0-30, 31-90, 91-180, over 180 days
    // Customer 1: the opening 5, the 10 of 2025-12-20 and 1 of 2026-02-10 went by receipts
    // (12 + 5 - 1 refunded) and 2 of it by the return; the rest of each delivery is held.
    QTest::newRow("every band, a return and a refund") << QDate(2026, 6, 30) << 1 << QList<double>{15, 118, 4, 6, 5, 0};
    // On 06-14 only the 03-01 receipt of 12 has gone. It takes the opening 5 and 7 of the
    // 2025-12-20 delivery of 10. The 3 left of that delivery (176 days) and the 8 of 02-10 make 11
    // in 91–180.
    QTest::newRow("a receipt partly through the oldest delivery") << QDate(2026, 6, 14) << 1 << QList<double>{17, 146, 0, 6, 11, 0};
    // The 09:30 delivery on 06-15 counts on its own date, adding 4 to 0–30 (17+4=21).
    QTest::newRow("a bill with a time of day counts on its day") << QDate(2026, 6, 15) << 1 << QList<double>{21, 186, 4, 6, 11, 0};
    // The undated delivery of 3 is treated as the oldest and falls over 180 days. The 06-01
    // delivery of 2 is 29 days old.
    QTest::newRow("an undated delivery is the oldest") << QDate(2026, 6, 30) << 2 << QList<double>{5, 50, 2, 0, 0, 3};
    // The opening 2 is aged from the first bill's date. It is past 180 days on 06-30 but still
    // within 180 on 06-14.
    QTest::newRow("an opening balance dates from the first bill") << QDate(2026, 6, 30) << 3 << QList<double>{2, 14, 0, 0, 0, 2};
    QTest::newRow("an opening balance within 180 days") << QDate(2026, 6, 14) << 3 << QList<double>{2, 14, 0, 0, 2, 0};
}

void TestCustStatement::agesAcrossBandLimits()
{
    QFETCH(QDate, asOf);
    QFETCH(int, cust);
    QFETCH(QList<double>, ages);
    useAgeBooks();
    CustStatement s(*m_db);
    for (int only : {0, cust}) { // every customer, or the one alone
        QVERIFY(s.openAges(asOf, only).ok());
        const Dataset &a = *s.qHeldAge;
        // The all-customer list has one row per customer, three in these books, ordered by
        // customer, so customer n is on row n−1.
        QCOMPARE(a.rowCount(), only == 0 ? 3 : 1);
        const int row = only == 0 ? cust - 1 : 0; // by customer
        QCOMPARE(a.value(row, a.fieldIndex(QStringLiteral("CustID"))).toInt(), cust);
        QList<double> got;
        for (const char *name : {"heldQty", "heldMny", "age0", "age31", "age91", "age181"})
            got << a.value(row, a.fieldIndex(QLatin1String(name))).toDouble();
        QCOMPARE(got, ages);
        // Description and unit of the goods item come with each aged row.
        QCOMPARE(a.value(row, a.fieldIndex(QStringLiteral("Description"))).toString(), QStringLiteral("甲品"));
        QCOMPARE(a.value(row, a.fieldIndex(QStringLiteral("Unit"))).toString(), QStringLiteral("件"));
    }
}

void TestCustStatement::statementOfTheAgeBooks_data()
{
    QTest::addColumn<int>("cust");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<Figures>("figures"); // goods item 1: start, delivered, returned, paid, refunded, end
    QTest::addColumn<QStringList>("bills");
    // For goods 1, 15+18−2−17+1=15 and 150+180−20−204+12=118. The 09:30 bill keeps its time in the
    // date text.
    QTest::newRow("across the carry-forward")
        << 1 << QDate(2026, 2, 1) << QDate(2026, 6, 30) << Figures{15, 150, 18, 180, 2, 20, 17, 204, 1, 12, 15, 118}
        << QStringList{QStringLiteral("2026-02-10 送货单 8 80"),       QStringLiteral("2026-03-01 收款单 12 144"),
                       QStringLiteral("2026-05-01 送货单 6 60"),       QStringLiteral("2026-06-15 09:30 送货单 4 40"),
                       QStringLiteral("2026-06-20 收款单 5 60"),       QStringLiteral("2026-06-25 收款单 -1 -12"),
                       QStringLiteral("2026-06-28 送货单 -2 -20")};
    // A one-day range includes a bill with a time of day on that day: 17/146 plus 4/40 gives
    // 21/186.
    QTest::newRow("a bill with a time of day on the last day")
        << 1 << QDate(2026, 6, 15) << QDate(2026, 6, 15) << Figures{17, 146, 4, 40, 0, 0, 0, 0, 0, 0, 21, 186}
        << QStringList{QStringLiteral("2026-06-15 09:30 送货单 4 40")};
    // A null end runs to the last bill, here the 07-05 delivery of 3.
    QTest::newRow("to the last bill") << 1 << QDate(2026, 7, 1) << QDate() << Figures{15, 118, 3, 30, 0, 0, 0, 0, 0, 0, 18, 148}
                                      << QStringList{QStringLiteral("2026-07-05 送货单 3 30")};
    // The undated bill comes first, and its date prints as empty text, hence the leading space.
    QTest::newRow("every bill, the undated one first") << 2 << QDate() << QDate() << Figures{0, 0, 5, 50, 0, 0, 0, 0, 0, 0, 5, 50}
                                                       << QStringList{QStringLiteral(" 送货单 3 30"), QStringLiteral("2026-06-01 送货单 2 20")};
    // In a dated range the undated bill falls before the start, so its 3/30 appears as start, not
    // as a delivery.
    QTest::newRow("an undated bill is before any range")
        << 2 << QDate(2026, 1, 1) << QDate(2026, 12, 31) << Figures{3, 30, 2, 20, 0, 0, 0, 0, 0, 0, 5, 50}
        << QStringList{QStringLiteral("2026-06-01 送货单 2 20")};
    // A customer with only an opening balance still gets a goods row, and the bill list is empty.
    QTest::newRow("only an opening balance") << 3 << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                                             << Figures{2, 14, 0, 0, 0, 0, 0, 0, 0, 0, 2, 14} << QStringList{};
}

void TestCustStatement::statementOfTheAgeBooks()
{
    QFETCH(int, cust);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(Figures, figures);
    QFETCH(QStringList, bills);
    useAgeBooks();
    CustStatement s(*m_db);
    const DatasetError e = s.open(cust, from, to);
    QVERIFY2(e.ok(), qPrintable(e.message()));
    // In the age books every statement has just the one goods item, keyed 1.
    QCOMPARE(read(s), (Statement{{1, figures}}));
    QCOMPARE(billLines(s), bills);
}

QTEST_GUILESS_MAIN(TestCustStatement)
#include "test_custstatement.moc"
