#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <libpq-fe.h>

namespace hemu::bench {

/// Touches every column of every row of `result` the way a reader would (numbers decoded
/// from the binary format, text and the rest by their length), as a checksum.
double touchRows(const PGresult *result);

/**
 * A connection straight on libpq: what the server yardsticks use, with no layer of our own in
 * between.
 */
class RawPgConnection
{
public:
    explicit RawPgConnection(const QString &conninfo);
    ~RawPgConnection();
    RawPgConnection(const RawPgConnection &) = delete;
    RawPgConnection &operator=(const RawPgConnection &) = delete;

    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }
    PGconn *handle() const { return m_conn; }
    /// Runs `sql` (no parameters; several statements allowed); false on an error.
    bool exec(const char *sql);
    /// A name for the next prepared statement of this connection.
    QByteArray nextStatementName() { return "raw" + QByteArray::number(++m_statements); }

private:
    PGconn *m_conn;
    int m_statements = 0;
};

/**
 * A statement prepared once on the server (parameters written $1, $2...), run again and again
 * with text parameters; rows come back in the binary format, as our own connection asks.
 */
class RawPgStatement
{
public:
    RawPgStatement(RawPgConnection &connection, const QByteArray &sql);
    ~RawPgStatement();
    RawPgStatement(const RawPgStatement &) = delete;
    RawPgStatement &operator=(const RawPgStatement &) = delete;

    bool ok() const { return m_prepared; }
    int parameterCount() const { return m_parameterCount; }
    RawPgStatement &bind(int index, qint64 value) { return bind(index, QByteArray::number(value)); }
    RawPgStatement &bind(int index, int value) { return bind(index, qint64(value)); }
    RawPgStatement &bind(int index, double value) { return bind(index, QByteArray::number(value, 'g', 17)); }
    RawPgStatement &bind(int index, const QByteArray &text);
    /// Runs the statement; false on an error (error() says which).
    bool run();
    QString error() const { return m_error; }

    int rows() const { return m_result ? PQntuples(m_result) : 0; }
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    /// Touches every column of every row the way a reader would, as a checksum.
    double touchRows() const;

private:
    RawPgConnection &m_connection;
    QByteArray m_name;
    bool m_prepared = false;
    int m_parameterCount = 0;
    QList<QByteArray> m_values;
    PGresult *m_result = nullptr;
    QString m_error;
};

} // namespace hemu::bench
