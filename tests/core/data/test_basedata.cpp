// The master-data rules of BaseData: delete guards, defaults of new rows, the unit key
// change, refused posts, the marking of idle goods and the goods search.
#include "datamodulesfixture.h"
#include "support/portablesql.h"

#include <QtTest>

using namespace hemu;

namespace {
// Text shown when a delete is refused because the row is still referenced. Prompts are compared
// verbatim against this, so its wording must match what BaseData shows.
const QString usedText = QStringLiteral("已经使用，不能删除！");
// Confirmation question shown before an allowed delete. The answer comes from the prompter's
// queue, and the row goes only if the answer is yes.
const QString askText = QStringLiteral("确实要删除吗？");
// Text shown when a posted Goods or Units key collides with an existing code.
const QString duplicateCode = QStringLiteral("代码重复，请重新录入。");
// Text shown when a psd row would repeat an existing UserID.
const QString duplicateUser = QStringLiteral("数据库:禁止重复。");

// Two categories, areas, units (3 and 4), vendors, customers, a second employee with a
// user, and goods 1 and 2 (unit 3) and 3 (unit 4). No bills, no customer stock.
const QStringList masterRows = {
    "INSERT INTO Catalogs (CataID, Catalog) VALUES (1, '五金'), (2, '电料')",
    "INSERT INTO Areas (AreaID, AreaName) VALUES (1, '城东'), (2, '城西')",
    "INSERT INTO Units (UnitID, Unit) VALUES (3, '个'), (4, '箱')",
    "INSERT INTO Vendors (VendorID, VendorName, AreaID) VALUES (1, '甲厂', 1), (2, '乙厂', 2)",
    "INSERT INTO Customers (CustID, CustName, AreaID) VALUES (1, '一店', 1), (2, '二店', 2)",
    "INSERT INTO Departments (CustID, Department) VALUES (2, '业务部')",
    "INSERT INTO Employees (EmpID, DeptID, Employee) VALUES (2, 2, '张三')",
    "INSERT INTO psd (UserID, Password, RoleID) VALUES (2, '', 2)",
    "INSERT INTO Goods (GoodID, Description, CataID, UnitID) VALUES (1, '螺丝', 1, 3), (2, '螺母', 2, 3), (3, '电线', 2, 4)",
};
} // namespace

// Data-driven tests of BaseData run through a DataModules object. init creates a new one before
// each test function and data row, and cleanup drops it afterwards, so datasets, prompter queue
// and seeded rows never carry over between rows.
class TestBaseData : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and, for data-driven tests, before every data
    // row.
    void init();
    // Runs after every row, so a failing row still releases its DataModules.
    void cleanup();

    void deleteGuards_data();
    void deleteGuards();
    void deletedMasterLeavesEmptyLookup_data();
    void deletedMasterLeavesEmptyLookup();

    void newGoodsCode_data();
    void newGoodsCode();
    void newGoodsTakesCurrentCategoryAndUnit();
    void newRowTakesCurrentMaster_data();
    void newRowTakesCurrentMaster();
    void postedGoodsShowInOtherViews();

    void unitKeyChangeRepointsGoods();
    void unitPostsLeaveGoods_data();
    void unitPostsLeaveGoods();
    void unitKeyChangeToExistingKeyRefused();
    void unitKeyChangeIsOneTransaction();

    void refusedPosts_data();
    void refusedPosts();

    void markZeroGoods_data();
    void markZeroGoods();

    void filterGoods_data();
    void filterGoods();
    void filterMarksSharedByGoodsViews();

private:
    // Seeds the given SQL rows and then opens all tables. Every test calls it before touching a
    // dataset.
    void open(const QStringList &rows);
    // Reads Goods straight from the connection, not through a Dataset, so it shows what is stored
    // rather than what a view caches. Ordered by GoodID so it compares directly with literal
    // lists; after unit 3 is renamed to 5, goodsOnUnit(5) gives {1, 2}.
    QList<int> goodsOnUnit(int unitId)
    {
        QList<int> ids;
        // The unit id is bound as a parameter, not spliced into the SQL text.
        QSqlQuery q = m_m->base.MyADOCnn().query("SELECT GoodID FROM Goods WHERE UnitID = ? ORDER BY GoodID", {unitId});
        q.exec();
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // Owned here and recreated for each row; null between cleanup and the next init.
    std::unique_ptr<test::DataModules> m_m;
};

void TestBaseData::init()
{
    // A new DataModules for each row; nothing from a previous row is visible.
    m_m = std::make_unique<test::DataModules>();
}

void TestBaseData::cleanup()
{
    // Destroying the DataModules here also drops the prompter texts and any pending dataset state
    // of the row.
    m_m.reset();
}

void TestBaseData::open(const QStringList &rows)
{
    // The rows are inserted before the tables are opened, so the opened datasets load them.
    m_m->exec(rows);
    const QString failure = m_m->openTables();
    // openTables reports failure as a non-empty message, which becomes the test's failure text.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Clears prompts raised while opening, so later comparisons of texts see only the prompts
    // caused by the test's own steps.
    m_m->prompter.clear();
}

// ---- delete guards -------------------------------------------------------------------

