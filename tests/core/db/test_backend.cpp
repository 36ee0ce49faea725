// The engine boundary on an account-set file: rows read as cells in one step, the table
// descriptions, snapshots, row functions, and refusals made from structured errors alone.
#include "core/db/accountsetfiles.h"
#include "core/db/database.h"
#include "core/db/dberror.h"
#include "core/db/refusals.h"
#include "core/db/sqlstatement.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace hemu;

class TestBackend : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cellsOfARow_data();
    void cellsOfARow();
    void readingPastTheRow();
    void tableInfo();
    void changesAndInsertId();
    void snapshotOfAnOpenSet();
    void rowFunction();
    void keptStatementsAreLentOnce();
    void refusalsFromStructuredErrors_data();
    void refusalsFromStructuredErrors();

private:
    std::unique_ptr<test::TempAccountSet> m_set;
    std::unique_ptr<Database> m_db;
};

void TestBackend::init()
{
    m_set = std::make_unique<test::TempAccountSet>();
    m_db = std::make_unique<Database>();
    QVERIFY(m_db->open(m_set->path()));
}

void TestBackend::cleanup()
{
    m_db.reset();
    m_set.reset();
}

void TestBackend::cellsOfARow_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("text"); // Cell::toUtf8()
    QTest::newRow("integer") << "9007199254740993" << int(Cell::Type::Integer) << QVariant(qlonglong(9007199254740993LL))
                             << QByteArray("9007199254740993");
    QTest::newRow("real") << "2.5" << int(Cell::Type::Real) << QVariant(2.5) << QByteArray("2.5");
    QTest::newRow("whole real") << "3.0" << int(Cell::Type::Real) << QVariant(3.0) << QByteArray("3.0");
    QTest::newRow("text") << "'型号K'" << int(Cell::Type::Text) << QVariant(QStringLiteral("型号K")) << QByteArray("型号K");
    QTest::newRow("empty text") << "''" << int(Cell::Type::Text) << QVariant(QString("")) << QByteArray("");
    QTest::newRow("blob") << "x'00ff'" << int(Cell::Type::Blob) << QVariant(QByteArray("\x00\xff", 2)) << QByteArray("\x00\xff", 2);
    QTest::newRow("null") << "NULL" << int(Cell::Type::Null) << QVariant() << QByteArray();
}

void TestBackend::cellsOfARow()
{
    QFETCH(QString, expression);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, text);
    // The value between two others: every column of the row is read by the one step.
    SqlStatement st(*m_db, QStringLiteral("SELECT 7, %1, 'after'").arg(expression));
    QVERIFY(st.ok());
    QVERIFY(st.next());
    QCOMPARE(st.integer(0), 7);
    QCOMPARE(int(st.cell(1).type), type);
    QCOMPARE(st.column(1), value);
    QCOMPARE(st.cell(1).toUtf8(), text);
    QCOMPARE(st.cell(1).toUtf8().isNull(), type == int(Cell::Type::Null));
    QCOMPARE(st.column(2).toString(), QStringLiteral("after"));
    QCOMPARE(st.step(), SqlStatement::Step::Done);
}

void TestBackend::readingPastTheRow()
{
    SqlStatement st(*m_db, QStringLiteral("SELECT 'a', 2.5"));
    QVERIFY(st.next());
    QVERIFY(st.isNull(2)); // past the row's columns
    QCOMPARE(st.cell(0).toReal(), 0.0);
    QVERIFY(!st.next());
    // Past the last row nothing is left to read.
    QVERIFY(st.isNull(0));
    QVERIFY(!st.column(1).isValid());
    // A NULL or a number after a text in the same column keeps nothing of the text.
    SqlStatement rows(*m_db, QStringLiteral("SELECT 'abc' UNION ALL SELECT NULL UNION ALL SELECT 5"));
    QVERIFY(rows.next());
    QCOMPARE(rows.cell(0).bytes(), QByteArrayView("abc"));
    QVERIFY(rows.next());
    QVERIFY(rows.cell(0).bytes().isNull());
    QVERIFY(rows.next());
    QVERIFY(rows.cell(0).bytes().isEmpty());
    QCOMPARE(rows.cell(0).toUtf8(), QByteArray("5"));
    // Numbers read from text as SQLite reads them.
    SqlStatement numbers(*m_db, QStringLiteral("SELECT '12.5kg', ' 7', 'x'"));
    QVERIFY(numbers.next());
    QCOMPARE(numbers.real(0), 12.5);
    QCOMPARE(numbers.integer(1), 7);
    QCOMPARE(numbers.integer(2), 0);
}

