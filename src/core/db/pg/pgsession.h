#pragma once

#include "core/db/dberror.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>

namespace hemu::pg {

struct ResultFree
{
    void operator()(PGresult *r) const { PQclear(r); }
};
/// A libpq result, cleared when it goes.
using Result = std::unique_ptr<PGresult, ResultFree>;

/**
 * What the server made of one statement text: its prepared name, its parameters and result
 * columns (spelled as schema.sql spells them). Statements with the same text share it.
 */
struct PreparedStatement
{
    struct Column
    {
        QString name;
        QString declaredType;
        Oid type = 0;
        int resultColumn = 0; // its place in the server's result
    };
    QByteArray name;
    QStringList parameterNames;
    /// The columns handed over: the server's result columns but a hidden row identity that
    /// only a `*` brought in (the statement does not name `rowid`).
    QList<Column> columns;
    /// Results come in libpq's binary format (every column's type is read in it).
    bool binaryResults = true;
    /// An INSERT to which `RETURNING <key>` was added: its rows are the keys of the new rows,
    /// kept as the last insert id rather than handed over.
    bool returnsInsertedKey = false;
    /// An INSERT, UPDATE or DELETE: its count of changed rows (none when it fails) is the
    /// connection's.
    bool writesRows = false;
};

/**
 * Keeps streaming statements from getting in each other's way on the one connection: a
 * statement reading its rows one by one holds the connection, and before anything else is sent
 * the statement takes the rest of its rows into its own memory.
 */
class RowStream
{
public:
    virtual ~RowStream() = default;
    virtual void takeRemainingRows() = 0;
};

/**
 * One connection to a server set, shared by the connection object and its statements: the
 * libpq handle, the prepared-statement cache, the streaming statement, the counts of the
 * last change, and the table names the server reports by number.
 */
class PgSession
{
public:
    explicit PgSession(PGconn *connection);
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    PGconn *handle() const { return m_connection; }
    bool isOpen() const { return m_connection != nullptr; }
    void close();

    /// Frees the connection for a new command (see RowStream).
    void settle();
    void startStreaming(RowStream *stream);
    void stopStreaming(RowStream *stream);

    /// The prepared form of `sql` (with `?` and `:name` parameters), from the cache or made now.
    std::shared_ptr<const PreparedStatement> prepare(const QByteArray &sql, DbError *error);

    /// Runs `sql` with text parameters and text results, for the backend's own look-ups.
    Result run(const QByteArray &sql, const QList<QByteArray> &parameters, DbError *error);
    /// Runs statements without parameters (several allowed).
    bool execute(const QByteArray &sql, DbError *error);

    /// A failure of the server as a DbError, its names spelled as schema.sql spells them.
    /// One that loses the connection marks the session lost.
    DbError errorOf(const PGresult *result) const;
    /// A statement failed because the connection is gone. libpq may still call the
    /// connection good then: the server's farewell ("terminating connection…") can arrive
    /// before the end of the stream that makes it bad.
    bool isLost() const { return m_lost; }
    /// The error of a connection that is closed.
    static DbError closedError();

    qint64 changes = 0;
    qint64 lastInsertId = 0;

private:
    QString tableNamed(Oid table);
    std::shared_ptr<PreparedStatement> describe(const QByteArray &sql, DbError *error);
    /// The result columns that are a hidden row identity only a `*` brought in.
    QSet<int> rowIdsFromStars(const PGresult *described, const QByteArray &sql);
    void evictUnused();

    PGconn *m_connection;
    RowStream *m_stream = nullptr;
    QHash<QByteArray, std::shared_ptr<PreparedStatement>> m_cache;
    quint64 m_nextName = 0;
    QHash<Oid, QString> m_tables;
    mutable bool m_lost = false;
};

} // namespace hemu::pg
