// Datasets over a real account set: fields, lookups, calculations, states and posting,
// transactions, batch updates, master links, refresh, open cascades and the open loop.
#include "core/dataset/datasetregistry.h"
#include "core/db/refusals.h"
#include "datasetfixture.h"

#include <QSignalSpy>

using namespace hemu;
using IdList = QList<qint64>;

// Qt test case for datasets over a real account set: every slot works on its own DatasetBooks
// fixture, so rows a test writes, deletes or moves never reach the next test.
class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and before each row of a data-driven one, so
    // every data row also starts from the six goods rows.
    void init();
    // Runs after each test function or data row, whether it passed or failed.
    void cleanup();

    void defaultFieldsFromTable();
    void declaredFieldsAndExcludedColumns();
    void lookupFields();
    void calculatedFieldsCountNullAsZero_data();
    void calculatedFieldsCountNullAsZero();
    void displayText();

    void cursorMoves();
    void stateMisuseReturnsErrors_data();
    void stateMisuseReturnsErrors();
    void assignmentValidation_data();
    void assignmentValidation();
    void validatorMayRefuseAndCancel();
    void insertReadsBackKeyAndDefaults();
    void editWritesOnlyChangedColumns();
    void changingIntegerPrimaryKeyMovesRow();
    void deleteRow();
    void rowKeyIdentifiesRows_data();
    void rowKeyIdentifiesRows();
    void hooksRefuseSilently();
    void failedPostKeepsRowPending();
    void postErrorHookCanCancel();
    void postInsideRolledBackTransaction();
    void postInsideCommittedTransaction();
    void onPostWriteRunsInsideThePost();
    void onDeleteWriteRunsInsideTheDelete();

    void batchApplyAndCancel();
    void batchSendsOnlyChangedColumns_data();
    void batchSendsOnlyChangedColumns();
    void batchApplyFailureKeepsChanges();
    void batchApplyInsideRolledBackTransaction();

    void masterLinkFollowsMaster();
    void masterLinkFillsNewRows();
    void masterLinkOpensAndClosesWithMaster();
    void detailPostedWhenMasterMoves();

    void refreshKeepsCurrentRow();
    void refreshRowsRereadsChangedRows();
    void openDependenciesCascade();
    void registryOpenLoop();
    void queryDatasetWithParameters();
    void rowsMadeByCode();
    void disableControlsEmitsOneReset();

private:
    // The fixture is held by pointer so cleanup can destroy it and init can build a new one; the
    // datasets in each test borrow its db and must not outlive it.
    std::unique_ptr<test::DatasetBooks> m_books;
};

void TestDataset::init()
{
    // A fresh temporary account set and open Database for every test; the fixture stops the run
    // with qFatal if the set cannot be opened.
    m_books = std::make_unique<test::DatasetBooks>();
    // Only the goods, categories and units go in here; bills are added by the tests that read
    // them, so every Goods count in the tests starts at six.
    m_books->addGoods();
}

void TestDataset::cleanup()
{
    // Destroys the fixture: its members go in reverse order, so the Database closes before the
    // temporary account set is removed.
    m_books.reset();
}

void TestDataset::defaultFieldsFromTable()
{
    // The constructor takes the database, the dataset's own name and the table it reads; later
    // tests give the two different values, as with "lkGoods" over Goods.
    TableDataset goods(m_books->db, "Goods", "Goods");
    QCOMPARE(goods.kindName(), QString("TADOTable"));
    QCOMPARE(goods.name(), QString("Goods"));
    QCOMPARE(goods.state(), Dataset::State::Inactive);
    QVERIFY(goods.open().ok());
    QCOMPARE(goods.state(), Dataset::State::Browse);
    QCOMPARE(goods.fieldCount(), 27); // every column, no rowid
    QVERIFY(!goods.findField("rowid"));
    QCOMPARE(goods.field(0).name(), QString("GoodID"));
    // Field lookup by name ignores case: "description" and "GOODID" find the columns under the
    // spelling the table declares.
    QCOMPARE(goods.fieldByName("description").name(), QString("Description"));
    QCOMPARE(goods.fieldByName("GOODID").dataType(), DataType::Integer);
    QCOMPARE(goods.fieldByName("CostPrice").dataType(), DataType::Float);
    QCOMPARE(goods.fieldByName("Description").dataType(), DataType::Text);
    // declaredType keeps the column's SQL type text, while dataType maps it onto the DataType
    // enum.
    QCOMPARE(goods.fieldByName("CostPrice").declaredType(), QString("REAL"));
    QVERIFY(!goods.fieldByName("NoSuch").isValid());
    // An unknown name yields an invalid Field rather than a crash, and an assignment to it reports
    // failure instead of writing anything.
    QVERIFY(goods.fieldByName("NoSuch").setValue(1).failed());
    QCOMPARE(goods.rowCount(), 6);
    QCOMPARE(goods.currentRowid(), 1); // INTEGER PRIMARY KEY: rowid is the key

    // Settings made after the first open survive a reopen.
    goods.fieldByName("Description").setCaption("品名|规格");
    // Hiding CustID and renaming Description are kept by the dataset across close and open, rather
    // than read afresh from the table.
    goods.fieldByName("CustID").setVisible(false);
    goods.close();
    QVERIFY(goods.open().ok());
    QCOMPARE(goods.fieldByName("Description").caption(), QString("品名|规格"));
    QVERIFY(!goods.fieldByName("CustID").isVisible());
    // The 27 fields less the hidden CustID leave 26 visible ones.
    QCOMPARE(goods.visibleFields().size(), 26);

    // Before an open, initFields() makes the fields available for setting up.
    TableDataset units(m_books->db, "Units", "Units");
    // initFields reads the column list without reading rows, so fields can be set up while the
    // dataset stays closed.
    QVERIFY(units.initFields().ok());
    QCOMPARE(units.fieldCount(), 2);
    QVERIFY(!units.isOpen());
}

void TestDataset::declaredFieldsAndExcludedColumns()
{
    TableDataset lk(m_books->db, "lkGoods", "Goods");
    // Declared data fields replace the full column list, and the order of declaration becomes the
    // field order.
    lk.addDataFields({"GoodID", "CataID", "Description", "PrevOnHand", "HandInc", "CustHandInc"});
    // calc::sum takes the fields to add, then the fields to subtract: OnHand = PrevOnHand +
    // HandInc - CustHandInc.
    lk.addCalcField("OnHand", calc::sum({"PrevOnHand", "HandInc"}, {"CustHandInc"}));
    QVERIFY(lk.open().ok());
    // Six declared data fields plus the calculated one make seven, and the calculated field comes
    // last, at index 6.
    QCOMPARE(lk.fieldCount(), 7);
    QCOMPARE(lk.field(2).name(), QString("Description"));
    QCOMPARE(lk.field(6).name(), QString("OnHand"));
    QVERIFY(lk.field(6).isCalculated());

    TableDataset goods(m_books->db, "Goods", "Goods");
    goods.setExcludedColumns({"VendorID", "DiffCheck"});
    QVERIFY(goods.open().ok());
    // Goods has 27 columns; excluding two leaves 25, and an excluded name is not found at all.
    QCOMPARE(goods.fieldCount(), 25);
    QVERIFY(!goods.findField("VendorID"));

    TableDataset bad(m_books->db, "Bad", "Goods");
    bad.addDataField("NoSuchColumn");
    // A declared field with no column behind it fails the open with a Definition error that names
    // it, and the dataset stays closed.
    const DatasetError e = bad.open();
    QCOMPARE(e.code(), DatasetError::Code::Definition);
    QVERIFY(e.message().contains("NoSuchColumn"));
    QVERIFY(!bad.isOpen());

    TableDataset missing(m_books->db, "Missing", "NoSuchTable");
    // A table that does not exist fails the open with the same Definition code.
    QCOMPARE(missing.open().code(), DatasetError::Code::Definition);
}

void TestDataset::lookupFields()
{
    TableDataset cata(m_books->db, "Cata", "Catalogs");
    TableDataset units(m_books->db, "Units", "Units");
    TableDataset lkGoods(m_books->db, "lkGoods", "Goods");
    lkGoods.addDataFields({"GoodID", "Description", "UnitID"});
    TableDataset mx(m_books->db, "RuKuMx", "RuKuMx");
    // The arguments are the field name, the source dataset, the key field in the source, the
    // source field to show and the local key field: Description shows lkGoods.Description where
    // lkGoods.GoodID equals mx.GoodID.
    mx.addLookupField("Description", &lkGoods, "GoodID", "Description", "GoodID");
    mx.addLookupField("lkUnitID", &lkGoods, "GoodID", "UnitID", "GoodID");
    // lkUnit takes lkUnitID, itself a lookup, as its key, so lookups can be chained: GoodID gives
    // UnitID, which gives the unit's name.
    mx.addLookupField("lkUnit", &units, "UnitID", "Unit", "lkUnitID"); // a lookup keyed by a lookup
    TableDataset goods(m_books->db, "Goods", "Goods");
    goods.addLookupField("lkCata", &cata, "CataID", "Catalog", "CataID");

    m_books->addBills();
    // A line on bill 3 for goods 99, which has no Goods row, gives mx a fourth row whose lookups
    // find nothing.
    m_books->exec("INSERT INTO RuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES (3, 1, 99, 1, 1)");
    // The details open before their lookup sources, as bill views may.
    for (Dataset *d : {static_cast<Dataset *>(&mx), static_cast<Dataset *>(&goods), static_cast<Dataset *>(&cata),
                       static_cast<Dataset *>(&units), static_cast<Dataset *>(&lkGoods)})
        QVERIFY(d->open().ok());

    // Goods CataIDs are 3, 3, 5, 5, NULL, 3; category 3 is 水果, 5 is 蔬菜, and the NULL key gives a
    // null value.
    QCOMPARE(test::column(goods, "lkCata"), (QVariantList{"水果", "水果", "蔬菜", "蔬菜", QVariant(), "水果"}));
    // Lookup fields are read-only, and take the type of the source field, Text here.
    QVERIFY(goods.fieldByName("lkCata").isReadOnly());
    QVERIFY(goods.fieldByName("lkCata").isLookup());
    QCOMPARE(goods.fieldByName("lkCata").dataType(), DataType::Text);
    QCOMPARE(mx.fieldByName("lkUnitID").dataType(), DataType::Integer); // typed although lkGoods opened later
    // Goods 4 has unit 9, which does not exist; goods 99 does not exist at all.
    QCOMPARE(test::column(mx, "Description"), (QVariantList{"Apple", "banana", "Cherry", QVariant()}));
    // The four lines hold goods 1, 2, 3 and 99, with units 1, 2, 1 and none, so the chain gives 个,
    // 箱, 个 and null.
    QCOMPARE(test::column(mx, "lkUnit"), (QVariantList{"个", "箱", "个", QVariant()}));
    // A null lookup shows as empty display text.
    QCOMPARE(mx.displayText(3, mx.fieldIndex("lkUnit")), QString());

    // A category deleted elsewhere shows empty after its view is re-read.
    m_books->exec("DELETE FROM Catalogs WHERE CataID = 5");
    // Only the source is refreshed: goods' lookup reads cata's current rows, so row 2 (GoodID 3,
    // CataID 5) turns null without re-reading goods.
    QVERIFY(cata.refresh().ok());
    QCOMPARE(test::column(goods, "lkCata").at(2), QVariant());

    // The lookup source's filter does not hide names from the lookups.
    QVERIFY(lkGoods.setFilter("GoodID = 2").ok());
    // lkGoods now shows only GoodID 2, yet mx row 0 (GoodID 1) still finds Apple: lookups and
    // lookup() search the source's rows regardless of its filter.
    QVERIFY(lkGoods.setFiltered(true).ok());
    QCOMPARE(test::column(mx, "Description").at(0), QVariant("Apple"));
    QCOMPARE(lkGoods.lookup({"GoodID"}, {3}, "Description"), QVariant("Cherry"));
    // A key with no row in the source gives a null value rather than an error.
    QCOMPARE(lkGoods.lookup({"GoodID"}, {42}, "Description"), QVariant());

    // A closed source gives empty values.
    lkGoods.close();
    // With its source closed a lookup gives null, even for keys that were found before.
    QCOMPARE(test::column(mx, "Description").at(0), QVariant());
}

