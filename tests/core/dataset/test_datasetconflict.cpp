// A dataset's edit or delete of a row another connection changed or deleted since it was
// read is refused inside the write, and the row is read again; nothing is written.
#include "datasetfixture.h"

using namespace hemu;
using test::DatasetBooks;

// Qt Test runs each private slot as a test; staleRow runs once for each row that staleRow_data
// adds.
class TestDatasetConflict : public QObject
{
    Q_OBJECT
private slots:
    void staleRow_data();
    void staleRow();
    void hooksReadInsideTheWrite();
};

// Six cases: an edit or a delete, after the other connection changed a conflict field, changed a
// field outside the conflict list, or deleted the row; refused tells whether the write must end in
// Conflict.
void TestDatasetConflict::staleRow_data()
{
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<QString>("write");
    QTest::addColumn<bool>("refused");
    QTest::newRow("edit, conflict field changed") << "UPDATE Goods SET CostPrice = 7 WHERE GoodID = 1" << "edit" << true;
    // HardOrder is not among the conflict fields set in staleRow, so a change to it alone lets the
    // edit through.
    QTest::newRow("edit, other field changed") << "UPDATE Goods SET HardOrder = 9 WHERE GoodID = 1" << "edit" << false;
    QTest::newRow("edit, row deleted") << "DELETE FROM Goods WHERE GoodID = 1" << "edit" << true;
    QTest::newRow("delete, conflict field changed") << "UPDATE Goods SET CostPrice = 7 WHERE GoodID = 1" << "delete" << true;
    QTest::newRow("delete, row deleted") << "DELETE FROM Goods WHERE GoodID = 1" << "delete" << true;
    QTest::newRow("delete, other field changed") << "UPDATE Goods SET HardOrder = 9 WHERE GoodID = 1" << "delete" << false;
}

void TestDatasetConflict::staleRow()
{
    QFETCH(QString, otherChange);
    QFETCH(QString, write);
    QFETCH(bool, refused);
    DatasetBooks books;
    books.addGoods();
    TableDataset goods(books.db, "Goods", "Goods");
    // Only these columns are compared with the file when writing, which is why a change to
    // HardOrder alone is not a conflict.
    goods.setConflictFields({"CostPrice", "Description"});
    int conflicts = 0;
    // The hook must run once for each refused write, with the error's text equal to the dataset's
    // conflict text, and only after the write's transaction has ended, so the depth is 0.
    goods.hooks().onConflict = [&](Dataset &ds, const DatasetError &e) {
        ++conflicts;
        QCOMPARE(e.message(), ds.conflictText());
        QCOMPARE(books.db.transactionDepth(), 0);
    };
    QVERIFY(goods.open().ok());
    QVERIFY(goods.locate("GoodID", 1));

    // A second connection to the same file stands for another program changing the row after goods
    // has read it.
    Database other;
    QVERIFY(other.open(books.set.path()));
    QVERIFY(other.exec(otherChange));
    const QString goodsRows = "SELECT GoodID, Description, CostPrice, HardOrder FROM Goods ORDER BY GoodID";
    // A snapshot of the table after the other change; a refused write must leave it exactly the
    // same.
    const QString before = books.rowsText(goodsRows);
    QVERIFY(!before.isEmpty());

    DatasetError e;
    if (write == "edit") {
        QVERIFY(goods.edit().ok());
        QVERIFY(goods.setValue("Description", "Pear").ok());
        e = goods.post();
    } else {
        e = goods.remove();
    }
    QCOMPARE(e.code() == DatasetError::Code::Conflict, refused);
    QCOMPARE(conflicts, refused ? 1 : 0);
    if (refused) {
        QVERIFY(e.isReported());
        QCOMPARE(goods.state(), Dataset::State::Browse);
        QCOMPARE(books.rowsText(goodsRows), before);
        // The view shows the row as the file holds it now, or no longer shows it.
        const QVariant stored = books.scalar("SELECT CostPrice FROM Goods WHERE GoodID = 1");
        // If the row was deleted, the scalar is invalid and locate must fail; otherwise the view
        // must hold the stored CostPrice, which is 7 in the cases that changed it.
        QCOMPARE(goods.locate("GoodID", 1), stored.isValid());
        if (stored.isValid())
            QCOMPARE(goods.value("CostPrice").toDouble(), stored.toDouble());
    } else {
        QVERIFY(e.ok());
    }
}

// Both begin hooks must run inside the write's transaction, so each records depth 1; the expected
// list {1, 1} means each ran exactly once.
void TestDatasetConflict::hooksReadInsideTheWrite()
{
    DatasetBooks books;
    books.addGoods();
    TableDataset goods(books.db, "Goods", "Goods");
    QList<int> depths;
    goods.hooks().onPostBegin = [&](Dataset &ds) {
        depths << books.db.transactionDepth();
        // A value set here is written with the row.
        return ds.setValue("HardOrder", 42);
    };
    goods.hooks().onDeleteBegin = [&](Dataset &) {
        depths << books.db.transactionDepth();
        // A Refused error returned here stops the delete before any row is removed.
        return DatasetError(DatasetError::Code::Refused, QString());
    };
    QVERIFY(goods.open().ok());
    QVERIFY(goods.locate("GoodID", 2));
    QVERIFY(goods.edit().ok());
    QVERIFY(goods.setValue("Description", "Banana").ok());
    QVERIFY(goods.post().ok());
    // The value set by the hook must reach both the file and the dataset's own copy of the row.
    QCOMPARE(books.scalar("SELECT HardOrder FROM Goods WHERE GoodID = 2").toInt(), 42);
    QCOMPARE(goods.value("HardOrder").toInt(), 42);
    // A refusal before the delete leaves the row.
    QVERIFY(goods.remove().isRefused());
    QCOMPARE(books.scalar("SELECT count(*) FROM Goods WHERE GoodID = 2").toInt(), 1);
    QCOMPARE(depths, QList<int>({1, 1}));
}

QTEST_GUILESS_MAIN(TestDatasetConflict)
#include "test_datasetconflict.moc"
