/*
 * Provides throwaway PostgreSQL databases for the server tests. The fixture's state file, named by
 * HEMU_PG_STATE, is read again on every call and supplies the host, user and template. Each
 * create, drop or lookup goes through libpq to the maintenance database "postgres". PgTestDatabase
 * copies the template when it is built and keeps the server's error text, while PgScratchDatabase
 * only reserves a name; both drop their database with FORCE when destroyed. HEMU_PG_TEST_MAIN runs
 * available() before any of these are used.
 */
#include "support/pgtestdatabase.h"

#include "core/db/pg/pgschema.h"

#include <QAtomicInt>
#include <QFile>
#include <QHash>
#include <cstdio>
#include <libpq-fe.h>
#include <unistd.h>

namespace hemu::test {

namespace {

QString statePath()
{
    return qEnvironmentVariable("HEMU_PG_STATE");
}

// The fixture's KEY=value lines.
QHash<QString, QString> state()
{
    // A missing file gives an empty hash. Only the first '=' splits a line, so "A=b=c" yields key
    // A with value "b=c". Lines with no '=', or starting with one, are skipped.
    QHash<QString, QString> values;
    QFile file(statePath());
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

// Runs one statement on the server's maintenance database; the server's message on failure.
QString runOnServer(const QByteArray &sql)
{
    // PQfinish runs whether or not the connection succeeded.
    PGconn *connection = PQconnectdb(PgTestServer::conninfo(QStringLiteral("postgres")).toUtf8().constData());
    QString error;
    // A DROP … IF EXISTS that finds nothing is no error: its notice is not printed.
    PQsetNoticeProcessor(connection, [](void *, const char *) {}, nullptr);
    if (PQstatus(connection) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(connection));
    } else {
        PGresult *result = PQexec(connection, sql.constData());
        // Only a command result counts as success.
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    PQfinish(connection);
    // Trimming removes the trailing newline that libpq messages carry. An empty result means
    // success, which PgTestDatabase::isValid relies on.
    return error.trimmed();
}

// A database name no other test of any process uses.
QString uniqueName(const char *kind)
{
    static QAtomicInt counter;
    // The process id keeps parallel test processes apart, and the atomic counter keeps objects
    // within one process apart. Process 4321 gets hemu_test_4321_0, then hemu_test_4321_1.
    return QStringLiteral("hemu_%1_%2_%3").arg(QLatin1String(kind)).arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
}

QString dropStatement(const QString &name)
{
    // IF EXISTS lets the drop run even when nothing was made. FORCE ends connections still open to
    // the database.
    return QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg::quoteExactly(name));
}

} // namespace

bool PgTestServer::available(QString *why)
{
    // The checks run in order: the variable is unset, a .skip file next to the state file gives
    // its own reason, or the state has no host yet.
    if (statePath().isEmpty()) {
        *why = QStringLiteral("HEMU_PG_STATE is not set (run the test through ctest, which starts the server)");
        return false;
    }
    QFile skip(statePath() + QStringLiteral(".skip"));
    if (skip.open(QIODevice::ReadOnly)) {
        *why = QString::fromUtf8(skip.readAll()).trimmed();
        return false;
    }
    if (state().value(QStringLiteral("HEMU_PG_HOST")).isEmpty()) {
        *why = QStringLiteral("the pgserver fixture has not started the server (%1 is missing)").arg(statePath());
        return false;
    }
    return true;
}

QString PgTestServer::conninfo(const QString &database)
{
    const QHash<QString, QString> s = state();
    return QStringLiteral("host=%1 user=%2 dbname=%3")
        .arg(s.value(QStringLiteral("HEMU_PG_HOST")), s.value(QStringLiteral("HEMU_PG_USER")), database);
}

QString PgTestServer::templateDatabase()
{
    return state().value(QStringLiteral("HEMU_PG_TEMPLATE"));
}

int PgTestServer::cannotRun(const QString &why)
{
    const bool ci = qEnvironmentVariable("CI") == QLatin1String("true");
    std::fprintf(stderr, "%s: %s\n", ci ? "FAIL (CI=true)" : "SKIP", qPrintable(why));
    // Outside CI, 77 tells ctest the test was skipped; under CI=true, 1 fails it.
    return ci ? 1 : 77;
}

PgTestDatabase::PgTestDatabase()
{
    m_name = uniqueName("test");
    // The error is empty when the copy succeeded.
    m_error = runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                              .arg(pg::quoteExactly(m_name), pg::quoteExactly(PgTestServer::templateDatabase()))
                              .toUtf8());
}

PgTestDatabase::~PgTestDatabase()
{
    // Any drop error is ignored.
    runOnServer(dropStatement(m_name).toUtf8());
}

// Only the name is reserved here; nothing is created on the server.
PgScratchDatabase::PgScratchDatabase()
    : m_name(uniqueName("scratch"))
{
}

PgScratchDatabase::~PgScratchDatabase()
{
    runOnServer(dropStatement(m_name).toUtf8());
}

bool PgScratchDatabase::exists() const
{
    PGconn *connection = PQconnectdb(PgTestServer::conninfo(QStringLiteral("postgres")).toUtf8().constData());
    bool found = false;
    if (PQstatus(connection) == CONNECTION_OK) {
        const QByteArray name = m_name.toUtf8();
        const char *values[] = {name.constData()};
        // The name is passed as a parameter, not spliced into the SQL. It is found only when
        // exactly one row comes back, and a failed connection reads as not found.
        PGresult *result = PQexecParams(connection, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values,
                                        nullptr, nullptr, 0);
        found = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
        PQclear(result);
    }
    PQfinish(connection);
    return found;
}

} // namespace hemu::test