void TestDataset::calculatedFieldsCountNullAsZero_data()
{
    QTest::addColumn<qint64>("good");
    // Columns for each row: the GoodID to locate, then the expected sum and product, with NULL
    // counted as 0.
    QTest::addColumn<double>("sum");     // CostPrice + TaxRate - HardOrder
    QTest::addColumn<double>("product"); // CostPrice * TaxRate
    // Goods 1: 1.5 + 0.5 - 2 = 0, and 1.5 * 0.5 = 0.75.
    QTest::newRow("all present") << qint64(1) << 0.0 << 0.75;
    // Goods 2: 10 + 0 - 1 = 9, and with TaxRate NULL the product 10 * 0 = 0.
    QTest::newRow("NULL tax") << qint64(2) << 9.0 << 0.0;
    // Goods 3: 9 + 1 - 0 = 10, the NULL HardOrder counting as 0, and 9 * 1 = 9.
    QTest::newRow("NULL order") << qint64(3) << 10.0 << 9.0;
    // Goods 4: 0 + 0 - 3 = -3, and the product of two NULLs is 0.
    QTest::newRow("NULL price and tax") << qint64(4) << -3.0 << 0.0;
}

void TestDataset::calculatedFieldsCountNullAsZero()
{
    QFETCH(qint64, good);
    QFETCH(double, sum);
    QFETCH(double, product);
    TableDataset goods(m_books->db, "Goods", "Goods");
    goods.addCalcField("S", calc::sum({"CostPrice", "TaxRate"}, {"HardOrder"}));
    goods.addCalcField("P", calc::product({"CostPrice", "TaxRate"}));
    // A custom calculation is any function of the row, here with Text as its declared type: a NULL
    // CataID gives "none", otherwise the CataID itself.
    goods.addCalcField("Custom", [](const RecordRef &r) { return r.isNull("CataID") ? QVariant("none") : r.value("CataID"); },
                       DataType::Text);
    // A calculated field without a function gets its value from the onCalcFields hook, which is
    // called with the field and returns null for the fields it does not handle.
    goods.addCalcField("FromHook");
    goods.hooks().onCalcFields = [](const RecordRef &r, const Field &f) -> QVariant {
        // GoodID times 100: for goods 3 FromHook is 300.
        return f.name() == "FromHook" ? QVariant(r.number("GoodID") * 100) : QVariant();
    };
    QVERIFY(goods.open().ok());
    QVERIFY(goods.locate("GoodID", good));
    QCOMPARE(goods.fieldByName("S").asFloat(), sum);
    QCOMPARE(goods.fieldByName("P").asFloat(), product);
    QCOMPARE(goods.fieldByName("FromHook").asFloat(), double(good) * 100);
    QVERIFY(goods.fieldByName("S").isReadOnly());
    // Calculated fields are read-only, so assigning to them fails.
    QVERIFY(goods.fieldByName("S").setValue(1).failed());

    // Calculations follow the pending values while editing.
    QVERIFY(goods.edit().ok());
    QVERIFY(goods.setValue("CostPrice", 100).ok());
    QVERIFY(goods.setValue("TaxRate", QVariant()).ok());
    // With CostPrice 100 and TaxRate NULL, S is 100 + 0 - HardOrder; for goods 1 that is 100 - 2 =
    // 98.
    QCOMPARE(goods.fieldByName("S").asFloat(), 100.0 - nullAsZero(goods.value("HardOrder")));
    QCOMPARE(goods.value(goods.currentRow(), goods.fieldIndex("P")).toDouble(), 0.0);
    // Cancel throws the pending values away, so S reverts to the value from the stored row.
    QVERIFY(goods.cancel().ok());
    QCOMPARE(goods.fieldByName("S").asFloat(), sum);

    m_books->exec("UPDATE Goods SET CataID = NULL WHERE GoodID = ?", {good});
    // refreshRow takes a row identity; for Goods that is GoodID, since the INTEGER PRIMARY KEY is
    // the rowid.
    QVERIFY(goods.refreshRow(good).ok());
    QCOMPARE(goods.fieldByName("Custom").value(), QVariant("none"));
}

void TestDataset::displayText()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    Field &cost = goods.fieldByName("CostPrice");
    const int c = cost.index();
    // Without a format 1.5 shows as "1.5"; the format "0.00" pads it to two decimals.
    QCOMPARE(goods.displayText(0, c), QString("1.5"));
    cost.setDisplayFormat("0.00");
    QCOMPARE(cost.displayFormat(), QString("0.00"));
    QCOMPARE(goods.displayText(0, c), QString("1.50"));
    QCOMPARE(goods.displayText(3, c), QString()); // NULL
    Field &inUse = goods.fieldByName("InUse");
    // Retyping InUse as Boolean makes the stored 1 of goods 4 read as true, and a false value
    // displays as 否 until other texts are set.
    inUse.setDataType(DataType::Boolean);
    QCOMPARE(goods.value(3, inUse.index()), QVariant(true));
    QCOMPARE(goods.displayText(0, inUse.index()), QString("否"));
    // Custom boolean texts: true shows √, false shows an empty string.
    inUse.setBooleanTexts("√", "");
    QCOMPARE(goods.displayText(3, inUse.index()), QString("√"));
    QCOMPARE(goods.displayText(0, inUse.index()), QString());
    // A display function receives the field's value and replaces the default text.
    goods.fieldByName("Description").setDisplayFunction([](const QVariant &v) { return "<" + v.toString() + ">"; });
    QCOMPARE(goods.displayText(1, goods.fieldIndex("Description")), QString("<banana>"));
    // Any row or field index is safe to ask for.
    QCOMPARE(goods.value(99, 0), QVariant());
    QCOMPARE(goods.displayText(0, 99), QString());
    QCOMPARE(goods.value(-1, -1), QVariant());
}

void TestDataset::cursorMoves()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    // The spy and the afterScroll hook both count moves; the test only needs each of them to have
    // fired.
    QSignalSpy scrolls(&goods, &Dataset::currentChanged);
    int afterScroll = 0;
    goods.hooks().afterScroll = [&](Dataset &) { ++afterScroll; };
    QVERIFY(goods.open().ok());
    // After open the cursor is on the first row, with bof set; recNo counts from 1.
    QVERIFY(goods.bof());
    QVERIFY(!goods.eof());
    QCOMPARE(goods.recNo(), 1);
    IdList seen;
    // next on the last row sets eof while the cursor stays there, so recNo is still 6.
    for (goods.first(); !goods.eof(); goods.next())
        seen.append(goods.fieldByName("GoodID").asInteger());
    QCOMPARE(seen, (IdList{1, 2, 3, 4, 5, 6}));
    QCOMPARE(goods.recNo(), 6);
    goods.prior();
    QCOMPARE(goods.recNo(), 5);
    QVERIFY(!goods.bof() && !goods.eof());
    goods.first();
    // prior on the first row sets bof without moving away from row 1.
    goods.prior();
    QVERIFY(goods.bof());
    QCOMPARE(goods.recNo(), 1);
    // last also sets eof, as the check after it shows.
    goods.last();
    QVERIFY(goods.eof());
    // setRecNo counts from 1, so 3 is the third row, GoodID 3; setCurrentRow counts from 0, so 6
    // is past the six rows and refused.
    QVERIFY(goods.setRecNo(3));
    QCOMPARE(goods.fieldByName("GoodID").asInteger(), 3);
    QVERIFY(!goods.setCurrentRow(6));
    QVERIFY(scrolls.count() > 0);
    QVERIFY(afterScroll > 0);

    // An empty view.
    QVERIFY(goods.setFilter("GoodID > 100").ok());
    QVERIFY(goods.setFiltered(true).ok());
    // An empty view has both bof and eof set, recNo 0 and null field values, and moves keep
    // currentRow at -1.
    QVERIFY(goods.isEmpty());
    QVERIFY(goods.bof() && goods.eof());
    QCOMPARE(goods.recNo(), 0);
    QCOMPARE(goods.fieldByName("GoodID").value(), QVariant());
    goods.next();
    goods.prior();
    QCOMPARE(goods.currentRow(), -1);
}

