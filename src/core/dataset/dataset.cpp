// The dataset's life: construction and settings, open, close and refresh, the master link and
// the notifications that models and details follow.

#include "core/dataset/dataset.h"

#include "core/dataset/datasetrows.h"
#include "core/dataset/valuecompare.h"
#include "core/db/database.h"

#include <algorithm>

namespace hemu {

using namespace datasetrows;

// The batch info, sort keys and lookup indexes are heap-held behind unique pointers made here, so
// they are never null while the dataset lives. Everything else starts at its member default:
// inactive, no current row, both ends set.
Dataset::Dataset(Database &db, Kind kind, const QString &name, QObject *parent)
    : QObject(parent), m_db(db), m_kind(kind), m_name(name), m_batchInfo(std::make_unique<QHash<quint64, BatchInfo>>()),
      m_sortKeys(std::make_unique<QVector<SortKey>>()),
      m_lookupIndexes(std::make_unique<QHash<QString, LookupIndex>>())
{
    setObjectName(name);
}

// The pending new row goes before the stored rows are freed. The dataset then removes its own
// entry from its master's detail list rather than leaving a null pointer there.
Dataset::~Dataset()
{
    m_insertRow.reset();
    clearRows();
    if (m_master)
        m_master->m_details.removeAll(QPointer<Dataset>(this));
}

// The final return is reached only for a value outside the three kinds.
QString Dataset::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Table: return QStringLiteral("TADOTable");
    case Kind::Command: return QStringLiteral("TADODataSet");
    case Kind::Query: return QStringLiteral("TADOQuery");
    }
    return {};
}

// The quoted table name and row key are cached lazily (mutable members), so clearing them makes
// the next use build them for the new table.
void Dataset::setTableName(const QString &table)
{
    m_table = table;
    m_quotedTable.clear();
    m_rowKey.clear();
}

void Dataset::setExcludedColumns(const QStringList &columns)
{
    m_excluded = columns;
}

void Dataset::setSql(const QString &sql)
{
    // Any change to the statement, row source or parameters clears the read stamp, so
    // refreshIfChanged can no longer take the rows as unchanged and re-reads them.
    m_sql = sql;
    m_readStamp = {};
}

void Dataset::setRowSource(QList<SourceColumn> columns, RowSource source)
{
    m_sourceColumns = std::move(columns);
    m_rowSource = std::move(source);
    m_readStamp = {};
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    // Names are stored lower-case without one leading ':', '@' or '$', so setParam(":TabID", 5)
    // and setParam("tabid", 5) set the same entry.
    QString key = name.toLower();
    if (key.startsWith(QLatin1Char(':')) || key.startsWith(QLatin1Char('@')) || key.startsWith(QLatin1Char('$')))
        key.remove(0, 1);
    m_namedParams.insert(key, value);
    m_readStamp = {};
}

void Dataset::setParam(int position, const QVariant &value)
{
    m_positionalParams.insert(position, value);
    m_readStamp = {};
}

QVariant Dataset::param(const QString &name) const
{
    QString key = name.toLower();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return m_namedParams.value(key);
}

void Dataset::clearParams()
{
    m_namedParams.clear();
    m_positionalParams.clear();
    m_readStamp = {};
}

bool Dataset::isReadOnly() const
{
    // An explicit setReadOnly wins; otherwise only a table dataset is writable, so command and
    // query datasets start read-only.
    return m_readOnlySet ? m_readOnly : m_kind != Kind::Table;
}

void Dataset::setBatchMode(bool batch)
{
    m_batch = batch;
}

void Dataset::setFilterCaseInsensitive(bool insensitive)
{
    // Nothing happens when the setting is unchanged. An open, filtered view with a parsed
    // expression is rebuilt keeping its current row and announced as a reset, since the same
    // filter may now pass other rows.
    if (m_filterCaseInsensitive == insensitive)
        return;
    m_filterCaseInsensitive = insensitive;
    if (isOpen() && m_filtered && m_filterExpr) {
        rebuildView(true);
        emitReset();
        emitCurrent();
    }
}

