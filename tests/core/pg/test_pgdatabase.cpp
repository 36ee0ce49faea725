// A server set opened through Database, as the program opens any account set: the link file,
// QtSql's queries over our own connection (held side by side with the file), the login,
// transactions with the set's write lock, and two programs on one set.
#include "core/db/backenddriver.h"
#include "core/db/database.h"
#include "core/db/dberror.h"
#include "core/db/pg/pgconnection.h"
#include "core/db/pg/pgschema.h"
#include "core/db/refusals.h"
#include "core/db/serverlink.h"
#include "core/shell/login.h"
#include "support/pgtestdatabase.h"
#include "support/testsupport.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>
#include <optional>

using namespace hemu;
using namespace hemu::test;

namespace {

/// A Qt connection whose driver is BackendSqlDriver over `connection`, removed with the object.
class DriverConnection
{
public:
    // Each object takes the next number from the shared counter, so its connection name is unique
    // (the first is "driver-1", the next "driver-2") and two wrappers never share a slot in Qt's
    // registry of named connections. Whether the open succeeded is not checked here; callers check
    // db().isOpen().
    explicit DriverConnection(ConnectionBackend *connection)
        : m_name(QStringLiteral("driver-%1").arg(++s_count))
    {
        // The driver works over the backend it is given and does not open its own connection, so
        // that backend's Database has to outlive this object.
        QSqlDatabase::addDatabase(new BackendSqlDriver(connection), m_name).open();
    }
    // Qt warns when a connection is removed while QSqlDatabase or QSqlQuery objects still use it,
    // so those must be destroyed before this wrapper.
    ~DriverConnection() { QSqlDatabase::removeDatabase(m_name); }
    // Passing false fetches the registered connection without asking Qt to open it a second time.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    // One counter for all instances that only ever counts up, so a name is never handed out twice
    // within a run.
    static inline int s_count = 0;
    QString m_name;
};

} // namespace

// Each slot runs against its own copy of the blank server set, made in init() and dropped in
// cleanup(). The program reaches it through a link file kept in a temporary account-set directory.
class TestPgDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensThroughTheLink();
    void refusesWhatIsNoServerSet_data();
    void refusesWhatIsNoServerSet();
    void driverOnBothEngines_data();
    void driverOnBothEngines();
    void loginAdmitsTheAdministrator();
    void transactionsCommitAndRollBack();
    void secondWriterWaitsThenFailsAsBusy();

private:
    /// The link file to the test's database.
    QString link() const { return m_dir.file(QStringLiteral("server.xb")); }

    // Holds the link file that init() writes and that every slot passes to Database::open.
    TempAccountSet m_dir;
    // Kept in a pointer so that init() can make a new database for each function and data row, and
    // cleanup() can drop it.
    std::unique_ptr<PgTestDatabase> m_database;
};

void TestPgDatabase::init()
{
    m_database = std::make_unique<PgTestDatabase>();
    // If CREATE DATABASE failed, the message shown is the server's own text.
    QVERIFY2(m_database->isValid(), qPrintable(m_database->error()));
    QString error;
    // The link file records only the connection string; opening the link is what makes Database
    // take the server engine.
    QVERIFY2(ServerLink(m_database->conninfo()).write(link(), &error), qPrintable(error));
}

void TestPgDatabase::cleanup()
{
    // Dropping uses FORCE, which ends any connections still open to the database.
    m_database.reset();
}