void TestDataset::stateMisuseReturnsErrors_data()
{
    // Each row names an action and whether the dataset is opened first; initFields alone leaves it
    // closed.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("open");
    QTest::newRow("post while browsing") << "post" << true;
    QTest::newRow("assign while browsing") << "assign" << true;
    QTest::newRow("edit while closed") << "edit" << false;
    QTest::newRow("append while closed") << "append" << false;
    QTest::newRow("delete while closed") << "remove" << false;
    QTest::newRow("post while closed") << "post" << false;
    QTest::newRow("refresh while closed") << "refresh" << false;
    QTest::newRow("assign while closed") << "assign" << false;
    QTest::newRow("apply while closed") << "apply" << false;
}

void TestDataset::stateMisuseReturnsErrors()
{
    QFETCH(QString, action);
    QFETCH(bool, open);
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.initFields().ok());
    if (open)
        QVERIFY(goods.open().ok());
    // The state before the call must survive the refused action, so it is saved here and compared
    // afterwards.
    const Dataset::State before = goods.state();
    DatasetError e;
    if (action == "post")
        e = goods.post();
    else if (action == "assign")
        e = goods.setValue("Description", "x");
    else if (action == "edit")
        e = goods.edit();
    else if (action == "append")
        e = goods.append();
    else if (action == "remove")
        e = goods.remove();
    else if (action == "refresh")
        e = goods.refresh();
    else if (action == "apply")
        e = goods.applyUpdates();
    QCOMPARE(e.code(), DatasetError::Code::State);
    QVERIFY(!e.message().isEmpty());
    // The message names the dataset, so a user can tell which view refused.
    QVERIFY(e.message().contains("Goods"));
    QCOMPARE(goods.state(), before);
    QCOMPARE(goods.lastError().message(), e.message());
    // Goods 1 still reading Apple shows the refused action wrote nothing.
    QCOMPARE(m_books->scalar("SELECT Description FROM Goods WHERE GoodID = 1").toString(), QString("Apple"));
}

void TestDataset::assignmentValidation_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");
    // HardOrder is an integer column; each row gives the value assigned, whether it is accepted
    // and the value stored.
    QTest::newRow("text into integer") << "HardOrder" << QVariant("abc") << false << QVariant();
    QTest::newRow("fraction into integer") << "HardOrder" << QVariant(1.5) << false << QVariant();
    // Surrounding spaces are trimmed, so " 12 " is stored as the integer 12.
    QTest::newRow("digits into integer") << "HardOrder" << QVariant(" 12 ") << true << QVariant(qlonglong(12));
    QTest::newRow("integral double into integer") << "HardOrder" << QVariant(7.0) << true << QVariant(qlonglong(7));
    // Empty text assigned to an integer field stores NULL rather than failing.
    QTest::newRow("empty text into integer is NULL") << "HardOrder" << QVariant("") << true << QVariant();
    QTest::newRow("text into float") << "CostPrice" << QVariant("1,5") << false << QVariant();
    QTest::newRow("number text into float") << "CostPrice" << QVariant("2.75") << true << QVariant(2.75);
    // The test sets Description's maximum length to 5, counted in characters: five CJK characters
    // pass and six are refused.
    QTest::newRow("too long text") << "Description" << QVariant("一二三四五六") << false << QVariant();
    QTest::newRow("text at max length") << "Description" << QVariant("一二三四五") << true << QVariant("一二三四五");
    // GoodID is made read-only in the test body, so even a valid integer is refused.
    QTest::newRow("read-only field") << "GoodID" << QVariant(77) << false << QVariant();
    QTest::newRow("boolean from true") << "InUse" << QVariant(true) << true << QVariant(true);
    QTest::newRow("boolean from text") << "InUse" << QVariant("maybe") << false << QVariant();
    // Date text is normalised to a zero-padded year-month-day form, the same form a QDate gives.
    QTest::newRow("date normalised") << "EnterDate" << QVariant("2026-5-9") << true << QVariant("2026-05-09");
    QTest::newRow("date from QDate") << "EnterDate" << QVariant(QDate(2026, 1, 2)) << true << QVariant("2026-01-02");
    QTest::newRow("bad date") << "EnterDate" << QVariant("2026-13-40") << false << QVariant();
}

void TestDataset::assignmentValidation()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    goods.fieldByName("Description").setMaxLength(5);
    goods.fieldByName("GoodID").setReadOnly(true);
    goods.fieldByName("InUse").setDataType(DataType::Boolean);
    goods.fieldByName("EnterDate").setDataType(DataType::Date);
    // Goods 4 starts with HardOrder 3, CostPrice NULL, InUse 1 and EnterDate NULL, so each case
    // begins from its own known value.
    QVERIFY(goods.locate("GoodID", 4));
    QVERIFY(goods.edit().ok());
    const QVariant before = goods.value(field);
    const DatasetError e = goods.setValue(field, value);
    QCOMPARE(e.ok(), accepted);
    // A refused value leaves the pending value, the Edit state and the unmodified flag as they
    // were.
    if (!accepted) {
        QCOMPARE(e.code(), DatasetError::Code::Validation);
        QVERIFY(e.message().contains(field) || e.message().contains(goods.fieldByName(field).displayLabel()));
        QCOMPARE(goods.value(field), before); // the pending value is untouched
        QCOMPARE(goods.state(), Dataset::State::Edit);
        QVERIFY(!goods.isModified());
        return;
    }
    QCOMPARE(goods.value(field), stored);
    QVERIFY(goods.post().ok());
    // After the post the row is read back from the file, so the stored form survives the round
    // trip.
    QCOMPARE(goods.value(field), stored); // as read back from the file
}

void TestDataset::validatorMayRefuseAndCancel()
{
    // The price rule: a negative price cancels the whole pending row.
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    int changes = 0;
    // A validator receives the field and the proposed value and refuses by returning false; this
    // one also cancels the whole pending row.
    goods.fieldByName("CostPrice").setValidator([](Field &f, const QVariant &v) {
        if (v.toDouble() < 0) {
            f.dataset()->cancel();
            return false;
        }
        return true;
    });
    goods.fieldByName("CostPrice").setOnChange([&](Field &) { ++changes; });
    QVERIFY(goods.append().ok());
    QVERIFY(goods.setValue("Description", "new").ok());
    // append puts the pending row into the view at once, making 7 rows.
    QCOMPARE(goods.rowCount(), 7);
    const DatasetError e = goods.setValue("CostPrice", -1);
    // A validator refusal reports as refused; its cancel dropped the pending row, and onChange
    // runs only for values that are accepted.
    QVERIFY(e.isRefused());
    QCOMPARE(goods.state(), Dataset::State::Browse);
    QCOMPARE(goods.rowCount(), 6);
    QCOMPARE(changes, 0);

    QVERIFY(goods.edit().ok());
    // After the row was cancelled, a fresh edit accepts 0, and onChange fires once.
    QVERIFY(goods.setValue("CostPrice", 0).ok());
    QCOMPARE(changes, 1);
}

void TestDataset::insertReadsBackKeyAndDefaults()
{
    TableDataset cata(m_books->db, "Cata", "Catalogs");
    TableDataset goods(m_books->db, "Goods", "Goods");
    int newRecord = 0;
    // onNewRecord runs for each new row; values set here are defaults, not user changes.
    goods.hooks().onNewRecord = [&](Dataset &ds) {
        ++newRecord;
        ds.setValue("CustID", 0);
    };
    QVERIFY(cata.open().ok());
    QVERIFY(goods.open().ok());
    // Sorting by Description DESC before inserting shows that a posted row stays where it was
    // typed instead of moving to its sorted place.
    QVERIFY(goods.setSort("Description DESC").ok());

    // An AUTOINCREMENT key comes back from the file.
    QVERIFY(cata.append().ok());
    QCOMPARE(cata.state(), Dataset::State::Insert);
    QVERIFY(cata.isPendingRow(cata.currentRow()));
    QVERIFY(cata.setValue("Catalog", "干货").ok());
    QVERIFY(cata.post().ok());
    // Catalogs holds keys 3 and 5, so the key read back after the insert is 6, and the rowid is
    // the same value.
    QCOMPARE(cata.fieldByName("CataID").asInteger(), 6);
    QCOMPARE(cata.currentRowid(), 6);
    QCOMPARE(m_books->scalar("SELECT Catalog FROM Catalogs WHERE CataID = 6").toString(), QString("干货"));

    // Only the assigned columns are named: the counters take the table's defaults.
    QVERIFY(goods.locate("GoodID", 3));
    // insert puts the new row at the current position, unlike append, which adds it at the end.
    QVERIFY(goods.insert().ok());
    QCOMPARE(newRecord, 1);
    QVERIFY(!goods.isModified()); // defaults are not user changes
    QCOMPARE(goods.fieldByName("CustID").value(), QVariant(qlonglong(0)));
    QVERIFY(goods.setValue("GoodID", 20).ok()); // an explicit key is written as given
    QVERIFY(goods.setValue("Description", "Date").ok());
    QVERIFY(goods.isModified());
    const int at = goods.currentRow();
    QVERIFY(goods.post().ok());
    QCOMPARE(goods.currentRow(), at); // the new row stays where it was typed
    // HandInc and flag were never assigned, so the insert left them out and the row read back
    // shows the table's defaults, 0.
    QCOMPARE(goods.fieldByName("HandInc").value(), QVariant(0.0));
    QCOMPARE(goods.fieldByName("flag").value(), QVariant(qlonglong(0)));
    QCOMPARE(goods.currentRowid(), 20);
    // Six rows plus the posted one make seven, in the view and in the file alike.
    QCOMPARE(goods.rowCount(), 7);
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods").toInt(), 7);

    // A new row without any change is dropped when the cursor leaves it.
    QVERIFY(goods.append().ok());
    // append grows the view to 8; moving with first drops the untouched row, so the view and the
    // file both stay at 7.
    QCOMPARE(goods.rowCount(), 8);
    goods.first();
    QCOMPARE(goods.state(), Dataset::State::Browse);
    QCOMPARE(goods.rowCount(), 7);
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods").toInt(), 7);

    // Editing an empty view starts a new row, as grids expect.
    QVERIFY(goods.setFilter("GoodID > 100").ok());
    QVERIFY(goods.setFiltered(true).ok());
    // edit on an empty view switches to Insert instead of failing.
    QVERIFY(goods.edit().ok());
    QCOMPARE(goods.state(), Dataset::State::Insert);
    QVERIFY(goods.cancel().ok());
    QVERIFY(goods.isEmpty());
}