void TestBackend::tableInfo()
{
    ConnectionBackend *backend = m_db->backend();
    QVERIFY(backend);
    QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE \"Odd \"\"Name\" (a INTEGER, b TEXT, c REAL, PRIMARY KEY (c, a))")));
    DbError error;
    const QString odd = QStringLiteral("Odd \"Name");
    QCOMPARE(backend->tableColumns(odd, &error), (QStringList{"a", "b", "c"}));
    QCOMPARE(backend->primaryKey(odd, &error), (QStringList{"c", "a"})); // in the key's order
    const QList<ConnectionBackend::Column> info = backend->tableInfo(odd, &error);
    QCOMPARE(info.size(), 3);
    QCOMPARE(info[1].name, QStringLiteral("b"));
    QCOMPARE(info[1].declaredType, QStringLiteral("TEXT"));
    QVERIFY(info[0].inKey && !info[1].inKey && info[2].inKey);
    QVERIFY(!error.failed());
    QCOMPARE(backend->primaryKey(QStringLiteral("Goods"), &error), QStringList{"GoodID"});
    QVERIFY(backend->tableInfo(QStringLiteral("NoSuchTable"), &error).isEmpty());
    // A quoted name reads back as the name.
    SqlStatement st(*m_db, QStringLiteral("SELECT count(*) FROM %1").arg(backend->quoteIdentifier(odd)));
    QVERIFY(st.next());
    QCOMPARE(st.integer(0), 0);
}

void TestBackend::changesAndInsertId()
{
    SqlStatement insert(*m_db, QStringLiteral("INSERT INTO Units(UnitID, Unit) VALUES (?, ?)"));
    QVERIFY(insert.bindAll({41, QStringLiteral("箱")}));
    QVERIFY(insert.run());
    QCOMPARE(m_db->lastInsertId(), 41);
    QCOMPARE(m_db->changes(), 1);
    SqlStatement update(*m_db, QStringLiteral("UPDATE Units SET Unit = ? WHERE UnitID = ?"));
    QVERIFY(update.bindAll({QStringLiteral("件"), 999}));
    QVERIFY(update.run());
    QCOMPARE(m_db->changes(), 0);
}

void TestBackend::snapshotOfAnOpenSet()
{
    Transaction tx(*m_db);
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Units(UnitID, Unit) VALUES (51, '桶')")));
    QVERIFY(tx.commit());
    // Written while the set is open and in WAL mode: the copy is one file, sound, with the row.
    const QString copy = m_set->file(QStringLiteral("copy.xb"));
    DbError error;
    QVERIFY(m_db->backend()->snapshotTo(copy, &error));
    QVERIFY(!QFile::exists(copy + QStringLiteral("-wal")));
    QVERIFY(AccountSetFiles::isSoundAccountSet(copy));
    Database other;
    QVERIFY(other.open(copy));
    QCOMPARE(other.scalar(QStringLiteral("SELECT Unit FROM Units WHERE UnitID = 51")).toString(), QStringLiteral("桶"));
    // A folder that is not there: refused with the reason, nothing written.
    QVERIFY(!m_db->backend()->snapshotTo(m_set->file(QStringLiteral("missing/copy.xb")), &error));
    QVERIFY(error.failed());
    QVERIFY(!error.text.isEmpty());
}

void TestBackend::rowFunction()
{
    ConnectionBackend *backend = m_db->backend();
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Units(UnitID, Unit) VALUES (61, '甲'), (62, NULL), (63, '丙')")));
    QList<QPair<qint64, QByteArray>> seen;
    QVERIFY(backend->setRowFunction("hemu_test_seen", [&](qint64 n, QByteArrayView text) {
        seen.append({n, text.toByteArray()});
    }));
    {
        SqlStatement st(*m_db, QStringLiteral("SELECT count(*) FROM Units WHERE UnitID > 60 AND hemu_test_seen(UnitID, Unit)"));
        QVERIFY(st.next());
        QCOMPARE(st.integer(0), 3); // the function answers 1: every row passes
    }
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0], (QPair<qint64, QByteArray>(61, QByteArray("甲"))));
    QVERIFY(seen[1].second.isEmpty());
    // Removed once no statement runs, the function is gone from the SQL.
    QVERIFY(backend->setRowFunction("hemu_test_seen", {}));
    SqlStatement again(*m_db, QStringLiteral("SELECT hemu_test_seen(1, 'a')"));
    QVERIFY(!again.ok());
    QCOMPARE(seen.size(), 3);
}

