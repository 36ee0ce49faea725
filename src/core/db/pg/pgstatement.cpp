/*
 * Runs a cached prepared statement over a shared session. bind stores each parameter as bytes, a
 * null flag and a format. start sends them with PQsendQueryPrepared and switches libpq to
 * single-row or chunked mode. step then pulls results through nextResult and decodes one row at a
 * time into Cells. The state moves from Ready to Running to Finished, and a step after Finished
 * resets the statement and runs it again. While results are pending, the statement is the
 * session's stream: a settle from another command calls takeRemainingRows, which moves the rest
 * into m_taken, and nextResult serves those before asking the server.
 */
#include "core/db/pg/pgstatement.h"

#include "core/db/pg/pgcells.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstring>

namespace hemu::pg {

namespace {

#ifdef LIBPQ_HAS_CHUNK_MODE
// Rows a result carries at most where libpq reads results in chunks (libpq 17 and later).
constexpr int kRowsPerChunk = 256;
#endif

// A parameter as the server reads it: text, or bytes for a blob (binary format).
struct ParameterText
{
    QByteArray value;
    bool isNull = false;
    int format = 0;
};

ParameterText parameterText(const QVariant &v)
{
    // Null and invalid variants both become a SQL NULL parameter.
    if (v.isNull() || !v.isValid())
        return {{}, true};
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Only the value is given, so the parameter is not null and is sent in text format (0).
        return {v.toBool() ? "1" : "0"};
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long: case QMetaType::LongLong: case QMetaType::Char:
    case QMetaType::SChar:
        return {QByteArray::number(v.toLongLong())};
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong: case QMetaType::UChar:
        return {QByteArray::number(v.toULongLong())};
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        // A NaN goes as NULL.
        if (std::isnan(d))
            return {{}, true}; // as the account-set file stores a NaN
        if (std::isinf(d))
            return {d > 0 ? "Infinity" : "-Infinity"};
        // Shortest round-trip text: 0.1 goes as "0.1", not its full binary expansion.
        return {QByteArray::number(d, 'g', QLocale::FloatingPointShortest)};
    }
    case QMetaType::QDate:
        return {v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()};
    case QMetaType::QDateTime:
        return {v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()};
    case QMetaType::QTime:
        return {v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8()};
    case QMetaType::QByteArray:
        // Format 1 sends a blob as raw bytes, so no escaping is needed.
        return {v.toByteArray(), false, 1};
    default:
        // Every other type is sent as its string form in UTF-8.
        return {v.toString().toUtf8()};
    }
}

bool isChangeCommand(const PGresult *result)
{
    // The command tag starts with the verb, as in "INSERT 0 3" or "UPDATE 2". Matching the prefix
    // tells a change apart from other commands in the same result stream.
    const char *status = PQcmdStatus(const_cast<PGresult *>(result));
    for (const char *command : {"INSERT", "UPDATE", "DELETE", "MERGE"}) {
        if (std::strncmp(status, command, std::strlen(command)) == 0)
            return true;
    }
    return false;
}

} // namespace

PgStatement::PgStatement(std::shared_ptr<PgSession> session, std::shared_ptr<const PreparedStatement> prepared)
    : m_session(std::move(session))
    , m_prepared(std::move(prepared))
{
    // Every parameter starts as a NULL in text format, so a parameter that is never bound is sent
    // as NULL.
    const qsizetype n = m_prepared->parameterNames.size();
    m_values.resize(n);
    m_isNull.fill(true, n);
    m_formats.fill(0, n);
}

PgStatement::~PgStatement()
{
    discardRemainingRows();
}

bool PgStatement::bind(int index, const QVariant &v)
{
    // Indexes are 1-based. An index out of range records the error and leaves all bindings as they
    // were.
    if (index < 1 || index > m_values.size()) {
        m_error = DbError();
        m_error.kind = DbError::Kind::Other;
        m_error.engine = DbError::Engine::Postgres;
        m_error.text = QStringLiteral("parameter %1 out of range (the statement has %2)").arg(index).arg(m_values.size());
        return false;
    }
    ParameterText p = parameterText(v);
    m_values[index - 1] = std::move(p.value);
    m_isNull[index - 1] = p.isNull;
    m_formats[index - 1] = p.format;
    return true;
}

int PgStatement::parameterCount() const
{
    return int(m_values.size());
}

QString PgStatement::parameterName(int index) const
{
    // QList::value returns an empty string both for an index out of range and for a positional `?`
    // parameter, which has no name.
    return m_prepared->parameterNames.value(index - 1);
}

void PgStatement::clearBindings()
{
    // Only the values are cleared; the parameter count stays fixed by the prepared statement.
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        m_values[i].clear();
        m_isNull[i] = true;
        m_formats[i] = 0;
    }
}

int PgStatement::columnCount() const
{
    // A key-returning INSERT hands over no columns, because step takes its rows as the last insert
    // id.
    return m_prepared->returnsInsertedKey ? 0 : int(m_prepared->columns.size());
}

QString PgStatement::columnName(int column) const
{
    return m_prepared->columns.value(column).name;
}

QString PgStatement::declaredType(int column) const
{
    return m_prepared->columns.value(column).declaredType;
}