void TestDataset::editWritesOnlyChangedColumns()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    QVERIFY(goods.locate("GoodID", 2));
    QVERIFY(goods.edit().ok());
    QVERIFY(goods.setValue("Description", "香蕉").ok());
    // Meanwhile a posting raises the counter by an SQL increment.
    m_books->exec("UPDATE Goods SET HandInc = HandInc + 5 WHERE GoodID = 2");
    // oldValue still holds the value read before the outside update.
    QCOMPARE(goods.fieldByName("HandInc").oldValue(), QVariant(0.0));
    QVERIFY(goods.post().ok());
    // The post wrote only Description, so the +5 made meanwhile survives.
    QCOMPARE(m_books->scalar("SELECT HandInc FROM Goods WHERE GoodID = 2").toDouble(), 5.0);
    QCOMPARE(m_books->scalar("SELECT Description FROM Goods WHERE GoodID = 2").toString(), QString("香蕉"));
    // The row read back after the write shows the file's values.
    QCOMPARE(goods.fieldByName("HandInc").asFloat(), 5.0);

    // An edit without changes writes nothing and ends the edit.
    QVERIFY(goods.edit().ok());
    // edit followed by post with nothing changed writes nothing and returns to Browse.
    QVERIFY(goods.post().ok());
    QCOMPARE(goods.state(), Dataset::State::Browse);
}

void TestDataset::changingIntegerPrimaryKeyMovesRow()
{
    TableDataset units(m_books->db, "Units", "Units");
    QVERIFY(units.open().ok());
    QVERIFY(units.locate("UnitID", 2));
    QVERIFY(units.edit().ok());
    // UnitID is the integer key and so the rowid; changing it moves the row, and the dataset
    // follows it to rowid 5 so that the next update reaches it.
    QVERIFY(units.setValue("UnitID", 5).ok());
    QVERIFY(units.post().ok());
    QCOMPARE(units.currentRowid(), 5);
    QCOMPARE(m_books->scalar("SELECT Unit FROM Units WHERE UnitID = 5").toString(), QString("箱"));
    // Further edits reach the moved row.
    QVERIFY(units.edit().ok());
    QVERIFY(units.setValue("Unit", "盒").ok());
    QVERIFY(units.post().ok());
    QCOMPARE(m_books->scalar("SELECT Unit FROM Units WHERE UnitID = 5").toString(), QString("盒"));
    // Still two units: the key change updated the row rather than inserting a copy.
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Units").toInt(), 2);
}

void TestDataset::deleteRow()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    int afterDelete = 0;
    goods.hooks().afterDelete = [&](Dataset &) { ++afterDelete; };
    QVERIFY(goods.open().ok());
    // rowRemoved carries the index of the removed row.
    QSignalSpy removed(&goods, &Dataset::rowRemoved);
    QVERIFY(goods.locate("GoodID", 6));
    QVERIFY(goods.remove().ok());
    QCOMPARE(afterDelete, 1);
    QCOMPARE(removed.count(), 1);
    // GoodID 6 sat at index 5, the last of the six rows.
    QCOMPARE(removed.at(0).at(0).toInt(), 5);
    QCOMPARE(goods.rowCount(), 5);
    QCOMPARE(goods.fieldByName("GoodID").asInteger(), 5); // the last row became current
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods WHERE GoodID = 6").toInt(), 0);
    QVERIFY(goods.locate("GoodID", 2));
    QVERIFY(goods.remove().ok());
    QCOMPARE(goods.fieldByName("GoodID").asInteger(), 3); // the next row became current

    // Deleting in insert state drops the new row only.
    QVERIFY(goods.append().ok());
    // Removing while in Insert drops only the pending row: the view and the file both stay at four
    // rows.
    QVERIFY(goods.remove().ok());
    QCOMPARE(goods.rowCount(), 4);
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods").toInt(), 4);
}

void TestDataset::rowKeyIdentifiesRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");    // the table's integer key; empty: it has none
    QTest::addColumn<QString>("column"); // a column the test changes
    QTest::addColumn<QVariant>("value");
    QTest::newRow("numbered key") << "Goods" << "GoodID" << "Description" << QVariant("Pear");
    QTest::newRow("typed key") << "Units" << "UnitID" << "Unit" << QVariant("桶");
    // RuKuMx has no integer key, so rows are told apart by rowid.
    QTest::newRow("no key") << "RuKuMx" << "" << "Qty" << QVariant(7.5);
}

void TestDataset::rowKeyIdentifiesRows()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // The bills give RuKuMx three rows; Goods and Units already hold at least two each.
    m_books->addBills();
    TableDataset ds(m_books->db, "ds", table);
    QVERIFY(ds.open().ok());
    // rowKey is the quoted integer key column, or plain rowid when the table has none.
    QCOMPARE(ds.rowKey(), key.isEmpty() ? QString("rowid") : m_books->db.quoteIdentifier(key));
    // Every row has an identity of its own; with a key it is the key's value.
    QSet<qint64> identities;
    for (int r = 0; r < ds.rowCount(); ++r) {
        // Each row's identity must be distinct and never 0; with a key it equals the key's value.
        identities.insert(ds.rowidAt(r));
        if (!key.isEmpty())
            QCOMPARE(ds.rowidAt(r), ds.value(r, ds.fieldIndex(key)).toLongLong());
    }
    QVERIFY(ds.rowCount() >= 2);
    QCOMPARE(identities.size(), ds.rowCount());
    QVERIFY(!identities.contains(0));

    // An edit reaches its row alone, and so does a delete.
    const int rows = m_books->scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt();
    const QString withValue = QString("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, column);
    QVERIFY(ds.setCurrentRow(1));
    const qint64 edited = ds.currentRowid();
    QVERIFY(ds.edit().ok());
    QVERIFY(ds.setValue(column, value).ok());
    QVERIFY(ds.post().ok());
    QCOMPARE(m_books->scalar(withValue, {value}).toInt(), 1);
    QVERIFY(ds.setCurrentRow(0));
    QVERIFY(ds.remove().ok());
    QCOMPARE(m_books->scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt(), rows - 1);
    QCOMPARE(m_books->scalar(withValue, {value}).toInt(), 1);

    // Read again by its identity, the edited row is the one the file holds.
    m_books->exec(QString("UPDATE %1 SET %2 = NULL").arg(table, column));
    QVERIFY(ds.refreshRow(edited).ok());
    QVERIFY(ds.locateRowid(edited));
    QVERIFY(ds.value(column).isNull());
}

void TestDataset::hooksRefuseSilently()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QStringList calls;
    // Before-hooks refuse by returning false; the call then reports refused, with no error state
    // and no change to the dataset.
    goods.hooks().beforeDelete = [&](Dataset &) { calls << "beforeDelete"; return false; };
    goods.hooks().beforeEdit = [&](Dataset &ds) {
        calls << "beforeEdit:" + ds.value("Description").toString();
        return ds.value("GoodID").toInt() != 3;
    };
    goods.hooks().beforePost = [&](Dataset &ds) { calls << "beforePost"; return ds.value("CostPrice").toDouble() >= 0; };
    goods.hooks().afterPost = [&](Dataset &) { calls << "afterPost"; };
    goods.hooks().beforeInsert = [&](Dataset &) { calls << "beforeInsert"; return false; };
    goods.hooks().afterCancel = [&](Dataset &) { calls << "afterCancel"; };
    QVERIFY(goods.open().ok());

    // The cursor is on goods 1; beforeDelete refuses, so the view keeps its six rows.
    QVERIFY(goods.remove().isRefused());
    QCOMPARE(goods.rowCount(), 6);
    QVERIFY(goods.append().isRefused());
    QCOMPARE(goods.state(), Dataset::State::Browse);
    QVERIFY(goods.locate("GoodID", 3));
    QVERIFY(goods.edit().isRefused());
    QCOMPARE(goods.state(), Dataset::State::Browse);
    QVERIFY(goods.locate("GoodID", 1));
    QVERIFY(goods.edit().ok());
    QVERIFY(goods.setValue("CostPrice", -2).ok());
    QVERIFY(goods.post().isRefused());
    QCOMPARE(goods.state(), Dataset::State::Edit); // still pending, the caller decides
    QVERIFY(goods.cancel().ok());
    QCOMPARE(m_books->scalar("SELECT CostPrice FROM Goods WHERE GoodID = 1").toDouble(), 1.5);
    // afterPost never appears because the post was refused; cancel then triggers afterCancel.
    QCOMPARE(calls, (QStringList{"beforeDelete", "beforeInsert", "beforeEdit:Cherry", "beforeEdit:Apple", "beforePost",
                                 "afterCancel"}));
}

void TestDataset::failedPostKeepsRowPending()
{
    TableDataset units(m_books->db, "Units", "Units");
    QSqlError seen;
    // onPostError receives the SQL error; returning false leaves it to the caller, so the error is
    // not marked as reported.
    units.hooks().onPostError = [&](Dataset &, const QSqlError &e) {
        seen = e;
        return false; // not handled: the caller reports it
    };
    QVERIFY(units.open().ok());
    QVERIFY(units.append().ok());
    QVERIFY(units.setValue("UnitID", 2).ok()); // taken
    QVERIFY(units.setValue("Unit", "件").ok());
    const DatasetError e = units.post();
    QCOMPARE(e.code(), DatasetError::Code::Database);
    // The duplicate-key failure reaches the caller as the same message refusalMessage gives for
    // the SQL error.
    QCOMPARE(e.message(), QString("代码重复，请重新录入。"));
    QVERIFY(!e.isReported());
    QCOMPARE(refusalMessage(seen), QString("代码重复，请重新录入。"));
    QCOMPARE(units.state(), Dataset::State::Insert);
    QCOMPARE(units.value("UnitID"), QVariant(qlonglong(2)));
    QCOMPARE(units.value("Unit"), QVariant("件"));
    // The pending row stays in the view beside the two stored ones, and transaction depth 0 shows
    // the post's own transaction was ended.
    QCOMPARE(units.rowCount(), 3); // the two stored rows and the pending one
    QCOMPARE(m_books->db.transactionDepth(), 0);

    // The user corrects the key and posts again.
    QVERIFY(units.setValue("UnitID", 3).ok());
    QVERIFY(units.post().ok());
    QCOMPARE(m_books->scalar("SELECT Unit FROM Units WHERE UnitID = 3").toString(), QString("件"));

    // A failed edit keeps the pending values and the stored row as it was.
    QVERIFY(units.locate("UnitID", 3));
    QVERIFY(units.edit().ok());
    QVERIFY(units.setValue("UnitID", 1).ok());
    // Key 1 is taken, so the post fails; the pending 1 stays while oldValue keeps the stored 3.
    QVERIFY(units.post().failed());
    QCOMPARE(units.state(), Dataset::State::Edit);
    QCOMPARE(units.value("UnitID"), QVariant(qlonglong(1)));
    QCOMPARE(units.fieldByName("UnitID").oldValue(), QVariant(qlonglong(3)));
    QVERIFY(units.cancel().ok());
    // After cancel the stored rows are unchanged: units 1, 2 and 3.
    QCOMPARE(test::ids(units, "UnitID"), (IdList{1, 2, 3}));
}