void TestPgDatabase::opensThroughTheLink()
{
    Database db;
    QString error;
    QVERIFY2(db.open(link(), &error), qPrintable(error));
    QVERIFY(db.isOpen());
    QCOMPARE(db.path(), link());
    QCOMPARE(db.backend()->engine(), DbError::Engine::Postgres);
    // The test expects no handle from a server set.
    QVERIFY(db.handle() == nullptr);
    QCOMPARE(db.checkIntegrity(), Database::Soundness::Sound);
    QCOMPARE(db.scalar("SELECT Employee FROM Employees WHERE EmpID = ?", {1}).toString(), QStringLiteral("管理员"));
    QVERIFY(db.exec("UPDATE Employees SET Address = ? WHERE EmpID = 1", {QStringLiteral("北京")}));
    QCOMPARE(db.scalar("SELECT Address FROM Employees WHERE EmpID = 1").toString(), QStringLiteral("北京"));
    // A set whose stamp cannot tell a change is never taken as unchanged.
    QVERIFY(!Database::unchangedSince(db.contentStamp(), db.contentStamp()));
    db.close();
    QVERIFY(!db.isOpen());
    // Once closed, the query yields an invalid QVariant rather than a stale value.
    QVERIFY(!db.scalar("SELECT 1").isValid());

    // A query kept past the set (a report a window holds after the set closed) refuses to run
    // and goes away cleanly.
    std::optional<QSqlQuery> kept;
    {
        Database other;
        QVERIFY(other.open(link()));
        kept.emplace(other.query(QStringLiteral("SELECT GoodID FROM Goods")));
        QVERIFY(kept->exec());
    }
    // `other` has been destroyed by now, so this exec must fail instead of touching a closed
    // connection.
    QVERIFY(!kept->exec());
    kept.reset();
}

void TestPgDatabase::refusesWhatIsNoServerSet_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    // Each row damages the fresh set in its own way. An empty setup means the link names a
    // database that is not on the server.
    QTest::newRow("newer") << "UPDATE hemu_meta SET schema_version = schema_version + 1" << QStringLiteral("套帐文件版本高于本程序。");
    QTest::newRow("other application") << "UPDATE hemu_meta SET application_id = 7" << QStringLiteral("不是本系统的套帐");
    QTest::newRow("no marks") << "DROP TABLE hemu_meta" << QStringLiteral("不是本系统的套帐");
    QTest::newRow("no database") << "" << QStringLiteral("服务器上没有套帐");
}

void TestPgDatabase::refusesWhatIsNoServerSet()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    if (setup.isEmpty()) {
        // This overwrites the link that init() wrote, pointing it at a database name that was
        // never created.
        QVERIFY(ServerLink(PgTestServer::conninfo(QStringLiteral("hemu_no_such_set"))).write(link()));
    } else {
        DbError error;
        // The damage is made over a raw connection, so none of the checks being tested run during
        // setup.
        std::unique_ptr<pg::PgConnection> raw = pg::PgConnection::open(m_database->conninfo(), &error);
        QVERIFY2(raw && raw->execute(setup.toUtf8(), &error), qPrintable(error.text));
    }
    Database db;
    QString why;
    QVERIFY(!db.open(link(), &why));
    // The test only needs the reason to contain the expected text, so other words may come around
    // it.
    QVERIFY2(why.contains(expected), qPrintable(why));
    QVERIFY(!db.isOpen());
}

