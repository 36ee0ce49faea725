// The server backend's contract, held side by side with the account-set file: the same
// statements give the same values, keys, counts and refusals on SQLite and on PostgreSQL, and a
// snapshot of a server set is a file with the same tables.
#include "core/db/pg/pgconnection.h"
#include "core/db/pg/pgschema.h"
#include "core/db/schemamodel.h"
#include "sides.h"
#include "support/pgtestdatabase.h"
#include "support/testsupport.h"

#include <QDate>
#include <QtTest>
#include <sqlite3.h>

using namespace hemu;
using namespace hemu::test;

class TestPgBackend : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void blankSetAsTheFileTemplate();
    void typesRoundTrip();
    void autoNumberKeys();
    void autoNumberAcrossConnections();
    void integerKeysTakeMaxPlusOne();
    void hiddenRowIdentity();
    void refusals_data();
    void refusals();
    void changedRowCounts();
    void namesAsTheSchemaSpellsThem();
    void placeholdersInQuotesAndComments();
    void manyRowsReadWhileOtherStatementsRun();
    void snapshotHoldsTheServerTables();
    void transactionsAndSavepoints();
    void numericResults();
    void compactAndMarks();
    void busyAndLostConnection();

private:
    /// Runs on both engines and checks they agree on rows, error kind, counts and key.
    Outcome both(const QByteArray &sql, const QVariantList &parameters = {});

    std::unique_ptr<TempAccountSet> m_file;
    std::unique_ptr<PgTestDatabase> m_database;
    std::unique_ptr<SqliteSide> m_sqlite;
    std::unique_ptr<PgSide> m_pg;
};

void TestPgBackend::init()
{
    m_file = std::make_unique<TempAccountSet>();
    m_database = std::make_unique<PgTestDatabase>();
    QVERIFY2(m_database->isValid(), qPrintable(m_database->error()));
    m_sqlite = std::make_unique<SqliteSide>(m_file->path());
    m_pg = std::make_unique<PgSide>(m_database->conninfo());
    QVERIFY2(m_pg->connection(), qPrintable(m_pg->openError().text));
}

void TestPgBackend::cleanup()
{
    m_pg.reset();
    m_sqlite.reset();
    m_database.reset();
    m_file.reset();
}

Outcome TestPgBackend::both(const QByteArray &sql, const QVariantList &parameters)
{
    const Outcome s = m_sqlite->run(sql, parameters);
    const Outcome p = m_pg->run(sql, parameters);
    const QString where = QString::fromUtf8(sql);
    [&] {
        QVERIFY2(s.error.kind == p.error.kind,
                 qPrintable(QStringLiteral("%1\n sqlite: %2\n pg: %3").arg(where, s.error.text, p.error.text)));
        QVERIFY2(s.rows == p.rows, qPrintable(where));
        QVERIFY2(s.changes == p.changes, qPrintable(QStringLiteral("%1: changes %2 / %3").arg(where).arg(s.changes).arg(p.changes)));
        QVERIFY2(s.lastInsertId == p.lastInsertId,
                 qPrintable(QStringLiteral("%1: last key %2 / %3").arg(where).arg(s.lastInsertId).arg(p.lastInsertId)));
    }();
    return p;
}

void TestPgBackend::blankSetAsTheFileTemplate()
{
    // Every table with the schema's columns and key, holding the blank file's rows (the
    // administrator's password hash is salted afresh for each template, so it is left out).
    DbError error;
    for (const SchemaModel::Table &table : SchemaModel::builtin().tables()) {
        QStringList columns;
        for (const SchemaModel::Column &c : table.columns)
            columns.append(c.name);
        QCOMPARE(m_pg->connection()->tableColumns(table.name, &error), columns);
        const QStringList key = table.integerKey >= 0 ? QStringList{columns[table.integerKey]} : QStringList();
        QCOMPARE(m_pg->connection()->primaryKey(table.name, &error), key);
        columns.removeAll(QStringLiteral("Password"));
        both(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columns.join(", "), table.name).toUtf8());
    }
    QVERIFY(!error.failed());
    const Outcome hash = m_pg->run("SELECT Password FROM psd WHERE UserID = 1");
    QVERIFY(hash.rows.value(0).value(0).toString().startsWith("$argon2id$"));
}