void TestDataset::postErrorHookCanCancel()
{
    TableDataset units(m_books->db, "Units", "Units");
    QStringList shown;
    // Returning true marks the error as reported; the cancel inside the hook drops the pending
    // row.
    units.hooks().onPostError = [&](Dataset &ds, const QSqlError &e) {
        shown << refusalMessage(e);
        ds.cancel();
        return true;
    };
    QVERIFY(units.open().ok());
    QVERIFY(units.append().ok());
    QVERIFY(units.setValue("UnitID", 1).ok());
    const DatasetError e = units.post();
    QVERIFY(e.failed());
    QVERIFY(e.isReported());
    QCOMPARE(shown, QStringList{"代码重复，请重新录入。"});
    QCOMPARE(units.state(), Dataset::State::Browse);
    // Only the two stored units remain after the hook's cancel.
    QCOMPARE(units.rowCount(), 2);
}

void TestDataset::postInsideRolledBackTransaction()
{
    TableDataset units(m_books->db, "Units", "Units");
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(units.open().ok());
    QVERIFY(goods.open().ok());
    const QStringList unitsBefore = test::dump(units);
    const QStringList goodsBefore = test::dump(goods);
    {
        // The posts below run inside this open transaction instead of committing on their own.
        Transaction tx(m_books->db);
        QVERIFY(tx.isActive());
        QVERIFY(units.edit().ok());
        QVERIFY(units.setValue("Unit", "只").ok());
        QVERIFY(units.post().ok());
        QVERIFY(units.append().ok());
        QVERIFY(units.setValue("UnitID", 7).ok());
        QVERIFY(units.post().ok());
        QVERIFY(goods.locate("GoodID", 3));
        QVERIFY(goods.remove().ok());
        m_books->exec("UPDATE Goods SET HandInc = HandInc + 1 WHERE GoodID = 1");
        // refreshRow inside the transaction reads the uncommitted increment.
        QVERIFY(goods.refreshRow(1).ok());
        QCOMPARE(goods.rowCount(), 5);
        // Units grew from 2 to 3 and goods shrank from 6 to 5 before the rollback.
        QCOMPARE(units.rowCount(), 3);
        QCOMPARE(m_books->db.transactionDepth(), 1); // the posts joined the open transaction
        // Rolling back restores both the file and the datasets' rows, so both dumps match those
        // taken before.
        tx.rollback();
    }
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Units").toInt(), 2);
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods").toInt(), 6);
    QCOMPARE(test::dump(units), unitsBefore);
    QCOMPARE(test::dump(goods), goodsBefore);
    QCOMPARE(units.state(), Dataset::State::Browse);

    // Rows read again inside a rolled-back transaction are read once more afterwards.
    {
        Transaction tx(m_books->db);
        m_books->exec("UPDATE Units SET Unit = 'x'");
        // The refresh inside sees 'x'; leaving the scope without commit rolls back, after which
        // the dataset shows the stored rows again.
        QVERIFY(units.refresh().ok());
        QCOMPARE(units.value("Unit"), QVariant("x"));
    }
    QCOMPARE(test::dump(units), unitsBefore);
}

void TestDataset::postInsideCommittedTransaction()
{
    TableDataset units(m_books->db, "Units", "Units");
    QVERIFY(units.open().ok());
    {
        Transaction outer(m_books->db);
        {
            // The inner commit only closes the nested level; the row reaches the file once the
            // outer transaction commits.
            Transaction inner(m_books->db); // a rule inside a rule
            QVERIFY(units.append().ok());
            QVERIFY(units.setValue("UnitID", 8).ok());
            QVERIFY(units.post().ok());
            QVERIFY(inner.commit());
        }
        QVERIFY(outer.commit());
    }
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Units WHERE UnitID = 8").toInt(), 1);
    QCOMPARE(units.rowCount(), 3);
    // A later rollback of an unrelated transaction does not touch the committed row.
    {
        // A Transaction left without commit rolls back, but with nothing done in it the committed
        // row stays in the view.
        Transaction tx(m_books->db);
    }
    QCOMPARE(units.rowCount(), 3);
}

void TestDataset::onPostWriteRunsInsideThePost()
{
    TableDataset cata(m_books->db, "Cata", "Catalogs");
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(cata.open().ok());
    QVERIFY(goods.open().ok());
    bool refuse = true;
    QVariant keySeen;
    // onPostWrite runs after the row is written, inside the same transaction; returning false
    // rolls back the row together with any writes the hook made.
    cata.hooks().onPostWrite = [&](Dataset &ds) {
        keySeen = ds.value("CataID");
        // The counters of a rule move in the same transaction as the row.
        QSqlError e;
        ds.database().exec("UPDATE Goods SET HandInc = HandInc + 1 WHERE GoodID = 1", {}, &e);
        return !refuse;
    };
    QVERIFY(cata.append().ok());
    QVERIFY(cata.setValue("Catalog", "干货").ok());
    QVERIFY(cata.post().isRefused());
    // The hook saw key 6, assigned by the write that was then undone.
    QCOMPARE(keySeen, QVariant(qlonglong(6)));
    QCOMPARE(cata.state(), Dataset::State::Insert);
    QCOMPARE(cata.value("CataID"), QVariant()); // the user's values, not the read-back ones
    QCOMPARE(cata.value("Catalog"), QVariant("干货"));
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Catalogs").toInt(), 2);
    // The counter raised by the hook was rolled back with the row.
    QCOMPARE(m_books->scalar("SELECT HandInc FROM Goods WHERE GoodID = 1").toDouble(), 0.0);

    refuse = false;
    // The same pending row posts once the hook agrees: 2 + 1 = 3 catalogs, and HandInc 1.
    QVERIFY(cata.post().ok());
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Catalogs").toInt(), 3);
    QCOMPARE(m_books->scalar("SELECT HandInc FROM Goods WHERE GoodID = 1").toDouble(), 1.0);
}

void TestDataset::onDeleteWriteRunsInsideTheDelete()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    bool refuse = true;
    // onDeleteWrite runs inside the delete's transaction; returning false undoes both the delete
    // and the hook's update.
    goods.hooks().onDeleteWrite = [&](Dataset &ds) {
        // Reversing counters belongs to the same unit of work as the delete.
        QSqlError e;
        ds.database().exec("UPDATE Goods SET Sold = Sold + 1 WHERE GoodID = 1", {}, &e);
        ds.first(); // a rule may move around; the deleted row is still the one to go
        return !refuse;
    };
    QVERIFY(goods.locate("GoodID", 4));
    QVERIFY(goods.remove().isRefused());
    QCOMPARE(goods.rowCount(), 6);
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods").toInt(), 6);
    QCOMPARE(m_books->scalar("SELECT Sold FROM Goods WHERE GoodID = 1").toDouble(), 0.0);

    refuse = false;
    QVERIFY(goods.locate("GoodID", 4));
    QVERIFY(goods.remove().ok());
    // Goods 4 is gone, from the view and from the file.
    QCOMPARE(test::ids(goods, "GoodID"), (IdList{1, 2, 3, 5, 6}));
    QCOMPARE(m_books->scalar("SELECT count(*) FROM Goods").toInt(), 5);
    QCOMPARE(m_books->scalar("SELECT Sold FROM Goods WHERE GoodID = 1").toDouble(), 1.0);
}

void TestDataset::batchApplyAndCancel()
{
    // Two GoodsInCusts rows for customer 7, goods 1 and 2.
    m_books->exec("INSERT INTO GoodsInCusts (GoodID, CustID, HandInc) VALUES (1, 7, 4), (2, 7, 1)");
    TableDataset gic(m_books->db, "GoodsInCusts1", "GoodsInCusts");
    // In batch mode, posts, appends and removes stay in memory until applyUpdates writes them.
    gic.setBatchMode(true);
    QVERIFY(gic.open().ok());
    const QStringList before = test::dump(gic);

    // locate can match several fields at once, with values given in the same order.
    QVERIFY(gic.locate({"GoodID", "CustID"}, {1, 7}));
    QVERIFY(gic.edit().ok());
    QVERIFY(gic.setValue("HandInc", 9).ok());
    QVERIFY(gic.post().ok());
    QVERIFY(gic.append().ok());
    QVERIFY(gic.setValue("GoodID", 3).ok());
    QVERIFY(gic.setValue("CustID", 7).ok());
    QVERIFY(gic.setValue("Sold", 2).ok());
    QVERIFY(gic.post().ok());
    QVERIFY(gic.locate("GoodID", 2));
    QVERIFY(gic.remove().ok());
    QVERIFY(gic.updatesPending());
    // Two rows, plus one appended, less one removed, leave two.
    QCOMPARE(gic.rowCount(), 2);
    // Nothing reached the file yet.
    QCOMPARE(m_books->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 2);
    QCOMPARE(m_books->scalar("SELECT HandInc FROM GoodsInCusts WHERE GoodID = 1").toDouble(), 4.0);
    QVERIFY(gic.refresh().failed()); // a refresh would lose the pending changes

    // cancelUpdates throws away every pending change, so the dump matches the one taken after
    // open.
    gic.cancelUpdates();
    QVERIFY(!gic.updatesPending());
    QCOMPARE(test::dump(gic), before);

    // The same changes again, now written.
    QVERIFY(gic.locate({"GoodID", "CustID"}, {1, 7}));
    QVERIFY(gic.edit().ok());
    QVERIFY(gic.setValue("HandInc", 9).ok());
    QVERIFY(gic.post().ok());
    QVERIFY(gic.append().ok());
    QVERIFY(gic.setValue("GoodID", 3).ok());
    QVERIFY(gic.setValue("CustID", 7).ok());
    QVERIFY(gic.post().ok());
    QVERIFY(gic.locate("GoodID", 2));
    QVERIFY(gic.remove().ok());
    QVERIFY(gic.applyUpdates().ok());
    QVERIFY(!gic.updatesPending());
    // rowsText gives rows as GoodID:HandInc:Sold: goods 1 with HandInc 9, goods 2 removed, goods 3
    // with default zeros.
    QCOMPARE(m_books->rowsText("SELECT GoodID, HandInc, Sold FROM GoodsInCusts ORDER BY GoodID"), QString("1:9:0,3:0:0"));
    QVERIFY(gic.locate("GoodID", 3));
    QVERIFY(gic.currentRowid() > 0); // the new row knows its rowid now
    QCOMPARE(gic.fieldByName("HandInc").value(), QVariant(0.0)); // the table's default, read back
    TableDataset fresh(m_books->db, "check", "GoodsInCusts");
    QVERIFY(fresh.open().ok());
    // After the apply, the batch dataset matches a dataset freshly read from the file.
    QCOMPARE(test::dump(gic), test::dump(fresh));
}

