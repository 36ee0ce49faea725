/*
 * Carries the ConnectionBackend calls to a SQLite handle it does not own: statements go through
 * SqliteStatement, plain SQL through sqlite3_exec, file copies through SqliteFiles. Errors are
 * read back from the handle after a failing call, so lastError() has to be asked before the next
 * call on that handle. Row functions registered with SQLite point into objects held in
 * m_functions, which must outlive their registration; the destructor unregisters them all. The
 * static texts turn SQLite's open failures into messages for the user.
 */
#include "core/db/sqlite/sqliteconnection.h"

#include "core/db/refusals.h"
#include "core/db/sqlite/sqlitefiles.h"
#include "core/db/sqlite/sqlitestatement.h"

#include <QFileInfo>
#include <QMap>
#include <sqlite3.h>

namespace hemu {

/// A row function as SQLite holds it: its name and the call it forwards to.
struct SqliteConnection::RegisteredFunction
{
    QByteArray name;
    RowFunction call;

    // SQLite calls this for each use of the function in SQL; the object registered as user data
    // supplies the forwarded call. The first argument is read as a 64-bit integer and the second
    // as UTF-8 text, a NULL second argument passing an empty view; the SQL result is always 1.
    static void invoke(sqlite3_context *context, int, sqlite3_value **argv)
    {
        auto *self = static_cast<RegisteredFunction *>(sqlite3_user_data(context));
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        // The text pointer is taken before sqlite3_value_bytes, so the byte count is that of the
        // UTF-8 form.
        self->call(sqlite3_value_int64(argv[0]), QByteArrayView(text, text ? sqlite3_value_bytes(argv[1]) : 0));
        sqlite3_result_int(context, 1);
    }
};

SqliteConnection::SqliteConnection(sqlite3 *handle)
    : m_handle(handle)
{
}

SqliteConnection::~SqliteConnection()
{
    // The handle outlives this object (its QtSql connection closes it): no function of ours
    // may stay registered on it.
    for (const auto &f : m_functions)
        sqlite3_create_function_v2(m_handle, f->name.constData(), 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

void SqliteConnection::fail(DbError *error) const
{
    if (error)
        *error = lastError();
}

DbError SqliteConnection::lastError() const
{
    if (!m_handle)
        return DbError::fromSqlite(SQLITE_MISUSE, QStringLiteral("no connection"));
    return DbError::fromSqlite(sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

std::unique_ptr<StatementBackend> SqliteConnection::prepare(const QByteArray &sql, DbError *error)
{
    return prepared(sql, false, error);
}

std::unique_ptr<StatementBackend> SqliteConnection::prepareKept(const QByteArray &sql, DbError *error)
{
    return prepared(sql, true, error);
}

// A statement that failed to prepare is dropped, only its error passed on; the caller gets null.
std::unique_ptr<StatementBackend> SqliteConnection::prepared(const QByteArray &sql, bool persistent, DbError *error)
{
    auto st = std::make_unique<SqliteStatement>(m_handle, sql, persistent);
    if (st->ok())
        return st;
    if (error)
        *error = st->error();
    return nullptr;
}

bool SqliteConnection::execute(const QByteArray &sql, DbError *error)
{
    if (m_handle && sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    fail(error);
    return false;
}

qint64 SqliteConnection::changes() const
{
    return m_handle ? sqlite3_changes64(m_handle) : 0;
}

qint64 SqliteConnection::lastInsertId() const
{
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

qint64 SqliteConnection::totalChanges() const
{
    // -1 rather than 0 without a handle, so it differs from a connection that has changed nothing.
    return m_handle ? sqlite3_total_changes64(m_handle) : -1;
}

QString SqliteConnection::quoteIdentifier(const QString &name) const
{
    return quotedIdentifier(name);
}

bool SqliteConnection::readTableInfo(const QString &table, QList<Column> *columns, QStringList *key, DbError *error)
{
    SqliteStatement st(m_handle, "PRAGMA table_info(" + quoteIdentifier(table).toUtf8() + ")");
    if (!st.ok()) {
        if (error)
            *error = st.error();
        return false;
    }
    // Columns: cid, name, type, notnull, dflt_value, pk (the place in the key, 0 outside it).
    QVector<Cell> cells;
    // Ordered by place, so values() gives the key in key order: pk 2 on a and pk 1 on b gives [b,
    // a].
    QMap<qint64, QString> keyed;
    StatementBackend::Step step;
    while ((step = st.step(cells)) == StatementBackend::Step::Row) {
        const QString name = QString::fromUtf8(cells[1].bytes());
        const qint64 place = cells[5].toInteger();
        columns->append({name, QString::fromUtf8(cells[2].bytes()), place > 0});
        if (place > 0)
            keyed.insert(place, name);
    }
    // columns may already hold rows read before the failure; each caller here then returns an
    // empty result.
    if (step == StatementBackend::Step::Error) {
        if (error)
            *error = st.error();
        return false;
    }
    if (key)
        *key = keyed.values();
    return true;
}

QStringList SqliteConnection::tableColumns(const QString &table, DbError *error)
{
    QList<Column> columns;
    QStringList names;
    if (readTableInfo(table, &columns, nullptr, error)) {
        for (const Column &c : std::as_const(columns))
            names.append(c.name);
    }
    return names;
}

QStringList SqliteConnection::primaryKey(const QString &table, DbError *error)
{
    QList<Column> columns;
    QStringList key;
    return readTableInfo(table, &columns, &key, error) ? key : QStringList();
}

QList<ConnectionBackend::Column> SqliteConnection::tableInfo(const QString &table, DbError *error)
{
    QList<Column> columns;
    return readTableInfo(table, &columns, nullptr, error) ? columns : QList<Column>();
}

bool SqliteConnection::snapshotTo(const QString &path, DbError *error)
{
    QString text;
    // backupInto supplies its own message; the DbError is built with SQLITE_ERROR and its kind
    // then forced to Other, whatever fromSqlite derives from that code.
    if (m_handle && SqliteFiles::backupInto(m_handle, path, &text))
        return true;
    if (error) {
        *error = DbError::fromSqlite(SQLITE_ERROR, text);
        error->kind = DbError::Kind::Other;
    }
    return false;
}

bool SqliteConnection::compact(DbError *error)
{
    // Outside any transaction: VACUUM rebuilds the file in place, ANALYZE refreshes the
    // planner's figures.
    return execute("VACUUM", error) && execute("ANALYZE", error);
}

bool SqliteConnection::setBusyTimeout(int milliseconds)
{
    return m_handle && sqlite3_busy_timeout(m_handle, milliseconds) == SQLITE_OK;
}

bool SqliteConnection::setRowFunction(const QByteArray &name, RowFunction function)
{
    if (!m_handle)
        return false;
    constexpr int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    // A null function removes the registration; the object leaves m_functions only after SQLite no
    // longer points to it.
    if (!function) {
        const bool ok = sqlite3_create_function_v2(m_handle, name.constData(), 2, flags, nullptr, nullptr, nullptr, nullptr, nullptr)
                        == SQLITE_OK;
        std::erase_if(m_functions, [&](const auto &f) { return f->name == name; });
        return ok;
    }
    auto registered = std::make_unique<RegisteredFunction>(RegisteredFunction{name, std::move(function)});
    // On failure m_functions is left as it was, the earlier object still held.
    if (sqlite3_create_function_v2(m_handle, name.constData(), 2, flags, registered.get(), &RegisteredFunction::invoke,
                                   nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return false;
    // The one registered before under this name is no longer called.
    std::erase_if(m_functions, [&](const auto &f) { return f->name == name; });
    m_functions.push_back(std::move(registered));
    return true;
}

QString SqliteConnection::unusableShmText(const QString &path)
{
    return QStringLiteral("无法使用套帐文件旁的 %1。").arg(QFileInfo(path).fileName() + QStringLiteral("-shm"));
}

QString SqliteConnection::openFailureText(const QString &path, sqlite3 *handle, const QString &fallback)
{
    // Without a handle only the caller's fallback text can say why the open failed.
    if (!handle)
        return fallback.trimmed().isEmpty() ? QStringLiteral("无法打开套帐文件。")
                                            : QStringLiteral("无法打开套帐文件：%1").arg(fallback.trimmed());
    // Shared-memory failures are matched on the full extended code first, since their primary
    // codes would otherwise land in the generic or permission branch. Example:
    // SQLITE_READONLY_CANTLOCK gives the -shm text, plain SQLITE_READONLY the permission text.
    const int code = sqlite3_extended_errcode(handle);
    switch (code) {
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMLOCK:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_READONLY_RECOVERY:
        return unusableShmText(path);
    default:
        break;
    }
    // The low byte is the primary code, so SQLITE_BUSY_SNAPSHOT falls under BUSY and
    // SQLITE_CORRUPT_VTAB under CORRUPT.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("套帐文件已损坏。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return busyText();
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开套帐文件（没有写入权限或文件夹不可用）。");
    default:
        break;
    }
    const QString detail = QString::fromUtf8(sqlite3_errmsg(handle));
    return detail.trimmed().isEmpty() ? QStringLiteral("无法打开套帐文件。") : QStringLiteral("无法打开套帐文件：%1").arg(detail);
}

} // namespace hemu