void TestBaseData::deleteGuards_data()
{
    // Extra inserts appended to masterRows, for the references that should or should not block the
    // delete.
    QTest::addColumn<QStringList>("rows");       // besides masterRows
    // Name as resolved by DataModules::dataset, e.g. "Goods", "Custs", "tab.Goods".
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<int>("key");
    // Queued before remove. It is read only if the confirmation is actually asked, so refused rows
    // never consume it.
    QTest::addColumn<bool>("answer");            // to the delete question
    // The full ordered list of prompts. A refused delete must show usedText alone and never ask
    // first.
    QTest::addColumn<QStringList>("texts");      // every message shown
    QTest::addColumn<bool>("deleted");
    // Appended to "SELECT count(*) FROM", so it holds the table and WHERE clause. The count must
    // be 0 after a delete and 1 otherwise.
    QTest::addColumn<QString>("table");          // where the row must be gone (or stay)

    // For rows that need nothing beyond masterRows.
    const QStringList none;
    // Bill header: %1 table, %2 CustID, %3 PersonID. For example,
    // bill.arg("RuKuDan").arg(1).arg(2) gives a stock-in bill with CustID 1 entered by person 2.
    const QString bill = "INSERT INTO %1 (TabID, BookID, CustID, PersonID) VALUES (1, 'X-1', %2, %3)";
    // Bill line: %1 table, %2 GoodID, always on bill 1 as item 1.
    const QString line = "INSERT INTO %1 (TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 1, %2, 1, 1)";

    // A GoodsInCusts row alone is enough to block deleting goods 1.
    QTest::newRow("goods only in customer stock: refused")
        << QStringList{"INSERT INTO GoodsInCusts (GoodID, CustID) VALUES (1, 1)"} << "Goods" << "GoodID" << 1 << true
        << QStringList{usedText} << false << "Goods WHERE GoodID = 1";
    // The stock-in line names goods 2, so goods 2 is blocked.
    QTest::newRow("goods on a stock-in line: refused")
        << QStringList{bill.arg("RuKuDan").arg(1).arg(1), line.arg("RuKuMx").arg(2)} << "Goods" << "GoodID" << 2 << true
        << QStringList{usedText} << false << "Goods WHERE GoodID = 2";
    QTest::newRow("goods on a delivery line: refused")
        << QStringList{bill.arg("DiaoBoDan").arg(1).arg(1), line.arg("DiaoBoMx").arg(1)} << "Goods" << "GoodID" << 1
        << true << QStringList{usedText} << false << "Goods WHERE GoodID = 1";
    QTest::newRow("goods on a receipt line: refused")
        << QStringList{bill.arg("ChuKuDan").arg(1).arg(1), line.arg("ChuKuMx").arg(3)} << "Goods" << "GoodID" << 3 << true
        << QStringList{usedText} << false << "Goods WHERE GoodID = 3";
    // The same line on goods 2 does not block goods 1. The check is per GoodID, not on any line
    // existing.
    QTest::newRow("goods used by another item's line only: asks, deletes")
        << QStringList{bill.arg("RuKuDan").arg(1).arg(1), line.arg("RuKuMx").arg(2)} << "Goods" << "GoodID" << 1 << true
        << QStringList{askText} << true << "Goods WHERE GoodID = 1";
    QTest::newRow("unused goods: asks, deletes") << none << "Goods" << "GoodID" << 1 << true << QStringList{askText} << true
                                                 << "Goods WHERE GoodID = 1";
    // Answering no keeps the row, and remove must then report a refusal, not a plain error.
    QTest::newRow("unused goods, answered No: kept") << none << "Goods" << "GoodID" << 1 << false << QStringList{askText}
                                                     << false << "Goods WHERE GoodID = 1";
    // InvoiceMx rows do not count as use of goods.
    QTest::newRow("goods only invoiced: asks, deletes")
        << QStringList{"INSERT INTO InvoiceMx (TabID, GoodID, paidqty) VALUES (1, 1, 1)"} << "Goods" << "GoodID" << 1 << true
        << QStringList{askText} << true << "Goods WHERE GoodID = 1";

    // Customer 1 has no bills and no stock, so exactly one question is asked and the row goes.
    QTest::newRow("customer without bills or stock: asks once, deletes")
        << none << "Custs" << "CustID" << 1 << true << QStringList{askText} << true << "Customers WHERE CustID = 1";
    QTest::newRow("customer with a delivery bill: refused")
        << QStringList{bill.arg("DiaoBoDan").arg(1).arg(1)} << "Custs" << "CustID" << 1 << true << QStringList{usedText}
        << false << "Customers WHERE CustID = 1";
    QTest::newRow("customer with a receipt bill: refused")
        << QStringList{bill.arg("ChuKuDan").arg(1).arg(1)} << "Custs" << "CustID" << 1 << true << QStringList{usedText}
        << false << "Customers WHERE CustID = 1";
    // GoodsInCusts row with CustID 2 blocks customer 2.
    QTest::newRow("customer holding stock: refused")
        << QStringList{"INSERT INTO GoodsInCusts (GoodID, CustID) VALUES (3, 2)"} << "Custs" << "CustID" << 2 << true
        << QStringList{usedText} << false << "Customers WHERE CustID = 2";
    // On stock-in bills the CustID column holds a vendor id, so it must not block customer 1.
    QTest::newRow("customer whose id is a vendor's on a stock-in bill: asks, deletes")
        << QStringList{bill.arg("RuKuDan").arg(1).arg(1)} << "Custs" << "CustID" << 1 << true << QStringList{askText}
        << true << "Customers WHERE CustID = 1";
    QTest::newRow("customer, answered No: kept")
        << none << "Custs" << "CustID" << 2 << false << QStringList{askText} << false << "Customers WHERE CustID = 2";

    // PersonID 2 on the bill blocks employee 2, on any of the three bill tables.
    QTest::newRow("employee who entered a stock-in bill: refused")
        << QStringList{bill.arg("RuKuDan").arg(1).arg(2)} << "Employees" << "EmpID" << 2 << true << QStringList{usedText}
        << false << "Employees WHERE EmpID = 2";
    QTest::newRow("employee who entered a delivery bill: refused")
        << QStringList{bill.arg("DiaoBoDan").arg(1).arg(2)} << "Employees" << "EmpID" << 2 << true
        << QStringList{usedText} << false << "Employees WHERE EmpID = 2";
    QTest::newRow("employee who entered a receipt bill: refused")
        << QStringList{bill.arg("ChuKuDan").arg(1).arg(2)} << "Employees" << "EmpID" << 2 << true << QStringList{usedText}
        << false << "Employees WHERE EmpID = 2";
    // This bill was entered by person 1, so employee 2 is still free to delete.
    QTest::newRow("employee without bills: asks, deletes")
        << QStringList{bill.arg("RuKuDan").arg(1).arg(1)} << "Employees" << "EmpID" << 2 << true << QStringList{askText}
        << true << "Employees WHERE EmpID = 2";

    // Invoices referencing vendor 1 do not block it.
    QTest::newRow("vendor only on invoices: asks, deletes")
        << QStringList{"INSERT INTO Invoices (TabID, invoice, vendorid) VALUES (9, 'F-1', 1)"} << "Vendors" << "VendorID"
        << 1 << true << QStringList{askText} << true << "Vendors WHERE VendorID = 1";
    QTest::newRow("vendor with a stock-in bill: refused")
        << QStringList{bill.arg("RuKuDan").arg(1).arg(1)} << "Vendors" << "VendorID" << 1 << true << QStringList{usedText}
        << false << "Vendors WHERE VendorID = 1";
    // A delivery bill's CustID 2 is a customer, so vendor 2 is not blocked by it.
    QTest::newRow("vendor whose id is a customer's on a delivery bill: asks, deletes")
        << QStringList{bill.arg("DiaoBoDan").arg(2).arg(1)} << "Vendors" << "VendorID" << 2 << true
        << QStringList{askText} << true << "Vendors WHERE VendorID = 2";

    // Goods 3 uses unit 4, so unit 4 is blocked.
    QTest::newRow("unit of goods: refused")
        << none << "Units" << "UnitID" << 4 << true << QStringList{usedText} << false << "Units WHERE UnitID = 4";
    QTest::newRow("unit without goods: asks, deletes")
        << QStringList{"INSERT INTO Units (UnitID, Unit) VALUES (7, '盒')"} << "Units" << "UnitID" << 7 << true
        << QStringList{askText} << true << "Units WHERE UnitID = 7";

    // Categories, areas and departments are not guarded. Goods 1 still references category 1, yet
    // it is deleted; the effect on views is checked in deletedMasterLeavesEmptyLookup.
    QTest::newRow("category still referenced: asks, deletes")
        << none << "Cata" << "CataID" << 1 << true << QStringList{askText} << true << "Catalogs WHERE CataID = 1";
    QTest::newRow("category, answered No: kept")
        << none << "Cata" << "CataID" << 1 << false << QStringList{askText} << false << "Catalogs WHERE CataID = 1";
    QTest::newRow("area still referenced: asks, deletes")
        << none << "Areas" << "AreaID" << 1 << true << QStringList{askText} << true << "Areas WHERE AreaID = 1";
    // The department master is keyed by the CustID column; employee 2's DeptID points at it.
    QTest::newRow("department still referenced: asks, deletes")
        << none << "Depart" << "CustID" << 2 << true << QStringList{askText} << true << "Departments WHERE CustID = 2";
    QTest::newRow("user: asks, deletes")
        << none << "Psd" << "UserID" << 2 << true << QStringList{askText} << true << "psd WHERE UserID = 2";
}