void TestDataset::batchSendsOnlyChangedColumns_data()
{
    QTest::addColumn<bool>("onlyChanged");
    QTest::addColumn<double>("handInc");
    // With changed columns only, HandInc keeps the outside +10: 4 + 10 = 14.
    QTest::newRow("only changed columns") << true << 14.0;
    // Sending every column writes back the 4 read at open over the 14.
    QTest::newRow("every column") << false << 4.0;
}

void TestDataset::batchSendsOnlyChangedColumns()
{
    QFETCH(bool, onlyChanged);
    QFETCH(double, handInc);
    m_books->exec("INSERT INTO GoodsInCusts (GoodID, CustID, HandInc, Sold) VALUES (1, 7, 4, 0)");
    TableDataset gic(m_books->db, "GoodsInCusts1", "GoodsInCusts");
    gic.setBatchMode(true);
    gic.setUpdateChangedColumnsOnly(onlyChanged);
    QVERIFY(gic.open().ok());
    QVERIFY(gic.edit().ok());
    QVERIFY(gic.setValue("Sold", 3).ok());
    QVERIFY(gic.post().ok());
    // Another copy of the program adds to another column meanwhile.
    m_books->exec("UPDATE GoodsInCusts SET HandInc = HandInc + 10");
    QVERIFY(gic.applyUpdates().ok());
    QCOMPARE(m_books->scalar("SELECT Sold FROM GoodsInCusts").toDouble(), 3.0);
    QCOMPARE(m_books->scalar("SELECT HandInc FROM GoodsInCusts").toDouble(), handInc);
}

void TestDataset::batchApplyFailureKeepsChanges()
{
    m_books->exec("INSERT INTO GoodsInCusts (GoodID, CustID) VALUES (1, 7)");
    TableDataset gic(m_books->db, "GoodsInCusts1", "GoodsInCusts");
    gic.setBatchMode(true);
    QVERIFY(gic.open().ok());
    QVERIFY(gic.edit().ok());
    QVERIFY(gic.setValue("Sold", 5).ok());
    QVERIFY(gic.post().ok());
    QVERIFY(gic.append().ok());
    QVERIFY(gic.setValue("GoodID", 1).ok()); // the pair (1, 7) exists: refused by the unique index
    QVERIFY(gic.setValue("CustID", 7).ok());
    // In batch mode the duplicate posts without error, since nothing reaches the file until the
    // apply.
    QVERIFY(gic.post().ok());
    const DatasetError e = gic.applyUpdates();
    QCOMPARE(e.code(), DatasetError::Code::Database);
    QVERIFY(gic.updatesPending());
    // The apply is one unit of work: the valid Sold edit was not written either.
    QCOMPARE(m_books->scalar("SELECT Sold FROM GoodsInCusts").toDouble(), 0.0); // nothing half written
    QCOMPARE(m_books->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 1);
    QCOMPARE(gic.rowCount(), 2);
    // The last row is the pending new row holding the duplicate pair.
    gic.last();
    QVERIFY(gic.remove().ok()); // drop the offending new row, apply the rest
    QVERIFY(gic.applyUpdates().ok());
    QCOMPARE(m_books->scalar("SELECT Sold FROM GoodsInCusts").toDouble(), 5.0);
}

void TestDataset::batchApplyInsideRolledBackTransaction()
{
    m_books->exec("INSERT INTO GoodsInCusts (GoodID, CustID) VALUES (1, 7)");
    TableDataset gic(m_books->db, "GoodsInCusts1", "GoodsInCusts");
    gic.setBatchMode(true);
    QVERIFY(gic.open().ok());
    {
        Transaction tx(m_books->db);
        QVERIFY(gic.edit().ok());
        QVERIFY(gic.setValue("HandInc", 3).ok());
        QVERIFY(gic.post().ok());
        QVERIFY(gic.append().ok());
        QVERIFY(gic.setValue("GoodID", 2).ok());
        QVERIFY(gic.setValue("CustID", 7).ok());
        QVERIFY(gic.post().ok());
        // An apply inside an outer transaction joins it; the scope then closes without commit,
        // which rolls back.
        QVERIFY(gic.applyUpdates().ok());
        QVERIFY(!gic.updatesPending());
    } // rolled back
    QCOMPARE(m_books->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 1);
    QCOMPARE(m_books->scalar("SELECT HandInc FROM GoodsInCusts").toDouble(), 0.0);
    // The changes are pending again, as before the write.
    QVERIFY(gic.updatesPending());
    QVERIFY(gic.applyUpdates().ok());
    QCOMPARE(m_books->scalar("SELECT count(*) FROM GoodsInCusts").toInt(), 2);
    QCOMPARE(m_books->scalar("SELECT HandInc FROM GoodsInCusts WHERE GoodID = 1").toDouble(), 3.0);
}

void TestDataset::masterLinkFollowsMaster()
{
    m_books->addBills();
    TableDataset ruku(m_books->db, "RuKu", "RuKuDan");
    TableDataset mx(m_books->db, "RuKuMx", "RuKuMx");
    // Links the detail to the master by TabID on both sides.
    mx.setMasterLink(&ruku, {"TabID"}, {"TabID"});
    // addCalcField returns the Field, so its format can be set in the same statement.
    mx.addCalcField("Money", calc::product({"Price", "Qty"})).setDisplayFormat("0.0#");
    int detailScrolls = 0;
    mx.hooks().afterScroll = [&](Dataset &) { ++detailScrolls; };
    QVERIFY(ruku.open().ok());
    // A detail linked this way opens together with its master.
    QVERIFY(mx.isOpen());
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{1, 2}));
    // 2.5 * 10 = 25 on the first line; the second line's NULL price gives 0.
    QCOMPARE(test::column(mx, "Money"), (QVariantList{25.0, 0.0})); // a NULL price counts as 0
    // The format "0.0#" shows 25 as "25.0".
    QCOMPARE(mx.displayText(0, mx.fieldIndex("Money")), QString("25.0"));

    ruku.next();
    // Bill 2 has the single line for goods 3, and bill 3 has none.
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{3}));
    ruku.next();
    QVERIFY(mx.isEmpty());
    ruku.first();
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{1, 2}));
    // Each master move re-reads the detail, firing its afterScroll at least four times.
    QVERIFY(detailScrolls >= 4);

    // A new header has no key yet: no lines.
    QVERIFY(ruku.append().ok());
    QVERIFY(mx.isEmpty());
    QVERIFY(ruku.setValue("BookID", "RK-4").ok());
    QVERIFY(ruku.post().ok());
    // Bills 1 to 3 exist, so the new header reads back key 4.
    QCOMPARE(ruku.value("TabID"), QVariant(qlonglong(4)));
    QVERIFY(mx.isEmpty());

    // Lines added elsewhere show after the header's refresh.
    QVERIFY(ruku.locate("TabID", 2));
    m_books->exec("INSERT INTO RuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES (2, 2, 4, 1, 1)");
    // The line added in the file is not seen until the master's refresh re-reads the detail.
    QCOMPARE(mx.rowCount(), 1);
    QVERIFY(ruku.refresh().ok());
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{3, 4}));

    // The header's filter moves it to a bill whose lines follow.
    QVERIFY(ruku.setFilter("BookID = 'RK-1'").ok());
    QVERIFY(ruku.setFiltered(true).ok());
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{1, 2}));

    // With the header's controls disabled the lines wait for the enable.
    QVERIFY(ruku.setFiltered(false).ok());
    ruku.disableControls();
    QVERIFY(ruku.locate("TabID", 2));
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{1, 2}));
    ruku.enableControls();
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{3, 4}));
}

void TestDataset::masterLinkFillsNewRows()
{
    m_books->addBills();
    TableDataset ruku(m_books->db, "RuKu", "RuKuDan");
    TableDataset mx(m_books->db, "RuKuMx", "RuKuMx");
    mx.setMasterLink(&ruku, {"TabID"}, {"TabID"});
    QVariant linkSeenInNewRecord;
    // onNewRecord already sees TabID filled in from the master's current row.
    mx.hooks().onNewRecord = [&](Dataset &ds) { linkSeenInNewRecord = ds.value("TabID"); };
    QVERIFY(ruku.open().ok());
    QVERIFY(ruku.locate("TabID", 2));
    QVERIFY(mx.append().ok());
    QCOMPARE(linkSeenInNewRecord, QVariant(qlonglong(2)));
    QVERIFY(mx.setValue("GoodID", 5).ok());
    QVERIFY(mx.setValue("Qty", 1).ok());
    QVERIFY(mx.post().ok());
    QCOMPARE(m_books->scalar("SELECT TabID FROM RuKuMx WHERE GoodID = 5").toInt(), 2);
    // Bill 2 now holds goods 3 and the new goods 5.
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{3, 5}));

    // A duplicate item on the bill is refused; the line stays pending with its values.
    QVERIFY(mx.append().ok());
    QVERIFY(mx.setValue("GoodID", 3).ok());
    const DatasetError e = mx.post();
    // The database refuses the same goods twice on a bill; the line stays in Insert with its TabID
    // and GoodID.
    QCOMPARE(e.message(), QString("数据库:禁止单据中重复出现相同品名型号。"));
    QCOMPARE(mx.state(), Dataset::State::Insert);
    QCOMPARE(mx.value("TabID"), QVariant(qlonglong(2)));
    QCOMPARE(mx.value("GoodID"), QVariant(qlonglong(3)));
    QVERIFY(mx.cancel().ok());
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{3, 5}));
}