void TestPgDatabase::driverOnBothEngines_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestPgDatabase::driverOnBothEngines()
{
    QFETCH(bool, server);
    TempAccountSet file;
    Database owner;
    QString error;
    // The file row opens a fresh file set and the server row opens the link, so the same driver
    // code is tested against both engines.
    QVERIFY2(owner.open(server ? link() : file.path(), &error), qPrintable(error));
    // `owner` is declared before `connection` and is therefore destroyed after it, so the backend
    // outlives the driver.
    DriverConnection connection(owner.backend());
    QSqlDatabase db = connection.db();
    QVERIFY(db.isOpen());

    QSqlQuery insert(db);
    QVERIFY2(insert.prepare("INSERT INTO Employees(Employee, Age, Address) VALUES (?, ?, ?)"), qPrintable(insert.lastError().text()));
    insert.addBindValue(QStringLiteral("张三"));
    insert.addBindValue(30);
    insert.addBindValue(QVariant());
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    QCOMPARE(insert.numRowsAffected(), 1);
    const qlonglong first = insert.lastInsertId().toLongLong();
    // The blank set already holds EmpID 1, so a new row's id must be greater than 1.
    QVERIFY(first > 1);
    // Positional rebinding reuses the statement that was prepared once. The next id must follow on
    // directly: if first is 2, this row gets 3.
    insert.bindValue(0, QStringLiteral("李四"));
    insert.bindValue(1, 41);
    insert.bindValue(2, QStringLiteral("上海"));
    QVERIFY(insert.exec());
    QCOMPARE(insert.lastInsertId().toLongLong(), first + 1);

    QSqlQuery named(db);
    QVERIFY(named.prepare("UPDATE Employees SET Address = :address WHERE Age >= :age"));
    // The named values are bound in a different order from their placeholders, which tests that
    // binding goes by name.
    named.bindValue(":age", 30);
    named.bindValue(":address", QStringLiteral("广州"));
    QVERIFY(named.exec());
    // Exactly the two new rows (ages 30 and 41) must match, so no earlier row may have an age of
    // 30 or more.
    QCOMPARE(named.numRowsAffected(), 2);

    QSqlQuery read(db);
    // The alias checks that field names come from the result's columns, not from the table's.
    QVERIFY(read.prepare("SELECT EmpID AS id, Employee, Age, Telphone FROM Employees WHERE EmpID >= ? ORDER BY EmpID"));
    read.addBindValue(first);
    QVERIFY(read.exec());
    const QSqlRecord record = read.record();
    QCOMPARE(record.count(), 4);
    QCOMPARE(record.fieldName(0), QStringLiteral("id"));
    QCOMPARE(record.fieldName(1), QStringLiteral("Employee"));
    QVERIFY(read.next());
    QCOMPARE(read.value(1).toString(), QStringLiteral("张三"));
    QCOMPARE(read.value(2).toInt(), 30);
    // Telphone was never given a value, so it has to read back as null.
    QVERIFY(read.isNull(3));
    QVERIFY(read.next());
    QCOMPARE(read.value(1).toString(), QStringLiteral("李四"));
    QVERIFY(!read.next());
    // Going back runs the statement again.
    QVERIFY(read.first());
    QCOMPARE(read.value(0).toLongLong(), first);
    QVERIFY(read.seek(1));
    QCOMPARE(read.value(1).toString(), QStringLiteral("李四"));
    QVERIFY(read.last());
    // Two rows came back, so the last one is at index 1.
    QCOMPARE(read.at(), 1);
    QVERIFY(read.seek(0));
    QCOMPARE(read.value(2).toInt(), 30);

    // A refusal carries its kind and table through the QSqlError.
    QSqlQuery duplicate(db);
    QVERIFY(duplicate.prepare("INSERT INTO Employees(EmpID, Employee) VALUES (?, 'x')"));
    // Reusing an existing id breaks the key, so the insert fails on both engines.
    duplicate.addBindValue(first);
    QVERIFY(!duplicate.exec());
    const DbError refusal = DbError::of(duplicate.lastError());
    QCOMPARE(refusal.kind, DbError::Kind::Unique);
    QCOMPARE(refusal.table, QStringLiteral("Employees"));
    QCOMPARE(refusal.engine, server ? DbError::Engine::Postgres : DbError::Engine::Sqlite);

    QSqlQuery bad(db);
    // An unknown column is rejected when the query is prepared, before it ever runs.
    QVERIFY(!bad.prepare("SELECT NoSuchColumn FROM Employees"));
    QVERIFY(bad.lastError().isValid());
}

void TestPgDatabase::loginAdmitsTheAdministrator()
{
    Database db;
    QList<LoginUser> users;
    QString reason;
    // Login::connect opens `db` through the link and lists its users. The blank set holds only
    // one.
    QVERIFY2(Login::connect(db, link(), &users, &reason), qPrintable(reason));
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].UserName, QStringLiteral("管理员"));
    CurrentUser user;
    // The blank set's administrator is admitted with an empty password.
    QCOMPARE(Login::check(db, users[0].UserID, QString(), &user), Login::Verdict::Admitted);
    QCOMPARE(user.CurRole, QStringLiteral("系统管理员"));
    QCOMPARE(Login::check(db, users[0].UserID, QStringLiteral("x"), &user), Login::Verdict::WrongPassword);
}