void TestPgBackend::typesRoundTrip()
{
    const QByteArray picture("\x00\x01\xff\xfe binary\x00", 12);
    both("INSERT INTO Catalogs(Catalog, Remark, Picture) VALUES (?, ?, ?)",
         {QStringLiteral("日用百货 \"引号\" 'x'"), QVariant(), picture});
    both("INSERT INTO Goods(Description, TaxRate, CostPrice, HardOrder, EnterDate, InUse) VALUES (?, ?, ?, ?, ?, ?)",
         {QStringLiteral("铅笔"), 0.17, -1234567.125, qlonglong(9007199254740993LL), QDate(2024, 2, 29), true});
    QVERIFY(!QTest::currentTestFailed());

    const Outcome catalogs = both("SELECT CataID, Catalog, Remark, Picture FROM Catalogs");
    QCOMPARE(catalogs.rows.size(), 1);
    QCOMPARE(catalogs.rows[0][0], QVariant(qlonglong(1)));
    QCOMPARE(catalogs.rows[0][1], QVariant(QStringLiteral("日用百货 \"引号\" 'x'")));
    QVERIFY(catalogs.rows[0][2].isNull());
    QCOMPARE(catalogs.rows[0][3], QVariant(picture));

    const Outcome goods = both("SELECT TaxRate, CostPrice, HardOrder, EnterDate, InUse, Sold, CustID FROM Goods");
    QCOMPARE(goods.rows.size(), 1);
    QCOMPARE(goods.rows[0][0].typeId(), QMetaType::Double);
    QCOMPARE(exact(goods.rows[0][0].toDouble()), exact(0.17));
    QCOMPARE(exact(goods.rows[0][1].toDouble()), exact(-1234567.125));
    QCOMPARE(goods.rows[0][2], QVariant(qlonglong(9007199254740993LL)));
    QCOMPARE(goods.rows[0][3], QVariant(QStringLiteral("2024-02-29")));
    QCOMPARE(goods.rows[0][4], QVariant(qlonglong(1)));
    QCOMPARE(goods.rows[0][5].toDouble(), 0.0); // the counters' default
    QCOMPARE(goods.rows[0][6], QVariant(qlonglong(0)));

    // Aggregates: a sum of integers stays an integer, of reals a real; a count is an integer.
    both("INSERT INTO Units(UnitID, Unit) VALUES (7, '个'), (8, '箱')");
    const Outcome sums = both("SELECT sum(UnitID), count(*), max(Unit), avg(UnitID) FROM Units");
    QCOMPARE(sums.rows[0][0], QVariant(qlonglong(15)));
    QCOMPARE(sums.rows[0][1], QVariant(qlonglong(2)));
    QCOMPARE(sums.rows[0][3].toDouble(), 7.5);
}

void TestPgBackend::autoNumberKeys()
{
    // A NULL key takes the next number, an explicit key moves the numbering past it, a deleted
    // number is never handed out again.
    Outcome o = both("INSERT INTO Catalogs(Catalog) VALUES ('a')");
    QCOMPARE(o.lastInsertId, 1);
    o = both("INSERT INTO Catalogs(CataID, Catalog) VALUES (10, 'b')");
    QCOMPARE(o.lastInsertId, 10);
    o = both("INSERT INTO Catalogs(CataID, Catalog) VALUES (NULL, 'c')");
    QCOMPARE(o.lastInsertId, 11);
    both("INSERT INTO Catalogs(CataID, Catalog) VALUES (5, 'below')");
    both("DELETE FROM Catalogs WHERE CataID = 11");
    o = both("INSERT INTO Catalogs(Catalog) VALUES ('d')");
    QCOMPARE(o.lastInsertId, 12);
    both("SELECT CataID, Catalog FROM Catalogs ORDER BY CataID");
    // The blank set's administrator is number 1; the next employee is 2 on both.
    o = both("INSERT INTO Employees(Employee) VALUES (:name)", {QStringLiteral("张三")});
    QCOMPARE(o.lastInsertId, 2);
    // A refused insert leaves the last key as it was.
    o = both("INSERT INTO RuKuDan(BookID) VALUES (NULL)");
    QCOMPARE(o.error.kind, DbError::Kind::NotNull);
    QCOMPARE(o.lastInsertId, 2);
}

