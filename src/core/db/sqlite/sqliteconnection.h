#pragma once

#include "core/db/backend.h"

struct sqlite3;

namespace hemu {

/**
 * An account-set file open in SQLite. Works on the handle of the QtSql connection Database
 * keeps beside it (Database::query() runs there), so both see one transaction; the handle
 * stays that connection's to close.
 */
class SqliteConnection final : public ConnectionBackend
{
public:
    explicit SqliteConnection(sqlite3 *handle);
    ~SqliteConnection() override;

    sqlite3 *handle() const { return m_handle; }

    DbError::Engine engine() const override { return DbError::Engine::Sqlite; }
    std::unique_ptr<StatementBackend> prepare(const QByteArray &sql, DbError *error) override;
    std::unique_ptr<StatementBackend> prepareKept(const QByteArray &sql, DbError *error) override;
    bool execute(const QByteArray &sql, DbError *error) override;
    qint64 changes() const override;
    qint64 lastInsertId() const override;
    QString quoteIdentifier(const QString &name) const override;
    QStringList tableColumns(const QString &table, DbError *error) override;
    QStringList primaryKey(const QString &table, DbError *error) override;
    QList<Column> tableInfo(const QString &table, DbError *error) override;
    bool snapshotTo(const QString &path, DbError *error) override;
    bool compact(DbError *error) override;
    bool setBusyTimeout(int milliseconds) override;
    bool setRowFunction(const QByteArray &name, RowFunction function) override;

    /// Rows this connection has changed since it opened (a content stamp's own part).
    qint64 totalChanges() const;
    /// Why the last call on the connection failed, with SQLite's extended result code.
    DbError lastError() const;
    /// Why SQLite could not open or first read the file at `path`, in the user's words.
    static QString openFailureText(const QString &path, sqlite3 *handle, const QString &fallback = {});
    /// The refusal to open a set whose shared-memory file ("-shm") SQLite cannot use.
    static QString unusableShmText(const QString &path);

private:
    /// PRAGMA table_info(table): each column, and the primary key's columns in key order.
    bool readTableInfo(const QString &table, QList<Column> *columns, QStringList *key, DbError *error);
    void fail(DbError *error) const;
    std::unique_ptr<StatementBackend> prepared(const QByteArray &sql, bool persistent, DbError *error);

    sqlite3 *m_handle;
    struct RegisteredFunction;
    std::vector<std::unique_ptr<RegisteredFunction>> m_functions;
};

} // namespace hemu