void TestDataset::masterLinkOpensAndClosesWithMaster()
{
    m_books->addBills();
    TableDataset ruku(m_books->db, "RuKu", "RuKuDan");
    TableDataset mx(m_books->db, "RuKuMx", "RuKuMx");
    TableDataset invoices(m_books->db, "Invoices", "Invoices");
    mx.setMasterLink(&ruku, {"TabID"}, {"TabID"});
    // The false fourth argument keeps this detail from opening with its master; it still closes
    // with it.
    invoices.setMasterLink(&ruku, {"TabID"}, {"TabID"}, false);
    QStringList order;
    mx.hooks().afterOpen = [&](Dataset &) { order << "mx open"; };
    ruku.hooks().afterOpen = [&](Dataset &) { order << "ruku open"; };
    mx.hooks().beforeClose = [&](Dataset &) { order << "mx close"; };
    ruku.hooks().afterClose = [&](Dataset &) { order << "ruku closed"; };
    QVERIFY(ruku.open().ok());
    QVERIFY(!invoices.isOpen()); // not an open-first detail
    QVERIFY(invoices.open().ok());
    ruku.close();
    QVERIFY(!mx.isOpen());
    QVERIFY(!invoices.isOpen()); // a detail follows its master's close
    // The detail opens before the master's afterOpen runs, and closes before the master's
    // afterClose.
    QCOMPARE(order, (QStringList{"mx open", "ruku open", "mx close", "ruku closed"}));

    // A detail opened on its own shows nothing until its master has a row.
    QVERIFY(mx.open().ok());
    // A detail opened before its master has no master row to match, so it is empty until the
    // master opens.
    QVERIFY(mx.isEmpty());
    QVERIFY(ruku.open().ok());
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{1, 2}));
}

void TestDataset::detailPostedWhenMasterMoves()
{
    m_books->addBills();
    TableDataset ruku(m_books->db, "RuKu", "RuKuDan");
    TableDataset mx(m_books->db, "RuKuMx", "RuKuMx");
    mx.setMasterLink(&ruku, {"TabID"}, {"TabID"});
    QVERIFY(ruku.open().ok());
    QVERIFY(mx.edit().ok());
    QVERIFY(mx.setValue("Qty", 11).ok());
    // The master move posts the detail's pending edit, so Qty 11 is in the file.
    ruku.next();
    QCOMPARE(mx.state(), Dataset::State::Browse);
    QCOMPARE(m_books->scalar("SELECT Qty FROM RuKuMx WHERE TabID = 1 AND GoodID = 1").toDouble(), 11.0);

    // A pending line that cannot be posted is dropped, never left behind on another bill.
    QVERIFY(mx.append().ok());
    QVERIFY(mx.setValue("GoodID", 3).ok()); // already on bill 2
    // Goods 3 is already on bill 2, so posting fails and the pending line is dropped; three lines
    // remain in the file.
    ruku.first();
    QCOMPARE(mx.state(), Dataset::State::Browse);
    QCOMPARE(test::ids(mx, "GoodID"), (IdList{1, 2}));
    QCOMPARE(m_books->scalar("SELECT count(*) FROM RuKuMx").toInt(), 3);
}

void TestDataset::refreshKeepsCurrentRow()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    QVERIFY(goods.setSort("Description ASC").ok());
    QVERIFY(goods.locate("GoodID", 3));
    // Aardvark and Abacus sort before Apple, pushing Cherry from position 2 to 4.
    m_books->exec("INSERT INTO Goods (GoodID, Description) VALUES (10, 'Aardvark'), (11, 'Abacus')");
    m_books->exec("UPDATE Goods SET CostPrice = 99 WHERE GoodID = 3");
    int taken = 0;
    goods.hooks().afterRefresh = [&](Dataset &) { ++taken; };
    QVERIFY(goods.refresh().ok());
    // afterRefresh runs once per refresh.
    QCOMPARE(taken, 1);
    QCOMPARE(goods.rowCount(), 8);
    QCOMPARE(goods.fieldByName("GoodID").asInteger(), 3);
    QCOMPARE(goods.fieldByName("CostPrice").asFloat(), 99.0);
    QCOMPARE(goods.recNo(), 4); // Aardvark Abacus Apple Cherry ...

    // The current row gone: the cursor stays at the same position.
    m_books->exec("DELETE FROM Goods WHERE GoodID = 3");
    QVERIFY(goods.refresh().ok());
    QCOMPARE(goods.recNo(), 4);
    // Position 4 now holds O'Neil, the row that followed Cherry in this order.
    QCOMPARE(goods.fieldByName("Description").asString(), QString("O'Neil"));

    // A refresh can be taken over by the data module (and the standard one skipped).
    goods.hooks().beforeRefresh = [](Dataset &ds) {
        // The bookmark saves the cursor, and disable/enable keeps the close and reopen from
        // reaching the views; gotoBookmark returns to O'Neil.
        const Bookmark mark = ds.bookmark();
        ds.disableControls();
        ds.close();
        const bool reopened = ds.open().ok();
        ds.gotoBookmark(mark);
        ds.enableControls();
        return !reopened;
    };
    QVERIFY(goods.refresh().ok());
    QCOMPARE(goods.fieldByName("Description").asString(), QString("O'Neil"));
}

void TestDataset::refreshRowsRereadsChangedRows()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    // flag = 1 keeps goods 1, 3 and 5.
    QVERIFY(goods.setFilter("flag=1").ok());
    QVERIFY(goods.setFiltered(true).ok());
    QVERIFY(goods.locate("GoodID", 3));
    QSignalSpy changed(&goods, &Dataset::rowChanged);
    m_books->exec("UPDATE Goods SET HandInc = HandInc + 2.5 WHERE GoodID IN (1, 3)");
    m_books->exec("INSERT INTO Goods (GoodID, Description, flag) VALUES (12, 'new', 1)");
    m_books->exec("DELETE FROM Goods WHERE GoodID = 5");
    // Goods 999 never existed and goods 5 is gone, so they drop out; goods 12 is new and passes
    // the filter, so it joins.
    QVERIFY(goods.refreshRows({1, 3, 5, 12, 999, 3}).ok()); // a rowid named twice is one row
    QCOMPARE(test::ids(goods, "GoodID"), (IdList{1, 3, 12}));
    // Goods 1 and 3 went from 0 to 2.5; goods 12 was inserted without HandInc and reads the
    // default 0.
    QCOMPARE(test::column(goods, "HandInc"), (QVariantList{2.5, 2.5, 0.0}));
    QCOMPARE(goods.fieldByName("GoodID").asInteger(), 3); // the cursor stays
    // rowChanged fires for goods 1 and 3 only; the added and removed rows do not count as changed.
    QCOMPARE(changed.count(), 2);

    // A row being edited gets its stored values; the pending ones stay with the user.
    QVERIFY(goods.edit().ok());
    QVERIFY(goods.setValue("Description", "typed").ok());
    m_books->exec("UPDATE Goods SET HandInc = 7 WHERE GoodID = 3");
    QVERIFY(goods.refreshRow(3).ok());
    // Refreshing a row in Edit updates its stored values only; the typed Description survives, and
    // the post keeps the file's HandInc of 7.
    QCOMPARE(goods.fieldByName("HandInc").oldValue(), QVariant(7.0));
    QCOMPARE(goods.value("Description"), QVariant("typed"));
    QVERIFY(goods.post().ok());
    QCOMPARE(m_books->scalar("SELECT HandInc FROM Goods WHERE GoodID = 3").toDouble(), 7.0);

    QueryDataset q(m_books->db, "q", "SELECT 1");
    QVERIFY(q.open().ok());
    // A query has no table to re-read a row from, so refreshRow reports a State error.
    QCOMPARE(q.refreshRow(1).code(), DatasetError::Code::State);
}

void TestDataset::openDependenciesCascade()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    TableDataset lkGoods(m_books->db, "lkGoods", "Goods");
    TableDataset avg(m_books->db, "GoodAvgPrice", "GoodsAvgPrice");
    TableDataset stock(m_books->db, "TabData.Goods", "Goods");
    TableDataset gic(m_books->db, "GoodsInCusts", "GoodsInCusts");
    // Open dependencies are opened before the dataset that declares them.
    goods.addOpenDependency(&lkGoods);
    goods.addOpenDependency(&avg);
    goods.addOpenDependency(&stock);
    stock.addOpenDependency(&gic);
    QStringList order;
    for (Dataset *d : QList<Dataset *>{&goods, &lkGoods, &avg, &stock, &gic}) {
        d->hooks().afterOpen = [&order](Dataset &ds) { order << "open " + ds.name(); };
        d->hooks().afterClose = [&order](Dataset &ds) { order << "close " + ds.name(); };
    }
    QVERIFY(goods.open().ok());
    // Dependencies open in the order they were added, and a dependency's own dependency first: gic
    // before stock, and goods last.
    QCOMPARE(order, (QStringList{"open lkGoods", "open GoodAvgPrice", "open GoodsInCusts", "open TabData.Goods",
                                 "open Goods"}));
    order.clear();
    goods.close();
    // Closing follows the same order as opening.
    QCOMPARE(order, (QStringList{"close lkGoods", "close GoodAvgPrice", "close GoodsInCusts", "close TabData.Goods",
                                 "close Goods"}));
    // A dependent that fails stops the open.
    TableDataset broken(m_books->db, "broken", "NoSuchTable");
    goods.addOpenDependency(&broken);
    // A failing dependency's error is returned, and goods stays closed.
    QCOMPARE(goods.open().code(), DatasetError::Code::Definition);
    QVERIFY(!goods.isOpen());
}

