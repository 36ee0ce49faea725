/*
 * Copies a server set into an account-set file. writeSnapshot opens a read-only repeatable-read
 * transaction on the connection, so every table read sees the same moment, and then hands a
 * scratch path to AccountSetFiles::replaceWithNew. fillFile fills that scratch file inside one
 * SQLite transaction: for each table of the builtin schema it empties the table, copies the
 * server's rows with TableCopy and, for AutoNumber tables, carries over the sequence position with
 * copySequence. Each step is guarded by the result of the one before, so the first failure stops
 * the rest and its DbError is the one reported. The server transaction is committed only when the
 * file was put in place.
 */
#include "core/db/pg/pgsnapshot.h"

#include "core/db/accountsetfiles.h"
#include "core/db/pg/pgconnection.h"
#include "core/db/pg/pgschema.h"
#include "core/db/schemamodel.h"

#include <sqlite3.h>

namespace hemu::pg {

namespace {

// Reads the extended code and message of the last failing call on `db`; fillFile also uses it
// after a failed open, before closing the handle.
DbError sqliteError(sqlite3 *db)
{
    return DbError::fromSqlite(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

bool runSqlite(sqlite3 *db, const char *sql, DbError *error)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = sqliteError(db);
    return false;
}

void bindCell(sqlite3_stmt *stmt, int index, const Cell &cell)
{
    // Text and blob bytes are bound with SQLITE_TRANSIENT, so SQLite takes its own copy and the
    // bytes need not outlive the cell.
    switch (cell.type) {
    case Cell::Type::Integer: sqlite3_bind_int64(stmt, index, cell.integer); break;
    case Cell::Type::Real: sqlite3_bind_double(stmt, index, cell.real); break;
    case Cell::Type::Text: sqlite3_bind_text(stmt, index, cell.data, cell.size, SQLITE_TRANSIENT); break;
    case Cell::Type::Blob: sqlite3_bind_blob(stmt, index, cell.data, cell.size, SQLITE_TRANSIENT); break;
    case Cell::Type::Null: sqlite3_bind_null(stmt, index); break;
    }
}

/// Copies one table's rows, in key order; a table without an integer key keeps its rows'
/// identities as the file's row ids.
class TableCopy
{
public:
    TableCopy(PgConnection &server, sqlite3 *file, const SchemaModel::Table &table)
        : m_server(server), m_file(file), m_table(table)
    {
    }

    // Builds a SELECT over the server's names and an INSERT over the file's names, both in the
    // same column order, so cell i binds to placeholder i + 1. For example, a table T with columns
    // a and b and no integer key gives SELECT a, b, <hidden id> FROM T ORDER BY <hidden id> (names
    // as serverName spells them) and INSERT INTO T(a, b, rowid) VALUES (?, ?, ?).
    bool run(DbError *error)
    {
        QStringList serverColumns;
        QStringList fileColumns;
        for (const SchemaModel::Column &c : m_table.columns) {
            serverColumns.append(serverName(c.name));
            fileColumns.append(c.name);
        }
        // integerKey below zero means the table has no integer key column, so the hidden identity
        // goes into rowid and the file's row ids match the server's.
        const bool hidden = m_table.integerKey < 0;
        if (hidden) {
            serverColumns.append(kHiddenRowId);
            fileColumns.append(QStringLiteral("rowid"));
        }
        const QString order = hidden ? kHiddenRowId : serverName(m_table.columns[m_table.integerKey].name);
        const QByteArray select = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(serverColumns.join(QStringLiteral(", ")), serverName(m_table.name), order)
                                      .toUtf8();
        const QByteArray insert = QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                      .arg(m_table.name, fileColumns.join(QStringLiteral(", ")),
                                           QStringList(fileColumns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                                      .toUtf8();
        // The server statement streams its rows, and each step fills `cells` with one row.
        std::unique_ptr<StatementBackend> rows = m_server.prepare(select, error);
        if (!rows)
            return false;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_file, insert.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            *error = sqliteError(m_file);
            return false;
        }
        QVector<Cell> cells;
        bool ok = true;
        for (;;) {
            const StatementBackend::Step step = rows->step(cells);
            if (step == StatementBackend::Step::Done)
                break;
            if (step == StatementBackend::Step::Error) {
                *error = rows->error();
                ok = false;
                break;
            }
            // The SELECT names every column explicitly, the hidden identity included, so the cells
            // line up one to one with the INSERT's placeholders.
            for (int i = 0; i < cells.size(); ++i)
                bindCell(stmt, i + 1, cells[i]);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                *error = sqliteError(m_file);
                ok = false;
                break;
            }
            // Each row binds every placeholder again, so a reset that leaves the old bindings in
            // place is enough to run the insert once more.
            sqlite3_reset(stmt);
        }
        // Reached on every path once the insert was prepared; the server statement is released by
        // its unique_ptr when run returns.
        sqlite3_finalize(stmt);
        return ok;
    }

private:
    PgConnection &m_server;
    sqlite3 *m_file;
    const SchemaModel::Table &m_table;
};

// The AutoNumber position of the server's sequence, so the file hands out no number the server
// set already gave (a row given it may since have been deleted).
bool copySequence(PgConnection &server, sqlite3 *file, const SchemaModel::Table &table, DbError *error)
{
    // A sequence whose is_called flag is false has handed out no value yet, so it reads as 0. For
    // example, last_value 41 with is_called true gives 41, while a fresh sequence gives 0.
    std::unique_ptr<StatementBackend> read = server.prepare(
        QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %1").arg(sequenceName(table)).toUtf8(),
        error);
    QVector<Cell> cells;
    if (!read || read->step(cells) != StatementBackend::Step::Row) {
        if (read)
            *error = read->error();
        return false;
    }
    const qint64 last = cells[0].integer;
    // Releases the server statement before any work on the file.
    read.reset();
    // Zero means the server gave no number, so the file's own position is left as it is.
    if (last == 0)
        return true;
    sqlite3_stmt *stmt = nullptr;
    // max keeps a higher position the file already holds. For example, copied keys up to 45 leave
    // seq at 45; a server value of 50, from rows 46 to 50 that were later deleted, raises it to
    // 50.
    const char *sql = "UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2";
    bool ok = sqlite3_prepare_v2(file, sql, -1, &stmt, nullptr) == SQLITE_OK;
    const QByteArray name = table.name.toUtf8();
    if (ok) {
        sqlite3_bind_int64(stmt, 1, last);
        // SQLITE_STATIC is enough here because `name` lives until the function returns, after both
        // statements are finalized.
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_STATIC);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    // No row was changed when sqlite_sequence has no entry for the table yet, so one is inserted.
    // The parameters are numbered, so the same binding code serves both statements.
    if (ok && sqlite3_changes(file) == 0) {
        ok = sqlite3_prepare_v2(file, "INSERT INTO sqlite_sequence(name, seq) VALUES (?2, ?1)", -1, &stmt, nullptr)
             == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int64(stmt, 1, last);
            sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_STATIC);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
            sqlite3_finalize(stmt);
        }
    }
    if (!ok)
        *error = sqliteError(file);
    return ok;
}

bool fillFile(PgConnection &server, const QString &filePath, DbError *error)
{
    sqlite3 *file = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the scratch file must already exist.
    if (sqlite3_open_v2(filePath.toUtf8().constData(), &file, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = sqliteError(file);
        sqlite3_close(file);
        return false;
    }
    // With journaling and syncing off, a failure can leave only the scratch file half written, and
    // that file is put in place only after a whole fill.
    bool ok = runSqlite(file, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", error);
    const SchemaModel &schema = SchemaModel::builtin();
    for (const SchemaModel::Table &table : schema.tables()) {
        // The blank file's own rows give way to the server's.
        ok = ok && runSqlite(file, QStringLiteral("DELETE FROM %1").arg(table.name).toUtf8().constData(), error);
        ok = ok && TableCopy(server, file, table).run(error);
        if (table.autoNumber())
            ok = ok && copySequence(server, file, table, error);
    }
    ok = ok && runSqlite(file, "COMMIT", error);
    ok = ok && runSqlite(file, "PRAGMA journal_mode=DELETE", error);
    sqlite3_close(file);
    return ok;
}

} // namespace

bool writeSnapshot(PgConnection &reader, const QString &path, DbError *error)
{
    // Begins before the file is touched, so every table copy reads from one snapshot; READ ONLY
    // keeps the copy from writing to the set.
    if (!reader.execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error))
        return false;
    // The file is written beside `path`, checked and moved over it in one rename.
    bool filled = false;
    QString fileError;
    const bool ok = AccountSetFiles::replaceWithNew(
        path,
        [&](const QString &scratch, QString *) {
            filled = fillFile(reader, scratch, error);
            return filled;
        },
        &fileError);
    // The transaction only read data, so committing it just ends it on success.
    if (ok)
        return reader.execute("COMMIT", error);
    // This rollback only ends the read transaction; its own failure would hide the one that
    // matters.
    DbError ignored; // the first failure is the one to tell
    reader.execute("ROLLBACK", &ignored);
    // A fill that succeeded while replaceWithNew failed means the check or the move failed.
    // `error` holds no failure then, so the text comes from fileError.
    if (filled) { // the server's rows were read; the file could not be put in place
        *error = DbError();
        error->kind = DbError::Kind::Other;
        error->engine = DbError::Engine::Sqlite;
        error->text = fileError;
    }
    return false;
}

} // namespace hemu::pg
