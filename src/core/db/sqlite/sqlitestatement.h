#pragma once

#include "core/db/backend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hemu {

/**
 * A prepared statement on a SQLite connection. step() reads every column of the row it
 * reaches into the cells, so callers never go back to the library per column.
 */
class SqliteStatement final : public StatementBackend
{
public:
    /// Prepares `sql` on `db`; check ok(). `persistent` tells SQLite the statement is kept
    /// for many runs (a connection's kept statements).
    SqliteStatement(sqlite3 *db, const QByteArray &sql, bool persistent = false);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool ok() const { return m_stmt != nullptr; }

    bool bind(int index, const QVariant &v) override;
    int parameterCount() const override;
    QString parameterName(int index) const override;
    Step step(QVector<Cell> &cells) override;
    void reset() override;
    void clearBindings() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    QString declaredType(int column) const override;
    DbError error() const override;

private:
    int bindText(int index, const QString &text);
    void fail(int rc);

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = 0;
    QString m_message; // SQLite's words for the last failure, read when it happened
};

} // namespace hemu