void TestPgBackend::autoNumberAcrossConnections()
{
    // An explicit key moves the numbering for every connection at once; a second explicit key
    // on the same table waits for the first transaction, a numbered insert never does.
    DbError error;
    auto other = pg::PgConnection::open(m_database->conninfo(), &error);
    QVERIFY(other);
    QVERIFY(other->execute("BEGIN; INSERT INTO Catalogs(CataID, Catalog) VALUES (20, 'a')", &error));
    QCOMPARE(m_pg->run("INSERT INTO Catalogs(Catalog) VALUES ('b')").lastInsertId, 21);
    QVERIFY(m_pg->connection()->execute("SET lock_timeout = '20ms'", &error));
    QCOMPARE(m_pg->run("INSERT INTO Catalogs(CataID, Catalog) VALUES (30, 'c')").error.kind, DbError::Kind::Busy);
    QVERIFY(other->execute("COMMIT", &error));
    QVERIFY(!m_pg->run("INSERT INTO Catalogs(CataID, Catalog) VALUES (30, 'c')").error.failed());
    QCOMPARE(m_pg->run("INSERT INTO Catalogs(Catalog) VALUES ('d')").lastInsertId, 31);
}

void TestPgBackend::integerKeysTakeMaxPlusOne()
{
    // Units: the key is typed by the user; left out it is the largest plus one, reused once the
    // largest is deleted.
    QCOMPARE(both("INSERT INTO Units(Unit) VALUES ('个')").lastInsertId, 1);
    both("INSERT INTO Units(UnitID, Unit) VALUES (5, '箱')");
    QCOMPARE(both("INSERT INTO Units(UnitID, Unit) VALUES (NULL, '包')").lastInsertId, 6);
    both("DELETE FROM Units WHERE UnitID = 6");
    QCOMPARE(both("INSERT INTO Units(Unit) VALUES ('打')").lastInsertId, 6);
    QCOMPARE(both("INSERT INTO UserRoles(Role) VALUES ('临时')").lastInsertId, 4);
    both("SELECT UnitID, Unit FROM Units ORDER BY UnitID");
}

void TestPgBackend::hiddenRowIdentity()
{
    // Lines have no key of their own: the row identity numbers them, is readable as rowid,
    // and is no column of the table.
    QCOMPARE(both("INSERT INTO RuKuMx(TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 1, 7, 2.5, 4)").lastInsertId, 1);
    QCOMPARE(both("INSERT INTO RuKuMx(TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 2, 8, 3.5, 1)").lastInsertId, 2);
    both("UPDATE RuKuMx SET Qty = 9 WHERE rowid = ?", {2});
    both("SELECT rowid, TabID, GoodID, Qty FROM RuKuMx ORDER BY rowid");
    // A `*` brings in the schema's columns only, as on the file.
    const Outcome all = both("SELECT * FROM RuKuMx ORDER BY ItemNo");
    QCOMPARE(all.columns, (QStringList{"TabID", "ItemNo", "GoodID", "Price", "Qty"}));
    QCOMPARE(both("SELECT m.*, h.BookID FROM RuKuMx m LEFT JOIN RuKuDan h ON h.TabID = m.TabID").columns.size(), 6);
    QCOMPARE(both("SELECT *, rowid FROM DisplayStyle").columns.size(), 2);
    QCOMPARE(both("SELECT rowid, * FROM RuKuMx WHERE rowid > ?", {0}).columns.size(), 6);
    QCOMPARE(both("SELECT * FROM RuKuMx WHERE rowid = ?", {2}).columns.size(), 5);
    QCOMPARE(both("SELECT TabID, ItemNo, GoodID, Price, Qty, rowid FROM RuKuMx").columns.size(), 6);
    both("DELETE FROM RuKuMx WHERE rowid = 1");

    const QStringList declared = [] {
        QStringList names;
        for (const SchemaModel::Column &c : SchemaModel::builtin().table("RuKuMx")->columns)
            names.append(c.name);
        return names;
    }();
    DbError error;
    QCOMPARE(m_pg->connection()->tableColumns("RuKuMx", &error), declared);
    QCOMPARE(m_pg->connection()->tableColumns("rukumx", &error), declared);
    QVERIFY(!error.failed());
    QCOMPARE(m_pg->connection()->primaryKey("RuKuMx", &error), QStringList());
    QCOMPARE(m_pg->connection()->primaryKey("Goods", &error), QStringList{"GoodID"});
    QCOMPARE(m_pg->connection()->tableColumns("UserInfo", &error).mid(3), (QStringList{"闸帐月", "闸帐日", "结转时间"}));
    QCOMPARE(m_pg->connection()->tableColumns("NoSuchTable", &error), QStringList());
}

