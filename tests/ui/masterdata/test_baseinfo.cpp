// The base-information window driven as a user drives it: its pages, the "过滤" boxes, the
// print order, average prices, the editor hand-off, keys in the edit fields, photos.
#include "core/data/basedata.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/masterdata/printorder.h"
#include "support/appfixture.h"
#include "support/gridrows.h"
#include "support/masterbooks.h"
#include "support/testsupport.h"
#include "ui/kit/windowgrab.h"
#include "ui/masterdata/employeephoto.h"
#include "ui/masterdata/goodspage.h"
#include "ui/masterdata/masterpage.h"
#include "ui/masterdata/pickers.h"
#include "ui/masterdata/tfrmbaseinfo.h"
#include "ui/masterdata/tfrmedgoods.h"
#include "ui/masterdata/tfrmpickgoods.h"
#include "ui/shell/tfrmmain.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/fieldbinders.h"
#include "ui/widgets/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace hemu;
using test::clickRow;
using test::columnOf;
using test::rowOf;

// Qt Test runs each private slot between init() and cleanup(), so every test starts from a freshly
// filled account set and a freshly started application on it.
class TestBaseInfo : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The set has to exist before the fixture, because the fixture starts on the set's path;
        // cleanup drops them in the reverse order, the application before the set it opened.
        set = std::make_unique<test::TempAccountSet>();
        test::fillMasters(set->path());
        // Gives items 101..105 the HardOrder values 201..205. printOrder expects these values to
        // remain when the question is answered No, and it expects them for the items outside the
        // filter.
        test::execOn(set->path(), {"UPDATE Goods SET HardOrder = 100 + GoodID"});
        f = std::make_unique<test::AppFixture>();
        // A failed start inside init() fails the test at once, before its slot body runs.
        QVERIFY(f->start(set->path()));
    }
    void cleanup()
    {
        f.reset();
        set.reset();
    }

    void opensWithItsPages();
    void newGoodsFromThePicker();
    void categoryFilter();
    void partyFilterBox();
    void printOrder_data();
    void printOrder();
    void averagePrices_data();
    void averagePrices();
    void goodsEditorHandOff();
    void altInsertTakesTheArea();
    void enterPostsOnlyAnEdit();
    void focusBeforeAdd();
    void emptyGoodsAndCount();
    void photos();
    void printsTheGrid();
    void pageByName_data();
    void pageByName();
    void goodsAsTheFileHoldsThem_data();
    void goodsAsTheFileHoldsThem();

private:
    // Opens the window the way the menu command does. qFatal stops the whole test process rather
    // than a single test, so no later test runs against a missing window.
    TfrmBaseInfo *open()
    {
        auto *window = qobject_cast<TfrmBaseInfo *>(f->command("nEdBaseInfo"));
        if (!window)
            qFatal("基础资料 opened no base-information window");
        return window;
    }
    // The goods dataset is the application's own and is shared with the window's goods grid, as
    // opensWithItsPages checks. Reads through it show what the grid shows, not necessarily what
    // the file holds.
    Dataset &goods() { return *f->base().Goods; }
    // Reads through the application's own connection, so a value the application has posted is
    // visible here even while the window is still open.
    QVariant stored(const QString &sql, const QVariantList &params = {})
    {
        return f->base().MyADOCnn().scalar(sql, params);
    }
    /// HardOrder of the goods 101..105 as the file holds them.
    QVariantList hardOrders()
    {
        // The values come back in GoodID order 101..105, the same order the `orders` column of
        // printOrder_data lists them in.
        QVariantList orders;
        for (int id = 101; id <= 105; ++id)
            orders << stored("SELECT HardOrder FROM Goods WHERE GoodID = ?", {id});
        return orders;
    }

    std::unique_ptr<test::TempAccountSet> set;
    std::unique_ptr<test::AppFixture> f;
};

