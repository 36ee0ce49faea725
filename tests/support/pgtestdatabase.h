#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtTest>

namespace hemu::test {

/**
 * The throwaway PostgreSQL server the pgserver fixture (support/pgserver.sh) started, found
 * through the state file named by HEMU_PG_STATE.
 */
class PgTestServer
{
public:
    /// Whether the server is up; `why` says why not.
    static bool available(QString *why);
    /// A connection string to `database` on it.
    static QString conninfo(const QString &database);
    /// The template database holding the blank server set.
    static QString templateDatabase();
    /// What a test that cannot run returns: ctest's skip code 77, or under CI=true a failure.
    static int cannotRun(const QString &why);
};

/**
 * A database of its own for one test, made from the blank server set and dropped with the
 * object (connections still open to it are ended).
 */
class PgTestDatabase
{
public:
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    QString conninfo() const { return PgTestServer::conninfo(m_name); }

private:
    QString m_name;
    QString m_error;
};

/**
 * The name of a database a test has the program make on the server (it does not exist yet);
 * dropped with the object when the program made it.
 */
class PgScratchDatabase
{
public:
    PgScratchDatabase();
    ~PgScratchDatabase();
    PgScratchDatabase(const PgScratchDatabase &) = delete;
    PgScratchDatabase &operator=(const PgScratchDatabase &) = delete;

    QString name() const { return m_name; }
    QString conninfo() const { return PgTestServer::conninfo(m_name); }
    /// Whether the database is on the server now.
    bool exists() const;

private:
    QString m_name;
};

} // namespace hemu::test

/// main() of a test that needs the server: skips (77) with the reason when it is not up.
#define HEMU_PG_TEST_MAIN(TestObject)                                                                                   \
    int main(int argc, char *argv[])                                                                                    \
    {                                                                                                                   \
        QCoreApplication app(argc, argv);                                                                               \
        QString why;                                                                                                    \
        if (!hemu::test::PgTestServer::available(&why))                                                                 \
            return hemu::test::PgTestServer::cannotRun(why);                                                            \
        TestObject tc;                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                      \
        return QTest::qExec(&tc, argc, argv);                                                                           \
    }