void TestPgBackend::refusals_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("constraint");
    const int unique = int(DbError::Kind::Unique);
    QTest::newRow("unique index") << QByteArray("INSERT INTO RuKuMx(TabID, GoodID) VALUES (1, 2)")
                                  << QByteArray("INSERT INTO RuKuMx(TabID, GoodID) VALUES (1, 2)") << unique << "RuKuMx"
                                  << QStringList{"TabID", "GoodID"} << QString();
    QTest::newRow("typed key") << QByteArray("INSERT INTO Units(UnitID, Unit) VALUES (3, 'a')")
                               << QByteArray("INSERT INTO Units(UnitID, Unit) VALUES (3, 'b')") << unique << "Units"
                               << QStringList{"UnitID"} << QString();
    QTest::newRow("invoice number") << QByteArray("INSERT INTO Invoices(TabID, invoice) VALUES (1, 'F1')")
                                    << QByteArray("UPDATE Invoices SET invoice = 'F1' WHERE 0 = 1; "
                                                  "INSERT INTO Invoices(TabID, invoice) VALUES (2, 'F1')")
                                           .split(';')
                                           .last()
                                           .trimmed()
                                    << unique << "Invoices" << QStringList{"invoice"} << QString();
    QTest::newRow("not null") << QByteArray() << QByteArray("INSERT INTO RuKuDan(BookID, CustID) VALUES (NULL, 1)")
                              << int(DbError::Kind::NotNull) << "RuKuDan" << QStringList{"BookID"} << QString();
    QTest::newRow("check") << QByteArray() << QByteArray("INSERT INTO ChuKuDan(BookID) VALUES ('   ')")
                           << int(DbError::Kind::Check) << QString() << QStringList() << "BookID_required";
}

void TestPgBackend::refusals()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, sql);
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, constraint);
    if (!setup.isEmpty())
        both(setup);
    const Outcome sqlite = m_sqlite->run(sql);
    const Outcome pg = m_pg->run(sql);
    for (const Outcome *o : {&sqlite, &pg}) {
        QCOMPARE(int(o->error.kind), kind);
        if (!table.isEmpty()) {
            QCOMPARE(o->error.table, table);
            QCOMPARE(o->error.columns, columns);
        }
        if (!constraint.isEmpty())
            QCOMPARE(o->error.constraint, constraint);
    }
    QCOMPARE(pg.error.engine, DbError::Engine::Postgres);
    QVERIFY(!pg.error.code.isEmpty());
    // The structured error survives the trip through QSqlError.
    const DbError carried = DbError::of(pg.error.toSqlError());
    QCOMPARE(carried.kind, pg.error.kind);
    QCOMPARE(carried.table, pg.error.table);
    QCOMPARE(carried.columns, pg.error.columns);
    QCOMPARE(carried.constraint, pg.error.constraint);
}

void TestPgBackend::changedRowCounts()
{
    both("INSERT INTO Areas(AreaName) VALUES ('华东'), ('华南'), ('华北')");
    QCOMPARE(both("UPDATE Areas SET AreaName = AreaName || '区' WHERE AreaID >= 2").changes, 2);
    QCOMPARE(both("SELECT * FROM Areas").changes, 2); // a query leaves the count alone
    QCOMPARE(both("DELETE FROM Areas WHERE AreaID > 100").changes, 0);
    QCOMPARE(both("DELETE FROM Areas").changes, 3);
}