bool PgStatement::start()
{
    m_error = DbError();
    if (!m_session->isOpen()) {
        m_error = PgSession::closedError();
        return false;
    }
    // Must come before the send: another statement still streaming is made to take its remaining
    // rows first, since libpq carries only one command at a time.
    m_session->settle();
    QList<const char *> values(m_values.size());
    QList<int> lengths(m_values.size());
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        // A null pointer is SQL NULL to libpq; lengths matter only for binary-format parameters.
        values[i] = m_isNull[i] ? nullptr : m_values[i].constData();
        lengths[i] = int(m_values[i].size());
    }
    PGconn *connection = m_session->handle();
    if (!PQsendQueryPrepared(connection, m_prepared->name.constData(), int(values.size()), values.constData(),
                             lengths.constData(), m_formats.constData(), m_prepared->binaryResults ? 1 : 0)) {
        // Sending failed before any result existed, so there is no result to read the error from.
        m_error = m_session->errorOf(nullptr);
        return false;
    }
#ifdef LIBPQ_HAS_CHUNK_MODE
    // libpq accepts this only right after the send and before the first PQgetResult.
    PQsetChunkedRowsMode(connection, kRowsPerChunk);
#else
    PQsetSingleRowMode(connection);
#endif
    // Registering as the stream lets a later settle call takeRemainingRows on this statement.
    m_session->startStreaming(this);
    m_onServer = true;
    m_state = State::Running;
    return true;
}

Result PgStatement::nextResult()
{
    // Results already taken into memory come first and in order, since they were read from the
    // server before anything still pending.
    if (!m_taken.empty()) {
        Result r = std::move(m_taken.front());
        m_taken.pop_front();
        return r;
    }
    if (!m_onServer)
        return {};
    Result r(PQgetResult(m_session->handle()));
    // A null from PQgetResult ends the command, so the connection is released for others.
    if (!r) {
        m_onServer = false;
        m_session->stopStreaming(this);
    }
    return r;
}

void PgStatement::takeRemainingRows()
{
    if (!m_onServer)
        return;
    // Reads every result left, the final status or error result included, up to the null that ends
    // them.
    while (PGresult *r = PQgetResult(m_session->handle()))
        m_taken.emplace_back(r);
    m_onServer = false;
    m_session->stopStreaming(this);
}

void PgStatement::discardRemainingRows()
{
    // Pending results must be drained to free the connection, even though they are discarded.
    if (m_onServer) {
        while (PGresult *r = PQgetResult(m_session->handle()))
            PQclear(r);
        m_onServer = false;
        m_session->stopStreaming(this);
    }
    m_taken.clear();
}

void PgStatement::noteCommand(const PGresult *result)
{
    // PQcmdTuples gives the count as text, such as "3" for "UPDATE 3".
    if (m_prepared->writesRows && isChangeCommand(result))
        m_session->changes = std::strtoll(PQcmdTuples(const_cast<PGresult *>(result)), nullptr, 10);
}

void PgStatement::readRow(int row, QVector<Cell> &cells)
{
    const PGresult *r = m_current.get();
    const QList<PreparedStatement::Column> &columns = m_prepared->columns;
    const qsizetype n = columns.size();
    cells.resize(n);
    m_store.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The result column can differ from the handed-over index when a hidden identity is left
        // out. For example, result columns 0, 1 (hidden) and 2 hand over as 0 and 1, read from
        // result columns 0 and 2.
        const int c = columns[i].resultColumn;
        Cell &cell = cells[i];
        cell = Cell();
        // A null value keeps the default-constructed Cell.
        if (PQgetisnull(r, row, c))
            continue;
        const char *data = PQgetvalue(r, row, c);
        const int size = PQgetlength(r, row, c);
        if (m_prepared->binaryResults)
            decodeBinary(columns[i].type, data, size, cell);
        else
            decodeText(columns[i].type, data, size, cell, m_store[i]);
    }
}

StatementBackend::Step PgStatement::step(QVector<Cell> &cells)
{
    if (m_state == State::Finished)
        reset(); // stepping on after the end runs the statement again
    if (m_state == State::Ready && !start())
        return Step::Error;
    for (;;) {
        // In single-row or chunked mode, each row result carries one row or one chunk of rows. The
        // final PGRES_TUPLES_OK or PGRES_COMMAND_OK result carries none, so after it the next pass
        // ends the statement.
        if (m_current && m_row < PQntuples(m_current.get())) {
            readRow(m_row++, cells);
            if (!m_prepared->returnsInsertedKey)
                return Step::Row;
            // Key-returning inserts keep the first cell of each row as the last insert id and read
            // on rather than hand the row over.
            m_session->lastInsertId = cells.value(0).toInteger();
            continue;
        }
        if (m_lastResult) {
            // After the final result only the end marker is left; draining it here ends the
            // statement without another call.
            discardRemainingRows();
            m_state = State::Finished;
            cells.clear();
            return Step::Done;
        }
        m_current = nextResult();
        m_row = 0;
        if (!m_current) {
            m_state = State::Finished;
            cells.clear();
            return Step::Done;
        }
        switch (PQresultStatus(m_current.get())) {
        case PGRES_SINGLE_TUPLE:
#ifdef LIBPQ_HAS_CHUNK_MODE
        case PGRES_TUPLES_CHUNK:
#endif
            break;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            noteCommand(m_current.get());
            m_lastResult = true;
            break;
        default:
            // A failed write reports zero changed rows.
            if (m_prepared->writesRows)
                m_session->changes = 0;
            m_error = m_session->errorOf(m_current.get());
            m_current.reset();
            discardRemainingRows();
            m_state = State::Finished;
            return Step::Error;
        }
    }
}

void PgStatement::reset()
{
    // Drains anything still pending so the connection is free; the bindings are kept for the next
    // run.
    discardRemainingRows();
    m_current.reset();
    m_row = 0;
    m_lastResult = false;
    m_state = State::Ready;
}

} // namespace hemu::pg
