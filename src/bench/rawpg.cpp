/*
 * Runs queries straight on libpq for the server yardsticks and reduces binary-format results to a
 * numeric checksum. RawPgConnection owns the PGconn and numbers the names of prepared statements.
 * RawPgStatement prepares once under such a name, keeps its parameters as text, runs with binary
 * results and deallocates on destruction. decode turns one binary field into a double by its type
 * oid, and touchRows sums that over every non-null field. A statement holds a reference to its
 * connection, so the connection must outlive it.
 */
#include "bench/rawpg.h"

#include <QVarLengthArray>
#include <QtEndian>
#include <cstring>

namespace hemu::bench {

namespace {

// The type numbers of the server's built-in types that the yardsticks decode.
enum : Oid { BoolOid = 16, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700, Float8Oid = 701 };

// The binary format sends numbers in network byte order, so each type is read big-endian.
double decode(const PGresult *result, int row, int column)
{
    const char *value = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    // A binary bool is one byte, and any nonzero byte counts as true.
    case BoolOid: return value[0] ? 1 : 0;
    case Int2Oid: return qFromBigEndian<qint16>(value);
    case Int4Oid: return qFromBigEndian<qint32>(value);
    // Going through double, integers beyond 2^53 lose their low bits.
    case Int8Oid: return double(qFromBigEndian<qint64>(value));
    case Float4Oid: {
        // The float's bit pattern is byte-swapped as an integer and then copied into the float
        // with memcpy.
        const quint32 bits = qFromBigEndian<quint32>(value);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    case Float8Oid: {
        const quint64 bits = qFromBigEndian<quint64>(value);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default: // text, numeric, bytea...: their bytes
        // Other types add their length plus one if the first byte is nonzero. For text "abc" that
        // gives 3 + 1 = 4.
        return double(PQgetlength(result, row, column)) + double(value[0] != 0);
    }
}

} // namespace

RawPgConnection::RawPgConnection(const QString &conninfo)
    : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
{
    // An empty notice processor keeps libpq's default from printing server notices to stderr.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
}

RawPgConnection::~RawPgConnection()
{
    // PQfinish also frees a connection that failed to open.
    PQfinish(m_conn);
}

bool RawPgConnection::exec(const char *sql)
{
    // Only the status is kept, so the result is cleared at once. With several statements, PQexec
    // reports the last one's result.
    PGresult *result = PQexec(m_conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

RawPgStatement::RawPgStatement(RawPgConnection &connection, const QByteArray &sql)
    : m_connection(connection), m_name(connection.nextStatementName())
{
    // No parameter types are given, so the server infers them from the statement.
    PGresult *prepared = PQprepare(connection.handle(), m_name.constData(), sql.constData(), 0, nullptr);
    m_prepared = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (!m_prepared)
        m_error = QString::fromUtf8(PQresultErrorMessage(prepared)).trimmed();
    PQclear(prepared);
    if (m_prepared) {
        // The parameter count is learned from the server. It stays 0 when preparing failed, which
        // leaves nothing to bind.
        PGresult *described = PQdescribePrepared(connection.handle(), m_name.constData());
        m_parameterCount = PQnparams(described);
        PQclear(described);
    }
    // The slots start as null QByteArrays, which run() sends as SQL NULL until they are bound.
    m_values.resize(m_parameterCount);
}

RawPgStatement::~RawPgStatement()
{
    PQclear(m_result);
    // DEALLOCATE is sent only for a statement the server accepted.
    if (m_prepared)
        PQclear(PQexec(m_connection.handle(), ("DEALLOCATE " + m_name).constData()));
}

RawPgStatement &RawPgStatement::bind(int index, const QByteArray &text)
{
    // An index outside 1..parameterCount is ignored.
    if (index >= 1 && index <= m_values.size())
        m_values[index - 1] = text;
    return *this;
}

bool RawPgStatement::run()
{
    // The previous result is freed before each run, so rows() and the readers always see the
    // latest one.
    PQclear(m_result);
    m_result = nullptr;
    QVarLengthArray<const char *, 16> values;
    for (const QByteArray &v : m_values)
        values.append(v.isNull() ? nullptr : v.constData());
    // Null lengths and formats mean text parameters, and the final 1 asks for binary rows.
    m_result = PQexecPrepared(m_connection.handle(), m_name.constData(), int(values.size()), values.data(), nullptr,
                              nullptr, 1);
    const ExecStatusType status = PQresultStatus(m_result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;
    m_error = QString::fromUtf8(PQresultErrorMessage(m_result)).trimmed();
    return false;
}

qint64 RawPgStatement::integer(int row, int column) const
{
    // The decoded double is truncated toward zero.
    return qint64(decode(m_result, row, column));
}

double RawPgStatement::real(int row, int column) const
{
    return decode(m_result, row, column);
}

double RawPgStatement::touchRows() const
{
    return bench::touchRows(m_result);
}

double touchRows(const PGresult *result)
{
    double sum = 0;
    const int columns = PQnfields(result);
    for (int row = 0; row < PQntuples(result); ++row) {
        for (int c = 0; c < columns; ++c) {
            // NULL fields add nothing to the sum.
            if (!PQgetisnull(result, row, c))
                sum += decode(result, row, c);
        }
    }
    return sum;
}

} // namespace hemu::bench
