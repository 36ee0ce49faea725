// Bill rules of TabData: defaults and numbering, checks, totals, posting of lines into the
// period counters and deleting whole bills.
#include "core/bills/posting.h"
#include "core/bills/singleprecision.h"
#include "core/data/basedata.h"
#include "core/data/billguard.h"
#include "core/data/posterrors.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/db/sqlstatement.h"
#include "core/db/database.h"
#include "core/db/refusals.h"
#include "core/format/datetext.h"
#include "core/prompter.h"

#include <QDate>

namespace hemu {

namespace {

QString lineDeleteQuestion() { return QStringLiteral("确实要删除吗?"); }
QString billDeleteQuestion() { return QStringLiteral("确实要删除吗？"); }
QString billDeletedText() { return QStringLiteral("单据已经删除。"); }
QString negativePriceText() { return QStringLiteral("价格不能<0 !"); }
QString billChangedText() { return QStringLiteral("该单据已被其他用户修改，已重新读取。"); }
// Shown when a bill that already holds lines is given another customer, both at field entry and
// again inside the write.
QString partyLockedText()
{
    return QStringLiteral("字段验证:单据已经包含明细项，不能修改。若一定要修改，清先删除此单据，然后重新录入。");
}

// Exact comparison, the floating-point Qty and Price included; equal lines make postLineChange
// post nothing.
bool sameLine(const TabData::DetailValues &a, const TabData::DetailValues &b)
{
    return a.GoodID == b.GoodID && a.CustID == b.CustID && a.Qty == b.Qty && a.Price == b.Price;
}

// The statements below run for every posted line: they use the connection's kept statements.

/// The first column of the first row of `sql`, or an invalid QVariant (no row, or an error).
QVariant keptScalar(Database &db, const QString &sql, const QVariantList &params)
{
    SqlStatement st(db, sql);
    // A failed prepare, bind or first step and an empty result all give an invalid QVariant, so
    // callers cannot tell them apart; a count(*) always returns a row, so an invalid count means
    // the read failed.
    if (!st.ok() || !st.bindAll(params) || !st.next())
        return {};
    return st.column(0);
}

/// The highest value of `field` among the view's stored rows; null when it has none.
QVariant highestShown(const Dataset &view, const QString &field)
{
    const int f = view.fieldIndex(field);
    QVariant highest;
    for (int row = 0; row < view.rowCount(); ++row) {
        // Pending rows are skipped, so a row not yet stored never raises the next ItemNo; values
        // compare as 64-bit integers, e.g. stored 3, 7 and 5 give 7.
        const QVariant v = view.isPendingRow(row) ? QVariant() : view.value(row, f);
        if (!v.isNull() && (highest.isNull() || v.toLongLong() > highest.toLongLong()))
            highest = v;
    }
    return highest;
}

/// Single-precision total of a bill's lines, in the order they were entered.
bool billTotal(Database &db, BillKind kind, qint64 tabId, double *total, QSqlError *error)
{
    // Ordered by rowid because the running sum is kept in single precision, where the order of
    // additions can change the result.
    SqlStatement st(db, QStringLiteral("SELECT Qty, Price FROM %1 WHERE TabID = ? ORDER BY rowid").arg(detailTable(kind)));
    double sum = 0;
    SqlStatement::Step rc = st.ok() && st.bind(1, tabId) ? st.step() : SqlStatement::Step::Error;
    for (; rc == SqlStatement::Step::Row; rc = st.step())
        sum = addSingle(sum, st.real(0) * st.real(1));
    if (rc != SqlStatement::Step::Done) {
        *error = st.error();
        return false;
    }
    *total = sum;
    return true;
}

bool writeBillTotal(Database &db, BillKind kind, qint64 tabId, Prompter &prompter)
{
    double total = 0;
    QSqlError error;
    if (billTotal(db, kind, tabId, &total, &error)) {
        SqlStatement update(db, QStringLiteral("UPDATE %1 SET SumMoney = ? WHERE TabID = ?").arg(headerTable(kind)));
        if (update.ok() && update.bindAll({total, tabId}) && update.run())
            return true;
        // Reached only when the read succeeded and the update failed, so the update's error
        // replaces the empty one.
        error = update.error();
    }
    // The line and its postings are rolled back with the total: say why.
    prompter.warning(QStringLiteral("异常:不能更新单据合计。") + error.databaseText());
    return false;
}

// A stored line as the posting needs it: the columns, and the values of the current row.
const char *const storedLineColumns = "coalesce(GoodID, 0), coalesce(Qty, 0), coalesce(Price, 0)";

// The selected columns hold no customer, so the caller supplies the bill's own, read earlier into
// m_storedParty.
TabData::DetailValues storedLine(const SqlStatement &st, int party)
{
    return {int(st.integer(0)), party, st.real(1), st.real(2)};
}

DatasetError readFailure(const SqlStatement &st)
{
    const QSqlError error = st.error();
    // The statement's error becomes a Database error whose message is failureText's, with the raw
    // QSqlError kept alongside.
    return DatasetError(DatasetError::Code::Database, failureText(error), error);
}

} // namespace

TabData::DetailValues TabData::currentLine(BillKind kind, Dataset &details) const
{
    // The line as the dataset shows it: the customer comes from the bill header, a null Qty or
    // Price counts as zero, and a null GoodID becomes 0 through toInt.
    DetailValues v;
    v.GoodID = details.value(QStringLiteral("GoodID")).toInt();
    v.CustID = header(kind)->value(QStringLiteral("CustID")).toInt();
    v.Qty = nullAsZero(details.value(QStringLiteral("Qty")));
    v.Price = nullAsZero(details.value(QStringLiteral("Price")));
    return v;
}

DatasetError TabData::readStoredParty(BillKind kind, const QVariant &tabId, QVariant *lastItemNo)
{
    // With lastItemNo, a subquery returns the bill's highest line number in the same read, so the
    // customer and the numbering come from one look at the file.
    SqlStatement st(m_db, lastItemNo ? QStringLiteral("SELECT coalesce(CustID, 0), (SELECT max(ItemNo) FROM %2 WHERE TabID = h.TabID) "
                                                      "FROM %1 h WHERE TabID = ?")
                                           .arg(headerTable(kind), detailTable(kind))
                                     : QStringLiteral("SELECT coalesce(CustID, 0) FROM %1 WHERE TabID = ?").arg(headerTable(kind)));
    const SqlStatement::Step rc = st.ok() && st.bind(1, tabId) ? st.step() : SqlStatement::Step::Error;
    // No row means the bill is no longer in the file, and that is reported as a Conflict rather
    // than a database failure.
    if (rc == SqlStatement::Step::Done)
        return DatasetError(DatasetError::Code::Conflict, billChangedText()); // the bill is gone
    if (rc != SqlStatement::Step::Row)
        return readFailure(st);
    // coalesce turns a bill without a customer into 0; this value is the customer every posting of
    // the current write uses.
    m_storedParty = int(st.integer(0));
    if (lastItemNo)
        *lastItemNo = st.column(1);
    return {};
}

DatasetError TabData::readStoredLine(BillKind kind, qint64 rowid)
{
    SqlStatement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(QLatin1String(storedLineColumns), detailTable(kind)));
    const SqlStatement::Step rc = st.ok() && st.bind(1, rowid) ? st.step() : SqlStatement::Step::Error;
    // The line was deleted since it was shown: a Conflict. This must run after readStoredParty in
    // the same write, because the stored line takes m_storedParty as its customer.
    if (rc == SqlStatement::Step::Done)
        return DatasetError(DatasetError::Code::Conflict, billChangedText());
    if (rc != SqlStatement::Step::Row)
        return readFailure(st);
    m_storedLine = storedLine(st, m_storedParty);
    return {};
}

