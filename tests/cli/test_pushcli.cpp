// hemu-cli push: an account-set file made into a server set, on the throwaway server. The set
// written back from the server holds the file's tables row for row; nothing is ever overwritten
// and a push that fails leaves no database behind.
#include "core/db/database.h"
#include "core/db/pg/pgconnection.h"
#include "core/db/schemamodel.h"
#include "core/db/serverlink.h"
#include "support/clirun.h"
#include "support/pgtestdatabase.h"
#include "support/testsupport.h"

#include <QFile>
#include <QLocale>
#include <QtTest>

using namespace hemu;
using namespace hemu::test;

namespace {

/// Every value with its type, so that 1 and 1.0 or "1" and 1 differ.
QString typedText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QStringLiteral("real:") + exact(v.toDouble());
    case QMetaType::QByteArray:
        return QStringLiteral("blob:") + QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("int:") + v.toString();
    default:
        return QStringLiteral("text:") + v.toString();
    }
}

/// Every row of `table` in key order, every column and the row's identity, as typed text.
QStringList tableRows(Database &db, const SchemaModel::Table &table)
{
    QStringList columns;
    for (const SchemaModel::Column &c : table.columns)
        columns.append(QLatin1Char('"') + c.name + QLatin1Char('"'));
    columns.append(QStringLiteral("rowid"));
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join(QLatin1Char(',')), table.name));
    if (!q.exec())
        return {QStringLiteral("cannot read: ") + q.lastError().text()};
    QStringList rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < columns.size(); ++c)
            row.append(typedText(q.value(c)));
        rows.append(row.join(QLatin1Char('|')));
    }
    return rows;
}

qint64 scalarIn(const QString &path, const QString &sql)
{
    Database db;
    if (!db.open(path))
        return -1;
    return db.scalar(sql).toLongLong();
}

} // namespace

class TestPushCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void snapshotOfThePushedSetHoldsTheSameTables();
    void newRowsAreNumberedPastThePushedOnes();
    void anExistingDatabaseIsRefusedAndLeftIntact();
    void refusalsMakeNoDatabase_data();
    void refusalsMakeNoDatabase();
    void aPushThatFailsMidwayDropsItsDatabase();

private:
    /// A copy of the demonstration set with what a plain copy could get wrong: awkward text and
    /// bytes, an exact double, a gap in the hidden row identities, and an AutoNumber position
    /// past the largest key (the last area deleted). Returns the deleted area's key.
    qint64 makeBooks(const QString &path);

    QTemporaryDir m_dir;
    QString m_demo;
};

void TestPushCli::initTestCase()
{
    m_demo = m_dir.filePath(QStringLiteral("demo.xb"));
    const CliOutput demo = runCli({QStringLiteral("demo"), m_demo});
    QVERIFY2(demo.code == 0, qPrintable(demo.err));
}

qint64 TestPushCli::makeBooks(const QString &path)
{
    QFile::remove(path);
    if (!QFile::copy(m_demo, path))
        return -1;
    Database db;
    if (!db.open(path))
        return -1;
    const qint64 lastArea = db.scalar(QStringLiteral("SELECT max(AreaID) FROM Areas")).toLongLong();
    const QByteArray picture("\x00\x01\xff\xfe'\"\\\n", 9);
    const bool ok
        = db.exec(QStringLiteral("INSERT INTO Catalogs(Catalog, Remark, Picture) VALUES (?, NULL, ?)"),
                  {QStringLiteral("引号' \"双\"，换行\n反斜杠\\ 😀"), picture})
          && db.exec(QStringLiteral("UPDATE RuKuMx SET Price = 0.1 + 0.2 WHERE rowid = (SELECT min(rowid) FROM RuKuMx)"))
          && db.exec(QStringLiteral("DELETE FROM RuKuMx WHERE rowid = (SELECT min(rowid) + 1 FROM RuKuMx)"))
          && db.exec(QStringLiteral("DELETE FROM Areas WHERE AreaID = ?"), {lastArea});
    return ok && lastArea > 0 ? lastArea : -1;
}