bool Dataset::writesToDatabase() const
{
    // Only a table dataset outside batch mode writes through on post.
    return m_kind == Kind::Table && !m_batch;
}

// Only failures replace lastError, so a later success does not wipe an error a cursor move left.
// The error is returned so callers can write return remember(e).
DatasetError Dataset::remember(const DatasetError &error)
{
    if (error.failed())
        m_lastError = error;
    return error;
}

DatasetError Dataset::stateError(const QString &operation) const
{
    // The message names the dataset, its state (not open, not editing, or editing) and the refused
    // operation.
    const QString state = m_state == State::Inactive ? QStringLiteral("没有打开")
                          : m_state == State::Browse ? QStringLiteral("不在编辑状态")
                                                     : QStringLiteral("正在编辑");
    return DatasetError(DatasetError::Code::State, QStringLiteral("“%1”%2，不能%3。").arg(m_name, state, operation));
}

void Dataset::addOpenDependency(Dataset *dependent)
{
    // Null, self and repeated dependents are ignored, so each dependent is listed once and never
    // points back at this dataset directly.
    if (!dependent || dependent == this)
        return;
    for (const auto &d : std::as_const(m_openDependencies)) {
        if (d == dependent)
            return;
    }
    m_openDependencies.append(dependent);
}

QList<Dataset *> Dataset::openDependencies() const
{
    return liveDatasets(m_openDependencies);
}

DatasetError Dataset::open()
{
    // m_opening stops re-entry: a dependent whose dependencies lead back here returns at once. The
    // Reset guard clears the flag on every return path.
    if (isOpen() || m_opening)
        return {};
    m_opening = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_opening};

    // Dependents open before this dataset reads, and the first failure ends the open with that
    // error remembered.
    for (Dataset *d : openDependencies()) {
        if (!d->isOpen()) {
            const DatasetError e = d->open();
            if (e.failed())
                return remember(e);
        }
    }
    if (!m_db.isOpen())
        return remember(DatasetError(DatasetError::Code::State, QStringLiteral("数据库没有打开，不能打开“%1”。").arg(m_name)));
    // A refusing beforeOpen gives a Refused error that is not remembered, as a silent refusal.
    if (m_hooks.beforeOpen && !m_hooks.beforeOpen(*this))
        return DatasetError(DatasetError::Code::Refused, QString());
    DatasetError e = initFields();
    if (e.failed())
        return remember(e);
    // With deferred loading the rows are only cleared and marked pending; ensureRows reads them on
    // first use.
    if (m_loadOnFirstUse) {
        clearRows();
        ++m_loadGeneration;
        m_rowsPending = true;
    } else {
        e = load();
        if (e.failed())
            return remember(e);
    }
    // The state is set before any signal so that listeners see an open dataset. State and active
    // signals wait while controls are disabled; enableControls emits the state later.
    m_state = State::Browse;
    showFromFirstRow();
    emitReset();
    if (m_disableCount == 0) {
        emit stateChanged(m_state);
        emit activeChanged(true);
    }
    emitCurrent();
    notifyDetails(true);
    if (m_hooks.afterOpen)
        m_hooks.afterOpen(*this);
    if (m_hooks.afterScroll)
        m_hooks.afterScroll(*this);
    return {};
}

void Dataset::close()
{
    // m_closing stops re-entry from hooks and dependents, and makes masterChanged ignore this
    // dataset during the close.
    if (!isOpen() || m_closing)
        return;
    m_closing = true;
    if (m_hooks.beforeClose)
        m_hooks.beforeClose(*this);
    // Details and open dependents close first, so none keeps rows of a closed master.
    for (const auto &d : std::as_const(m_details)) {
        if (d)
            d->close();
    }
    for (Dataset *d : openDependencies())
        d->close();
    // Pending edits, the new row and batch changes are dropped unwritten. The load generation
    // advances and the read stamp is cleared, so nothing read before counts as current.
    m_insertRow.reset();
    m_serialBeforeInsert = 0;
    m_buffer.clear();
    m_changed.clear();
    m_userModified = false;
    clearRows();
    m_rowsPending = false;
    m_stale = false;
    m_masterKeyLoaded = false;
    m_loadedMasterKey.clear();
    ++m_loadGeneration;
    m_readStamp = {};
    m_state = State::Inactive;
    m_bof = m_eof = true;
    emitReset();
    if (m_disableCount == 0) {
        emit stateChanged(m_state);
        emit activeChanged(false);
    }
    emitCurrent();
    m_closing = false;
    if (m_hooks.afterClose)
        m_hooks.afterClose(*this);
}

