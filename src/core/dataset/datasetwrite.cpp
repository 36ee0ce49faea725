// Editing and writing: edit, insert, post and delete of one row, each in its own transaction,
// and what a conflict with another program's write does.

#include "core/dataset/dataset.h"

#include "core/dataset/datasetrows.h"
#include "core/db/sqlstatement.h"
#include "core/dataset/valuecompare.h"
#include "core/db/database.h"
#include "core/db/refusals.h"

#include <algorithm>

namespace hemu {

using namespace datasetrows;

DatasetError Dataset::edit()
{
    // Any edit or insert already under way is left as it is and counts as success, so repeated
    // calls never reload the buffer over the user's typing.
    ensureRows();
    if (m_state == State::Edit || m_state == State::Insert)
        return {};
    if (m_state == State::Inactive)
        return remember(stateError(QStringLiteral("修改")));
    if (isReadOnly())
        return remember(DatasetError(DatasetError::Code::State, QStringLiteral("“%1”是只读的，不能修改。").arg(m_name)));
    if (m_view.isEmpty())
        return append(); // as the grids expect: editing an empty view starts a new row
    if (m_hooks.beforeEdit && !m_hooks.beforeEdit(*this))
        return DatasetError(DatasetError::Code::Refused, QString());
    // Changes go to this copy of the current row, not to the row itself: post() writes the buffer
    // into the row and cancel() throws it away. m_changed marks the columns assigned since, and
    // m_userModified decides whether checkBrowseMode() posts or cancels.
    m_buffer = m_view[m_current]->values;
    m_changed = QVector<bool>(m_columnCount, false);
    m_userModified = false;
    setState(State::Edit);
    return {};
}

DatasetError Dataset::append()
{
    return startNewRow(true);
}

DatasetError Dataset::insert()
{
    return startNewRow(false);
}

// The new row is owned by m_insertRow and shown in the view, but it joins the stored rows only
// when it is posted. Until then the view holds a pointer that dropInsertRow() must take out again.
DatasetError Dataset::startNewRow(bool appendAtEnd)
{
    ensureRows();
    if (m_state == State::Inactive)
        return remember(stateError(QStringLiteral("添加记录")));
    if (isReadOnly())
        return remember(DatasetError(DatasetError::Code::State, QStringLiteral("“%1”是只读的，不能添加记录。").arg(m_name)));
    // A pending edit or insert is settled first: posted if the user changed something, otherwise
    // cancelled. If that post fails, no new row is started and its error is returned.
    DatasetError e = checkBrowseMode();
    if (e.failed())
        return e;
    if (m_hooks.beforeInsert && !m_hooks.beforeInsert(*this))
        return DatasetError(DatasetError::Code::Refused, QString());
    if (m_hooks.beforeScroll)
        m_hooks.beforeScroll(*this);
    // The serial of the row the cursor stood on, so that a cancel can put the cursor back there. 0
    // means there was no such row.
    m_serialBeforeInsert = m_current >= 0 && m_current < m_view.size() ? m_view[m_current]->serial : 0;
    m_insertRow = std::make_unique<Row>();
    m_insertRow->serial = m_nextSerial++;
    m_insertRow->values.resize(m_columnCount);
    m_changed = QVector<bool>(m_columnCount, false);
    m_userModified = false;
    // With five rows and the cursor on row 2, insert() places the new row at 2 and the old row 2
    // moves to 3. append(), or a view with no current row, places it at 5.
    const int position = appendAtEnd || m_current < 0 ? int(m_view.size()) : m_current;
    m_state = State::Insert; // before the row shows, so that models see it as pending
    viewInsert(position, m_insertRow.get());
    m_current = position;
    if (m_disableCount == 0)
        emit stateChanged(m_state);
    m_bof = m_eof = false;
    // The link columns come from the master's current row.
    if (m_master) {
        // The detail's link columns take the master key in order. The loop stops at the shorter of
        // the two lists, and link names with no data field are skipped. m_linkAssign is raised
        // only while these assignments run.
        const QVariantList key = masterKeyValues();
        m_linkAssign = true;
        for (int i = 0; i < m_detailFields.size() && i < key.size(); ++i) {
            Field *f = findField(m_detailFields[i]);
            if (f && f->isData())
                assign(*f, key[i]);
        }
        m_linkAssign = false;
    }
    if (m_hooks.onNewRecord) {
        m_inNewRecord = true;
        m_hooks.onNewRecord(*this);
        m_inNewRecord = false;
    }
    emitCurrent();
    notifyDetails(false);
    // The hooks above may already have posted or cancelled the new row, so afterScroll runs only
    // if it is still pending.
    if (m_hooks.afterScroll && m_state == State::Insert)
        m_hooks.afterScroll(*this);
    return {};
}

void Dataset::dropInsertRow()
{
    // The index is looked up before the state changes. The row leaves the view before the
    // unique_ptr frees it, so the view never points at a freed row.
    const int position = viewIndexOf(m_insertRow.get());
    m_state = State::Browse;
    viewRemove(position);
    m_insertRow.reset();
    // The cursor goes back to the row that was current before the insert, found by serial. If that
    // row is gone, or there was none, m_current is left where the removal put it.
    for (int i = 0; i < m_view.size() && m_serialBeforeInsert != 0; ++i) {
        if (m_view[i]->serial == m_serialBeforeInsert) {
            m_current = i;
            break;
        }
    }
    m_serialBeforeInsert = 0;
    scheduleStaleRead();
}

DatasetError Dataset::cancel()
{
    // Cancelling an edit throws away only the buffer: the stored row was never touched, so the
    // models just redraw the current line.
    if (m_state == State::Edit) {
        m_buffer.clear();
        m_changed.clear();
        m_userModified = false;
        setState(State::Browse);
        emitRowChanged(m_current);
    } else if (m_state == State::Insert) {
        dropInsertRow();
        m_changed.clear();
        m_userModified = false;
        if (m_disableCount == 0)
            emit stateChanged(m_state);
        emitCurrent();
        notifyDetails(false);
    } else {
        // In browse mode, cancel does nothing and afterCancel is not called.
        return {};
    }
    if (m_hooks.afterCancel)
        m_hooks.afterCancel(*this);
    return {};
}

DatasetError Dataset::checkBrowseMode()
{
    if (!isEditing())
        return {};
    if (m_userModified)
        return post();
    return cancel();
}

DatasetError Dataset::post()
{
    if (!isEditing())
        return remember(stateError(QStringLiteral("保存")));
    const bool isInsert = m_state == State::Insert;
    RowValues &pending = isInsert ? m_insertRow->values : m_buffer;
    // Required data fields are checked against the pending values. An invalid or null value fails,
    // and so does a string made only of spaces, such as "  ". A number 0 passes.
    for (const auto &f : m_fields) {
        if (!f->isData() || !f->m_required || f->m_column < 0)
            continue;
        const QVariant v = pending.at(f->m_column);
        if (isNullValue(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            return remember(DatasetError(DatasetError::Code::Validation, QStringLiteral("字段“%1”必须有值。").arg(label(*f))));
    }
    if (m_hooks.beforePost && !m_hooks.beforePost(*this))
        return DatasetError(DatasetError::Code::Refused, QString());
    if (!isEditing()) // the hook cancelled the row
        return DatasetError(DatasetError::Code::Refused, QString());

    // The row is taken only after the hooks have run. For an insert it is the pending row, which
    // is not yet stored.
    Row *row = isInsert ? m_insertRow.get() : m_view[m_current];

    if (!writesToDatabase()) {
        // Batch mode (and editable queries): the change lives in memory until applyUpdates().
        if (isInsert) {
            Row *added = m_insertRow.release();
            insertStored(added);
            if (m_batch)
                (*m_batchInfo)[added->serial] = BatchInfo{true, {}, m_changed};
        } else {
            // In batch mode, the first post of a stored row records its values as loaded and the
            // columns changed. Later posts only add their changed columns and keep that first
            // original. For example, a post of column 1 and then a post of column 3 leave changed
            // = {1, 3}.
            if (m_batch) {
                auto it = m_batchInfo->find(row->serial);
                if (it == m_batchInfo->end()) {
                    m_batchInfo->insert(row->serial, BatchInfo{false, row->values, m_changed});
                } else {
                    for (int c = 0; c < m_columnCount; ++c)
                        it->changed[c] = it->changed[c] || m_changed[c];
                }
            }
            row->values = m_buffer;
            bumpVersion();
        }
        return finishPost();
    }

    // The values as the user typed them. onPostWrite temporarily sees the row as the database
    // returned it, and these values are put back if the row is still being edited afterwards.
    const RowValues userValues = pending;
    const bool anyChange = isInsert || std::find(m_changed.cbegin(), m_changed.cend(), true) != m_changed.cend();
    // If nothing is written, the read-back values stay the same as the pending ones and the rowid
    // is unchanged.
    RowValues readBack = pending;
    qint64 newRowid = row->rowid;
    QSqlError sqlError;
    DatasetError failure;
    {
        // The Transaction rolls back when it leaves this block without a commit. All of the work
        // below is undone together on any failure.
        Transaction tx(m_db);
        if (!tx.isActive()) {
            failure = DatasetError(DatasetError::Code::Database, QStringLiteral("不能开始写入：%1").arg(m_db.lastError().text()),
                                   m_db.lastError());
        } else {
            // What the write depends on is read from the file inside the write itself.
            if (!isInsert)
                failure = checkStoredRow(row);
            if (failure.ok() && m_hooks.onPostBegin) {
                failure = m_hooks.onPostBegin(*this);
                if (failure.ok() && !isEditing())
                    failure = DatasetError(DatasetError::Code::Refused, QString());
            }
            if (failure.ok() && (anyChange || std::find(m_changed.cbegin(), m_changed.cend(), true) != m_changed.cend()))
                failure = writeRow(row->rowid, pending, m_changed, isInsert, &readBack, &newRowid, &sqlError);
            if (failure.ok() && m_hooks.onPostWrite) {
                // The hook sees the row as written: new key and database defaults included.
                pending = readBack;
                const bool accepted = m_hooks.onPostWrite(*this);
                if (isEditing())
                    (isInsert ? m_insertRow->values : m_buffer) = userValues;
                if (!accepted || !isEditing())
                    failure = DatasetError(DatasetError::Code::Refused, QString());
            }
            if (failure.ok() && !tx.commit())
                failure = DatasetError(DatasetError::Code::Database,
                                       QStringLiteral("写入“%1”失败：%2").arg(m_name, m_db.lastError().text()),
                                       m_db.lastError());
        }
    } // a failed write is rolled back here, before anyone is told
    // A conflict cancels the change and reloads the row. A database error goes through the
    // onPostError handler. A refusal or any other failure is simply remembered.
    if (failure.failed()) {
        if (failure.code() == DatasetError::Code::Conflict)
            return resolveConflict(failure, row->rowid, !isInsert && row->hasRowid);
        if (failure.code() == DatasetError::Code::Database)
            return reportWriteError(failure, false);
        return remember(failure);
    }

    // The snapshot records what rollback needs. For an insert, the serial identifies the row to
    // take out again. For an edit, it holds the rowid and values the row had before this write.
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->generation = m_loadGeneration;
    snapshot->serial = row->serial;
    if (isInsert) {
        snapshot->kind = Snapshot::Inserted;
        Row *added = m_insertRow.release();
        // The new row keeps what the database returned (defaults applied, and the rowid it was
        // given), not the values that were typed.
        added->values = readBack;
        added->rowid = newRowid;
        added->hasRowid = true;
        insertStored(added);
    } else {
        snapshot->kind = Snapshot::Edited;
        snapshot->rowid = row->rowid;
        snapshot->hasRowid = row->hasRowid;
        snapshot->values = row->values;
        row->values = readBack;
        setRowid(row, newRowid, row->hasRowid);
        rowValuesChanged(row, snapshot->values);
    }
    // Every post that writes to the table registers its snapshot. A delete, by contrast, registers
    // one only inside an open transaction.
    registerUndo(snapshot);
    return finishPost();
}

// The end of every successful post, in memory or in the table: back to browsing, and tell
// the models, the details and the rules.
DatasetError Dataset::finishPost()
{
    // The buffer is cleared here. m_changed is left alone, since startNewRow() and edit() both
    // reset it before use.
    m_serialBeforeInsert = 0;
    m_buffer.clear();
    m_userModified = false;
    setState(State::Browse);
    emitRowChanged(m_current);
    notifyDetails(false);
    if (m_hooks.afterPost)
        m_hooks.afterPost(*this);
    return {};
}

// A write the table's rules refused says so in the rule's own words, not SQLite's.
DatasetError Dataset::inRefusalWords(const DatasetError &error)
{
    const QString refusal = refusalMessage(error.sqlError());
    // If the SQL error matches no table rule, the original error is returned unchanged.
    return refusal.isEmpty() ? error : DatasetError(error.code(), refusal, error.sqlError());
}

DatasetError Dataset::reportWriteError(const DatasetError &error, bool isDelete)
{
    DatasetError e = inRefusalWords(error);
    const DatasetHooks::ErrorHandler &handler = isDelete ? m_hooks.onDeleteError : m_hooks.onPostError;
    // The handler sees the raw SQL error. If it returns true, the error is marked as already shown
    // to the user, while the reworded error is still returned and remembered.
    if (handler && handler(*this, error.sqlError()))
        e.setReported(true);
    m_lastError = e;
    return e;
}

DatasetError Dataset::writeRow(qint64 rowid, const RowValues &values, const QVector<bool> &changed,
                               bool isInsert, RowValues *readBack, qint64 *newRowid, QSqlError *sqlError) const
{
    QStringList columns;
    QVariantList params;
    // With three columns and only column 1 assigned, an insert becomes INSERT INTO t (col1) VALUES
    // (?). An update writes all three columns unless m_onlyChanged is set.
    for (int c = 0; c < m_columnCount; ++c) {
        // An insert names only the assigned columns so that the table's defaults apply to
        // the rest; an update writes only what changed unless told to write every column.
        const bool include = isInsert ? changed.value(c) : (changed.value(c) || !m_onlyChanged);
        if (!include)
            continue;
        columns.append(quotedColumns()[c]);
        params.append(values.at(c));
    }
    QString sql;
    if (isInsert) {
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable());
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedTable(), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
    } else {
        // An update with no column to write runs no statement and reports the row as unchanged.
        if (columns.isEmpty()) {
            *readBack = values;
            *newRowid = rowid;
            return {};
        }
        QStringList sets;
        for (const QString &c : columns)
            sets.append(c + QStringLiteral("=?"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?").arg(quotedTable(), sets.join(QLatin1Char(',')), rowKey());
        params.append(rowid);
    }
    // The row comes back from the write itself (defaults applied, the key it was given): one
    // trip to the set, which a server set feels for every posted line.
    const QString cols = m_columnNames.isEmpty() ? QString() : QStringLiteral(",") + columnList();
    sql += QStringLiteral(" RETURNING ") + rowKey() + cols;
    // Straight on the library with the connection's kept statement: a line is posted again
    // and again with the same columns. A null text or blob is written as NULL, as the Qt
    // driver writes it.
    SqlStatement st(m_db, sql);
    bool bound = st.ok();
    for (int i = 0; i < params.size() && bound; ++i) {
        const QVariant &v = params[i];
        // A null QString or QByteArray is bound as an invalid QVariant, so the column gets NULL
        // and not an empty text or blob.
        const bool nullText = (v.typeId() == QMetaType::QString && v.toString().isNull())
            || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull());
        bound = st.bind(i + 1, nullText ? QVariant() : v);
    }
    const SqlStatement::Step rc = bound ? st.step() : SqlStatement::Step::Error;
    // An update that finishes without returning a row matched no row under that key.
    if (rc == SqlStatement::Step::Done && !isInsert)
        return conflictError(); // another program deleted the row
    // The key is result column 0, and the table's columns follow from column 1. A second step must
    // end the statement, or the statement's error is reported.
    if (rc == SqlStatement::Step::Row) {
        *newRowid = st.integer(0);
        RowValues::Builder builder(m_columnCount);
        *readBack = readRow(st, builder, m_columnCount, 1);
        if (st.step() == SqlStatement::Step::Done)
            return {};
    }
    *sqlError = rc == SqlStatement::Step::Done ? QSqlError(QString(), QStringLiteral("no row written"), QSqlError::StatementError)
                                                : st.error();
    return DatasetError(DatasetError::Code::Database, QStringLiteral("写入“%1”失败：%2").arg(m_name, sqlError->databaseText()),
                        *sqlError);
}

QString Dataset::conflictText() const
{
    return m_conflictText.isEmpty() ? QStringLiteral("该记录已被其他用户修改，已重新读取。") : m_conflictText;
}

DatasetError Dataset::conflictError() const
{
    return DatasetError(DatasetError::Code::Conflict, conflictText());
}

DatasetError Dataset::checkStoredRow(const Row *row) const
{
    // With no conflict fields, or for a row without a rowid, nothing is compared. Names that are
    // unknown or not data columns are skipped.
    if (m_conflictFields.isEmpty() || !row->hasRowid)
        return {};
    QStringList columns;
    QVector<int> stored;
    for (const QString &name : m_conflictFields) {
        const Field *f = findField(name);
        if (!f || !f->isData() || f->m_column < 0)
            continue;
        columns.append(quotedColumns()[f->m_column]);
        stored.append(f->m_column);
    }
    if (columns.isEmpty())
        return {};
    SqlStatement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(columns.join(QLatin1Char(',')), quotedTable(), rowKey()));
    const SqlStatement::Step rc = st.ok() && st.bind(1, row->rowid) ? st.step() : SqlStatement::Step::Error;
    // A row that is missing from the table is a conflict.
    if (rc == SqlStatement::Step::Done)
        return conflictError();
    if (rc != SqlStatement::Step::Row) {
        const QSqlError error = st.error();
        return DatasetError(DatasetError::Code::Database, QStringLiteral("读取“%1”失败：%2").arg(m_name, error.databaseText()), error);
    }
    // Each conflict column as stored in the file must equal the value held in memory. For example,
    // if the stored value is 7 and the memory value is 5, another writer changed the row.
    for (int i = 0; i < stored.size(); ++i) {
        if (!ValueCompare::equal(st.column(i), row->values.at(stored[i])))
            return conflictError();
    }
    return {};
}

DatasetError Dataset::resolveConflict(const DatasetError &error, qint64 rowid, bool storedRow)
{
    // The change was made against a row the file no longer holds: drop it, show the row as
    // it is now (or not at all).
    cancel();
    // cancel() has already dropped the pending change. Only an existing row of a plain table is
    // read again.
    if (storedRow && m_kind == Kind::Table)
        refreshRow(rowid);
    DatasetError e = error;
    if (m_hooks.onConflict) {
        // The onConflict hook may change the error. Once it has run, the error counts as reported.
        m_hooks.onConflict(*this, e);
        e.setReported(true);
    }
    m_lastError = e;
    return e;
}

DatasetError Dataset::deleteStoredRow(qint64 rowid) const
{
    SqlStatement del(m_db, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quotedTable(), rowKey()));
    // Success means only that the statement ran. remove() checks separately whether any row was
    // actually deleted.
    if (del.ok() && del.bind(1, rowid) && del.run())
        return {};
    const QSqlError err = del.error();
    return DatasetError(DatasetError::Code::Database, QStringLiteral("删除“%1”的记录失败：%2").arg(m_name, err.databaseText()),
                        err);
}

DatasetError Dataset::remove()
{
    ensureRows();
    if (m_state == State::Inactive)
        return remember(stateError(QStringLiteral("删除记录")));
    // A pending insert is never stored, so deleting it just cancels it. A pending edit is
    // cancelled and the stored row is then deleted.
    if (m_state == State::Insert)
        return cancel();
    if (m_state == State::Edit)
        cancel();
    if (m_view.isEmpty() || m_current < 0)
        return remember(DatasetError(DatasetError::Code::State, QStringLiteral("“%1”没有可删除的记录。").arg(m_name)));
    if (isReadOnly())
        return remember(DatasetError(DatasetError::Code::State, QStringLiteral("“%1”是只读的，不能删除。").arg(m_name)));
    if (m_hooks.beforeDelete && !m_hooks.beforeDelete(*this))
        return DatasetError(DatasetError::Code::Refused, QString());
    // beforeDelete may move the cursor or start an edit, so the state and cursor are checked again
    // after it.
    if (m_state != State::Browse || m_current < 0 || m_current >= m_view.size())
        return DatasetError(DatasetError::Code::Refused, QString());
    Row *row = m_view[m_current];
    int position = m_current;
    std::unique_ptr<Row> owned;

    if (writesToDatabase()) {
        DatasetError failure;
        {
            Transaction tx(m_db);
            QSqlError err;
            if (!tx.isActive()) {
                err = m_db.lastError();
            } else {
                failure = checkStoredRow(row);
                if (failure.ok() && m_hooks.onDeleteBegin)
                    failure = m_hooks.onDeleteBegin(*this);
                if (failure.ok()) {
                    failure = deleteStoredRow(row->rowid);
                    // The delete is checked again inside the write, because the row may disappear
                    // between the read and the delete.
                    if (failure.ok() && m_db.changes() == 0)
                        failure = conflictError(); // another program deleted it first
                }
                if (failure.ok()) {
                    if (m_hooks.onDeleteWrite && !m_hooks.onDeleteWrite(*this))
                        failure = DatasetError(DatasetError::Code::Refused, QString());
                    else if (!tx.commit())
                        err = m_db.lastError();
                }
            }
            if (err.isValid())
                failure = DatasetError(DatasetError::Code::Database,
                                       QStringLiteral("删除“%1”的记录失败：%2").arg(m_name, err.databaseText()), err);
        } // a refused or failed delete is rolled back here
        if (failure.code() == DatasetError::Code::Conflict)
            return resolveConflict(failure, row->rowid, row->hasRowid);
        // Conflicts are handled first, then refusals, and database errors last, through
        // onDeleteError.
        if (failure.failed() && failure.code() != DatasetError::Code::Database)
            return remember(failure);
        if (failure.failed())
            return reportWriteError(failure, true);
        position = viewIndexOf(row); // the hook may have moved the cursor
        removeStored(row);
        owned.reset(row);
        auto snapshot = std::make_shared<Snapshot>();
        snapshot->kind = Snapshot::Deleted;
        snapshot->generation = m_loadGeneration;
        snapshot->viewIndex = position;
        snapshot->deleted = std::move(owned);
        // Outside a transaction there is nothing to roll back to. The snapshot, and the row it
        // owns, are then freed at the end of this block.
        if (m_db.transactionDepth() > 0)
            registerUndo(snapshot);
    } else {
        removeStored(row);
        auto info = m_batchInfo->find(row->serial);
        // A stored row deleted in batch mode waits in m_batchDeleted for applyUpdates(). A row
        // added in this batch, or any row outside batch mode, is freed straight away, along with
        // its batch record.
        if (m_batch && !(info != m_batchInfo->end() && info->inserted)) {
            m_batchDeleted.push_back(row); // written by applyUpdates()
        } else {
            if (info != m_batchInfo->end())
                m_batchInfo->erase(info);
            owned.reset(row);
        }
    }
    // The row leaves the view last, after storage and undo are settled. Then the ends and the
    // current row are updated before the hooks run.
    viewRemove(position);
    updateEnds();
    emitCurrent();
    notifyDetails(false);
    if (m_hooks.afterDelete)
        m_hooks.afterDelete(*this);
    if (m_hooks.afterScroll)
        m_hooks.afterScroll(*this);
    return {};
}

} // namespace hemu