bool TabData::deleteStoredLines(BillKind kind, const QVariant &tabId)
{
    QList<DetailValues> lines;
    {
        // All stored lines are gathered, and the reading statement ends with its block, before any
        // posting runs further statements.
        SqlStatement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE TabID = ? ORDER BY rowid")
                                  .arg(QLatin1String(storedLineColumns), detailTable(kind)));
        SqlStatement::Step rc = st.ok() && st.bind(1, tabId) ? st.step() : SqlStatement::Step::Error;
        for (; rc == SqlStatement::Step::Row; rc = st.step())
            lines.append(storedLine(st, m_storedParty));
        if (rc != SqlStatement::Step::Done) {
            m_prompter.warning(failureText(st.error()));
            return false;
        }
    }
    // Each line is reversed by posting it against an empty line, and the first failure stops the
    // loop, leaving the caller's write to fail.
    for (const DetailValues &line : std::as_const(lines)) {
        if (!postLineChange(kind, line, DetailValues{}))
            return false;
    }
    QSqlError error;
    // The rows go only after every posting is reversed.
    if (!m_db.exec(QStringLiteral("DELETE FROM %1 WHERE TabID = ?").arg(detailTable(kind)), {tabId}, &error)) {
        m_prompter.warning(failureText(error));
        return false;
    }
    return true;
}