void TestPushCli::snapshotOfThePushedSetHoldsTheSameTables()
{
    const QString books = m_dir.filePath(QStringLiteral("roundtrip.xb"));
    QVERIFY(makeBooks(books) > 0);
    const QString link = m_dir.filePath(QStringLiteral("roundtrip-link.xb"));
    PgScratchDatabase server;
    const CliOutput push = runCli({QStringLiteral("push"), books, server.conninfo(), link});
    QVERIFY2(push.code == 0, qPrintable(push.err));
    QVERIFY2(push.out.contains(QStringLiteral("表 %1 张").arg(SchemaModel::builtin().tables().size())), qPrintable(push.out));
    QVERIFY2(push.err.contains(QStringLiteral("Goods：")), qPrintable(push.err)); // a progress line per table

    // The link opens the set: it names the connection given, and no password.
    QString linkError;
    const std::optional<ServerLink> opened = ServerLink::read(link, &linkError);
    QVERIFY2(opened, qPrintable(linkError));
    QCOMPARE(opened->conninfo(), server.conninfo());

    DbError error;
    const std::unique_ptr<pg::PgConnection> connection = pg::PgConnection::open(opened->conninfo(), &error);
    QVERIFY2(connection, qPrintable(error.text));
    const QString back = m_dir.filePath(QStringLiteral("roundtrip-back.xb"));
    QVERIFY2(connection->snapshotTo(back, &error), qPrintable(error.text));

    Database original;
    Database snapshot;
    QVERIFY(original.open(books));
    QVERIFY(snapshot.open(back));
    qint64 rows = 0;
    for (const SchemaModel::Table &table : SchemaModel::builtin().tables()) {
        const QStringList before = tableRows(original, table);
        QCOMPARE(tableRows(snapshot, table), before);
        rows += before.size();
    }
    QVERIFY2(push.out.contains(QStringLiteral("行 %1 行").arg(QLocale::system().toString(rows))), qPrintable(push.out));
    // The numbering goes on where the file's did, deleted numbers included.
    const QString positions = QStringLiteral("SELECT group_concat(name || '=' || seq) FROM "
                                             "(SELECT name, seq FROM sqlite_sequence WHERE seq > 0 ORDER BY name)");
    QCOMPARE(snapshot.scalar(positions).toString(), original.scalar(positions).toString());

    // What a user exports reads the same from the file, the server set and its snapshot.
    for (const SchemaModel::Table &table : SchemaModel::builtin().tables()) {
        const CliOutput fromFile = runCli({QStringLiteral("export"), books, table.name});
        QVERIFY2(fromFile.code == 0, qPrintable(fromFile.err));
        for (const QString &other : {link, back}) {
            const CliOutput exported = runCli({QStringLiteral("export"), other, table.name.toLower()});
            QVERIFY2(exported.code == 0, qPrintable(exported.err));
            QVERIFY2(exported.out == fromFile.out, qPrintable(table.name + QLatin1Char(' ') + other));
        }
    }
}

void TestPushCli::newRowsAreNumberedPastThePushedOnes()
{
    const QString books = m_dir.filePath(QStringLiteral("numbering.xb"));
    const qint64 deletedArea = makeBooks(books);
    QVERIFY(deletedArea > 0);
    const qint64 lastUnit = scalarIn(books, QStringLiteral("SELECT max(UnitID) FROM Units"));
    const qint64 lastLine = scalarIn(books, QStringLiteral("SELECT max(rowid) FROM RuKuMx"));
    PgScratchDatabase server;
    const CliOutput push = runCli({QStringLiteral("push"), books, server.conninfo(), m_dir.filePath(QStringLiteral("numbering-link.xb"))});
    QVERIFY2(push.code == 0, qPrintable(push.err));

    DbError error;
    const std::unique_ptr<pg::PgConnection> connection = pg::PgConnection::open(server.conninfo(), &error);
    QVERIFY2(connection, qPrintable(error.text));
    const auto insertedKey = [&](const QByteArray &sql) -> qint64 {
        std::unique_ptr<StatementBackend> insert = connection->prepare(sql, &error);
        QVector<Cell> cells;
        if (!insert)
            return -1;
        if (insert->step(cells) != StatementBackend::Step::Done) {
            error = insert->error();
            return -1;
        }
        return connection->lastInsertId();
    };
    // AutoNumber: past the deleted last area, as the file would number it.
    QCOMPARE(insertedKey("INSERT INTO Areas(AreaName) VALUES ('新区域')"), deletedArea + 1);
    // An integer key without AutoNumber: the largest plus one.
    QCOMPARE(insertedKey("INSERT INTO Units(UnitID, Unit) VALUES (NULL, '箱')"), lastUnit + 1);
    // A table without an integer key: its hidden row identity goes on past the copied ones.
    QCOMPARE(insertedKey("INSERT INTO RuKuMx(TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 99, 99999, 1, 1)"),
             lastLine + 1);
}