void TestBackend::keptStatementsAreLentOnce()
{
    const QByteArray sql = "SELECT 1";
    StatementBackend *first = m_db->leaseStatement(sql);
    QVERIFY(first);
    QVERIFY(!m_db->leaseStatement(sql)); // lent out
    QVector<Cell> cells;
    QCOMPARE(first->step(cells), StatementBackend::Step::Row);
    m_db->returnStatement(first);
    // Given back reset: it runs from its first row for the next user.
    StatementBackend *again = m_db->leaseStatement(sql);
    QCOMPARE(again, first);
    QCOMPARE(again->step(cells), StatementBackend::Step::Row);
    m_db->returnStatement(again);
    // A statement lent when the connection closes is not touched when it comes back.
    StatementBackend *open = m_db->leaseStatement(sql);
    QVERIFY(open);
    m_db->close();
    m_db->returnStatement(open);
    QVERIFY(!m_db->leaseStatement(sql));
}

void TestBackend::refusalsFromStructuredErrors_data()
{
    // Errors as another engine reports them: kind, table, columns or constraint, and words that
    // are not SQLite's. The refusal comes from the structure alone.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("constraint");
    QTest::addColumn<QString>("message");
    const int unique = int(DbError::Kind::Unique), notNull = int(DbError::Kind::NotNull), check = int(DbError::Kind::Check);
    QTest::newRow("goods code") << unique << "goods" << QStringList{"goodid"} << "goods_pkey" << "代码重复，请重新录入。";
    QTest::newRow("unit code") << unique << "Units" << QStringList{"UnitID"} << "" << "代码重复，请重新录入。";
    QTest::newRow("user") << unique << "psd" << QStringList{"UserID"} << "" << "数据库:禁止重复。";
    QTest::newRow("goods twice on a bill") << unique << "ChuKuMx" << QStringList{"TabID", "GoodID"} << ""
                                           << "数据库:禁止单据中重复出现相同品名型号。";
    QTest::newRow("goods then bill is another key") << unique << "ChuKuMx" << QStringList{"GoodID", "TabID"} << "" << "";
    QTest::newRow("no book") << notNull << "DiaoBoDan" << QStringList{"BookID"} << "" << "数据库:要求原始凭证。";
    QTest::newRow("blank book") << check << "RuKuDan" << QStringList{} << "bookid_required" << "数据库:要求原始凭证。";
    QTest::newRow("invoice number") << unique << "Invoices" << QStringList{"invoice"} << "" << "数据库:发票号已经存在，本发票号重复，请重新录入。";
    QTest::newRow("busy") << int(DbError::Kind::Busy) << "" << QStringList{} << "" << busyText();
    QTest::newRow("other table") << unique << "Customers" << QStringList{"CustID"} << "" << "";
    QTest::newRow("other check") << check << "Goods" << QStringList{} << "price_positive" << "";
}

void TestBackend::refusalsFromStructuredErrors()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, constraint);
    QFETCH(QString, message);
    DbError e;
    e.kind = DbError::Kind(kind);
    e.engine = DbError::Engine::Postgres;
    e.table = table;
    e.columns = columns;
    e.constraint = constraint;
    e.text = QStringLiteral("重复键违反唯一约束");
    e.code = QStringLiteral("23505");
    QCOMPARE(refusalMessage(e), message);
    // Carried through a QSqlError, as the datasets and rules pass errors on.
    const QSqlError carried = e.toSqlError();
    QCOMPARE(refusalMessage(carried), message);
    QCOMPARE(isBusy(carried), e.kind == DbError::Kind::Busy);
}

QTEST_GUILESS_MAIN(TestBackend)
#include "test_backend.moc"