void TabData::rereadBill(BillKind kind, const DatasetError &conflict)
{
    // The edit is over and nothing of the failed write was kept, so the touched lists are dropped
    // rather than used for a refresh.
    RowEditing = false;
    m_touchedGoods.clear();
    m_touchedCustRows.clear();
    m_prompter.warning(conflict.message());
    Dataset *h = header(kind);
    // A header still being edited is left alone so its unsaved input is kept, and then the lines
    // are not re-read either.
    if (h->isEditing())
        return;
    if (h->currentRowid() != 0)
        h->refreshRow(h->currentRowid()); // a bill gone from the file leaves the view, its lines with it
    Dataset *d = detail(kind);
    // The lines are re-read only when none is being typed.
    if (!d->isEditing())
        d->refresh();
}

bool TabData::postLineChange(BillKind kind, const DetailValues &before, const DetailValues &after)
{
    // An unchanged line posts nothing, e.g. an edit that retypes the same quantity.
    if (sameLine(before, after))
        return true;
    // The sign -1 reverses the old line and +1 adds the new one: changing Qty from 5 to 8 on the
    // same item posts -5 and then +8, a net +3, each at its own line's price.
    auto post = [&](const DetailValues &line, double sign) {
        const Posting::Result r = Posting::PostGoodsChange(m_db, kind, line.GoodID, line.CustID, sign * line.Qty, line.Price);
        switch (r.outcome) {
        case Posting::Outcome::Skipped:
            return true;
        case Posting::Outcome::Posted:
            m_touchedGoods << line.GoodID;
            // A custRow of 0 names no customer-stock row, so there is none to re-read.
            if (r.custRow != 0)
                m_touchedCustRows << r.custRow;
            return true;
        case Posting::Outcome::GoodsNotFound:
            // Nothing to keep in step for an item that is gone: the line change stands.
            m_prompter.warning(Posting::goodsNotFoundText());
            m_prompter.message(Posting::cannotUpdateGoodsText(line.GoodID));
            return true;
        case Posting::Outcome::Failed:
            // Failed stops the change, so the caller's write fails and its transaction rolls back,
            // with the item named in a message.
            m_prompter.message(Posting::cannotUpdateGoodsText(line.GoodID));
            return false;
        }
        return false;
    };
    // The && keeps the order: when reversing the old line fails, the new line is never posted.
    return post(before, -1) && post(after, +1);
}

void TabData::refreshCounters(const QList<int> &goodIds, const QList<qint64> &custRows)
{
    // The stock view drops any search filter whenever a line is posted.
    Goods->setFiltered(false);
    const QList<qint64> goodsRows(goodIds.cbegin(), goodIds.cend()); // GoodID is the rowid of Goods
    // The same item rows are re-read in this stock view and in both of BaseData's goods views.
    Dataset::refreshRowsOf({Goods, m_base.lkGoods, m_base.Goods}, goodsRows);
    Dataset::refreshRowsOf({GoodsInCusts, GoodsInCusts1}, custRows);
}

bool TabData::RecalcBillSum(Dataset &details)
{
    BillKind kind;
    // During a whole-bill deletion the deletion writes the total itself, so this does nothing and
    // returns true; a dataset whose name maps to no bill kind is also left as it is.
    if (WholeBillDeleting || !billKindFromDetailName(details.name(), &kind))
        return true;
    const qint64 tabId = header(kind)->value(QStringLiteral("TabID")).toLongLong();
    Transaction tx(m_db);
    if (!tx.isActive() || !writeBillTotal(m_db, kind, tabId, m_prompter) || !tx.commit())
        return false;
    // The header row is re-read only once the outermost transaction is over (depth 0) and the user
    // is not editing it, so an uncommitted total is never shown and typed input is not
    // overwritten.
    if (m_db.transactionDepth() == 0 && !header(kind)->isEditing())
        header(kind)->refreshRow(tabId);
    return true;
}

