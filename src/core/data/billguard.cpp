#include "core/data/billguard.h"

#include "core/bills/billvalues.h"
#include "core/bills/periodoperations.h"
#include "core/data/basedata.h"
#include "core/data/hookchain.h"
#include "core/data/posterrors.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/dataset/field.h"
#include "core/db/sqlstatement.h"
#include "core/db/database.h"
#include "core/format/datetext.h"
#include "core/prompter.h"

#include <optional>

namespace hemu {

namespace {

/// Whether the row of `table` with `column` = `id` exists (`id` must be a whole number);
/// nothing when the set could not be read, with `error` saying why (busy, the connection
/// lost...): that is not a missing row. Runs for every posted line: through the connection's
/// kept statements.
std::optional<bool> onFile(Database &db, const char *table, const char *column, const QVariant &id, QSqlError *error)
{
    int key = 0;
    if (!BillValues::isId(id, &key))
        return false;
    SqlStatement st(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)));
    const SqlStatement::Step step = st.ok() && st.bind(1, key) ? st.step() : SqlStatement::Step::Error;
    if (step == SqlStatement::Step::Error) {
        *error = st.error();
        return std::nullopt;
    }
    return step == SqlStatement::Step::Row;
}

/// What the checks of a line ask the set, in one read (for every posted line): the date of
/// the last carry-forward and, when asked, whether the goods item is on file.
struct LineFacts
{
    QDate lastCarryForward;
    bool goodsFound = false;
};

/// Nothing when the set could not be read, with `error` saying why.
std::optional<LineFacts> readLineFacts(Database &db, const QVariant *goods, QSqlError *error)
{
    int key = 0;
    const bool askGoods = goods && BillValues::isId(*goods, &key);
    const QString carried = PeriodOperations::lastCarryForwardSql();
    SqlStatement st(db, askGoods ? QStringLiteral("SELECT (%1), (SELECT 1 FROM Goods WHERE GoodID = ?)").arg(carried)
                                 : QStringLiteral("SELECT (%1), NULL").arg(carried));
    const bool bound = st.ok() && (!askGoods || st.bind(1, key));
    if (!bound || !st.next()) {
        *error = st.error();
        return std::nullopt;
    }
    return LineFacts{parseStoredDate(st.column(0).toString()), !st.isNull(1)};
}

bool closedOn(const QDate &lastCarryForward, const QVariant &tabDate)
{
    const QDate date = BillValues::billDate(tabDate);
    return lastCarryForward.isValid() && date.isValid() && date <= lastCarryForward;
}

bool changed(Dataset &ds, const QString &field)
{
    return ds.state() == Dataset::State::Insert || ds.value(field) != ds.fieldByName(field).oldValue();
}

/// The date of the last carry-forward, or an invalid date when the books were never closed.
/// A bill dated on or before it belongs to a closed period.
bool inClosedPeriod(Database &db, const QVariant &tabDate, QDate *last)
{
    *last = PeriodOperations::lastCarryForward(db);
    return closedOn(*last, tabDate);
}

class Checks
{
public:
    Checks(TabData &tab, BillKind kind)
        : m_tab(tab), m_kind(kind), m_db(tab.base().MyADOCnn()), m_prompter(tab.base().prompter())
    {
    }

    bool header(Dataset &h)
    {
        if (changed(h, QStringLiteral("TabDate"))) {
            const QVariant date = h.value(QStringLiteral("TabDate"));
            if (!BillValues::billDate(date).isValid())
                return refuse(BillValues::badDateText());
            QDate last;
            const bool wasClosed = h.state() == Dataset::State::Edit
                && inClosedPeriod(m_db, h.fieldByName(QStringLiteral("TabDate")).oldValue(), &last);
            if (wasClosed || inClosedPeriod(m_db, date, &last))
                return refuse(BillValues::closedPeriodText(last));
        }
        if (changed(h, QStringLiteral("CustID"))) {
            const QVariant party = h.value(QStringLiteral("CustID"));
            const bool stockIn = m_kind == BillKind::StockIn;
            if (!present(stockIn ? "Vendors" : "Customers", stockIn ? "VendorID" : "CustID", party,
                         BillGuard::partyMissingText(m_kind, party)))
                return false;
        }
        return true;
    }

