// hemu-bench on a server set: a tiny generated set pushed to the throwaway server, the three
// server figures measured against raw libpq, and nothing left behind on the server or on disk.
#include "support/pgtestdatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>

class TestBenchServer : public QObject
{
    Q_OBJECT
private slots:
    void tinyServerRun();
    void refusesAServerWithoutBackend();
};

namespace {

// The bench's own databases on the server now.
int benchDatabases()
{
    PGconn *c = PQconnectdb(hemu::test::PgTestServer::conninfo(QStringLiteral("postgres")).toUtf8().constData());
    PGresult *r = PQexec(c, "SELECT count(*) FROM pg_database WHERE datname LIKE 'hemu\\_bench\\_%'");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toInt() : -1;
    PQclear(r);
    PQfinish(c);
    return n;
}

} // namespace

void TestBenchServer::tinyServerRun()
{
    const QString tool = qEnvironmentVariable("HEMU_BENCH");
    QVERIFY2(!tool.isEmpty(), "HEMU_BENCH names the tool");
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("figures.json"));
    QProcess bench;
    bench.start(tool, {QStringLiteral("--backend"), QStringLiteral("pg"), QStringLiteral("--server"),
                       hemu::test::PgTestServer::conninfo(QStringLiteral("postgres")), QStringLiteral("--size"),
                       QStringLiteral("tiny"), QStringLiteral("--json"), json, QStringLiteral("--dir"), dir.path()});
    QVERIFY(bench.waitForFinished(300000));
    QVERIFY2(bench.exitStatus() == QProcess::NormalExit && bench.exitCode() == 0, bench.readAllStandardError().constData());
    QVERIFY(QString::fromUtf8(bench.readAllStandardOutput()).contains(QStringLiteral("raw libpq")));
    // The generated file and the link to the server set are removed with the run, and the
    // server set is dropped.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("figures.json")});
    QCOMPARE(benchDatabases(), 0);

    QFile file(json);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList names;
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("results")).toArray()) {
        const QJsonObject r = v.toObject();
        names << r.value(QStringLiteral("name")).toString();
        QVERIFY2(r.value(QStringLiteral("value")).toDouble() > 0, qPrintable(names.last()));
        QVERIFY2(r.value(QStringLiteral("baseline")).toDouble() > 0, qPrintable(names.last()));
    }
    QCOMPARE(names, (QStringList{QStringLiteral("post_line"), QStringLiteral("recalc_totals"), QStringLiteral("open_account_set")}));
}

void TestBenchServer::refusesAServerWithoutBackend()
{
    // A server named for the file benchmark, or the server benchmark without one, is a usage error.
    for (const QStringList &args : {QStringList{QStringLiteral("--server"), QStringLiteral("host=/tmp dbname=postgres")},
                                    QStringList{QStringLiteral("--backend"), QStringLiteral("pg")},
                                    QStringList{QStringLiteral("--backend"), QStringLiteral("oracle")}}) {
        QProcess bench;
        bench.start(qEnvironmentVariable("HEMU_BENCH"), args);
        QVERIFY(bench.waitForFinished(30000));
        QCOMPARE(bench.exitCode(), 2);
    }
}

HEMU_PG_TEST_MAIN(TestBenchServer)
#include "test_benchserver.moc"