bool TabData::DeleteBillDetails(Dataset &details)
{
    BillKind kind;
    if (!billKindFromDetailName(details.name(), &kind))
        return false;
    // A line still being typed is cancelled first; it is not stored, so it has no postings to
    // reverse.
    if (details.isEditing())
        details.cancel();
    const QVariant tabId = header(kind)->value(QStringLiteral("TabID"));
    m_touchedGoods.clear();
    m_touchedCustRows.clear();
    // Raised for the span of the transaction and lowered whatever the outcome, so RecalcBillSum
    // and BillGuard's line-delete check step aside while the lines go.
    WholeBillDeleting = true;
    bool ok = false;
    {
        Transaction tx(m_db);
        // The order matters: the stored customer is read first because every reversal posts to it,
        // and the total is then rewritten, which comes to 0 with no lines left.
        ok = tx.isActive() && readStoredParty(kind, tabId).ok() && deleteStoredLines(kind, tabId)
            && writeBillTotal(m_db, kind, tabId.toLongLong(), m_prompter) && tx.commit();
    }
    WholeBillDeleting = false;
    // The views are refreshed only when no outer transaction is open, since an outer rollback
    // could still undo these changes.
    if (m_db.transactionDepth() == 0) {
        refreshCounters(m_touchedGoods, m_touchedCustRows);
        details.refresh();
    }
    return ok;
}