// Positions the dataset on the key, deletes with the queued answer, and checks prompts, result,
// dataset state, view count and stored count together.
void TestBaseData::deleteGuards()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, dataset);
    QFETCH(QString, keyField);
    QFETCH(int, key);
    QFETCH(bool, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, deleted);
    QFETCH(QString, table);

    open(masterRows + rows);
    // DataModules maps the row's name to the live Dataset; the reference stays valid until
    // cleanup.
    Dataset &ds = *m_m->dataset(dataset);
    // Count before the delete. For Goods from masterRows it is 3, and 2 is expected after deleting
    // goods 1.
    const int before = ds.recordCount();
    QVERIFY(ds.locate(keyField, key));
    // Must be queued before remove, because remove asks synchronously during the call.
    m_m->prompter.queueAnswer(answer);
    const DatasetError e = ds.remove();

    QCOMPARE(m_m->prompter.texts(), texts);
    QCOMPARE(e.ok(), deleted);
    if (!deleted)
        QVERIFY2(e.isRefused(), qPrintable(e.message())); // refused silently after its message
    // Both outcomes must leave the dataset in Browse, with no half-done delete pending.
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.recordCount(), deleted ? before - 1 : before);
    // locate must fail exactly when the row was deleted, so the view and the table agree.
    QCOMPARE(ds.locate(keyField, key), !deleted);
    // Checks the stored table, not just the view, so a delete that only hid the row would fail
    // here.
    QCOMPARE(m_m->count("SELECT count(*) FROM " + table), deleted ? 0 : 1);
    // The usage queries are left closed for the next test.
    for (Dataset *q : {m_m->base.GoodUsed, m_m->base.qTest})
        QVERIFY(!q->isOpen());
}

// Each row deletes a master record and then reads a lookup field in another view that showed the
// master's name.
void TestBaseData::deletedMasterLeavesEmptyLookup_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("masterKey");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("viewKey");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("before");

    // Deleting category 1 leaves goods 1, with CataID 1, showing an empty lkCata.
    QTest::newRow("category: goods master") << "Cata" << "CataID" << 1 << "Goods" << "GoodID" << 1 << "lkCata" << "五金";
    QTest::newRow("category: stock view") << "Cata" << "CataID" << 1 << "tab.Goods" << "GoodID" << 1 << "lkCataName" << "五金";
    QTest::newRow("category: goods lookup view") << "Cata" << "CataID" << 2 << "lkGoods" << "GoodID" << 3 << "lkCata" << "电料";
    QTest::newRow("category: stocktaking") << "Cata" << "CataID" << 2 << "GoodsCheck" << "GoodID" << 2 << "lkCataName" << "电料";
    QTest::newRow("area: customer") << "Areas" << "AreaID" << 1 << "Custs" << "CustID" << 1 << "lkArea" << "城东";
    QTest::newRow("area: vendor") << "Areas" << "AreaID" << 2 << "Vendors" << "VendorID" << 2 << "lkArea" << "城西";
    // Employee 2's DeptID 2 names department 2, so its Dept lookup goes blank.
    QTest::newRow("department: employee") << "Depart" << "CustID" << 2 << "Employees" << "EmpID" << 2 << "Dept" << "业务部";
}

