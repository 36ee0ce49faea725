/*
 * Fills a blank account set with master rows and a fixed series of delivery and receipt bills, for
 * statement and ageing tests. bill() writes a header, then each detail line, and posts each line
 * through Posting right after its row, as entering the bill would. The order of calls matters.
 * Bills written before PeriodOperations::CarryForward fall before the carried-forward date, and
 * the ones after it come later. Each fill stops at the first failure, leaves what was already
 * written in place, and puts a message in `*error`, which must not be null.
 */
#include "support/statementbooks.h"

#include "core/bills/periodoperations.h"
#include "core/bills/posting.h"
#include "core/db/database.h"

#include <tuple>

namespace hemu::test {

namespace {

/// A bill dated `date` (a null one: undated), its lines posted as entering them would.
bool bill(Database &db, BillKind kind, int cust, const QString &date, const QList<std::tuple<int, double, double>> &lines)
{
    // The bill number is the kind's prefix followed by the date, or by "undated" when the date is
    // null. An empty but non-null date is still written as a date.
    const QString number = QStringLiteral("%1%2").arg(QLatin1String(billKindInfo(kind).prefix),
                                                      date.isNull() ? QStringLiteral("undated") : date);
    // A null date stores NULL in TabDate, making the bill undated.
    if (!db.exec(QStringLiteral("INSERT INTO %1(BookID, CustID, TabDate, KindID) VALUES (?, ?, ?, ?)").arg(headerTable(kind)),
                 {number, cust, date.isNull() ? QVariant() : QVariant(date), int(kind)}))
        return false;
    // The header's id is read before any detail insert, because those inserts would change
    // lastInsertId.
    const int tab = int(db.lastInsertId());
    int item = 0;
    // Each tuple is (goods, quantity, price). ItemNo counts from 1 within the bill.
    for (const auto &[goods, qty, price] : lines) {
        if (!db.exec(QStringLiteral("INSERT INTO %1(TabID, ItemNo, GoodID, Qty, Price) VALUES (?,?,?,?,?)").arg(detailTable(kind)),
                     {tab, ++item, goods, qty, price}))
            return false;
        // If posting fails, the function returns at once, and the header and earlier lines stay
        // written.
        if (!Posting::PostGoodsChange(db, kind, goods, cust, qty, price).ok())
            return false;
    }
    return true;
}

bool runAll(Database &db, const QStringList &statements, QString *error)
{
    for (const QString &sql : statements) {
        QSqlError e;
        // The message names the failing statement as well as the database error.
        if (!db.exec(sql, {}, &e)) {
            *error = sql + QLatin1Char(' ') + e.text();
            return false;
        }
    }
    return true;
}

} // namespace

bool fillStatementBooks(Database &db, QString *error)
{
    // Goods 1 opens with 4 units worth 40 at customer 1. The Goods totals repeat those figures
    // because only that one customer holds it.
    const QStringList master = {
        QStringLiteral("INSERT INTO Units(UnitID, Unit) VALUES (1, '件')"),
        QStringLiteral("INSERT INTO Goods(GoodID, Description, UnitID) VALUES (1, '甲品', 1), (2, '乙品', 1), (3, '丙品', 7)"),
        QStringLiteral("INSERT INTO Customers(CustID, CustName) VALUES (1, '东店'), (2, '西店'), (3, '南店')"),
        QStringLiteral("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHand, PrevOnHandMny) VALUES (1, 1, 4, 40)"),
        QStringLiteral("UPDATE Goods SET PrevOnCustHand = 4, PrevOnCustHandMny = 40 WHERE GoodID = 1"),
    };
    if (!runAll(db, master, error))
        return false;
    // The first three bills come before the carry-forward at 2026-02-28, and the rest after it.
    // Customer 2's March bill is written after customer 1's later-dated ones, so insert order does
    // not follow date order. Negative quantities, such as -2 of goods 2, are returns.
    const bool ok = bill(db, BillKind::Delivery, 1, QStringLiteral("2026-01-10"), {{1, 10, 10}, {2, 5, 4}})
                    && bill(db, BillKind::Receipt, 1, QStringLiteral("2026-02-05"), {{1, 6, 12}})
                    && bill(db, BillKind::Delivery, 1, QStringLiteral("2026-02-20"), {{2, -2, 4}})
                    && PeriodOperations::CarryForward(db, QDate(2026, 2, 28)).ok
                    && bill(db, BillKind::Receipt, 1, QStringLiteral("2026-03-03"), {{1, 3, 12}, {2, 2, 5}})
                    && bill(db, BillKind::Receipt, 1, QStringLiteral("2026-03-15"), {{1, -1, 12}})
                    && bill(db, BillKind::Delivery, 1, QStringLiteral("2026-03-20"), {{1, 4, 10}, {3, 2, 2.5}})
                    && bill(db, BillKind::Delivery, 2, QStringLiteral("2026-03-01"), {{1, 7, 10}})
                    && bill(db, BillKind::Receipt, 3, QStringLiteral("2026-03-02"), {{2, 2, 5}});
    // The message carries the connection's last error text, whichever step failed.
    if (!ok)
        *error = QStringLiteral("a bill of the statement books could not be written: ") + db.lastError().text();
    return ok;
}

bool fillAgeBooks(Database &db, QString *error)
{
    // Opening holdings are 5 units worth 50 at customer 1 and 2 worth 14 at customer 3. The Goods
    // totals are their sums: 5 + 2 = 7 units and 50 + 14 = 64.
    const QStringList master = {
        QStringLiteral("INSERT INTO Units(UnitID, Unit) VALUES (1, '件')"),
        QStringLiteral("INSERT INTO Goods(GoodID, Description, UnitID) VALUES (1, '甲品', 1)"),
        QStringLiteral("INSERT INTO Customers(CustID, CustName) VALUES (1, '东店'), (2, '西店'), (3, '北店')"),
        QStringLiteral("INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHand, PrevOnHandMny) VALUES (1, 1, 5, 50), (1, 3, 2, 14)"),
        QStringLiteral("UPDATE Goods SET PrevOnCustHand = 7, PrevOnCustHandMny = 64 WHERE GoodID = 1"),
    };
    if (!runAll(db, master, error))
        return false;
    // Both lambdas fix goods 1. Deliveries use price 10, and receipts use price 12 and always
    // customer 1.
    const auto delivery = [&db](int cust, const QString &date, double qty) { return bill(db, BillKind::Delivery, cust, date, {{1, qty, 10}}); };
    const auto receipt = [&db](const QString &date, double qty) { return bill(db, BillKind::Receipt, 1, date, {{1, qty, 12}}); };
    // The series includes an undated delivery to customer 2, a date with a time of day, and
    // negative lines. The carry-forward at 2026-03-31 separates the first four bills from the
    // rest.
    const bool ok = delivery(1, QStringLiteral("2025-12-20"), 10) && delivery(1, QStringLiteral("2026-02-10"), 8)
                    && receipt(QStringLiteral("2026-03-01"), 12) && delivery(2, QString(), 3)
                    && PeriodOperations::CarryForward(db, QDate(2026, 3, 31)).ok && delivery(1, QStringLiteral("2026-05-01"), 6)
                    && delivery(2, QStringLiteral("2026-06-01"), 2) && delivery(1, QStringLiteral("2026-06-15 09:30"), 4)
                    && receipt(QStringLiteral("2026-06-20"), 5) && receipt(QStringLiteral("2026-06-25"), -1)
                    && delivery(1, QStringLiteral("2026-06-28"), -2) && delivery(1, QStringLiteral("2026-07-05"), 3);
    if (!ok)
        *error = QStringLiteral("a bill of the age books could not be written: ") + db.lastError().text();
    return ok;
}

} // namespace hemu::test
