/*
 * Reads customer-side data for the analyses: goods lines from delivery and receipt bills, each
 * customer's held stock and money from GoodsInCusts, and the earliest bill day. Each row is handed
 * to a callback as it is read, rather than collected. All three reads go through stepAll, which
 * turns a statement that failed to prepare, or a failed step, into a Database DatasetError
 * carrying the driver's text. BillDay::compare orders day texts byte by byte, and openingBalance
 * says what held money the bills do not explain.
 */
#include "core/analysis/customerlines.h"

#include "core/db/database.h"
#include "core/db/sqlstatement.h"

#include <cmath>
#include <cstring>

namespace hemu {

namespace {

DatasetError readFailed(const SqlStatement &st)
{
    return DatasetError(DatasetError::Code::Database, QStringLiteral("读取客户单据失败：%1").arg(st.error().databaseText()),
                        st.error());
}

/// Steps `st` to its end, handing each row to `take`.
DatasetError stepAll(SqlStatement &st, const std::function<void(const SqlStatement &)> &take)
{
    // A statement that failed to prepare is reported before any step is tried.
    if (!st.ok())
        return readFailed(st);
    for (;;) {
        const SqlStatement::Step step = st.step();
        if (step == SqlStatement::Step::Done)
            return {};
        // Any step result other than Row or Done ends the read with an error; rows already given
        // to take stay given.
        if (step != SqlStatement::Step::Row)
            return readFailed(st);
        take(st);
    }
}

} // namespace

// Bytes are compared over the common prefix, and on a tie the shorter text comes first: ab against
// abc gives -1. Only the sign carries meaning, since a memcmp result is returned as is.
int BillDay::compare(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = qMin(a.size(), b.size());
    const int c = common > 0 ? std::memcmp(a.data(), b.data(), size_t(common)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

DatasetError CustomerLines::readLines(Database &db, std::optional<qint64> custId, const std::function<void(const Line &)> &take)
{
    // Delivery lines all reach take before any receipt line. An error on delivery bills returns
    // before receipt bills are read.
    for (BillKind kind : {BillKind::Delivery, BillKind::Receipt}) {
        // coalesce keeps lines with a null, zero or negative GoodID out of the results.
        const QString sql = QStringLiteral("SELECT h.TabID, h.CustID, h.BookID, h.TabDate, m.GoodID, m.Qty, m.Price "
                                           "FROM %1 h JOIN %2 m ON m.TabID = h.TabID WHERE coalesce(m.GoodID, 0) > 0%3")
                                .arg(headerTable(kind), detailTable(kind),
                                     custId ? QStringLiteral(" AND h.CustID = ?1") : QString());
        SqlStatement st(db, sql);
        if (custId)
            st.bind(1, *custId);
        // One Line object is reused and overwritten for every row, so take must copy anything it
        // keeps past the call.
        Line line;
        line.kind = kind;
        const DatasetError e = stepAll(st, [&](const SqlStatement &row) {
            line.tabId = row.integer(0);
            // A bill without a customer is reported under noCustomer.
            line.custId = row.isNull(1) ? noCustomer : row.integer(1);
            line.bookId = row.cell(2).bytes();
            line.day.text = row.cell(3).bytes();
            line.goodId = row.integer(4);
            line.qty = row.real(5);
            // The line's money is quantity times price: 3 at 2.5 gives 7.5.
            line.money = line.qty * row.real(6);
            take(line);
        });
        if (e.failed())
            return e;
    }
    return {};
}

DatasetError CustomerLines::readStock(Database &db, std::optional<qint64> custId, const std::function<void(const Stock &)> &take)
{
    // What a customer holds is previous plus increase minus sold: 10 + 5 - 4 gives 11.
    SqlStatement st(db, QStringLiteral("SELECT CustID, GoodID, PrevOnHand + HandInc - Sold, PrevOnHandMny + HandIncMny - SoldMny "
                                       "FROM GoodsInCusts%1")
                            .arg(custId ? QStringLiteral(" WHERE CustID = ?1") : QString()));
    if (custId)
        st.bind(1, *custId);
    Stock row;
    return stepAll(st, [&](const SqlStatement &read) {
        row.custId = read.integer(0);
        row.goodId = read.integer(1);
        row.qty = read.real(2);
        row.money = read.real(3);
        take(row);
    });
}

DatasetError CustomerLines::firstBillDay(Database &db, QByteArray *day, bool *found)
{
    // min ignores NULLs, so a bill table with no rows gives NULL and the outer min takes the other
    // table's day. With both empty, the single row is NULL.
    SqlStatement st(db, QStringLiteral("SELECT min(d) FROM (SELECT min(TabDate) AS d FROM DiaoBoDan "
                                       "UNION ALL SELECT min(TabDate) FROM ChuKuDan) AS firsts"));
    *found = false;
    day->clear();
    return stepAll(st, [&](const SqlStatement &row) {
        if (row.isNull(0))
            return;
        *found = true;
        *day = row.cell(0).bytes().toByteArray();
    });
}

double CustomerLines::openingBalance(double held, double billSum, double billVolume)
{
    // Differences within a tolerance proportional to billVolume count as 0. For example, held
    // 100.00001 against billSum 100 with volume 100: the tolerance is about 2.4e-5, so the 1e-5
    // difference gives 0, while held 101 gives 1.
    const double difference = held - billSum;
    return std::abs(difference) <= billVolume * 2.384185791015625e-07 + 1e-9 ? 0 : difference;
}

} // namespace hemu