void TestBaseInfo::opensWithItsPages()
{
    // The window's caption, its six pages in tab order and the first page being current are all
    // checked on a freshly opened window.
    TfrmBaseInfo *window = open();
    QCOMPARE(window->windowTitle(), QString("资料"));
    auto *pages = test::control<QTabWidget>(window, "PageControl1");
    QStringList captions, names;
    for (int i = 0; i < pages->count(); ++i) {
        captions << pages->tabText(i);
        names << pages->widget(i)->objectName();
    }
    QCOMPARE(captions, (QStringList{"产品", "供方", "客户", "员工", "部门", "地区"}));
    QCOMPARE(names, (QStringList{"tsCatalogs", "tsVendors", "tsCustoms", "tsEmployees", "tsDepartments", "tsAreas"}));
    QCOMPARE(pages->currentIndex(), 0);
    // The goods grid's titles: two lines where neighbours share the upper one.
    auto *grid = test::control<DataGrid>(window, "DBGridEh1");
    QStringList titles;
    for (const GridColumn &column : grid->columns())
        titles << column.title;
    // Column 0 is skipped. In each title, '|' splits the upper line from the lower one, and these
    // four columns all share the upper line "产品".
    QCOMPARE(titles.mid(1, 4), (QStringList{"产品|品名型号", "产品|代码", "产品|条形码", "产品|单位"}));
    QCOMPARE(grid->dataset(), &goods());
    // A second command brings the same window forward.
    QCOMPARE(f->command("spEdBaseInfo"), static_cast<QWidget *>(window));
    QCOMPARE(f->childCount(), 1);
}

void TestBaseInfo::newGoodsFromThePicker()
{
    TfrmPickGoods *picker = f->app->context().pickers->frmPickGoods;
    // The handler is set up before pick(), which does not return until the modal picker closes;
    // SpeedButton2 is clicked from inside that dialog.
    test::whenModal<TfrmPickGoods>([](TfrmPickGoods *shown) {
        QTest::mouseClick(test::control<QPushButton>(shown, "SpeedButton2"), Qt::LeftButton);
    });
    // Enum values are compared as ints.
    QCOMPARE(int(picker->pick()), int(PickerDialog::Cancel));
    // Even though the picker ends with Cancel, the base-information window is left as the active
    // MDI child.
    QVERIFY(qobject_cast<TfrmBaseInfo *>(f->activeChild()));
}

void TestBaseInfo::categoryFilter()
{
    TfrmBaseInfo *window = open();
    auto *categories = test::control<DataGrid>(window, "CataGrid");
    auto *box = test::control<QCheckBox>(window, "CheckBox1");
    QList<QVariantList> seen;
    // This click leaves the box unchecked, so it has no effect: the first snapshot still shows all
    // five items.
    clickRow(categories, rowOf(*f->base().Cata, "CataID", 2));
    seen << columnOf(goods(), "GoodID"); // box unchecked: nothing happens
    // Checking the box applies the category clicked earlier, category 2, which leaves items 103
    // and 104.
    box->click();
    seen << columnOf(goods(), "GoodID");
    clickRow(categories, rowOf(*f->base().Cata, "CataID", 1));
    seen << columnOf(goods(), "GoodID"); // every item of the category, out of use or not
    // A search takes over the filter; unchecking the box shows every item again.
    test::control<QLineEdit>(window, "edSearch")->setText("牙");
    QTest::keyClick(test::control<QLineEdit>(window, "edSearch"), Qt::Key_Return);
    seen << columnOf(goods(), "GoodID");
    box->click();
    seen << columnOf(goods(), "GoodID");
    // The five snapshots in order are: unchecked, checked on category 2, checked on category 1,
    // searched, and box unchecked again.
    QCOMPARE(seen, (QList<QVariantList>{{101, 102, 103, 104, 105}, {103, 104}, {101, 102}, {105}, {101, 102, 103, 104, 105}}));
    // A click on a category with the box unchecked takes a search away too.
    QTest::keyClick(test::control<QLineEdit>(window, "edSearch"), Qt::Key_Return);
    QCOMPARE(goods().rowCount(), 1);
    clickRow(categories, 0);
    QCOMPARE(goods().rowCount(), 5);
    // None of these steps shows a message.
    QVERIFY(f->prompter.texts().isEmpty());
}

