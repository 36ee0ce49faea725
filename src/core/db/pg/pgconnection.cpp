#include "core/db/pg/pgconnection.h"

#include "core/db/pg/pgschema.h"
#include "core/db/pg/pgsnapshot.h"
#include "core/db/pg/pgstatement.h"
#include "core/db/schemamodel.h"

#include <QRegularExpression>

namespace hemu::pg {

namespace {
void ignoreNotice(void *, const char *) {}
} // namespace

std::unique_ptr<PgConnection> PgConnection::open(const QString &conninfo, DbError *error)
{
    const QByteArray info = conninfo.toUtf8();
    // A server that vanishes from the network without closing the connection (switched off,
    // cable pulled) must not leave the program waiting for ever: libpq gives up on a
    // connection attempt after 10 s and on a silent connection after about a minute. Those
    // come before the connection string, which may set them otherwise.
    const char *keywords[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname", "client_encoding",
                              "application_name", nullptr};
    const char *values[] = {"10", "1", "30", "10", "3", "60000", info.constData(), "UTF8", "hemu", nullptr};
    PGconn *connection = PQconnectdbParams(keywords, values, 1);
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        *error = DbError::fromPg(nullptr, connection);
        if (connection)
            PQfinish(connection);
        return {};
    }
    // Notices (a DROP … IF EXISTS that found nothing) are no errors and nobody reads them.
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(std::make_shared<PgSession>(connection), conninfo));
}

PgConnection::PgConnection(std::shared_ptr<PgSession> session, QString conninfo)
    : m_session(std::move(session))
    , m_conninfo(std::move(conninfo))
{
}

PgConnection::~PgConnection()
{
    // Statements still alive find the session closed rather than a freed connection.
    m_session->close();
}