void TestBaseData::deletedMasterLeavesEmptyLookup()
{
    QFETCH(QString, master);
    QFETCH(QString, masterKey);
    QFETCH(int, key);
    QFETCH(QString, view);
    QFETCH(QString, viewKey);
    QFETCH(int, row);
    QFETCH(QString, lookup);
    QFETCH(QString, before);

    open(masterRows);
    Dataset &v = *m_m->dataset(view);
    QVERIFY(v.locate(viewKey, row));
    // Checked first, so the empty text afterwards is proven to come from the delete.
    QCOMPARE(v.fieldByName(lookup).displayText(), before);

    Dataset &m = *m_m->dataset(master);
    QVERIFY(m.locate(masterKey, key));
    // No answer is queued, yet the delete goes through after askText: these masters have no usage
    // check.
    QVERIFY(m.remove().ok());
    QCOMPARE(m_m->prompter.texts(), QStringList{askText});

    // Located again after the delete, because the view may have been reloaded.
    QVERIFY(v.locate(viewKey, row));
    // The lookup becomes null rather than keeping the deleted name.
    QVERIFY(v.fieldByName(lookup).isNull());
    QCOMPARE(v.fieldByName(lookup).displayText(), QString());
    // Also checks the row and column display path, so a grid cell and a field editor agree.
    QCOMPARE(v.displayText(v.currentRow(), v.fieldIndex(lookup)), QString());
}

// ---- defaults of new rows --------------------------------------------------------------

void TestBaseData::newGoodsCode_data()
{
    // GoodIDs inserted before the table is opened.
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("deleteFirst"); // deleted through the dataset, 0 for none
    QTest::addColumn<int>("expected");

    // The new code is one more than the highest remaining GoodID, or 1 when there is none.
    QTest::newRow("empty table: 1") << QList<int>{} << 0 << 1;
    QTest::newRow("1..7: 8") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 0 << 8;
    // 1..7 with 7 deleted leaves max 6, so the next code is 7 again.
    QTest::newRow("1..7 with 7 deleted: 7 again") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 7 << 7;
    // {2, 5, 9} with 5 deleted leaves max 9, so the next code is 10; the gaps at 1, 3 and 5 stay.
    QTest::newRow("gaps are not filled") << QList<int>{2, 5, 9} << 5 << 10;
    // {1} with 1 deleted leaves an empty table, so the next code is 1.
    QTest::newRow("last item deleted from a table of one: 1") << QList<int>{1} << 1 << 1;
}

void TestBaseData::newGoodsCode()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, deleteFirst);
    QFETCH(int, expected);

    QStringList rows;
    // Each seeded row gets a description so the row is valid.
    for (int id : existing)
        rows << QString("INSERT INTO Goods (GoodID, Description) VALUES (%1, '货%1')").arg(id);
    open(rows);
    Dataset &goods = *m_m->base.Goods;
    if (deleteFirst) {
        QVERIFY(goods.locate("GoodID", deleteFirst));
        QVERIFY(goods.remove().ok());
    }
    // append assigns the code at once, before any post.
    QVERIFY(goods.append().ok());
    QCOMPARE(goods.value("GoodID").toInt(), expected);
    QVERIFY(goods.setValue("Description", "新货").ok());
    const DatasetError e = goods.post();
    QVERIFY2(e.ok(), qPrintable(e.message()));
    // Read from the table by the expected code, proving the row was stored under it.
    QCOMPARE(m_m->scalar("SELECT Description FROM Goods WHERE GoodID = ?", {expected}).toString(), QString("新货"));
    // Post keeps the code that append chose and does not renumber it.
    QCOMPARE(goods.value("GoodID").toInt(), expected);
}

// masterRows holds goods 1..3, so the new item gets code 4.
void TestBaseData::newGoodsTakesCurrentCategoryAndUnit()
{
    open(masterRows);
    // Positioning the Cata and Units masters is what chooses the defaults of the new goods row.
    QVERIFY(m_m->base.Cata->locate("CataID", 2));
    QVERIFY(m_m->base.Units->locate("UnitID", 4));
    Dataset &goods = *m_m->base.Goods;
    QVERIFY(goods.append().ok());
    QCOMPARE(goods.value("CataID").toInt(), 2);
    QCOMPARE(goods.value("UnitID").toInt(), 4);
    // CustID defaults to 0, not null.
    QCOMPARE(goods.value("CustID"), QVariant(0));
    QCOMPARE(goods.value("GoodID").toInt(), 4);
    QVERIFY(!goods.isModified()); // defaults are not the user's changes
    QVERIFY(goods.setValue("Description", "开关").ok());
    QVERIFY(goods.post().ok());
    // The three columns are concatenated to check them in one query: "2/4/0".
    QCOMPARE(m_m->scalar("SELECT CataID || '/' || UnitID || '/' || CustID FROM Goods WHERE GoodID = 4").toString(),
             QString("2/4/0"));
    // Lookups resolve right after post, with no explicit refresh.
    QCOMPARE(goods.fieldByName("lkCata").displayText(), QString("电料"));
    QCOMPARE(goods.fieldByName("Unit").displayText(), QString("箱"));
}

void TestBaseData::newRowTakesCurrentMaster_data()
{
    // The master dataset whose current row supplies the default.
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("masterKey");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    // A field set to "新" so the posted row can be found without knowing its key.
    QTest::addColumn<QString>("nameField");

    QTest::newRow("customer: current area") << "Areas" << "AreaID" << 2 << "Custs" << "AreaID" << "CustName";
    // Another current area than the first row, showing the default follows the master's current
    // row and is not fixed.
    QTest::newRow("customer: other area") << "Areas" << "AreaID" << 1 << "Custs" << "AreaID" << "CustName";
    QTest::newRow("vendor: current area") << "Areas" << "AreaID" << 2 << "Vendors" << "AreaID" << "VendorName";
    QTest::newRow("employee: current department") << "Depart" << "CustID" << 2 << "Employees" << "DeptID" << "Employee";
    QTest::newRow("employee: other department") << "Depart" << "CustID" << 1 << "Employees" << "DeptID" << "Employee";
}

