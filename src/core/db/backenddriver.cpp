#include "core/db/backenddriver.h"

#include "core/db/backend.h"

#include <QPointer>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

namespace hemu {

namespace {

QMetaType typeOfDeclared(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QMetaType(QMetaType::LongLong);
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("FLOA")))
        return QMetaType(QMetaType::Double);
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BYTEA")))
        return QMetaType(QMetaType::QByteArray);
    return QMetaType(QMetaType::QString);
}

QSqlError driverError(const QString &text)
{
    DbError e;
    e.kind = DbError::Kind::Other;
    e.text = text;
    return e.toSqlError();
}

} // namespace

/**
 * One QSqlQuery's statement. Rows are read forward as the engine hands them over; going back
 * runs the statement again from its start (the reports read forward, so that stays rare).
 */
class BackendSqlResult : public QSqlResult
{
public:
    explicit BackendSqlResult(const BackendSqlDriver *driver) : QSqlResult(driver), m_driver(driver)
    {
        m_driver->m_results.insert(this);
    }
    // A query may outlive the connection's driver (a report kept by a window that closes after
    // the set): it then holds nothing and refuses to run.
    ~BackendSqlResult() override
    {
        if (m_driver)
            m_driver->m_results.remove(this);
    }

    /// The connection is going away: the statement goes first.
    void release()
    {
        m_statement.reset();
        m_cells.clear();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int i) override
    {
        if (i < 0 || i >= m_cells.size())
            return {};
        return m_cells.at(i).toVariant();
    }
    bool isNull(int i) override { return i < 0 || i >= m_cells.size() || m_cells.at(i).isNull(); }

    bool reset(const QString &query) override { return prepare(query) && exec(); }

    bool prepare(const QString &query) override
    {
        release();
        ConnectionBackend *connection = m_driver ? m_driver->connection() : nullptr;
        if (!connection) {
            setLastError(driverError(QStringLiteral("connection closed")));
            return false;
        }
        DbError error;
        m_statement = connection->prepare(query.toUtf8(), &error);
        if (!m_statement) {
            setLastError(error.toSqlError());
            m_driver->statementFailed(); // m_driver is there: it gave the connection
            return false;
        }
        setQuery(query);
        return true;
    }

    bool exec() override
    {
        if (!m_statement) {
            setLastError(driverError(QStringLiteral("statement not prepared")));
            return false;
        }
        m_statement->reset();
        m_statement->clearBindings();
        const QVariantList values = boundValues();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (!m_statement->bind(int(i) + 1, values.at(i))) {
                setLastError(m_statement->error().toSqlError());
                return false;
            }
        }
        m_rowsAffected = -1;
        m_done = false;
        m_cells.clear();
        setAt(QSql::BeforeFirstRow);
        const bool select = m_statement->columnCount() > 0;
        setSelect(select);
        // A statement without rows runs to its end now, as QSqlQuery::exec promises; one with
        // rows waits for the first fetch, but its first step (which may fail) runs here.
        if (!stepOnce())
            return false;
        if (!select && m_driver && m_driver->connection())
            m_rowsAffected = int(m_driver->connection()->changes());
        setActive(true);
        return true;
    }

    bool fetch(int i) override
    {
        if (i < 0 || !isActive() || !isSelect())
            return false;
        if (i < at() || at() == QSql::AfterLastRow) {
            if (!rewind())
                return false;
        }
        while (at() < i) {
            if (!next())
                return false;
        }
        return true;
    }
    bool fetchNext() override { return isActive() && isSelect() && at() != QSql::AfterLastRow && next(); }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override
    {
        if (!isActive() || !isSelect() || (at() == QSql::AfterLastRow && !rewind()))
            return false;
        int last = at();
        while (next())
            last = at();
        return last >= 0 && fetch(last);
    }

    int size() override { return -1; }
    int numRowsAffected() override { return m_rowsAffected; }
    QVariant lastInsertId() const override
    {
        const qint64 id = m_driver && m_driver->connection() ? m_driver->connection()->lastInsertId() : 0;
        return id > 0 ? QVariant(qlonglong(id)) : QVariant();
    }

    QSqlRecord record() const override
    {
        QSqlRecord r;
        if (!m_statement)
            return r;
        for (int c = 0; c < m_statement->columnCount(); ++c)
            r.append(QSqlField(m_statement->columnName(c), typeOfDeclared(m_statement->declaredType(c))));
        return r;
    }

    QVariant handle() const override { return {}; }
    void detachFromResultSet() override
    {
        if (m_statement)
            m_statement->reset();
        m_done = true;
        m_pending = false;
    }

private:
    /// Steps the statement once: a row is pending in m_cells, or the statement is done.
    bool stepOnce()
    {
        switch (m_statement->step(m_cells)) {
        case StatementBackend::Step::Row: m_pending = true; return true;
        case StatementBackend::Step::Done: m_done = true; m_pending = false; return true;
        case StatementBackend::Step::Error:
            m_done = true;
            m_pending = false;
            setLastError(m_statement->error().toSqlError());
            if (m_driver)
                m_driver->statementFailed();
            return false;
        }
        return false;
    }

    /// Moves on to the next row.
    bool next()
    {
        if (!m_pending && !m_done && !stepOnce())
            return false;
        if (m_done && !m_pending) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        m_pending = false;
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }

    /// Back to before the first row, the statement run again.
    bool rewind()
    {
        m_statement->reset();
        m_done = false;
        m_pending = false;
        setAt(QSql::BeforeFirstRow);
        return stepOnce();
    }

    QPointer<const BackendSqlDriver> m_driver;
    std::unique_ptr<StatementBackend> m_statement;
    QVector<Cell> m_cells;
    bool m_pending = false; // m_cells holds a row not yet handed out
    bool m_done = false;    // the statement has no more rows
    int m_rowsAffected = -1;
};

BackendSqlDriver::BackendSqlDriver(ConnectionBackend *connection, QObject *parent) : QSqlDriver(parent), m_connection(connection)
{
    setOpen(connection != nullptr);
    setOpenError(false);
}

BackendSqlDriver::~BackendSqlDriver()
{
    detach();
}

void BackendSqlDriver::detach()
{
    for (BackendSqlResult *r : std::as_const(m_results))
        r->release();
    m_connection = nullptr;
    m_failureHandler = {};
    setOpen(false);
}

bool BackendSqlDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case PreparedQueries:
    case PositionalPlaceholders:
    case Unicode:
    case BLOB:
    case LastInsertId:
        return true;
    default:
        return false;
    }
}

bool BackendSqlDriver::open(const QString &, const QString &, const QString &, const QString &, int, const QString &)
{
    // Database opened the connection before it made this driver.
    return m_connection != nullptr;
}

void BackendSqlDriver::close()
{
    // Database closes the connection after it has let go of the driver; here only the
    // queries end.
    for (BackendSqlResult *r : std::as_const(m_results))
        r->release();
}

QSqlResult *BackendSqlDriver::createResult() const
{
    return new BackendSqlResult(this);
}

QString BackendSqlDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    return m_connection ? m_connection->quoteIdentifier(identifier) : identifier;
}

QSqlRecord BackendSqlDriver::record(const QString &tableName) const
{
    QSqlRecord r;
    if (!m_connection)
        return r;
    DbError error;
    for (const QString &column : m_connection->tableColumns(tableName, &error))
        r.append(QSqlField(column, QMetaType(QMetaType::QString), tableName));
    return r;
}

QStringList BackendSqlDriver::tables(QSql::TableType) const
{
    return {};
}

} // namespace hemu
