// The link file that stands for an account set on a database server.
#include "core/db/serverlink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace hemu;

class TestServerLink : public QObject
{
    Q_OBJECT
private slots:
    void conninfos_data();
    void conninfos();
    void writtenLinkReadsBack();
    void files_data();
    void files();
    void displayName();

private:
    QTemporaryDir m_dir;
    QString fileWith(const QByteArray &text);
};

QString TestServerLink::fileWith(const QByteArray &text)
{
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("link%1.xb").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestServerLink::conninfos_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("problem"); // a part of the refusal, empty when accepted
    QTest::newRow("keywords") << "host=db.local dbname=books user=clerk" << "";
    QTest::newRow("socket") << "host=/run/postgresql dbname=books" << "";
    QTest::newRow("quoted value") << "dbname='my books' application_name='禾木'" << "";
    QTest::newRow("uri") << "postgresql://clerk@db.local:5433/books?sslmode=require" << "";
    QTest::newRow("password keyword") << "dbname=books password=secret" << "密码";
    QTest::newRow("password in uri") << "postgresql://clerk:secret@db.local/books" << "密码";
    QTest::newRow("password in uri query") << "postgresql://db.local/books?password=secret" << "密码";
    QTest::newRow("no database") << "host=db.local user=clerk" << "dbname";
    QTest::newRow("unknown keyword") << "dbname=books colour=red" << "无法识别";
    QTest::newRow("unclosed quote") << "dbname='books" << "无法识别";
    QTest::newRow("empty") << "  " << "空";
    QTest::newRow("two lines") << "dbname=books\nhost=x" << "一行";
}

void TestServerLink::conninfos()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, problem);
    const QString verdict = ServerLink::checkConninfo(conninfo);
    if (problem.isEmpty())
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    else
        QVERIFY2(verdict.contains(problem), qPrintable(verdict));

    // What the check refuses is never written.
    const QString path = m_dir.filePath(QStringLiteral("written.xb"));
    QFile::remove(path);
    QString error;
    QCOMPARE(ServerLink(conninfo).write(path, &error), problem.isEmpty());
    QCOMPARE(QFile::exists(path), problem.isEmpty());
}

void TestServerLink::writtenLinkReadsBack()
{
    const QString path = m_dir.filePath(QStringLiteral("books.xb"));
    QString error;
    QVERIFY(ServerLink(QStringLiteral("host=db.local dbname=books")).write(path, &error));
    QVERIFY(ServerLink::isLink(path));
    const auto link = ServerLink::read(path, &error);
    QVERIFY2(link, qPrintable(error));
    QCOMPARE(link->conninfo(), QStringLiteral("host=db.local dbname=books"));

    // Writing again replaces the whole file.
    QVERIFY(ServerLink(QStringLiteral("dbname=other")).write(path, &error));
    QCOMPARE(ServerLink::read(path)->conninfo(), QStringLiteral("dbname=other"));
}

void TestServerLink::files_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isLink");
    QTest::addColumn<QString>("conninfo"); // empty when reading refuses
    QTest::newRow("plain") << QByteArray("hemu-server-set 1\ndbname=books\n") << true << "dbname=books";
    QTest::newRow("crlf and comments") << QByteArray("hemu-server-set 1\r\n# 总店\r\n\r\n  dbname=books host=10.0.0.2 \r\n") << true
                                       << "dbname=books host=10.0.0.2";
    QTest::newRow("no conninfo") << QByteArray("hemu-server-set 1\n# nothing\n") << true << "";
    QTest::newRow("two conninfos") << QByteArray("hemu-server-set 1\ndbname=a\ndbname=b\n") << true << "";
    QTest::newRow("password") << QByteArray("hemu-server-set 1\ndbname=a password=x\n") << true << "";
    QTest::newRow("other marker version") << QByteArray("hemu-server-set 2\ndbname=a\n") << false << "";
    QTest::newRow("sqlite file") << QByteArray("SQLite format 3\0\x10\0", 19) << false << "";
    QTest::newRow("empty file") << QByteArray() << false << "";
    QTest::newRow("too large") << QByteArray("hemu-server-set 1\ndbname=a\n#") + QByteArray(ServerLink::MaxSize, 'x') << true << "";
}

void TestServerLink::files()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isLink);
    QFETCH(QString, conninfo);
    const QString path = fileWith(text);
    QCOMPARE(ServerLink::isLink(path), isLink);
    QString error;
    const auto link = ServerLink::read(path, &error);
    QCOMPARE(bool(link), !conninfo.isEmpty());
    if (link)
        QCOMPARE(link->conninfo(), conninfo);
    else
        QVERIFY(error.contains(path));
    QVERIFY(!ServerLink::read(m_dir.filePath(QStringLiteral("missing.xb")), &error));
}

void TestServerLink::displayName()
{
    QCOMPARE(ServerLink(QStringLiteral("host=db.local dbname=books")).displayName(), QStringLiteral("books @ db.local"));
    QCOMPARE(ServerLink(QStringLiteral("host=/run/postgresql dbname=books")).displayName(), QStringLiteral("books @ 本机"));
    QCOMPARE(ServerLink(QStringLiteral("postgresql://srv/books")).displayName(), QStringLiteral("books @ srv"));
}

QTEST_GUILESS_MAIN(TestServerLink)
#include "test_serverlink.moc"