DatasetError Dataset::refresh()
{
    if (!isOpen())
        return remember(stateError(QStringLiteral("刷新")));
    if (m_rowsPending)
        return {}; // nothing read yet: the first use reads the rows as they are then
    // A pending edit is posted or cancelled first; its failure ends the refresh with that error.
    DatasetError e = checkBrowseMode();
    if (e.failed())
        return e;
    // Unapplied batch changes block the refresh rather than being thrown away.
    if (updatesPending())
        return remember(DatasetError(DatasetError::Code::State,
                                     QStringLiteral("“%1”有未写入的修改，不能刷新。").arg(m_name)));
    // A beforeRefresh returning false has done the refresh itself, so the result is success.
    if (m_hooks.beforeRefresh && !m_hooks.beforeRefresh(*this))
        return {};
    e = reload();
    if (e.failed())
        return remember(e);
    if (m_hooks.afterRefresh)
        m_hooks.afterRefresh(*this);
    return {};
}

DatasetError Dataset::refreshIfChanged()
{
    // A refresh with hooks of its own runs them every time; rows read per master row follow
    // their master instead.
    const bool same = isOpen() && !m_rowsPending && !m_stale && !isEditing() && !updatesPending() && !m_master
                      && !m_hooks.beforeRefresh && !m_hooks.afterRefresh && m_readVersion == m_version
                      && Database::unchangedSince(m_readStamp, m_db.contentStamp());
    // Every condition must hold to skip the refresh. For example, a post in memory moves m_version
    // past m_readVersion, so the rows are re-read even when the file stamp matches.
    return same ? DatasetError() : refresh();
}

// Reads the rows again and keeps the cursor on the same row (or the same place). Neither
// refresh hooks run: refresh() runs them around it, a rollback's re-read runs none.
DatasetError Dataset::reload()
{
    if (m_rowsPending)
        return {};
    // The current row is remembered by rowid and by position before load() replaces the rows.
    const Row *current = rowAt(m_current);
    const bool hadRowid = current && current->hasRowid;
    const qint64 rowid = current ? current->rowid : 0;
    const int position = m_current;
    // A paged query reads pages until it holds as many rows as before or no page follows: with 300
    // rows read before and 100-row pages, it reads up to three pages.
    const size_t readBefore = m_rows.size();
    DatasetError e = load();
    // Read a page at a time: as many rows again as were read, so the place is kept.
    while (e.ok() && m_morePages && m_rows.size() < readBefore)
        e = readPage(m_rows.back(), &m_rows);
    if (e.failed())
        return e;
    rebuildView(false);
    int target = -1;
    // The same rowid is preferred. Otherwise the old position is clamped into the view, so
    // position 12 in a view now of 5 rows lands on row 4. An empty view leaves no current row
    // (-1).
    if (hadRowid) {
        for (int i = 0; i < m_view.size(); ++i) {
            if (m_view[i]->hasRowid && m_view[i]->rowid == rowid) {
                target = i;
                break;
            }
        }
    }
    if (target < 0 && !m_view.isEmpty())
        target = qBound(0, position, int(m_view.size()) - 1);
    m_current = target;
    updateEnds();
    emitReset();
    emitCurrent();
    notifyDetails(true);
    return {};
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (m_disableCount == 0)
        emit stateChanged(state);
    // Returning to browse lets a view marked stale during the edit be read again.
    if (state == State::Browse)
        scheduleStaleRead(); // an edit that held a stale view back has ended
}