void TabData::installBillRules(BillKind kind)
{
    Dataset *h = header(kind);
    Dataset *d = detail(kind);
    const BillKindInfo &info = billKindInfo(kind);

    h->hooks().onNewRecord = [this, kind, &info](Dataset &ds) {
        const QDate today = QDate::currentDate();
        // BookID is the kind's prefix followed by today's date text; TabDate and RegDate start as
        // today, and SumMoney starts at 0 until lines are posted.
        ds.setValue(QStringLiteral("BookID"), QString::fromLatin1(info.prefix) + billDateText(today));
        ds.setValue(QStringLiteral("TabDate"), isoDateText(today));
        ds.setValue(QStringLiteral("RegDate"), isoDateText(today));
        ds.setValue(QStringLiteral("PersonID"), m_base.CurUserID());
        ds.setValue(QStringLiteral("KindID"), int(kind));
        ds.setValue(QStringLiteral("SumMoney"), 0.0);
    };
    // An edit or delete goes through only while the file holds what the user saw.
    h->setConflictFields({QStringLiteral("CustID")});
    // A line conflicts when its bill, item, quantity or price changed in the file after it was
    // read.
    d->setConflictFields({QStringLiteral("TabID"), QStringLiteral("GoodID"), QStringLiteral("Qty"), QStringLiteral("Price")});
    for (Dataset *ds : {h, d})
        ds->setConflictText(billChangedText());
    h->hooks().onConflict = [this, kind](Dataset &, const DatasetError &e) { rereadBill(kind, e); };
    // The header and its lines share one handler, so either kind of conflict rereads the whole
    // bill.
    d->hooks().onConflict = h->hooks().onConflict;

    if (kind != BillKind::StockIn) {
        // A customer's bill with lines keeps its customer: the lines are posted to it.
        h->fieldByName(QStringLiteral("CustID")).setValidator([this, h, kind](Field &field, const QVariant &value) {
            // A new bill, or a value equal to the current one, needs no check.
            if (h->state() == Dataset::State::Insert || value == field.value())
                return true;
            const int lines = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE TabID = ?").arg(detailTable(kind)),
                                          {h->value(QStringLiteral("TabID"))})
                                  .toInt();
            // Any line in the file locks the customer; with none, the change is allowed.
            if (lines == 0)
                return true;
            m_prompter.warning(partyLockedText());
            return false;
        });
        // Asked again inside the write: another program may have added a line since.
        h->hooks().onPostBegin = [this, kind](Dataset &ds) -> DatasetError {
            // Only an edit can move a bill that already has lines to another customer, so inserts
            // pass.
            if (ds.state() != Dataset::State::Edit)
                return {};
            const QVariant tabId = ds.value(QStringLiteral("TabID"));
            const DatasetError e = readStoredParty(kind, tabId);
            // This compares with the customer the file holds, not with the view's old value, so a
            // change made by another program is caught; a failed read ends here too.
            if (e.failed() || ds.value(QStringLiteral("CustID")).toInt() == m_storedParty)
                return e;
            const QVariant lines = keptScalar(m_db, QStringLiteral("SELECT count(*) FROM %1 WHERE TabID = ?").arg(detailTable(kind)), {tabId});
            // Only a count confirmed as zero lets the change through, while a failed read
            // (invalid) is refused as if lines existed.
            if (lines.isValid() && lines.toInt() == 0)
                return {};
            m_prompter.warning(partyLockedText());
            // The message is empty because the warning has already been shown.
            return DatasetError(DatasetError::Code::Refused, QString());
        };
    }
    h->hooks().beforeDelete = [this, d](Dataset &) {
        if (!m_prompter.question(billDeleteQuestion()))
            return false;
        // A line still being entered goes with its bill.
        if (d->isEditing())
            d->cancel();
        return true;
    };
    // The lines the file holds, their postings and the invoice go in the header's own
    // delete: all or nothing.
    h->hooks().onDeleteBegin = [this, kind](Dataset &ds) {
        // The lists are cleared and the stored customer read, and the reversals in onDeleteWrite
        // post to that customer; a read error is returned before anything is written.
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        return readStoredParty(kind, ds.value(QStringLiteral("TabID")));
    };
    h->hooks().onDeleteWrite = [this, kind](Dataset &ds) {
        const QVariant tabId = ds.value(QStringLiteral("TabID"));
        WholeBillDeleting = true;
        bool ok = deleteStoredLines(kind, tabId);
        WholeBillDeleting = false;
        // Only a StockIn bill carries an invoice; its invoice lines go before the invoice row, and
        // the two statements share one error, so the message names whichever failed.
        if (ok && kind == BillKind::StockIn) {
            InvoiceCascadeDeleting = true;
            QSqlError error;
            ok = m_db.exec(QStringLiteral("DELETE FROM InvoiceMx WHERE TabID IN (SELECT TabID FROM Invoices WHERE TabID = ?)"), {tabId}, &error)
                && m_db.exec(QStringLiteral("DELETE FROM Invoices WHERE TabID = ?"), {tabId}, &error);
            InvoiceCascadeDeleting = false;
            if (!ok)
                m_prompter.warning(failureText(error));
        }
        return ok;
    };
    h->hooks().afterDelete = [this](Dataset &) {
        // Runs after the delete: the stock rows the reversals touched are re-read, then the lists
        // are emptied.
        refreshCounters(m_touchedGoods, m_touchedCustRows);
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        m_prompter.information(billDeletedText());
    };
    h->hooks().onDeleteError = [this](Dataset &, const QSqlError &) {
        // Nothing was deleted.
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        return false;
    };

    d->hooks().onNewRecord = [this, h, kind](Dataset &ds) {
        // A new line has no old values to remember.
        OldDetailValues = {};
        // Shown while the line is typed, after the bill's lines the view holds (the set's own
        // when a filter hides some); taken again inside the line's write.
        const QVariant max = ds.isFiltered()
            ? keptScalar(m_db, QStringLiteral("SELECT max(ItemNo) FROM %1 WHERE TabID = ?").arg(detailTable(kind)),
                         {h->value(QStringLiteral("TabID"))})
            : highestShown(ds, QStringLiteral("ItemNo"));
        ds.setValue(QStringLiteral("ItemNo"), max.isNull() ? 1 : max.toInt() + 1);
        RowEditing = true;
    };
    d->hooks().beforeEdit = [this, kind](Dataset &ds) {
        // A snapshot of the line before the edit, with the customer taken from the header; Qty and
        // Price are then rounded to single precision.
        OldDetailValues = currentLine(kind, ds);
        OldDetailValues.Qty = toSingle(OldDetailValues.Qty);
        OldDetailValues.Price = toSingle(OldDetailValues.Price);
        RowEditing = true;
        return true;
    };
    d->fieldByName(QStringLiteral("Price")).setValidator([this, d](Field &, const QVariant &value) {
        // A null or zero price passes, while a negative one is refused and the whole line edit
        // cancelled, not just the field.
        if (value.isNull() || value.toDouble() >= 0)
            return true;
        m_prompter.warning(negativePriceText());
        d->cancel();
        return false;
    });
    // A line is posted to the customer and reverses the line the file holds, read inside
    // its own write; a line is added only to a bill that still exists, numbered after the
    // lines the file holds.
    d->hooks().onPostBegin = [this, kind](Dataset &ds) -> DatasetError {
        // Cleared at the start of every write, so the lists hold only what this write posts.
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        const QVariant tabId = ds.value(QStringLiteral("TabID"));
        // Anything other than an edit counts as a new line, and it takes its number from the
        // file's highest ItemNo, not from the one shown while typing.
        const bool newLine = ds.state() != Dataset::State::Edit;
        QVariant max;
        DatasetError e = readStoredParty(kind, tabId, newLine ? &max : nullptr);
        if (e.failed())
            return e;
        if (!newLine)
            return readStoredLine(kind, ds.currentRowid());
        // A new line has nothing stored to reverse.
        m_storedLine = {};
        // setValue's error, if any, becomes the hook's result.
        return ds.setValue(QStringLiteral("ItemNo"), max.isNull() ? 1 : max.toInt() + 1);
    };
    d->hooks().onPostWrite = [this, kind](Dataset &ds) {
        DetailValues after = currentLine(kind, ds);
        // The customer is the one read inside this write, not the header on screen, so the posting
        // goes where the file's bill points.
        after.CustID = m_storedParty;
        // Posting comes first and then the bill total, both inside the line's write, so a failure
        // of either fails the write.
        return postLineChange(kind, m_storedLine, after)
            && writeBillTotal(m_db, kind, ds.value(QStringLiteral("TabID")).toLongLong(), m_prompter);
    };
    auto afterLineChange = [this, h](Dataset &) {
        RowEditing = false;
        // Inside an outer transaction the refresh is skipped and the lists are left as they are,
        // since those changes may still be rolled back.
        if (m_db.transactionDepth() > 0)
            return;
        refreshCounters(m_touchedGoods, m_touchedCustRows);
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        // A header being edited is not re-read, so its unsaved input stays.
        if (!h->isEditing())
            h->refreshRow(h->currentRowid());
    };
    d->hooks().afterPost = afterLineChange;
    d->hooks().afterDelete = afterLineChange;
    // A cancelled line ends the edit without posting anything.
    d->hooks().afterCancel = [this](Dataset &) { RowEditing = false; };
    d->hooks().beforeDelete = [this](Dataset &) { return m_prompter.question(lineDeleteQuestion()); };
    d->hooks().onDeleteBegin = [this, kind](Dataset &ds) {
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        // Both reads run inside the delete's write: the customer first, since readStoredLine
        // copies it into the stored line.
        DatasetError e = readStoredParty(kind, ds.value(QStringLiteral("TabID")));
        return e.failed() ? e : readStoredLine(kind, ds.currentRowid());
    };
    d->hooks().onDeleteWrite = [this, kind](Dataset &ds) {
        // The stored line is reversed against an empty one, and the bill total is then rewritten
        // without it.
        return postLineChange(kind, m_storedLine, DetailValues{})
            && writeBillTotal(m_db, kind, ds.value(QStringLiteral("TabID")).toLongLong(), m_prompter);
    };

    // A refused line or header is dropped with its message, and nothing of it was posted.
    auto refused = [this, report = refusingPostErrors(m_prompter)](Dataset &ds, const QSqlError &error) {
        // A failed write keeps none of its postings, so the touched lists are dropped before the
        // error is reported.
        m_touchedGoods.clear();
        m_touchedCustRows.clear();
        // The handler from refusingPostErrors shows the message and cancels the row when the
        // refusal is recognized.
        return report(ds, error);
    };
    h->hooks().onPostError = refused;
    d->hooks().onPostError = refused;

    // Installed last, BillGuard adds its checks to the beforePost and beforeDelete hooks set above
    // through guardFirst.
    BillGuard::install(*this, kind);
}

} // namespace hemu