void TestBaseInfo::partyFilterBox()
{
    TfrmBaseInfo *window = open();
    Dataset &vendors = *f->base().Vendors;
    auto *areas = test::control<DataGrid>(window, "DBGrid3");
    auto *box = test::control<QCheckBox>(window, "CheckBox2");
    // Checked before any area was clicked: every vendor stays.
    box->click();
    QCOMPARE(vendors.rowCount(), 3);
    clickRow(areas, rowOf(*f->base().Areas, "AreaID", 2));
    QCOMPARE(columnOf(vendors, "VendorID"), (QVariantList{2, 3}));
    box->click();
    QCOMPARE(vendors.rowCount(), 3);
    // Unchecked, a click changes nothing; checked again, the last area is back.
    clickRow(areas, rowOf(*f->base().Areas, "AreaID", 1));
    QCOMPARE(vendors.rowCount(), 3);
    box->click();
    QCOMPARE(columnOf(vendors, "VendorID"), (QVariantList{2, 3}));
    // The arrow keys move through the areas as clicks do.
    areas->setFocus();
    QTest::keyClick(areas, Qt::Key_Up);
    QCOMPARE(columnOf(vendors, "VendorID"), (QVariantList{1}));
    // The employees follow the department list the same way.
    auto *departments = test::control<DataGrid>(window, "DBGrid4");
    test::control<QCheckBox>(window, "CheckBox4")->click();
    // The department row is found by the column name "CustID". With CheckBox4 checked, the
    // employee list narrows to employee 22.
    clickRow(departments, rowOf(*f->base().Depart, "CustID", 12));
    QCOMPARE(columnOf(*f->base().Employees, "EmpID"), (QVariantList{22}));
}

void TestBaseInfo::printOrder_data()
{
    QTest::addColumn<bool>("byCategory");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QVariantList>("orders"); // of 101..105
    // By code point: 100%果汁饼 < 牙膏 < 矿泉水 < 老汽水 < 饼干'甜'.
    QTest::newRow("name descending") << false << true << QVariantList{3, 2, 1, 5, 4};
    // Only category 2's items 103 and 104 are renumbered, as 1 and 2, in the unsorted grid's
    // order. Items 101, 102 and 105 keep 201, 202 and 205.
    QTest::newRow("category 食品 only") << true << false << QVariantList{201, 202, 1, 2, 205};
}

void TestBaseInfo::printOrder()
{
    QFETCH(bool, byCategory);
    QFETCH(bool, descending);
    QFETCH(QVariantList, orders);
    TfrmBaseInfo *window = open();
    auto *grid = test::control<DataGrid>(window, "DBGridEh1");
    if (byCategory) {
        clickRow(test::control<DataGrid>(window, "CataGrid"), rowOf(*f->base().Cata, "CataID", 2));
        test::control<QCheckBox>(window, "CheckBox1")->click();
    }
    if (descending) {
        // The first click on the name column's title sorts ascending and the second reverses it;
        // the dataset's sort string confirms the descending order.
        grid->sortByTitle(1);
        grid->sortByTitle(1);
        QCOMPARE(goods().sort(), QString("Description DESC"));
    }
    // Asked first: No changes nothing.
    f->prompter.queueAnswer(false);
    QTest::mouseClick(test::control<QPushButton>(window, "SpeedButton7"), Qt::LeftButton);
    QCOMPARE(hardOrders(), (QVariantList{201, 202, 203, 204, 205}));
    f->prompter.queueAnswer(true);
    QTest::mouseClick(test::control<QPushButton>(window, "SpeedButton7"), Qt::LeftButton);
    QCOMPARE(hardOrders(), orders);
    // The question is asked twice, once per click, but the done message appears only once, so
    // answering No shows nothing further.
    QCOMPARE(f->prompter.texts(),
             (QStringList{PrintOrder::questionText(), PrintOrder::questionText(), PrintOrder::doneText()}));
    // The grid shows the new numbers from its first row; the switch is off again.
    QCOMPARE(goods().currentRow(), 0);
    QCOMPARE(goods().value("HardOrder"), QVariant(1));
    QVERIFY(!f->base().BulkGoodsUpdate);
    QVERIFY(test::control<QProgressBar>(window, "ProgressBar1")->isHidden());
}

