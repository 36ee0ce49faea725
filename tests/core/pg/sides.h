#pragma once

#include "core/db/dberror.h"
#include "core/db/pg/pgconnection.h"

#include <QList>
#include <QVariant>
#include <memory>

struct sqlite3;

namespace hemu::test {

/// What one statement did: its rows (values typed as the engine gave them), its column names,
/// the counts after it and its error.
struct Outcome
{
    QList<QVariantList> rows;
    QStringList columns;
    QStringList declaredTypes;
    qint64 changes = 0;
    qint64 lastInsertId = 0;
    DbError error;
};

/// The same statements run on either engine, for tests that hold the two side by side.
class Side
{
public:
    virtual ~Side() = default;
    virtual Outcome run(const QByteArray &sql, const QVariantList &parameters = {}) = 0;
    virtual const char *name() const = 0;
};

/// A blank account-set file, through SQLite itself.
class SqliteSide final : public Side
{
public:
    explicit SqliteSide(const QString &path);
    ~SqliteSide() override;
    Outcome run(const QByteArray &sql, const QVariantList &parameters = {}) override;
    const char *name() const override { return "sqlite"; }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

/// A blank server set, through the server backend.
class PgSide final : public Side
{
public:
    explicit PgSide(const QString &conninfo);
    Outcome run(const QByteArray &sql, const QVariantList &parameters = {}) override;
    const char *name() const override { return "pg"; }
    pg::PgConnection *connection() const { return m_connection.get(); }
    DbError openError() const { return m_openError; }

private:
    std::unique_ptr<pg::PgConnection> m_connection;
    DbError m_openError;
};

/// Every row of a statement on any backend, each value as Cell::toVariant gives it.
Outcome readAll(StatementBackend &statement);

} // namespace hemu::test