void TestDataset::registryOpenLoop()
{
    DatasetRegistry registry;
    TableDataset cata(m_books->db, "Cata", "Catalogs");
    CommandDataset custExists(m_books->db, "CustExists",
                              "SELECT CustID FROM GoodsInCusts WHERE CustID = :CustID UNION "
                              "SELECT CustID FROM DiaoBoDan WHERE CustID = :CustID");
    QueryDataset qTest(m_books->db, "qTest", "SELECT 1");
    TableDataset broken(m_books->db, "Areas", "NoSuchTable");
    TableDataset units(m_books->db, "Units", "Units");
    for (Dataset *d : QList<Dataset *>{&cata, &custExists, &qTest, &broken, &units})
        registry.attach(d);
    // A dataset attached twice is counted once: five datasets for six attach calls.
    registry.attach(&cata);
    QCOMPARE(registry.count(), 5);
    // kindName tells the table, command and query datasets apart.
    QCOMPARE(custExists.kindName(), QString("TADODataSet"));
    QCOMPARE(qTest.kindName(), QString("TADOQuery"));

    // openTables opens attached datasets in attach order except queries, stopping at the first
    // failure and returning it.
    const auto failure = registry.openTables();
    QVERIFY(failure.has_value());
    // The failure message joins the dataset's kind name and name in the form shown.
    QCOMPARE(failure->message(), QString("ClassName=TADOTableName=Areas"));
    QCOMPARE(failure->error.code(), DatasetError::Code::Definition);
    QVERIFY(cata.isOpen());
    QVERIFY(custExists.isOpen());
    QVERIFY(!qTest.isOpen()); // queries are opened by the code that uses them
    QVERIFY(!units.isOpen()); // the walk stopped at the failure

    QVERIFY(qTest.open().ok());
    // closeAll closes every attached dataset, including the query opened by hand.
    registry.closeAll();
    for (Dataset *d : registry.datasets())
        QVERIFY(!d->isOpen());

    {
        // A dataset attached from a scope of its own drops out of the registry when it is
        // destroyed.
        TableDataset temporary(m_books->db, "temp", "Units");
        registry.attach(&temporary);
        QCOMPARE(registry.count(), 6);
    }
    QCOMPARE(registry.count(), 5); // a destroyed dataset drops out
    registry.detach(&broken);
    // With the broken dataset detached, openTables reports no failure and reaches units.
    QVERIFY(!registry.openTables().has_value());
    QVERIFY(units.isOpen());
}

void TestDataset::rowsMadeByCode()
{
    // A source that makes one more row on every read, or fails when told to.
    int reads = 0;
    bool fail = false;
    QueryDataset q(m_books->db, "qMade");
    // setRowSource takes the column names with their declared types and a callback that fills the
    // rows and returns an error value.
    q.setRowSource({{"Code", "INTEGER"}, {"Name", "TEXT"}, {"Amount", "REAL"}, {"Note", ""}}, [&](std::vector<RowValues> *rows) {
        if (fail)
            return DatasetError(DatasetError::Code::Database, QStringLiteral("made to fail"));
        ++reads;
        // One builder for four columns serves every row; finish hands back the row built so far.
        RowValues::Builder row(4);
        // Read n makes n rows: the first open gives one row, the following refresh two.
        for (int i = 1; i <= reads; ++i) {
            row.addInteger(i);
            row.addText("名", 3);
            row.addReal(i * 1.5);
            // Note is NULL on the first row and i on the others, so its type comes from the values
            // rather than the empty declaration.
            if (i == 1)
                row.addNull();
            else
                row.addInteger(i);
            rows->push_back(row.finish());
        }
        return DatasetError();
    });
    // Declared in another order and without Name: each field still gets its own column.
    q.addDataField("Note");
    q.addDataField("Amount");
    q.addDataField("Code");
    QVERIFY(q.open().ok());
    // Three declared fields: Name is left out, and the order differs from the source's columns.
    QCOMPARE(q.fieldCount(), 3);
    // The first read made a single row, with Amount 1 * 1.5.
    QCOMPARE(q.value("Amount"), QVariant(1.5));
    QCOMPARE(q.fieldByName("Code").dataType(), DataType::Integer);
    QCOMPARE(q.fieldByName("Amount").dataType(), DataType::Float);
    QVERIFY(q.refresh().ok());
    QCOMPARE(test::ids(q, "Code"), (IdList{1, 2}));
    QCOMPARE(q.fieldByName("Note").dataType(), DataType::Integer); // the type of its first value
    // Amount 3.0 is row i = 2, so Code is 2.
    QVERIFY(q.locate("Amount", 3.0));
    QCOMPARE(q.value("Code"), QVariant(qlonglong(2)));
    // A dataset over a row source is read-only.
    QVERIFY(q.isReadOnly());

    // A source that fails leaves the rows as they were.
    fail = true;
    // A failing source returns its error, and the two rows already read stay.
    QCOMPARE(q.refresh().message(), QStringLiteral("made to fail"));
    QCOMPARE(test::ids(q, "Code"), (IdList{1, 2}));
    q.close();
    // Opening against a failing source leaves the dataset closed.
    QCOMPARE(q.open().message(), QStringLiteral("made to fail"));
    QVERIFY(!q.isOpen());
}

void TestDataset::queryDatasetWithParameters()
{
    m_books->addBills();
    // A named parameter, bound by setParam below.
    QueryDataset q(m_books->db, "qMaxRKMx", "select max(ItemNo) as M from RuKuMx where TabID=:TabID");
    q.setParam("TabID", 1);
    QVERIFY(q.open().ok());
    QCOMPARE(q.fieldCount(), 1);
    // Bill 1 has items 1 and 2, so the maximum is 2.
    QCOMPARE(q.value("M"), QVariant(qlonglong(2)));
    QCOMPARE(q.fieldByName("M").dataType(), DataType::Integer);
    QVERIFY(q.isReadOnly());
    // Queries are read-only by default, so edit reports a State error.
    QCOMPARE(q.edit().code(), DatasetError::Code::State);
    // The name given with a colon and in lower case still binds TabID; bill 3 has no lines, so
    // max() gives NULL.
    q.setParam(":tabid", 3);
    QVERIFY(q.refresh().ok());
    QCOMPARE(q.value("M"), QVariant());
    q.close();

    // Positional parameters, and a new statement with other columns on the same dataset.
    q.setSql("SELECT GoodID, Description FROM Goods WHERE CataID = ? AND flag = ? ORDER BY GoodID");
    // clearParams drops the named binding; positional parameters count from 0.
    q.clearParams();
    q.setParam(0, 3);
    q.setParam(1, 1);
    QVERIFY(q.open().ok());
    QCOMPARE(q.fieldCount(), 2);
    // CataID 3 with flag 1 is goods 1 only; goods 2 and 6 have flag 0.
    QCOMPARE(test::ids(q, "GoodID"), IdList{1});
    QCOMPARE(q.fieldByName("Description").dataType(), DataType::Text);

    // Told to be editable, a query keeps its edits in memory (there is no table).
    q.close();
    // With read-only off, edits are kept in the dataset's rows and Goods in the file is untouched.
    q.setReadOnly(false);
    QVERIFY(q.open().ok());
    QVERIFY(q.edit().ok());
    QVERIFY(q.setValue("Description", "memo").ok());
    QVERIFY(q.post().ok());
    QCOMPARE(q.value("Description"), QVariant("memo"));
    QCOMPARE(m_books->scalar("SELECT Description FROM Goods WHERE GoodID = 1").toString(), QString("Apple"));

    QueryDataset bad(m_books->db, "bad", "SELEC nonsense");
    const DatasetError e = bad.open();
    // A statement that fails to prepare gives a Database error naming the dataset.
    QCOMPARE(e.code(), DatasetError::Code::Database);
    QVERIFY(e.message().contains("bad"));

    // A query parameter taken from a master's current row.
    TableDataset ruku(m_books->db, "RuKu", "RuKuDan");
    QueryDataset lines(m_books->db, "lines", "SELECT count(*) AS N FROM RuKuMx WHERE TabID = :TabID");
    // A master link on a query binds :TabID from the master's current row and reruns on each move:
    // bill 1 has two lines, bill 2 one.
    lines.setMasterLink(&ruku, {"TabID"}, {"TabID"});
    QVERIFY(ruku.open().ok());
    QCOMPARE(lines.value("N"), QVariant(qlonglong(2)));
    ruku.next();
    QCOMPARE(lines.value("N"), QVariant(qlonglong(1)));
}

void TestDataset::disableControlsEmitsOneReset()
{
    TableDataset goods(m_books->db, "Goods", "Goods");
    QVERIFY(goods.open().ok());
    QSignalSpy resets(&goods, &Dataset::rowsReset);
    QSignalSpy current(&goods, &Dataset::currentChanged);
    QSignalSpy rowChanges(&goods, &Dataset::rowChanged);
    // disableControls nests: two calls need two enableControls before signals resume.
    goods.disableControls();
    goods.disableControls();
    for (goods.first(); !goods.eof(); goods.next()) {
        QVERIFY(goods.edit().ok());
        // HardOrder becomes 1 to 6 in GoodID order, each post made while signals are held.
        QVERIFY(goods.setValue("HardOrder", goods.recNo()).ok());
        QVERIFY(goods.post().ok());
    }
    QVERIFY(goods.setSort("HardOrder DESC").ok());
    goods.enableControls();
    // After one enable the controls are still disabled and no reset was sent.
    QVERIFY(goods.controlsDisabled());
    QCOMPARE(resets.count(), 0);
    goods.enableControls();
    QVERIFY(!goods.controlsDisabled());
    // The second enable sends a single rowsReset and currentChanged for every change held, and no
    // rowChanged at all.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(current.count(), 1);
    QCOMPARE(rowChanges.count(), 0);
    // Sorting HardOrder 1 to 6 descending gives GoodIDs 6 down to 1.
    QCOMPARE(test::ids(goods, "GoodID"), (IdList{6, 5, 4, 3, 2, 1}));

    // Outside the suspension every change is signalled.
    QSignalSpy inserted(&goods, &Dataset::rowInserted);
    QSignalSpy states(&goods, &Dataset::stateChanged);
    QVERIFY(goods.append().ok());
    QCOMPARE(inserted.count(), 1);
    // The appended row lands at index 6, after the six rows.
    QCOMPARE(inserted.at(0).at(0).toInt(), 6);
    QVERIFY(goods.cancel().ok());
    // Two state changes: Browse to Insert on append, then back to Browse on cancel.
    QCOMPARE(states.count(), 2);
}

// Builds main without a GUI application object; the moc include below supplies the meta-object
// code Q_OBJECT needs in a .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