void TestPgBackend::namesAsTheSchemaSpellsThem()
{
    both("INSERT INTO Goods(Description, TaxRate) VALUES ('笔', 0.1)");
    const Outcome s = m_sqlite->run("SELECT GoodID, goods.description, TaxRate AS Rate, count(*) AS Total, Picture "
                                    "FROM Goods, Catalogs WHERE 1 = 0 OR 1 = 1 GROUP BY GoodID, Description, TaxRate, Picture");
    const Outcome p = m_pg->run("SELECT GoodID, goods.description, TaxRate AS Rate, count(*) AS Total, Picture "
                                "FROM Goods, Catalogs WHERE 1 = 0 OR 1 = 1 GROUP BY GoodID, Description, TaxRate, Picture");
    QVERIFY2(!p.error.failed(), qPrintable(p.error.text));
    QCOMPARE(p.columns, (QStringList{"GoodID", "Description", "Rate", "Total", "Picture"}));
    QCOMPARE(p.declaredTypes, (QStringList{"INTEGER", "TEXT", "REAL", "", "BLOB"}));
    QCOMPARE(s.declaredTypes, p.declaredTypes);
    // Every column of a table read whole, in order, spelled as the schema does.
    const Outcome all = m_pg->run("SELECT * FROM UserInfo");
    QCOMPARE(all.columns, (QStringList{"id", "Name", "Address", "闸帐月", "闸帐日", "结转时间"}));
    QCOMPARE(m_pg->connection()->quoteIdentifier("GoodID"), QString("\"goodid\""));
    QCOMPARE(m_pg->run("SELECT " + m_pg->connection()->quoteIdentifier("GoodID").toUtf8() + " FROM Goods").rows.size(), 1);
    // The columns of a table are known again after a statement that changes the table,
    // however it runs, and after one rolled back.
    DbError error;
    ConnectionBackend &engine = *m_pg->connection();
    const int units = int(engine.tableInfo("Units", &error).size());
    QVERIFY(units > 0);
    QVERIFY(engine.execute("ALTER TABLE Units ADD COLUMN Extra text", &error));
    QCOMPARE(engine.tableInfo("Units", &error).size(), units + 1);
    QCOMPARE(engine.tableInfo("Units", &error).last().name, QString("extra"));
    QVERIFY(engine.execute("BEGIN", &error));
    auto drop = engine.prepare("ALTER TABLE Units DROP COLUMN Extra", &error);
    QVERIFY(drop);
    QVector<Cell> cells;
    QCOMPARE(drop->step(cells), StatementBackend::Step::Done);
    QCOMPARE(engine.tableInfo("Units", &error).size(), units);
    QVERIFY(engine.execute("ROLLBACK", &error));
    QCOMPARE(engine.tableInfo("Units", &error).size(), units + 1);
    QVERIFY(engine.tableInfo("NoSuchTable", &error).isEmpty());
}

void TestPgBackend::placeholdersInQuotesAndComments()
{
    const Outcome o = both("SELECT '?:x' || ? || ':y' /* ? :z */, -- ? :w\n :name || :name",
                           {QStringLiteral("甲"), QStringLiteral("乙")});
    QCOMPARE(o.rows, (QList<QVariantList>{{QStringLiteral("?:x甲:y"), QStringLiteral("乙乙")}}));
    // Parameters bound by name find their number through parameterName.
    DbError error;
    auto statement = m_pg->connection()->prepare("SELECT Unit FROM Units WHERE UnitID = :id OR Unit = :unit", &error);
    QVERIFY(statement);
    QCOMPARE(statement->parameterCount(), 2);
    QCOMPARE(statement->parameterName(1), QString(":id"));
    QCOMPARE(statement->parameterName(2), QString(":unit"));
    QVERIFY(!statement->bind(3, 1));
    // A caller that asks for no error text (a kept statement) gets nothing for SQL the server
    // rejects, and the connection goes on.
    QVERIFY(!m_pg->connection()->prepareKept("SELECT nonsense FROM", nullptr));
    QVERIFY(m_pg->connection()->prepare("SELECT 1", &error));
}