namespace {

// The key of the one advisory lock every write transaction on a set takes ("HEMU" "SET!"),
// apart from the two-number keys the numbering triggers lock with.
constexpr qint64 kWriteLockKey = 0x48454D5553455421;

// Transaction control and settings are run as plain commands, not kept: the opening of a write
// transaction is several commands, which the server does not prepare, and a failed prepare
// would abandon an open transaction.
bool keepable(const QByteArray &sql)
{
    static const QRegularExpression control(QStringLiteral(R"(^\s*(BEGIN|START|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|SET|VACUUM)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return !control.match(QString::fromUtf8(sql)).hasMatch();
}

} // namespace

QByteArray PgConnection::beginWriteText() const
{
    return "BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = " + QByteArray::number(m_busyTimeout)
           + "; SELECT pg_advisory_xact_lock(" + QByteArray::number(kWriteLockKey) + ")";
}

QByteArray PgConnection::beginReadText() const
{
    return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
}

bool PgConnection::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = qMax(1, milliseconds); // 0 would mean waiting for ever
    return true;
}

std::unique_ptr<StatementBackend> PgConnection::prepareKept(const QByteArray &sql, DbError *error)
{
    if (!keepable(sql)) {
        if (error) {
            error->kind = DbError::Kind::Other;
            error->engine = DbError::Engine::Postgres;
            error->text = QStringLiteral("transaction control is not kept prepared");
        }
        return {};
    }
    return prepare(sql, error);
}

void PgConnection::noteSchemaChange(const QByteArray &sql)
{
    static const QRegularExpression change(QStringLiteral(R"(^\s*(CREATE|ALTER|DROP|ROLLBACK)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!m_tableInfo.isEmpty() && change.match(QString::fromUtf8(sql)).hasMatch())
        m_tableInfo.clear();
}

std::unique_ptr<StatementBackend> PgConnection::prepare(const QByteArray &sql, DbError *error)
{
    noteSchemaChange(sql);
    auto prepared = m_session->prepare(sql, error);
    if (!prepared)
        return {};
    return std::make_unique<PgStatement>(m_session, std::move(prepared));
}

bool PgConnection::execute(const QByteArray &sql, DbError *error)
{
    noteSchemaChange(sql);
    if (m_session->execute(sql, error))
        return true;
    // A BEGIN whose lock was not granted leaves its transaction open but abandoned: the
    // caller sees no transaction begun, so none stays open.
    static const QRegularExpression begin(QStringLiteral(R"(^\s*(BEGIN|START)\b)"), QRegularExpression::CaseInsensitiveOption);
    if (m_session->isOpen() && PQtransactionStatus(m_session->handle()) == PQTRANS_INERROR
        && begin.match(QString::fromUtf8(sql)).hasMatch()) {
        DbError ignored;
        m_session->execute("ROLLBACK", &ignored);
    }
    return false;
}

QString PgConnection::quoteIdentifier(const QString &name) const
{
    return pg::quoteIdentifier(name);
}

QStringList PgConnection::catalogNames(const QByteArray &sql, const QString &table, DbError *error)
{
    const Result result = m_session->run(sql, {pg::quoteIdentifier(table).toUtf8()}, error);
    if (!result)
        return {};
    const SchemaModel::Table *declared = SchemaModel::builtin().table(table);
    const bool hiddenRowId = declared && declared->integerKey < 0;
    QStringList names;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const QString name = QString::fromUtf8(PQgetvalue(result.get(), row, 0));
        if (hiddenRowId && name == kHiddenRowId)
            continue;
        names.append(SchemaModel::builtin().columnSpelling(table, name));
    }
    return names;
}

QStringList PgConnection::tableColumns(const QString &table, DbError *error)
{
    return catalogNames("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0 "
                        "AND NOT attisdropped ORDER BY attnum",
                        table, error);
}

QStringList PgConnection::primaryKey(const QString &table, DbError *error)
{
    return catalogNames("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                        "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass($1) AND i.indisprimary "
                        "ORDER BY array_position(i.indkey::int2[], a.attnum)",
                        table, error);
}

QList<ConnectionBackend::Column> PgConnection::tableInfo(const QString &table, DbError *error)
{
    if (const auto known = m_tableInfo.constFind(table); known != m_tableInfo.cend())
        return *known;
    DbError asked;
    QList<Column> columns = ConnectionBackend::tableInfo(table, &asked);
    if (const SchemaModel::Table *declared = SchemaModel::builtin().table(table)) {
        for (Column &c : columns) {
            if (const SchemaModel::Column *column = declared->column(c.name))
                c.declaredType = column->type;
        }
    }
    // A table that is not there (yet) is asked about again.
    if (!asked.failed() && !columns.isEmpty())
        m_tableInfo.insert(table, columns);
    if (error)
        *error = asked;
    return columns;
}

bool PgConnection::snapshotTo(const QString &path, DbError *error)
{
    std::unique_ptr<PgConnection> reader = open(m_conninfo, error);
    return reader && writeSnapshot(*reader, path, error);
}

bool PgConnection::isConnected() const
{
    return m_session->isOpen() && !m_session->isLost() && PQstatus(m_session->handle()) == CONNECTION_OK;
}

bool PgConnection::compact(DbError *error)
{
    const Result owner = m_session->run("SELECT pg_has_role(datdba, 'USAGE') FROM pg_database "
                                        "WHERE datname = current_database()",
                                        {}, error);
    if (!owner)
        return false;
    if (PQntuples(owner.get()) != 1 || qstrcmp(PQgetvalue(owner.get(), 0, 0), "t") != 0) {
        error->kind = DbError::Kind::Other;
        error->engine = DbError::Engine::Postgres;
        error->code.clear();
        error->text = QStringLiteral("只有拥有这个套帐数据库的服务器用户才能整理它。");
        return false;
    }
    return m_session->execute("VACUUM (ANALYZE)", error);
}

bool PgConnection::readMeta(qint32 *applicationId, int *schemaVersion, DbError *error)
{
    const Result result = m_session->run("SELECT application_id, schema_version FROM " + kMetaTable.toUtf8(), {}, error);
    if (!result)
        return false;
    if (PQntuples(result.get()) != 1) {
        error->kind = DbError::Kind::Damaged;
        error->engine = DbError::Engine::Postgres;
        error->text = QStringLiteral("the set's marks are missing");
        return false;
    }
    *applicationId = qint32(std::strtol(PQgetvalue(result.get(), 0, 0), nullptr, 10));
    *schemaVersion = int(std::strtol(PQgetvalue(result.get(), 0, 1), nullptr, 10));
    return true;
}

} // namespace hemu::pg