    bool headerDelete(Dataset &h)
    {
        QDate last;
        if (!inClosedPeriod(m_db, h.value(QStringLiteral("TabDate")), &last))
            return true;
        const int lines = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE TabID = ?").arg(detailTable(m_kind)),
                                      {h.value(QStringLiteral("TabID"))})
                              .toInt();
        return lines == 0 || refuse(BillValues::closedPeriodText(last));
    }

    bool line(Dataset &d)
    {
        const QVariant goods = d.value(QStringLiteral("GoodID"));
        const bool newGoods = changed(d, QStringLiteral("GoodID"));
        QSqlError error;
        const std::optional<LineFacts> facts = readLineFacts(m_db, newGoods ? &goods : nullptr, &error);
        if (!facts)
            return refuse(failureText(error));
        if (closedOn(facts->lastCarryForward, m_tab.header(m_kind)->fieldByName(QStringLiteral("TabDate")).oldValue()))
            return refuse(BillValues::closedPeriodText(facts->lastCarryForward));
        if (newGoods && !facts->goodsFound)
            return refuse(BillGuard::goodsMissingText(goods));
        // The bill total the line's amount joins: without the line's own old amount on an edit.
        double total = m_tab.header(m_kind)->value(QStringLiteral("SumMoney")).toDouble();
        if (d.state() == Dataset::State::Edit)
            total -= nullAsZero(d.fieldByName(QStringLiteral("Qty")).oldValue()) * nullAsZero(d.fieldByName(QStringLiteral("Price")).oldValue());
        const QString refusal = BillValues::lineRefusal(d.value(QStringLiteral("Qty")), d.value(QStringLiteral("Price")), total);
        return refusal.isEmpty() || refuse(refusal);
    }

    bool lineDelete(Dataset &) { return m_tab.WholeBillDeleting || lineOfOpenPeriod(); }

private:
    bool lineOfOpenPeriod()
    {
        QDate last;
        if (!inClosedPeriod(m_db, m_tab.header(m_kind)->fieldByName(QStringLiteral("TabDate")).oldValue(), &last))
            return true;
        return refuse(BillValues::closedPeriodText(last));
    }

    /// The row is on file; otherwise refused with `missingText`, or with why the set could not
    /// be read.
    bool present(const char *table, const char *column, const QVariant &id, const QString &missingText)
    {
        QSqlError error;
        const std::optional<bool> found = onFile(m_db, table, column, id, &error);
        if (!found)
            return refuse(failureText(error));
        return *found || refuse(missingText);
    }

    bool refuse(const QString &text)
    {
        m_prompter.warning(text);
        return false;
    }

    TabData &m_tab;
    BillKind m_kind;
    Database &m_db;
    Prompter &m_prompter;
};

} // namespace

void BillGuard::install(TabData &tab, BillKind kind)
{
    auto checks = std::make_shared<Checks>(tab, kind);
    DatasetHooks &h = tab.header(kind)->hooks();
    DatasetHooks &d = tab.detail(kind)->hooks();
    guardFirst(h.beforePost, [checks](Dataset &ds) { return checks->header(ds); });
    guardFirst(h.beforeDelete, [checks](Dataset &ds) { return checks->headerDelete(ds); });
    guardFirst(d.beforePost, [checks](Dataset &ds) { return checks->line(ds); });
    guardFirst(d.beforeDelete, [checks](Dataset &ds) { return checks->lineDelete(ds); });
}

QString BillGuard::goodsMissingText(const QVariant &goodId)
{
    return QStringLiteral("商品代码不存在。商品编码") + goodId.toString();
}

QString BillGuard::partyMissingText(BillKind kind, const QVariant &partyId)
{
    if (partyId.isNull() || partyId.toLongLong() == 0)
        return QStringLiteral("请先填入供货方或收货方。");
    return (kind == BillKind::StockIn ? QStringLiteral("供货方代码不存在。供货方编码") : QStringLiteral("客户代码不存在。客户编码"))
        + partyId.toString();
}

} // namespace hemu