void TestBaseInfo::averagePrices_data()
{
    QTest::addColumn<bool>("currentBillHasLines");
    QTest::addColumn<QString>("averages"); // GoodID:cost:sell, by GoodID
    // 101: bought 2 at 1 and 2 at 3, paid for 3 at 4; 103: bought 1 and returned 1 (sum 0);
    // 104: paid for but never bought: no row.
    QTest::newRow("current bill with lines") << true << "101:2:4,103:0:";
    // With no lines on the current bill nothing is recomputed, and the row that was already in the
    // table, 999:7:7, is left exactly as it was.
    QTest::newRow("current bill without lines") << false << "999:7:7";
}

void TestBaseInfo::averagePrices()
{
    QFETCH(bool, currentBillHasLines);
    QFETCH(QString, averages);
    test::execOn(set->path(),
                 {"INSERT INTO RuKuDan (TabID, BookID, CustID) VALUES (1, 'RK-1', 1), (2, 'RK-2', 1)",
                  "INSERT INTO RuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 1, 101, 1, 2), (1, 2, 103, 5, 1), "
                  "(2, 1, 101, 3, 2)",
                  "INSERT INTO RuKuDan (TabID, BookID, CustID) VALUES (3, 'RK-3', 1)",
                  "INSERT INTO RuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES (3, 1, 103, 5, -1)",
                  "INSERT INTO RuKuDan (TabID, BookID, CustID) VALUES (4, 'RK-4', 1)",
                  "INSERT INTO ChuKuDan (TabID, BookID, CustID) VALUES (1, 'SK-1', 1)",
                  "INSERT INTO ChuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES (1, 1, 101, 4, 3), (1, 2, 104, 6, 1)",
                  "INSERT INTO GoodsAvgPrice (GoodID, CostAvgPrice, SellAvgPrice) VALUES (999, 7, 7)"});
    // The rows were written straight into the file, so the fixture is restarted to let the
    // application load them.
    f.reset();
    f = std::make_unique<test::AppFixture>();
    QVERIFY(f->start(set->path()));
    TfrmBaseInfo *window = open();
    Dataset &bills = *f->tab().RuKu;
    // Bill 2 has lines and bill 4 has none. The detail dataset follows the bill it is standing on,
    // as the next check confirms.
    QVERIFY(bills.locate("TabID", currentBillHasLines ? 2 : 4));
    QCOMPARE(f->tab().RuKuMx->isEmpty(), !currentBillHasLines);
    QTest::mouseClick(test::control<QPushButton>(window, "spAPrice"), Qt::LeftButton);
    QStringList rows;
    // A NULL value turns into an empty string here, which is why the 103 row ends in a bare ':'.
    QSqlQuery q = f->base().MyADOCnn().query("SELECT GoodID, CostAvgPrice, SellAvgPrice FROM GoodsAvgPrice ORDER BY GoodID");
    QVERIFY(q.exec());
    while (q.next())
        rows << q.value(0).toString() + ':' + q.value(1).toString() + ':' + q.value(2).toString();
    QCOMPARE(rows.join(','), averages);
    if (currentBillHasLines) {
        // The goods grid's two average columns show the new figures.
        QVERIFY(goods().locate("GoodID", 101));
        // After the recalculation, the goods dataset itself carries the new averages for item 101,
        // as doubles.
        QCOMPARE(goods().value("CostAvgPrice"), QVariant(2.0));
        QCOMPARE(goods().value("SellAvgPrice"), QVariant(4.0));
    }
    QVERIFY(f->prompter.texts().isEmpty());
}

