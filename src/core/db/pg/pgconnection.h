#pragma once

#include "core/db/backend.h"
#include "core/db/pg/pgsession.h"

#include <QHash>
#include <memory>

namespace hemu::pg {

/**
 * An open server set: a database on a PostgreSQL server, spoken to through libpq. Names come
 * back as schema.sql spells them; lastInsertId comes from the key an INSERT returns.
 */
class PgConnection final : public ConnectionBackend
{
public:
    /// Connects with a libpq connection string ("host=… dbname=…"; a password from ~/.pgpass).
    static std::unique_ptr<PgConnection> open(const QString &conninfo, DbError *error);
    ~PgConnection() override;

    DbError::Engine engine() const override { return DbError::Engine::Postgres; }
    std::unique_ptr<StatementBackend> prepare(const QByteArray &sql, DbError *error) override;
    /// As prepare(), but transaction control and settings are refused (Database then runs
    /// them as plain commands).
    std::unique_ptr<StatementBackend> prepareKept(const QByteArray &sql, DbError *error) override;
    /// BEGIN ISOLATION LEVEL READ COMMITTED, the busy timeout as the lock timeout, and the
    /// set's one write lock (an advisory lock held to the end of the transaction).
    QByteArray beginWriteText() const override;
    /// BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY.
    QByteArray beginReadText() const override;
    bool setBusyTimeout(int milliseconds) override;
    bool execute(const QByteArray &sql, DbError *error) override;
    /// The libpq connection is up (the server has not stopped or ended it).
    bool isConnected() const override;
    qint64 changes() const override { return m_session->changes; }
    qint64 lastInsertId() const override { return m_session->lastInsertId; }
    QString quoteIdentifier(const QString &name) const override;
    QStringList tableColumns(const QString &table, DbError *error) override;
    QStringList primaryKey(const QString &table, DbError *error) override;
    /// The server's columns, each with the type schema.sql declares for it (the server's own
    /// types are its translation of those). Asked of the server once per table while the
    /// connection is open (every dataset on the table asks at each open), again after a
    /// statement that may have made, changed or dropped a table, or a rollback.
    QList<Column> tableInfo(const QString &table, DbError *error) override;
    /// Reads the set in one repeatable-read transaction of a connection of its own and writes
    /// it into a copy of the blank account-set file.
    bool snapshotTo(const QString &path, DbError *error) override;
    /// VACUUM (ANALYZE); outside any transaction. Refused unless the connection's role owns
    /// the database (or is a superuser): the server skips, with a mere notice, every table
    /// another role owns, and that must not read as done.
    bool compact(DbError *error) override;

    /// The set's marks: the application id and the schema version it was made with.
    bool readMeta(qint32 *applicationId, int *schemaVersion, DbError *error);
    const QString &connectionString() const { return m_conninfo; }

private:
    PgConnection(std::shared_ptr<PgSession> session, QString conninfo);
    /// The column names of `table` from the server's catalogue, spelled as schema.sql does.
    QStringList catalogNames(const QByteArray &sql, const QString &table, DbError *error);
    /// Forgets the tables' columns when `sql` may change them.
    void noteSchemaChange(const QByteArray &sql);

    std::shared_ptr<PgSession> m_session;
    QString m_conninfo;
    int m_busyTimeout = 10000; // milliseconds
    QHash<QString, QList<Column>> m_tableInfo; // by table name as asked
};

} // namespace hemu::pg