void TestPgBackend::manyRowsReadWhileOtherStatementsRun()
{
    const int count = 20000;
    both("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO GoodsInCusts(GoodID, CustID, PrevOnHand) SELECT i, i % 7, i * 0.5 FROM n",
         {count});
    DbError error;
    auto reader = m_pg->connection()->prepare("SELECT GoodID, PrevOnHand FROM GoodsInCusts ORDER BY GoodID", &error);
    auto writer = m_pg->connection()->prepare("UPDATE Goods SET Sold = Sold + 1 WHERE GoodID = ?", &error);
    QVERIFY(reader && writer);
    QVector<Cell> cells;
    qint64 sum = 0;
    int rows = 0;
    while (reader->step(cells) == StatementBackend::Step::Row) {
        QCOMPARE(cells[0].integer, rows + 1);
        sum += cells[0].integer;
        ++rows;
        if (rows % 5000 == 0) { // another statement in the middle of the read
            writer->reset();
            writer->bind(1, rows);
            QCOMPARE(writer->step(cells), StatementBackend::Step::Done);
            QCOMPARE(reader->columnCount(), 2);
        }
    }
    QVERIFY2(!reader->error().failed(), qPrintable(reader->error().text));
    QCOMPARE(rows, count);
    QCOMPARE(sum, qint64(count) * (count + 1) / 2);
    // Read again from the start after a reset, stopping half-way: the connection is free after,
    // and also after a statement that goes in the middle of its rows.
    reader->reset();
    QCOMPARE(reader->step(cells), StatementBackend::Step::Row);
    reader->reset();
    QCOMPARE(reader->step(cells), StatementBackend::Step::Row);
    reader.reset();
    QCOMPARE(m_pg->run("SELECT count(*) FROM GoodsInCusts").rows[0][0], QVariant(qlonglong(count)));
}