void TestBaseData::newRowTakesCurrentMaster()
{
    QFETCH(QString, master);
    QFETCH(QString, masterKey);
    QFETCH(int, current);
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QString, nameField);

    open(masterRows);
    QVERIFY(m_m->dataset(master)->locate(masterKey, current));
    Dataset &ds = *m_m->dataset(dataset);
    // The default is applied by append itself, before any field is typed.
    QVERIFY(ds.append().ok());
    QCOMPARE(ds.value(field).toInt(), current);
    QVERIFY(ds.setValue(nameField, "新").ok());
    QVERIFY(ds.post().ok());
    // Found by the name field, since the new row's key is not known here.
    QCOMPARE(m_m->scalar(QString("SELECT %1 FROM %2 WHERE %3 = '新'").arg(field, ds.tableName(), nameField)).toInt(), current);
}

void TestBaseData::postedGoodsShowInOtherViews()
{
    // The bill line names GoodID 4, which does not exist yet. The item appended below gets 4, the
    // max of 3 plus one, and the line then resolves.
    open(masterRows + QStringList{"INSERT INTO RuKuDan (TabID, BookID) VALUES (1, 'RK-1')",
                                  "INSERT INTO RuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 1, 4, 1, 1)"});
    Dataset &goods = *m_m->base.Goods;
    QVERIFY(goods.locate("GoodID", 2));
    // An edit of goods 2 and an append, both posted, are checked together in the other views.
    QVERIFY(goods.edit().ok());
    QVERIFY(goods.setValue("Description", "六角螺母").ok());
    QVERIFY(goods.post().ok());
    QVERIFY(goods.append().ok());
    QVERIFY(goods.setValue("Description", "插座").ok());
    QVERIFY(goods.post().ok());

    // lkGoods sees both the renamed and the new item without the test refreshing it.
    QCOMPARE(m_m->base.lkGoods->lookup({"GoodID"}, {2}, "Description").toString(), QString("六角螺母"));
    QCOMPARE(m_m->base.lkGoods->lookup({"GoodID"}, {4}, "Description").toString(), QString("插座"));
    // The stock view sees them too.
    QCOMPARE(m_m->tab.Goods->lookup({"GoodID"}, {4}, "Description").toString(), QString("插座"));
    QCOMPARE(m_m->tab.Goods->lookup({"GoodID"}, {2}, "Description").toString(), QString("六角螺母"));
    // A bill line of the new item finds its name.
    QCOMPARE(m_m->tab.RuKuMx->fieldByName("Description").displayText(), QString("插座"));
}

// ---- unit key change -------------------------------------------------------------------

void TestBaseData::unitKeyChangeRepointsGoods()
{
    // Renames unit 3 to 5 through the Units dataset; BaseData moves goods 1 and 2 along.
    open(masterRows);
    Dataset &goods = *m_m->base.Goods;
    // Goods is positioned on goods 2 first, so the test can check that repointing keeps it on that
    // row.
    QVERIFY(goods.locate("GoodID", 2));
    Dataset &units = *m_m->base.Units;
    QVERIFY(units.locate("UnitID", 3));
    QVERIFY(units.edit().ok());
    QVERIFY(units.setValue("UnitID", 5).ok());
    const DatasetError e = units.post();
    QVERIFY2(e.ok(), qPrintable(e.message()));
    // A key change that goes through raises no prompt.
    QVERIFY(m_m->prompter.texts().isEmpty());

    // Unit 3 is empty, goods 1 and 2 moved to 5, and goods 3 stayed on unit 4.
    QCOMPARE(goodsOnUnit(3), QList<int>{});
    QCOMPARE(goodsOnUnit(5), (QList<int>{1, 2}));
    QCOMPARE(goodsOnUnit(4), QList<int>{3});
    QCOMPARE(m_m->count("SELECT count(*) FROM Units WHERE UnitID = 3"), 0);
    // The unit's name moved with its key.
    QCOMPARE(m_m->scalar("SELECT Unit FROM Units WHERE UnitID = 5").toString(), QString("个"));

    // Every open goods view shows the new key at once; the master stays on its row.
    QCOMPARE(goods.value("GoodID").toInt(), 2);
    // The open Goods view shows the new key without being repositioned.
    QCOMPARE(goods.value("UnitID").toInt(), 5);
    QCOMPARE(goods.fieldByName("Unit").displayText(), QString("个"));
    // Every goods view loaded before the change shows no row left on unit 3.
    for (Dataset *view : {m_m->base.Goods, m_m->base.lkGoods, m_m->tab.Goods}) {
        QVERIFY2(!view->locate("UnitID", 3), qPrintable(view->name()));
        // Sorted, because the order of the two lookups does not matter; both must read 5.
        QCOMPARE(test::DataModules::sorted(QList<int>{view->lookup({"GoodID"}, {1}, "UnitID").toInt(),
                                                       view->lookup({"GoodID"}, {2}, "UnitID").toInt()}),
                 (QList<int>{5, 5}));
    }
    // The stock view's unit lookup resolves through the new key.
    QVERIFY(m_m->tab.Goods->locate("GoodID", 1));
    QCOMPARE(m_m->tab.Goods->fieldByName("lkUnit").displayText(), QString("个"));
}

void TestBaseData::unitPostsLeaveGoods_data()
{
    QTest::addColumn<int>("editUnit");   // 0: no edit
    QTest::addColumn<QString>("newName");
    QTest::addColumn<int>("newKey");     // 0: key kept
    QTest::addColumn<bool>("cancelEdit");
    QTest::addColumn<int>("appendKey");  // 0: no new unit

    // A name change alone must not touch goods.
    QTest::newRow("name changed") << 3 << "只" << 0 << false << 0;
    // A new unit 5 must not draw goods to it.
    QTest::newRow("new unit") << 0 << QString() << 0 << false << 5;
    // Key typed as 5, then cancelled, then unit 6 appended: the cancelled change must not be
    // applied by the later post.
    QTest::newRow("key change cancelled, then a new unit") << 3 << QString() << 5 << true << 6;
    // Setting the key to its own value neither repoints goods nor counts as a duplicate code.
    QTest::newRow("key typed back to its old value") << 3 << QString() << 3 << false << 0;
}