void TestPushCli::anExistingDatabaseIsRefusedAndLeftIntact()
{
    const QString books = m_dir.filePath(QStringLiteral("existing.xb"));
    QVERIFY(makeBooks(books) > 0);
    PgScratchDatabase server;
    const QString link = m_dir.filePath(QStringLiteral("existing-link.xb"));
    QCOMPARE(runCli({QStringLiteral("push"), books, server.conninfo(), link}).code, 0);
    const QByteArray linkBytes = fileBytes(link);

    DbError error;
    std::unique_ptr<pg::PgConnection> connection = pg::PgConnection::open(server.conninfo(), &error);
    QVERIFY2(connection, qPrintable(error.text));
    QVERIFY2(connection->execute("INSERT INTO Areas(AreaName) VALUES ('推送后录入')", &error), qPrintable(error.text));
    const QString afterEntry = m_dir.filePath(QStringLiteral("existing-before.xb"));
    QVERIFY2(connection->snapshotTo(afterEntry, &error), qPrintable(error.text));

    // A blank set pushed onto the same database: refused, the books and the link as they were.
    const QString blank = m_dir.filePath(QStringLiteral("existing-blank.xb"));
    QCOMPARE(runCli({QStringLiteral("new"), blank}).code, 0);
    for (const QString &target : {link, m_dir.filePath(QStringLiteral("existing-link2.xb"))}) {
        const CliOutput again = runCli({QStringLiteral("push"), blank, server.conninfo(), target});
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(QStringLiteral("已有数据库 %1").arg(server.name())), qPrintable(again.err));
    }
    QCOMPARE(fileBytes(link), linkBytes);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("existing-link2.xb"))));

    const QString now = m_dir.filePath(QStringLiteral("existing-after.xb"));
    QVERIFY2(connection->snapshotTo(now, &error), qPrintable(error.text));
    Database before;
    Database after;
    QVERIFY(before.open(afterEntry));
    QVERIFY(after.open(now));
    for (const SchemaModel::Table &table : SchemaModel::builtin().tables())
        QCOMPARE(tableRows(after, table), tableRows(before, table));
    QCOMPARE(after.scalar(QStringLiteral("SELECT count(*) FROM Areas WHERE AreaName = '推送后录入'")).toInt(), 1);
}

void TestPushCli::refusalsMakeNoDatabase_data()
{
    QTest::addColumn<QString>("source");  // "demo", or a file of another kind
    QTest::addColumn<QString>("conninfo"); // %1: the scratch database's connection string
    QTest::addColumn<QString>("linkKind"); // "new", or "books": an account set is there
    QTest::addColumn<QString>("message");

    QTest::newRow("password") << "demo" << "%1 password=secret" << "new" << "不能写密码";
    QTest::newRow("not an account set") << "text" << "%1" << "new" << "无法打开套帐文件";
    QTest::newRow("link would overwrite books") << "demo" << "%1" << "books" << "不会覆盖";
    QTest::newRow("unreachable server") << "demo" << "%1 host=/nonexistent/hemu-socket" << "new" << "无法连接服务器";
    QTest::newRow("no database named") << "demo" << "host=/tmp" << "new" << "dbname";
}

void TestPushCli::refusalsMakeNoDatabase()
{
    QFETCH(QString, source);
    QFETCH(QString, conninfo);
    QFETCH(QString, linkKind);
    QFETCH(QString, message);
    PgScratchDatabase server;
    const QString file = m_dir.filePath(QStringLiteral("refused-source.xb"));
    QFile::remove(file);
    if (source == QLatin1String("demo"))
        QVERIFY(QFile::copy(m_demo, file));
    else
        writeBytes(file, "名称,数量\n螺丝,3\n");
    const QString link = m_dir.filePath(QStringLiteral("refused-link.xb"));
    QFile::remove(link);
    if (linkKind == QLatin1String("books"))
        QVERIFY(QFile::copy(m_demo, link));
    const QByteArray linkBefore = QFile::exists(link) ? fileBytes(link) : QByteArray();

    const CliOutput push = runCli({QStringLiteral("push"), file, conninfo.contains(QLatin1String("%1"))
                                                                     ? conninfo.arg(server.conninfo())
                                                                     : conninfo,
                                   link});
    QCOMPARE(push.code, 1);
    QVERIFY2(push.err.contains(message), qPrintable(push.err));
    QVERIFY(!server.exists());
    if (linkBefore.isEmpty())
        QVERIFY(!QFile::exists(link));
    else
        QCOMPARE(fileBytes(link), linkBefore);
}

void TestPushCli::aPushThatFailsMidwayDropsItsDatabase()
{
    // A number column of the last table holds a text the file takes and the server refuses:
    // every table before it has been copied when the push fails.
    const QString books = m_dir.filePath(QStringLiteral("midway.xb"));
    QVERIFY(makeBooks(books) > 0);
    {
        Database db;
        QVERIFY(db.open(books));
        QVERIFY(db.exec(QStringLiteral("UPDATE InvoiceMx SET paidqty = '三件' WHERE rowid = (SELECT max(rowid) FROM InvoiceMx)")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM InvoiceMx WHERE typeof(paidqty) = 'text'")).toInt(), 1);
    }
    PgScratchDatabase server;
    const QString link = m_dir.filePath(QStringLiteral("midway-link.xb"));
    const CliOutput push = runCli({QStringLiteral("push"), books, server.conninfo(), link});
    QCOMPARE(push.code, 1);
    QVERIFY2(push.err.contains(QStringLiteral("表 InvoiceMx 无法写入服务器")), qPrintable(push.err));
    QVERIFY2(push.err.contains(QStringLiteral("RuKuMx：")), qPrintable(push.err)); // earlier tables went in
    QVERIFY(!server.exists());
    QVERIFY(!QFile::exists(link));
}

HEMU_PG_TEST_MAIN(TestPushCli)
#include "test_pushcli.moc"