void TestPgBackend::snapshotHoldsTheServerTables()
{
    PgSide &pg = *m_pg;
    pg.run("INSERT INTO Catalogs(Catalog, Picture) VALUES ('文具', ?)", {QByteArray("\x01\x00\x02", 3)});
    pg.run("INSERT INTO Catalogs(CataID, Catalog) VALUES (40, '玩具')");
    pg.run("DELETE FROM Catalogs WHERE CataID = 40"); // the numbering stays past 40
    pg.run("INSERT INTO Goods(Description, CataID, TaxRate, EnterDate) VALUES ('铅笔', 1, 0.13, '2024-05-01')");
    pg.run("INSERT INTO RuKuMx(TabID, ItemNo, GoodID, Qty) VALUES (3, 1, 1, 2), (3, 2, 2, 5)");
    pg.run("DELETE FROM RuKuMx WHERE ItemNo = 1");
    pg.run("UPDATE UserInfo SET Name = '禾木商行', 闸帐月 = 3");

    const QString path = m_file->file("snapshot.xb");
    DbError error;
    QVERIFY2(pg.connection()->snapshotTo(path, &error), qPrintable(error.text));
    QCOMPARE(QDir(m_file->dir()).entryList(QStringList{"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    SqliteSide file(path);
    const Outcome marks = file.run("PRAGMA application_id");
    QCOMPARE(marks.rows[0][0], QVariant(qlonglong(0x48454D55)));

    for (const SchemaModel::Table &table : SchemaModel::builtin().tables()) {
        // Rows are found by the integer key, or by the row identity where there is none.
        QStringList columns;
        for (const SchemaModel::Column &c : table.columns)
            columns.append(c.name);
        const QString order = table.integerKey >= 0 ? table.columns[table.integerKey].name : QStringLiteral("rowid");
        if (table.integerKey < 0)
            columns.append(order);
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(", "), table.name, order).toUtf8();
        const Outcome inFile = file.run(sql);
        const Outcome onServer = pg.run(sql);
        QVERIFY2(!onServer.error.failed(), qPrintable(onServer.error.text));
        QVERIFY2(inFile.rows == onServer.rows, qPrintable(table.name));
    }
    // The file goes on numbering where the server set would.
    QCOMPARE(file.run("INSERT INTO Catalogs(Catalog) VALUES ('x')").lastInsertId, 41);
    QCOMPARE(pg.run("INSERT INTO Catalogs(Catalog) VALUES ('x')").lastInsertId, 41);

    // A second snapshot replaces the first whole.
    pg.run("DELETE FROM RuKuMx");
    QVERIFY2(pg.connection()->snapshotTo(path, &error), qPrintable(error.text));
    SqliteSide again(path);
    QCOMPARE(again.run("SELECT count(*) FROM RuKuMx").rows[0][0], QVariant(qlonglong(0)));
    QCOMPARE(again.run("SELECT max(CataID) FROM Catalogs").rows[0][0], QVariant(qlonglong(41)));
}

void TestPgBackend::transactionsAndSavepoints()
{
    // Transaction control as prepared statements and as plain commands; a refusal inside a
    // savepoint leaves the rest of the transaction standing.
    both("BEGIN");
    both("INSERT INTO Areas(AreaName) VALUES ('东')");
    both("SAVEPOINT line");
    const Outcome refused = both("INSERT INTO Units(UnitID, Unit) VALUES (1, 'a'), (1, 'b')");
    QCOMPARE(refused.error.kind, DbError::Kind::Unique);
    both("ROLLBACK TO line");
    both("RELEASE line");
    both("INSERT INTO Areas(AreaName) VALUES ('西')");
    both("COMMIT");
    QCOMPARE(both("SELECT AreaName FROM Areas ORDER BY AreaID").rows.size(), 2);
    QCOMPARE(both("SELECT count(*) FROM Units").rows[0][0], QVariant(qlonglong(0)));

    DbError error;
    QVERIFY(m_pg->connection()->execute("BEGIN; INSERT INTO Areas(AreaName) VALUES ('南'); ROLLBACK", &error));
    QCOMPARE(m_pg->run("SELECT count(*) FROM Areas").rows[0][0], QVariant(qlonglong(2)));
    QVERIFY(!m_pg->connection()->execute("INSERT INTO NoSuchTable VALUES (1)", &error));
    QCOMPARE(error.kind, DbError::Kind::Other);
    QCOMPARE(error.code, QString("42P01"));
}

void TestPgBackend::numericResults()
{
    // The server's numeric (a sum of integers, a cast) arrives as an integer when it has no
    // decimals, as a real otherwise, as the file gives it.
    const Outcome o = both("SELECT CAST(? AS NUMERIC), CAST(? AS NUMERIC), CAST(? AS NUMERIC), CAST(? AS NUMERIC)",
                           {"123456789012345678", "-12345.678", "0.0001", "-70000"});
    QCOMPARE(o.rows[0][0], QVariant(qlonglong(123456789012345678LL)));
    QCOMPARE(exact(o.rows[0][1].toDouble()), exact(-12345.678));
    QCOMPARE(exact(o.rows[0][2].toDouble()), exact(0.0001));
    QCOMPARE(o.rows[0][3], QVariant(qlonglong(-70000)));
}

void TestPgBackend::compactAndMarks()
{
    both("INSERT INTO Areas(AreaName) VALUES ('东')");
    DbError error;
    QVERIFY2(m_pg->connection()->compact(&error), qPrintable(error.text));
    qint32 applicationId = 0;
    int version = 0;
    QVERIFY(m_pg->connection()->readMeta(&applicationId, &version, &error));
    QCOMPARE(applicationId, 0x48454D55);
    QCOMPARE(version, 1);
}

void TestPgBackend::busyAndLostConnection()
{
    DbError error;
    auto other = pg::PgConnection::open(m_database->conninfo(), &error);
    QVERIFY(other);
    QVERIFY(other->execute("BEGIN; LOCK TABLE Goods IN EXCLUSIVE MODE", &error));
    QVERIFY(m_pg->connection()->execute("SET lock_timeout = '20ms'", &error));
    const Outcome blocked = m_pg->run("UPDATE Goods SET Sold = 1");
    QCOMPARE(blocked.error.kind, DbError::Kind::Busy);
    QVERIFY(other->execute("ROLLBACK", &error));

    // The server ends this connection: the next statement says the connection is lost.
    QVERIFY(other->execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()",
                           &error));
    const Outcome lost = m_pg->run("SELECT count(*) FROM Goods");
    QCOMPARE(lost.error.kind, DbError::Kind::ConnectionLost);
}

HEMU_PG_TEST_MAIN(TestPgBackend)
#include "test_pgbackend.moc"