void TestBaseData::unitPostsLeaveGoods()
{
    QFETCH(int, editUnit);
    QFETCH(QString, newName);
    QFETCH(int, newKey);
    QFETCH(bool, cancelEdit);
    QFETCH(int, appendKey);

    open(masterRows);
    Dataset &units = *m_m->base.Units;
    if (editUnit) {
        QVERIFY(units.locate("UnitID", editUnit));
        QVERIFY(units.edit().ok());
        if (!newName.isEmpty())
            QVERIFY(units.setValue("Unit", newName).ok());
        if (newKey)
            QVERIFY(units.setValue("UnitID", newKey).ok());
        // Both cancel and post must succeed here.
        QVERIFY(cancelEdit ? units.cancel().ok() : units.post().ok());
    }
    if (appendKey) {
        QVERIFY(units.append().ok());
        QVERIFY(units.setValue("UnitID", appendKey).ok());
        QVERIFY(units.setValue("Unit", "新").ok());
        QVERIFY(units.post().ok());
        // The appended unit is stored.
        QCOMPARE(m_m->count("SELECT count(*) FROM Units WHERE UnitID = ?", {appendKey}), 1);
    }
    // None of these cases raises a prompt.
    QVERIFY(m_m->prompter.texts().isEmpty());
    QCOMPARE(goodsOnUnit(3), (QList<int>{1, 2}));
    QCOMPARE(goodsOnUnit(4), QList<int>{3});
}

// Changing unit 3 to the existing key 4 is refused, and goods stay where they were.
void TestBaseData::unitKeyChangeToExistingKeyRefused()
{
    open(masterRows);
    Dataset &units = *m_m->base.Units;
    QVERIFY(units.locate("UnitID", 3));
    QVERIFY(units.edit().ok());
    QVERIFY(units.setValue("UnitID", 4).ok());
    // The result is ignored; the outcome is judged by the prompt, the state and the stored rows.
    units.post();
    QCOMPARE(m_m->prompter.texts(), QStringList{duplicateCode});
    QCOMPARE(units.state(), Dataset::State::Browse); // the pending change is cancelled
    // Both keys are still in the view: the refused key did not replace unit 3.
    QCOMPARE(test::DataModules::sorted(test::DataModules::ints(units, "UnitID")), (QList<int>{3, 4}));
    QCOMPARE(goodsOnUnit(3), (QList<int>{1, 2}));
    QCOMPARE(goodsOnUnit(4), QList<int>{3});
    // The goods view still shows unit 3 for goods 1.
    QVERIFY(m_m->base.Goods->locate("GoodID", 1));
    QCOMPARE(m_m->base.Goods->value("UnitID").toInt(), 3);

    // The refused edit leaves nothing behind: the next key change moves only its own goods.
    m_m->prompter.clear();
    // Unit 4 changed to 8 moves only goods 3, so no pending key from the refused edit was applied.
    QVERIFY(units.locate("UnitID", 4));
    QVERIFY(units.edit().ok());
    QVERIFY(units.setValue("UnitID", 8).ok());
    QVERIFY(units.post().ok());
    QCOMPARE(goodsOnUnit(3), (QList<int>{1, 2}));
    QCOMPARE(goodsOnUnit(8), QList<int>{3});
}

// A trigger refuses moving goods 2, so the unit change fails as a whole and can be posted again
// later.
void TestBaseData::unitKeyChangeIsOneTransaction()
{
    // A goods row that cannot be re-pointed must take the unit's new key down with it.
    test::RefusingTrigger lock(m_m->base.MyADOCnn(), "no_unit_move", "UPDATE OF UnitID", "Goods", "OLD.GoodID = 2",
                               "goods 2 is locked");
    // The trigger must exist before the tables are opened; the message in error explains why it
    // could not.
    QVERIFY2(lock.isValid(), qPrintable(lock.error()));
    open(masterRows);
    Dataset &units = *m_m->base.Units;
    QVERIFY(units.locate("UnitID", 3));
    QVERIFY(units.edit().ok());
    QVERIFY(units.setValue("UnitID", 5).ok());
    // The post fails because updating goods 2 is refused.
    QVERIFY(units.post().failed());
    // Unit 3 is still stored and 5 does not exist.
    QCOMPARE(m_m->count("SELECT count(*) FROM Units WHERE UnitID = 3"), 1);
    QCOMPARE(m_m->count("SELECT count(*) FROM Units WHERE UnitID = 5"), 0);
    // Goods 1 is not locked, yet it is still on unit 3: its update was undone with the rest.
    QCOMPARE(goodsOnUnit(3), (QList<int>{1, 2}));
    QCOMPARE(goodsOnUnit(5), QList<int>{});
    QCOMPARE(m_m->prompter.texts(), QStringList{"goods 2 is locked"}); // the cause, once
    // The typed key stays pending; once the cause is gone the same post goes through.
    QCOMPARE(units.state(), Dataset::State::Edit);
    QCOMPARE(units.value("UnitID").toInt(), 5);
    // With the trigger gone, the same pending edit posts and moves goods 1 and 2.
    QVERIFY(lock.drop());
    QVERIFY(units.post().ok());
    QCOMPARE(goodsOnUnit(5), (QList<int>{1, 2}));
    QCOMPARE(m_m->count("SELECT count(*) FROM Units WHERE UnitID = 3"), 0);
}

// ---- refused posts ---------------------------------------------------------------------

void TestBaseData::refusedPosts_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("otherField");
    QTest::addColumn<QVariant>("otherValue");
    // The one prompt the refusal must show.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("edited"); // key of the row edited; 0: a new row

    // A new goods row with code 1, which goods 1 already has.
    QTest::newRow("new goods, code taken") << "Goods" << "GoodID" << 1 << "Description" << QVariant("重复") << duplicateCode << 0;
    // Goods 2's code changed to 1.
    QTest::newRow("goods code changed to a taken one")
        << "Goods" << "GoodID" << 1 << "Description" << QVariant("重复") << duplicateCode << 2;
    // A new unit with code 4, which exists.
    QTest::newRow("new unit, code taken") << "Units" << "UnitID" << 4 << "Unit" << QVariant("重复") << duplicateCode << 0;
    // A new psd row for user 2, who already has one.
    QTest::newRow("user already has a password")
        << "Psd" << "UserID" << 2 << "RoleID" << QVariant(1) << duplicateUser << 0;
    // User 2's row changed to UserID 1, which the test expects to collide.
    QTest::newRow("user changed to one who has a password")
        << "Psd" << "UserID" << 1 << "RoleID" << QVariant(1) << duplicateUser << 2;
}