void Dataset::setMasterLink(Dataset *master, const QStringList &masterFields, const QStringList &detailFields,
                            bool openWithMaster)
{
    // An earlier link is always removed first; a null or self master leaves the dataset unlinked.
    clearMasterLink();
    if (!master || master == this)
        return;
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    m_masterKeyLoaded = false;
    // Registering as a detail lets notifyDetails reach this dataset; with openWithMaster it also
    // becomes an open dependency.
    master->m_details.append(this);
    if (openWithMaster)
        master->addOpenDependency(this);
}

void Dataset::clearMasterLink()
{
    if (m_master) {
        m_master->m_details.removeAll(QPointer<Dataset>(this));
        m_master->m_openDependencies.removeAll(QPointer<Dataset>(this));
    }
    m_master = nullptr;
    m_masterFields.clear();
    m_detailFields.clear();
    m_masterKeyLoaded = false;
}

QList<Dataset *> Dataset::details() const
{
    return liveDatasets(m_details);
}

void Dataset::notifyDetails(bool force)
{
    if (m_details.isEmpty())
        return;
    // While controls are disabled the details are only marked stale; the last enableControls
    // catches them up.
    if (m_disableCount > 0) {
        m_detailsStale = true;
        return;
    }
    m_detailsStale = false;
    for (Dataset *d : details())
        d->masterChanged(force);
}

void Dataset::masterChanged(bool force)
{
    if (!isOpen() || m_closing)
        return;
    // Without force, a detail reloads only when the master key differs from the loaded one. Two
    // NULLs count as equal, NULL against a value differs, and other values compare through
    // ValueCompare: (7) then (7) skips the reload, (7) then (8) reloads.
    const QVariantList key = masterKeyValues();
    if (!force && m_masterKeyLoaded && key.size() == m_loadedMasterKey.size()) {
        bool same = true;
        for (int i = 0; i < key.size() && same; ++i) {
            same = isNullValue(key[i]) ? isNullValue(m_loadedMasterKey[i])
                                       : !isNullValue(m_loadedMasterKey[i]) && ValueCompare::equal(key[i], m_loadedMasterKey[i]);
        }
        if (same)
            return;
    }
    // The detail follows its master: a pending detail row is posted, or dropped if it cannot be.
    if (isEditing() && checkBrowseMode().failed() && isEditing())
        cancel();
    const DatasetError e = load();
    // On a failed load the error becomes lastError, the rows are emptied and the key still counts
    // as loaded, so the same master row does not retry the read on every notification.
    if (e.failed()) {
        m_lastError = e;
        clearRows();
        m_loadedMasterKey = key;
        m_masterKeyLoaded = true;
    }
    // The cursor goes to the first row, then signals, the details and afterScroll follow as after
    // any move.
    showFromFirstRow();
    emitReset();
    emitCurrent();
    notifyDetails(true);
    if (m_hooks.afterScroll)
        m_hooks.afterScroll(*this);
}

void Dataset::disableControls()
{
    ++m_disableCount;
}

void Dataset::enableControls()
{
    // Calls beyond the matching count are ignored. Only the last one emits reset, state and
    // current, and passes on a detail change held back meanwhile, without force, so details with
    // an unchanged master key keep their rows.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    emitReset();
    emit stateChanged(m_state);
    emitCurrent();
    if (m_detailsStale)
        notifyDetails(false);
}

void Dataset::emitReset()
{
    if (m_disableCount > 0)
        return;
    emit rowsAboutToBeReset();
    emit rowsReset();
}

void Dataset::emitCurrent()
{
    if (m_disableCount == 0)
        emit currentChanged(m_current);
}

void Dataset::emitRowChanged(int row)
{
    // The signal goes out only for a valid view position and while controls are enabled.
    if (m_disableCount == 0 && row >= 0 && row < m_view.size())
        emit rowChanged(row);
}

} // namespace hemu