void TestPgDatabase::transactionsCommitAndRollBack()
{
    Database db;
    QVERIFY(db.open(link()));
    const QString count = QStringLiteral("SELECT count(*) FROM Employees");
    const qlonglong before = db.scalar(count).toLongLong();
    {
        Transaction outer(db);
        QVERIFY2(outer.isActive(), qPrintable(db.lastError().text()));
        QVERIFY(db.exec("INSERT INTO Employees(Employee) VALUES ('a')"));
        {
            // A Transaction opened while another is active is nested inside it. Here the
            // savepoint's rollback discards 'b' but keeps 'a', so the count rises by one.
            Transaction inner(db);
            QVERIFY(inner.isActive());
            QVERIFY(db.exec("INSERT INTO Employees(Employee) VALUES ('b')"));
            // a refusal inside a savepoint leaves the enclosing transaction usable
            QVERIFY(!db.exec("INSERT INTO Employees(EmpID, Employee) VALUES (1, 'dup')"));
            inner.rollback();
        }
        QCOMPARE(db.scalar(count).toLongLong(), before + 1);
        // Committing the outer transaction is what makes 'a' permanent, so the count after the
        // block is still before + 1.
        QVERIFY(outer.commit());
    }
    QCOMPARE(db.scalar(count).toLongLong(), before + 1);
    {
        // `t` goes out of scope without a commit, so 'c' is rolled back and the count stays at
        // before + 1.
        Transaction t(db);
        QVERIFY(db.exec("INSERT INTO Employees(Employee) VALUES ('c')"));
    }
    QCOMPARE(db.scalar(count).toLongLong(), before + 1);
    {
        ReadTransaction read(db);
        QVERIFY(read.isActive());
        QCOMPARE(db.scalar(count).toLongLong(), before + 1);
        // Writing inside a ReadTransaction is refused.
        QVERIFY(!db.exec("INSERT INTO Employees(Employee) VALUES ('read only')"));
    }
    // Every guard has ended, so no transaction level is left open.
    QCOMPARE(db.transactionDepth(), 0);
}

void TestPgDatabase::secondWriterWaitsThenFailsAsBusy()
{
    Database first;
    Database second;
    QVERIFY(first.open(link()));
    QVERIFY(second.open(link()));
    // A 200 ms limit keeps the wait short before the second writer gives up as busy.
    QVERIFY(second.setBusyTimeout(200));
    const QString count = QStringLiteral("SELECT count(*) FROM Employees");
    const qlonglong before = second.scalar(count).toLongLong();
    {
        Transaction writing(first);
        QVERIFY(writing.isActive());
        QVERIFY(first.exec("INSERT INTO Employees(Employee) VALUES ('first')"));
        // The second writer cannot take the set while the first holds it, whatever it writes.
        Transaction waiting(second);
        QVERIFY(!waiting.isActive());
        QVERIFY(isBusy(second.lastError()));
        QCOMPARE(refusalMessage(second.lastError()), busyText());
        // The failed begin leaves no level open.
        QCOMPARE(second.transactionDepth(), 0);
        // It reads what was committed, and is not left in a broken transaction.
        QCOMPARE(second.scalar(count).toLongLong(), before);
        QVERIFY(writing.commit());
    }
    // Once the first writer has committed, the lock is free and the second one can take it.
    Transaction now(second);
    QVERIFY2(now.isActive(), qPrintable(second.lastError().text()));
    QVERIFY(second.exec("INSERT INTO Employees(Employee) VALUES ('second')"));
    QVERIFY(now.commit());
    // Both writers' rows are visible from the first connection: before + 2.
    QCOMPARE(first.scalar(count).toLongLong(), before + 2);
}

HEMU_PG_TEST_MAIN(TestPgDatabase)
#include "test_pgdatabase.moc"