void TestBaseData::refusedPosts()
{
    QFETCH(QString, dataset);
    QFETCH(QString, keyField);
    QFETCH(int, key);
    QFETCH(QString, otherField);
    QFETCH(QVariant, otherValue);
    QFETCH(QString, message);
    QFETCH(int, edited);

    open(masterRows);
    Dataset &ds = *m_m->dataset(dataset);
    // Counts of view rows and stored rows before the attempt; both must match afterwards.
    const int rows = ds.recordCount();
    const int stored = m_m->count("SELECT count(*) FROM " + ds.tableName());
    if (edited) {
        QVERIFY(ds.locate(keyField, edited));
        QVERIFY(ds.edit().ok());
    } else {
        QVERIFY(ds.append().ok());
    }
    QVERIFY(ds.setValue(keyField, key).ok());
    // The marker value in otherField lets the test find a row that leaked into the table.
    QVERIFY(ds.setValue(otherField, otherValue).ok());
    const DatasetError e = ds.post();
    QVERIFY(e.failed());
    QVERIFY(e.isReported() || e.isRefused()); // not to be reported again by the caller
    QCOMPARE(m_m->prompter.texts(), QStringList{message});
    // Key refusals cancel the pending change and return to Browse, unlike the trigger failure in
    // unitKeyChangeIsOneTransaction.
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.recordCount(), rows);
    QCOMPARE(m_m->count("SELECT count(*) FROM " + ds.tableName()), stored);
    // No row carries the marker value, e.g. no Goods with Description "重复".
    QCOMPARE(m_m->count(QString("SELECT count(*) FROM %1 WHERE %2 = ?").arg(ds.tableName(), otherField), {otherValue}), 0);
    if (edited) {
        QCOMPARE(ds.value(keyField).toInt(), edited); // back to the row as it was
        // The edited row is still stored under its old key.
        QCOMPARE(m_m->count(QString("SELECT count(*) FROM %1 WHERE %2 = ?").arg(ds.tableName(), keyField), {edited}), 1);
    }
}

// ---- MarkZeroGoods ---------------------------------------------------------------------

void TestBaseData::markZeroGoods_data()
{
    QTest::addColumn<QString>("column"); // set on goods 1; empty for none
    // Written into the column on goods 1 before opening.
    QTest::addColumn<double>("value");
    // Expected IsZero of goods 1 after MarkZeroGoods.
    QTest::addColumn<bool>("marked");

    // Goods 1 untouched has no movement and is marked.
    QTest::newRow("no movement") << QString() << 0.0 << true;
    // A money column alone does not count as movement; only quantity columns do.
    QTest::newRow("stock-in amount without quantity") << "HandIncMny" << 10.0 << true;
    QTest::newRow("opening amount without quantity") << "PrevOnHandMny" << 10.0 << true;
    QTest::newRow("takings without quantity") << "SoldMny" << 10.0 << true;
    // Any non-zero quantity, including 0.5 and the negative -2 below, leaves the item unmarked.
    QTest::newRow("opening stock") << "PrevOnHand" << 1.0 << false;
    QTest::newRow("opening stock at customers") << "PrevOnCustHand" << 0.5 << false;
    QTest::newRow("stock-in") << "HandInc" << 3.0 << false;
    QTest::newRow("returned to the vendor") << "HandInc" << -2.0 << false;
    QTest::newRow("delivered") << "CustHandInc" << 1.0 << false;
    QTest::newRow("sold") << "Sold" << 1.0 << false;
}

void TestBaseData::markZeroGoods()
{
    QFETCH(QString, column);
    QFETCH(double, value);
    QFETCH(bool, marked);

    // The old marks are the opposite, so both directions of the rewrite are seen.
    QStringList rows = masterRows;
    // All goods start with the opposite mark, so a missing rewrite of IsZero shows as a failure.
    rows << QString("UPDATE Goods SET IsZero = %1").arg(marked ? 0 : 1);
    if (!column.isEmpty())
        rows << QString("UPDATE Goods SET %1 = %2 WHERE GoodID = 1").arg(column).arg(value);
    open(rows);
    // Goods is positioned before the call; the later locate shows the views still work after it.
    QVERIFY(m_m->base.Goods->locate("GoodID", 1));

    QString error;
    // Returns false on failure and puts the reason into error.
    QVERIFY2(m_m->base.MarkZeroGoods(&error), qPrintable(error));
    // The marks are this program's own: the file keeps the old ones.
    QCOMPARE(m_m->count("SELECT count(*) FROM Goods WHERE IsZero = ?", {marked ? 0 : 1}), m_m->count("SELECT count(*) FROM Goods"));
    // MarkZeroGoods leaves every goods view open.
    for (Dataset *view : {m_m->base.Goods, m_m->base.lkGoods, m_m->base.GoodAvgPrice, m_m->tab.Goods})
        QVERIFY2(view->isOpen(), qPrintable(view->name()));
    Dataset &goods = *m_m->base.Goods;
    // Goods 1's mark follows its movement.
    QVERIFY(goods.locate("GoodID", 1));
    QCOMPARE(goods.value("IsZero").toBool(), marked);
    // Goods 3 has no movement in any case, so it is always marked.
    QVERIFY(goods.locate("GoodID", 3));
    QCOMPARE(goods.value("IsZero").toBool(), true);
    // The stock view shows the same mark as the goods master.
    QVERIFY(m_m->tab.Goods->locate("GoodID", 1));
    QCOMPARE(m_m->tab.Goods->value("IsZero").toBool(), marked);
}

// ---- FilterGoods -----------------------------------------------------------------------