void TestBaseInfo::goodsEditorHandOff()
{
    TfrmBaseInfo *window = open();
    // Category 3 is made current first, because a new item takes its CataID from the current
    // category.
    clickRow(test::control<DataGrid>(window, "CataGrid"), rowOf(*f->base().Cata, "CataID", 3));
    auto *navigator = test::control<Navigator>(window, "DBNavigator2");
    // "添加": a new item of the current category, saved from the editor.
    test::whenModal<TfrmEdGoods>([](TfrmEdGoods *editor) {
        editor->ui.DBEdit31->setFocus();
        editor->ui.DBEdit31->insert("毛巾");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    });
    // The editor opens modally from the navigator's Insert button; the handler types the name and
    // saves from inside it.
    QTest::mouseClick(navigator->button(Navigator::Insert), Qt::LeftButton);
    QCOMPARE(stored("SELECT CataID FROM Goods WHERE Description = '毛巾'"), QVariant(3));
    // The new item takes GoodID 106, the number after the highest existing one, 105.
    QCOMPARE(stored("SELECT GoodID FROM Goods WHERE Description = '毛巾'"), QVariant(106));
    // "修改" cancelled: nothing changes and the grid stands on the same item.
    QVERIFY(goods().locate("GoodID", 103));
    // The name is typed before Cancel. The check that follows shows the typed name did not reach
    // the file, the row stays on 103, and no edit is left pending.
    test::whenModal<TfrmEdGoods>([](TfrmEdGoods *editor) {
        editor->ui.DBEdit31->setFocus();
        editor->ui.DBEdit31->insert("改名");
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(navigator->button(Navigator::Edit), Qt::LeftButton);
    QCOMPARE(stored("SELECT Description FROM Goods WHERE GoodID = 103").toString(), QString("饼干'甜'"));
    QCOMPARE(goods().value("GoodID"), QVariant(103));
    QVERIFY(!goods().isEditing());
}

void TestBaseInfo::altInsertTakesTheArea()
{
    TfrmBaseInfo *window = open();
    // Page 2 is the customers page; DBGrid1 is the area list on that page.
    test::control<QTabWidget>(window, "PageControl1")->setCurrentIndex(2);
    clickRow(test::control<DataGrid>(window, "DBGrid1"), rowOf(*f->base().Areas, "AreaID", 2));
    auto *name = test::control<QLineEdit>(window, "DBEdit14");
    name->setFocus();
    // Alt+Insert inside a field starts a new customer, with AreaID copied from the area current on
    // the page (2).
    QTest::keyClick(name, Qt::Key_Insert, Qt::AltModifier);
    Dataset &customers = *f->base().Custs;
    QCOMPARE(customers.state(), Dataset::State::Insert);
    QCOMPARE(customers.value("AreaID"), QVariant(2));
    name->insert("王五商行");
    // Return posts the insert. The file then holds the customer under area 2.
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(customers.state(), Dataset::State::Browse);
    QCOMPARE(stored("SELECT AreaID FROM Customers WHERE CustName = '王五商行'"), QVariant(2));
}

void TestBaseInfo::enterPostsOnlyAnEdit()
{
    TfrmBaseInfo *window = open();
    test::control<QTabWidget>(window, "PageControl1")->setCurrentIndex(2);
    Dataset &customers = *f->base().Custs;
    QVERIFY(customers.locate("CustID", 1));
    auto *name = test::control<QLineEdit>(window, "DBEdit14");
    name->setFocus();
    // Return in browse state neither starts an edit nor posts anything.
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(customers.state(), Dataset::State::Browse);
    QTest::keyClick(name, Qt::Key_End);
    // Typing puts the customer into edit state, and the Return that follows posts "张三商店2".
    QTest::keyClicks(name, "2");
    QCOMPARE(customers.state(), Dataset::State::Edit);
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(customers.state(), Dataset::State::Browse);
    QCOMPARE(stored("SELECT CustName FROM Customers WHERE CustID = 1").toString(), QString("张三商店2"));
    // The employee's address and the lookup lists do not post on Enter.
    test::control<QTabWidget>(window, "PageControl1")->setCurrentIndex(3);
    auto *address = test::control<QLineEdit>(window, "DBEdit17");
    address->setFocus();
    QTest::keyClicks(address, "A");
    QTest::keyClick(address, Qt::Key_Return);
    // The employee stays in edit state after Return.
    QCOMPARE(f->base().Employees->state(), Dataset::State::Edit);
}

void TestBaseInfo::focusBeforeAdd()
{
    TfrmBaseInfo *window = open();
    // Each entry pairs a page index with its navigator and the field that has to receive focus
    // after Insert. Page 0 is not in the table.
    const struct
    {
        int page;
        const char *navigator;
        const char *name;
    } pages[] = {{1, "DBNavigator7", "DBEdit24"}, {2, "DBNavigator6", "DBEdit14"}, {3, "DBNavigator5", "DBEdit13"},
                 {4, "DBNavigator4", "DBEdit9"},  {5, "DBNavigator3", "DBEdit7"}};
    for (const auto &p : pages) {
        test::control<QTabWidget>(window, "PageControl1")->setCurrentIndex(p.page);
        auto *navigator = test::control<Navigator>(window, p.navigator);
        QTest::mouseClick(navigator->button(Navigator::Insert), Qt::LeftButton);
        QCOMPARE(window->focusWidget(), test::control<QWidget>(window, p.name));
        QVERIFY(navigator->dataset()->isEditing());
        // Cancel returns each dataset to browse state, so the next page starts clean.
        QTest::mouseClick(navigator->button(Navigator::Cancel), Qt::LeftButton);
    }
}

void TestBaseInfo::emptyGoodsAndCount()
{
    TfrmBaseInfo *window = open();
    auto *toggle = test::control<QToolButton>(window, "spViewEmpty");
    // The toggle narrows the goods to item 102 alone, and SpeedButton10 counts those rows into
    // edCount ("1"). Toggling again brings back all five.
    toggle->click();
    QCOMPARE(columnOf(goods(), "GoodID"), (QVariantList{102}));
    QTest::mouseClick(test::control<QPushButton>(window, "SpeedButton10"), Qt::LeftButton);
    QCOMPARE(test::control<QLineEdit>(window, "edCount")->text(), QString("1"));
    toggle->click();
    QCOMPARE(goods().rowCount(), 5);
}

void TestBaseInfo::photos()
{
    TfrmBaseInfo *window = open();
    auto *photo = test::control<EmployeePhoto>(window, "DBImage2");
    Dataset &employees = *f->base().Employees;
    QVERIFY(employees.locate("EmpID", 21));
    // A file that is no picture: said, nothing stored, the row left in edit state.
    const QString text = set->file("not-a-picture.png");
    test::writeBytes(text, "这不是图片");
    // Queues the file name as the answer to the file choice that insertPicture asks for, so no
    // dialog waits for input.
    f->files.queue(text);
    photo->insertPicture();
    QCOMPARE(f->prompter.texts(), QStringList{"图片格式错。"});
    // The refused file leaves the row in edit state with Picture still NULL, and the test cancels
    // that edit itself.
    QCOMPARE(employees.state(), Dataset::State::Edit);
    QVERIFY(employees.value("Picture").isNull());
    QVERIFY(employees.cancel().ok());
    // A picture is stored with the row; "清除图片" empties it.
    const QString png = set->file("face.png");
    // A 24x32 solid-colour image saved as PNG, so that insertPicture has a real picture to load.
    QImage face(24, 32, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    QVERIFY(face.save(png));
    f->files.queue(png);
    photo->insertPicture();
    QVERIFY(employees.post().ok());
    // The SQL comparison yields 1 when the stored picture is non-empty.
    QCOMPARE(stored("SELECT length(Picture) > 0 FROM Employees WHERE EmpID = 21"), QVariant(1));
    QVERIFY(!photo->binder()->pixmap().isNull());
    photo->clearPicture();
    QVERIFY(employees.post().ok());
    QVERIFY(stored("SELECT Picture FROM Employees WHERE EmpID = 21").isNull());
    // Still only the one message: storing a real picture and clearing it show no message.
    QCOMPARE(f->prompter.texts(), QStringList{"图片格式错。"});
}

void TestBaseInfo::printsTheGrid()
{
    TfrmBaseInfo *window = open();
    auto *grid = test::control<DataGrid>(window, "GridCust");
    // With No queued, the click shows only the question. No preview handler is set up yet, so a
    // preview at this point would not be handled.
    f->prompter.queueAnswer(false);
    QTest::mouseClick(test::control<QPushButton>(window, "Button2"), Qt::LeftButton);
    bool previewed = false;
    // The handler sets the flag and rejects the preview, so the Yes click returns without anything
    // being printed.
    test::whenModal<QPrintPreviewDialog>([&previewed](QPrintPreviewDialog *preview) {
        previewed = true;
        preview->reject();
    });
    f->prompter.queueAnswer(true);
    QTest::mouseClick(test::control<QPushButton>(window, "Button2"), Qt::LeftButton);
    QVERIFY(previewed);
    QCOMPARE(grid->printTitle(), QString("客户信息"));
    // The same question is asked once for each of the two clicks.
    QCOMPARE(f->prompter.texts(), (QStringList{"打印所有客户信息吗？", "打印所有客户信息吗？"}));
}

void TestBaseInfo::pageByName_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("index"); // -1: refused
    QTest::newRow("by the tab's text") << "供方" << 1;
    QTest::newRow("by the page's name") << "tsAreas" << 5;
    QTest::newRow("no such page") << "仓库" << -1;
}

void TestBaseInfo::pageByName()
{
    // What `hemu --open frmBaseInfo --page NAME` does once the window is open.
    QFETCH(QString, page);
    QFETCH(int, index);
    TfrmBaseInfo *window = open();
    QString error;
    // The page name is matched against either the tab text or the page's objectName; the return
    // value tells whether a page was found.
    QCOMPARE(showWindowPage(f->main(), "frmBaseInfo", page, &error), index >= 0);
    // When no page matches, the window stays on the first page, index 0.
    QCOMPARE(window->ui.PageControl1->currentIndex(), qMax(index, 0));
    if (index < 0)
        QVERIFY2(error.contains("产品 (tsCatalogs), 供方 (tsVendors)"), qPrintable(error));
}

void TestBaseInfo::goodsAsTheFileHoldsThem_data()
{
    QTest::addColumn<bool>("otherProgram"); // else nothing is written
    QTest::addColumn<QString>("name");      // of item 101 when the window comes up again
    QTest::newRow("changed by another program") << true << "矿泉水 550ml";
    QTest::newRow("unchanged") << false << "矿泉水";
}

void TestBaseInfo::goodsAsTheFileHoldsThem()
{
    QFETCH(bool, otherProgram);
    QFETCH(QString, name);
    // The goods dataset is already loaded before the window opens, so 101's file name can be read
    // first.
    QVERIFY(goods().locate("GoodID", 101));
    const QString before = goods().value("Description").toString();
    QCOMPARE(before, QString("矿泉水"));
    open();
    // Closing the window goes through the MDI area. QTRY_COMPARE waits until the child is really
    // gone, and the next open() then builds a new window.
    f->main().mdiArea()->currentSubWindow()->close();
    QTRY_COMPARE(f->childCount(), 0);
    if (otherProgram)
        test::execOn(set->path(), {"UPDATE Goods SET Description = '矿泉水 550ml' WHERE GoodID = 101"});
    // The spy counts how many times the goods dataset is read again when the window comes up.
    QSignalSpy resets(&goods(), &Dataset::rowsReset);
    open();
    // On a file, read again only when the file changed; a server set has no stamp of what it
    // held, so it is always read again. The grid stays on the same item either way.
    QCOMPARE(resets.count(), otherProgram || test::onServer() ? 1 : 0);
    QCOMPARE(goods().value("GoodID"), QVariant(101));
    QCOMPARE(goods().value("Description").toString(), name);
}

QTEST_MAIN(TestBaseInfo)
#include "test_baseinfo.moc"