void TestBaseData::filterGoods_data()
{
    QTest::addColumn<QString>("dataset");
    // 1 searches codes, 0 descriptions.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");

    // GoodIDs 1..21 as seeded by filterGoods.
    QList<int> all;
    for (int id = 1; id <= 21; ++id)
        all << id;
    // Goods 8 has a NULL description.
    QList<int> described = all;
    described.removeAll(8);

    // Codes are matched as text containing "1": 1, 10..19 and 21, but not 20.
    QTest::newRow("code 1") << "Goods" << 1 << "1" << QList<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21};
    // Blanks around the text are trimmed.
    QTest::newRow("code 1 with blanks around") << "Goods" << 1 << " 1 " << QList<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21};
    // "2" matches 2, 12, 20 and 21.
    QTest::newRow("code 2") << "Goods" << 1 << "2" << QList<int>{2, 12, 20, 21};
    QTest::newRow("code 12") << "Goods" << 1 << "12" << QList<int>{12};
    // % and _ are taken literally, and no code contains them.
    QTest::newRow("code %: literal, matches nothing") << "Goods" << 1 << "%" << QList<int>{};
    QTest::newRow("code _: literal, matches nothing") << "Goods" << 1 << "_" << QList<int>{};
    // An empty text keeps every item, including 8.
    QTest::newRow("code, empty text: every item") << "Goods" << 1 << "" << all;
    QTest::newRow("description") << "Goods" << 0 << "螺丝" << QList<int>{1, 2};
    // Matching ignores case: "m3" finds "螺丝 M3" only.
    QTest::newRow("description, other case") << "Goods" << 0 << "m3" << QList<int>{1};
    // In description mode an empty text skips goods 8, whose description is NULL.
    QTest::newRow("description, empty text: every described item") << "Goods" << 0 << "" << described;
    // Quote, % and _ are all literal: 5 has "A" where _ would match anything, and 6 has " x" where
    // % would, so only 4 matches.
    QTest::newRow("description with quote, % and _") << "Goods" << 0 << "'Brien 5%_off" << QList<int>{4};
    // Items 4 and 5 contain a literal "%".
    QTest::newRow("description %") << "Goods" << 0 << "%" << QList<int>{4, 5};
    // Items 4 and 6 contain a literal "_".
    QTest::newRow("description _") << "Goods" << 0 << "_" << QList<int>{4, 6};
    // The C++ literal gives C:\tmp, so only item 7 holds a backslash.
    QTest::newRow("description backslash") << "Goods" << 0 << "\\" << QList<int>{7};
    // Items 4, 5 and 6 contain O'Brien.
    QTest::newRow("description quote only") << "Goods" << 0 << "'" << QList<int>{4, 5, 6};
    QTest::newRow("nothing found") << "Goods" << 0 << "不存在" << QList<int>{};
    // Any goods dataset can be filtered, not only the master.
    QTest::newRow("goods picker view") << "lkGoods" << 0 << "螺丝" << QList<int>{1, 2};
    QTest::newRow("stock view") << "tab.Goods" << 1 << "20" << QList<int>{20};
}

void TestBaseData::filterGoods()
{
    QFETCH(QString, dataset);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);

    QStringList rows = {"INSERT INTO Goods (GoodID, Description) VALUES (1, '螺丝 M3'), (2, '螺丝 M4'), (3, '垫片'), "
                        "(4, 'O''Brien 5%_off'), (5, 'O''Brien 5%Aoff'), (6, 'O''Brien 5 x_off'), (7, 'C:\\tmp'), "
                        "(8, NULL)"};
    // Items 9..21 share one description and exist so that two-digit codes can be matched.
    for (int id = 9; id <= 21; ++id)
        rows << QString("INSERT INTO Goods (GoodID, Description) VALUES (%1, '商品')").arg(id);
    open(rows);
    Dataset &goods = *m_m->dataset(dataset);

    QString error;
    // FilterGoods marks the matches and filters the given dataset on those marks.
    QVERIFY2(m_m->base.FilterGoods(mode, text, goods, &error), qPrintable(error));
    QVERIFY(goods.isOpen());
    // The dataset is left with its controls enabled.
    QVERIFY(!goods.controlsDisabled());
    QVERIFY(goods.isFiltered());
    // The filter is the flag mark, not the search text, so other views can reuse it.
    QCOMPARE(goods.filter(), QString("flag=1"));
    QCOMPARE(test::DataModules::sorted(test::DataModules::ints(goods, "GoodID")), expected);
    // The marks are this program's own: nothing is written into the file.
    QCOMPARE(m_m->count("SELECT count(*) FROM Goods WHERE flag = 1"), 0);
}

void TestBaseData::filterMarksSharedByGoodsViews()
{
    QStringList rows;
    for (int id = 1; id <= 12; ++id)
        rows << QString("INSERT INTO Goods (GoodID, Description) VALUES (%1, '货')").arg(id);
    open(rows);
    QString error;
    // Codes 1..12 searched for "1" give 1, 10, 11 and 12.
    QVERIFY2(m_m->base.FilterGoods(1, "1", *m_m->base.Goods, &error), qPrintable(error));
    QCOMPARE(test::DataModules::ints(*m_m->base.Goods, "GoodID"), (QList<int>{1, 10, 11, 12}));

    // Other views given the same flag filter show the same items, so the marks are shared, not
    // kept per view.
    for (Dataset *view : {m_m->base.lkGoods, m_m->tab.Goods, m_m->tab.GoodsCheck}) {
        QVERIFY(view->setFilter("flag=1").ok());
        QVERIFY(view->setFiltered(true).ok());
        QVERIFY(view->refresh().ok());
        QCOMPARE(test::DataModules::ints(*view, "GoodID"), (QList<int>{1, 10, 11, 12}));
    }

    // A second search replaces the marks of the first.
    QVERIFY2(m_m->base.FilterGoods(1, "2", *m_m->base.lkGoods, &error), qPrintable(error));
    // The second search, run through lkGoods, marks 2 and 12.
    QCOMPARE(test::DataModules::ints(*m_m->base.lkGoods, "GoodID"), (QList<int>{2, 12}));
    QVERIFY(m_m->tab.Goods->refresh().ok());
    // After a refresh the stock view shows only the new matches; added marks would have given 1,
    // 2, 10, 11, 12.
    QCOMPARE(test::DataModules::ints(*m_m->tab.Goods, "GoodID"), (QList<int>{2, 12}));
}

// Builds main with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestBaseData)
#include "test_basedata.moc"
