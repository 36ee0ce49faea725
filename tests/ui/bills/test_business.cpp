// The bill entry window driven as a clerk drives it: the counterpart before the lines, the
// pages, picking goods into lines, the bill list, the search menu and closing.
#include "core/bills/billentry.h"
#include "core/data/basedata.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/masterdata/custholdings.h"
#include "support/appfixture.h"
#include "support/clirun.h"
#include "support/masterbooks.h"
#include "support/portablesql.h"
#include "support/testsupport.h"
#include "ui/bills/billpage.h"
#include "ui/bills/tfrmbusiness.h"
#include "ui/masterdata/pickers.h"
#include "ui/masterdata/tfrmpickcusthasgoods.h"
#include "ui/masterdata/tfrmpickcusts.h"
#include "ui/masterdata/tfrmpickduegoodsofcust.h"
#include "ui/masterdata/tfrmpickgoods.h"
#include "ui/masterdata/tfrmpickvendor.h"
#include "ui/shell/tfrmmain.h"
#include "ui/widgets/datagrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace hemu;

namespace {

// Gives the cell of `row` in `column`, in viewport coordinates. Column 1 defaults to 商品码 in a bill
// grid. Clicks aim at its centre.
QRect rowRect(DataGrid *grid, int row, int column = 1)
{
    return grid->visualRect(grid->model()->index(row, column));
}

void clickRow(DataGrid *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowRect(grid, row).center());
}

void doubleClickRow(DataGrid *grid, int row)
{
    // A real double-click begins with a press and release. Sending the single click first makes
    // the row current before the double-click arrives.
    clickRow(grid, row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowRect(grid, row).center());
}

// Searches the dataset's rows one by one, comparing QVariant values. It returns the first match,
// or -1 when no row matches.
int rowOf(Dataset &dataset, const QString &field, const QVariant &value)
{
    const int index = dataset.fieldIndex(field);
    for (int row = 0; row < dataset.rowCount(); ++row) {
        if (dataset.value(row, index) == value)
            return row;
    }
    return -1;
}

/// Keys typed where the keyboard is now, one at a time (a cell editor opens on the first).
void type(const QString &text)
{
    // Each character goes to whatever has focus at that moment, so the first key can open a cell
    // editor and the rest go into it. toLatin1 limits this to Latin-1 text such as digits and
    // points.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

/// Makes `window` the active one: offscreen, no window becomes active again by itself after
/// a modal dialog closes.
bool activate(QWidget *window)
{
    window->activateWindow();
    // qWaitFor polls for up to its default five seconds. It returns false if the window never
    // becomes active.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

/// The colour the grid is drawn in, read from its picture (below the rows), not its palette.
QColor baseColour(DataGrid *grid)
{
    const QImage picture = grid->viewport()->grab().toImage();
    // Three pixels in from the bottom-right corner lie below the rows of these short grids, so the
    // pixel is the painted background.
    return picture.pixelColor(picture.width() - 3, picture.height() - 3);
}

} // namespace

// init here does not start the program. Tests that write bills or holdings into the file do so
// first and then call openWindow.
class TestBusiness : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnTheDeliveryPage();
    void counterpartBeforeLines_data();
    void counterpartBeforeLines();
    void pageChangeKeepsANewBill();
    void pageChangeSavesAnEditedHeader();
    void doubleClickReplacesGoodsKeepsQuantity();
    void receiptDoubleClickTakesTheHolding();
    void fillModeAppendsLines();
    void negativeLinesRed();
    void billCount();
    void restrictedRoleWarnedAtTheMenu();
    void billListToggle();
    void unsavedBillAskedWhenEnteringTheList();
    void closingWhileSearchIsOpen();
    void keyboardDeliveryBill();
    void barcodeEntry();
    void priceHistory();

private:
    TfrmBusiness *openWindow();
    /// A bill of `kind` for counterpart `party`, saved, shown on its page.
    QVariant newBill(TfrmBusiness *window, BillKind kind, int party);
    void enterGrid(BillPage *page);
    void leaveGrid(BillPage *page);

    std::unique_ptr<test::TempAccountSet> set;
    std::unique_ptr<test::AppFixture> f;
};

void TestBusiness::init()
{
    set = std::make_unique<test::TempAccountSet>();
    test::fillMasters(set->path());
    f = std::make_unique<test::AppFixture>();
}

void TestBusiness::cleanup()
{
    f.reset();
    set.reset();
}

TfrmBusiness *TestBusiness::openWindow()
{
    // Starting, activating and the command are done in that order. Any failure returns null, which
    // every test checks with QVERIFY.
    if (!f->start(set->path()))
        return nullptr;
    if (!activate(&f->main()))
        return nullptr;
    // miEdTabs is the command that opens the bill entry window.
    return qobject_cast<TfrmBusiness *>(f->command("miEdTabs"));
}

QVariant TestBusiness::newBill(TfrmBusiness *window, BillKind kind, int party)
{
    // The page is shown first, so that the header of `kind` is the one the window works on.
    window->showPage(kind);
    Dataset *header = f->tab().header(kind);
    // Stops at the first failed step and returns an invalid QVariant.
    if (!header->append().ok() || !header->setValue("CustID", party).ok() || !header->post().ok())
        return {};
    // TabID is read after the post, once the file has given the new bill its id.
    return header->value("TabID");
}

void TestBusiness::enterGrid(BillPage *page)
{
    QVERIFY(activate(&f->main()));
    // The click may land on empty space below the rows. The focus change with the mouse reason
    // enters the grid either way.
    QTest::mouseClick(page->ui.grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    page->ui.grid->setFocus(Qt::MouseFocusReason);
}

void TestBusiness::leaveGrid(BillPage *page)
{
    QVERIFY(activate(&f->main()));
    // Moving focus to the header's remark field is how a test leaves the grid.
    page->ui.remark->setFocus(Qt::MouseFocusReason);
}

void TestBusiness::opensOnTheDeliveryPage()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("单据录入"));
    // Index 1 is 销售发货, the middle one of the three page tabs, so the window opens on delivery.
    QCOMPARE(window->pageIndex(), 1);
    // Before any grid is entered, both the active source and the active bill source are the
    // delivery header DiaoBo.
    QCOMPARE(window->ActiveSource(), f->tab().DiaoBo);
    QCOMPARE(window->ActiveTabSource(), f->tab().DiaoBo);
    QCOMPARE(window->ui.lbState->text(), QStringLiteral("焦点未知"));
    QVERIFY(!window->ui.spFill->isEnabled());
    QVERIFY(!window->ui.btnSave->isEnabled());
    QVERIFY(!window->ui.plHeadList->isVisible());
    // The frame starts at BillEntry::windowWidth, the closed-list width that billListToggle
    // returns to.
    QCOMPARE(qobject_cast<QMdiSubWindow *>(window->parentWidget())->width(), BillEntry::windowWidth);
    // The page buttons and the seven columns of every detail grid.
    const QStringList pages{"进货入库", "销售发货", "销售收款"};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(window->ui.PageControl1->tabText(i), pages[i]);
    for (BillKind kind : {BillKind::StockIn, BillKind::Delivery, BillKind::Receipt}) {
        DataGrid *grid = window->page(kind)->ui.grid;
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"项", "商品码", "品名型号", "数量", "单位", "价格", "金额"}));
    }
    // Its search menu joins the main menu while it is the active window.
    QVERIFY(f->action("miFindTabs"));
    QVERIFY(f->action("miTabCount"));
}

void TestBusiness::counterpartBeforeLines_data()
{
    // Receipts take their counterpart another way, through the holdings picker checked in
    // receiptDoubleClickTakesTheHolding.
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<QString>("button");
    QTest::newRow("stock-in, vendor") << BillKind::StockIn << "SpeedButton5";
    QTest::newRow("delivery, customer") << BillKind::Delivery << "SpeedButton6";
}

void TestBusiness::counterpartBeforeLines()
{
    QFETCH(BillKind, kind);
    QFETCH(QString, button);
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    window->showPage(kind);
    BillPage *page = window->page(kind);
    // Button13 starts a new bill: the header goes into Insert, with nothing written yet.
    QTest::mouseClick(window->ui.Button13, Qt::LeftButton);
    Dataset *header = f->tab().header(kind);
    QCOMPARE(header->state(), Dataset::State::Insert);

    // Lines before a counterpart: refused, the grid stays silver.
    enterGrid(page);
    QCOMPARE(f->prompter.lastText(), QStringLiteral("请先填入供货方或收货方。"));
    QVERIFY(page->isGridLocked());
    // The silver is read from the painted pixels, not from the palette.
    QCOMPARE(baseColour(page->ui.grid), QColor(192, 192, 192));
    QVERIFY(!window->ui.btnSave->isEnabled());
    QVERIFY(!window->ui.spFill->isEnabled());
    // The state label follows the focus even though the lines were refused.
    QCOMPARE(window->ui.lbState->text(), QStringLiteral("编辑明细"));
    leaveGrid(page);
    QCOMPARE(window->ui.lbState->text(), QStringLiteral("编辑表头"));

    // The counterpart chosen with its button saves the bill.
    if (kind == BillKind::StockIn) {
        // The picker's action is registered before the click that opens it modally. Row 1 holds
        // counterpart 2, as the CustID check below shows.
        test::whenModal<TfrmPickVendor>([](TfrmPickVendor *picker) {
            doubleClickRow(test::control<DataGrid>(picker, "DBGrid1"), 1);
        });
    } else {
        test::whenModal<TfrmPickCusts>([](TfrmPickCusts *picker) {
            doubleClickRow(test::control<DataGrid>(picker, "DBGrid1"), 1);
        });
    }
    QTest::mouseClick(test::control<QToolButton>(window, button), Qt::LeftButton);
    // Choosing the counterpart posts the header, and the file row carries CustID 2.
    QCOMPARE(header->state(), Dataset::State::Browse);
    QCOMPARE(header->value("CustID"), QVariant(2));
    QVERIFY(f->base().MyADOCnn().scalar(QStringLiteral("SELECT CustID FROM %1 WHERE TabID = ?").arg(headerTable(kind)),
                                        {header->value("TabID")}) == QVariant(2));
    QCOMPARE(page->ui.party->text(), kind == BillKind::StockIn ? QStringLiteral("蓝天贸易") : QStringLiteral("李四超市"));

    f->prompter.clear();
    enterGrid(page);
    QVERIFY(f->prompter.texts().isEmpty());
    QVERIFY(!page->isGridLocked());
    // Once unlocked, the grid is painted light yellow instead of silver.
    QCOMPARE(baseColour(page->ui.grid), QColor(248, 248, 199));
    QVERIFY(window->ui.spFill->isEnabled());
    // Entering the unlocked grid moves the active source to the lines of `kind`.
    QCOMPARE(window->ActiveSource(), f->tab().detail(kind));
}

void TestBusiness::pageChangeKeepsANewBill()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    window->showPage(BillKind::StockIn);
    QTest::mouseClick(window->ui.Button13, Qt::LeftButton);
    Dataset *stockIn = f->tab().RuKu;
    QCOMPARE(stockIn->state(), Dataset::State::Insert);
    window->showPage(BillKind::Delivery);
    QCOMPARE(window->pageIndex(), 1);
    QCOMPARE(window->ActiveSource(), f->tab().DiaoBo);
    // The new stock-in header stays in Insert across a switch to delivery and back.
    QCOMPARE(stockIn->state(), Dataset::State::Insert);
    window->showPage(BillKind::StockIn);
    QCOMPARE(stockIn->state(), Dataset::State::Insert);
    // Switching pages posted nothing, so RuKuDan is still empty.
    QCOMPARE(f->base().MyADOCnn().scalar("SELECT count(*) FROM RuKuDan").toInt(), 0);
    QVERIFY(window->ui.btnSave->isEnabled());
    // Save stays on for the pending bill, while the bill list is disabled.
    QVERIFY(!window->ui.plHeadList->isEnabled());
}

void TestBusiness::pageChangeSavesAnEditedHeader()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    const QVariant tabId = newBill(window, BillKind::StockIn, 1);
    BillPage *page = window->page(BillKind::StockIn);
    page->ui.remark->setFocus();
    QTest::keyClicks(page->ui.remark, "abc");
    // Typing into the remark puts the saved header into Edit.
    QCOMPARE(f->tab().RuKu->state(), Dataset::State::Edit);
    window->showPage(BillKind::Receipt);
    QCOMPARE(window->pageIndex(), 2);
    // Switching pages posts the edit; the file row then holds the remark.
    QCOMPARE(f->tab().RuKu->state(), Dataset::State::Browse);
    QCOMPARE(f->base().MyADOCnn().scalar("SELECT Remark FROM RuKuDan WHERE TabID = ?", {tabId}), QVariant("abc"));
}

void TestBusiness::doubleClickReplacesGoodsKeepsQuantity()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    newBill(window, BillKind::Delivery, 1);
    Dataset *lines = f->tab().DiaoBoMx;
    QVERIFY(lines->append().ok());
    QVERIFY(lines->setValue("GoodID", 101).ok());
    QVERIFY(lines->setValue("Qty", 4).ok());
    QVERIFY(lines->setValue("Price", 1.5).ok());
    // A delivery line of 101 × 4 at 1.5, written to the dataset directly.
    QVERIFY(lines->post().ok());
    BillPage *page = window->page(BillKind::Delivery);
    enterGrid(page);
    QVERIFY(!page->isGridLocked());
    // With no fill target the picker replaces the current line's goods instead of appending one.
    // It picks 105.
    test::whenModal<TfrmPickGoods>([this](TfrmPickGoods *picker) {
        QVERIFY(!picker->FillTarget());
        doubleClickRow(test::control<DataGrid>(picker, "GoodsGrid"), rowOf(*f->base().lkGoods, "GoodID", 105));
    });
    doubleClickRow(page->ui.grid, 0);
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(lines->state(), Dataset::State::Edit);
    QCOMPARE(lines->value("GoodID"), QVariant(105));
    // Goods and price become 105's, 8. The quantity 4 is kept, and the line waits in Edit.
    QCOMPARE(lines->value("Price").toDouble(), 8.0);
    QCOMPARE(lines->value("Qty").toDouble(), 4.0);
    QVERIFY(activate(&f->main()));
    press(Qt::Key_Return);
    QCOMPARE(lines->state(), Dataset::State::Browse);
    // Return posts the line, and the bill total becomes 4 × 8 = 32.
    QCOMPARE(f->base().MyADOCnn().scalar("SELECT SumMoney FROM DiaoBoDan").toDouble(), 32.0);
}

void TestBusiness::receiptDoubleClickTakesTheHolding()
{
    // 张三商店 holds 5 of 矿泉水 worth 50, and 饼干 in quantity 0.
    test::execOn(set->path(), {"INSERT INTO GoodsInCusts (GoodID, CustID, HandInc, HandIncMny) VALUES (101, 1, 5, 50), (103, 1, 0, 0)"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    window->showPage(BillKind::Receipt);
    BillPage *page = window->page(BillKind::Receipt);
    QTest::mouseClick(window->ui.Button13, Qt::LeftButton);
    test::whenModal<TfrmPickCustHasGoods>([](TfrmPickCustHasGoods *picker) {
        // The holdings picker offers one row; BitBtn1 accepts it, making customer 1 the
        // counterpart.
        QCOMPARE(picker->holdings().qSumDue->rowCount(), 1);
        QTest::mouseClick(test::control<QPushButton>(picker, "BitBtn1"), Qt::LeftButton);
    });
    QTest::mouseClick(page->ui.partyButton, Qt::LeftButton);
    Dataset *receipt = f->tab().ChuKu;
    QCOMPARE(receipt->value("CustID"), QVariant(1));
    // Picking the customer posts the receipt header.
    QCOMPARE(receipt->state(), Dataset::State::Browse);

    enterGrid(page);
    QVERIFY(!page->isGridLocked());
    Dataset *lines = f->tab().ChuKuMx;
    test::whenModal<TfrmPickDueGoodsOfCust>([](TfrmPickDueGoodsOfCust *picker) {
        doubleClickRow(test::control<DataGrid>(picker, "DBGGoods"), 0);
    });
    page->ui.grid->rowActivated(0); // a double-click on the (empty) grid
    QCOMPARE(lines->state(), Dataset::State::Insert);
    QCOMPARE(lines->value("GoodID"), QVariant(101));
    QCOMPARE(lines->value("Qty").toDouble(), 5.0);
    // The price is the holding's value per unit, 50 / 5 = 10, and the quantity is the whole 5
    // held.
    QCOMPARE(lines->value("Price").toDouble(), 10.0);
    QVERIFY(activate(&f->main()));
    press(Qt::Key_Return);
    QCOMPARE(lines->state(), Dataset::State::Insert); // the next line has started
    leaveGrid(page);
    QCOMPARE(lines->state(), Dataset::State::Browse);
    // Leaving the grid drops the empty line Return started, so only one line remains.
    QCOMPARE(lines->rowCount(), 1);
    // The posted receipt line is booked against the holding as 5 sold.
    QCOMPARE(f->base().MyADOCnn().scalar("SELECT Sold FROM GoodsInCusts WHERE GoodID = 101 AND CustID = 1").toDouble(), 5.0);

    // Fill mode: a goods item held in quantity 0 is refused, nothing appended.
    enterGrid(page);
    QTest::mouseClick(window->ui.spFill, Qt::LeftButton);
    TfrmPickDueGoodsOfCust *due = f->app->context().pickers->frmPickDueGoodsOfCust;
    QVERIFY(due->isVisible());
    // spFill opens the due-goods picker with the receipt lines as its fill target.
    QCOMPARE(due->FillTarget(), lines);
    f->prompter.clear();
    // 103's row in the holdings, held in quantity 0.
    const int zero = rowOf(*due->holdings().qCustHasGoods, "GoodID", 103);
    doubleClickRow(test::control<DataGrid>(due, "DBGGoods"), zero);
    QCOMPARE(f->prompter.texts(), QStringList{"数量为0，免选。"});
    QCOMPARE(f->prompter.entries().last().kind, Prompter::Kind::Plain);
    // The message is a plain one, and the lines stay in Browse with nothing appended.
    QCOMPARE(lines->state(), Dataset::State::Browse);
    leaveGrid(page);
    QVERIFY(!due->isVisible());
    // Leaving the grid hides the picker and clears its fill target.
    QVERIFY(!due->FillTarget());
}

void TestBusiness::fillModeAppendsLines()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    const QVariant tabId = newBill(window, BillKind::StockIn, 1);
    BillPage *page = window->page(BillKind::StockIn);
    enterGrid(page);
    QTest::mouseClick(window->ui.spFill, Qt::LeftButton);
    TfrmPickGoods *picker = f->app->context().pickers->frmPickGoods;
    QVERIFY(picker->isVisible());
    QVERIFY(!picker->isModal());
    // In fill mode the goods picker is not modal, and it appends to the stock-in lines.
    QCOMPARE(picker->FillTarget(), f->tab().RuKuMx);
    // The picker taking the keyboard is no leaving of the grid.
    QVERIFY(activate(picker));
    auto *goods = test::control<DataGrid>(picker, "GoodsGrid");
    // Each double-click appends a line for the picked goods. The quantity is then set on the
    // dataset directly.
    doubleClickRow(goods, rowOf(*f->base().lkGoods, "GoodID", 101));
    QVERIFY(f->tab().RuKuMx->setValue("Qty", 2).ok());
    doubleClickRow(goods, rowOf(*f->base().lkGoods, "GoodID", 105));
    QVERIFY(f->tab().RuKuMx->setValue("Qty", 1).ok());
    QVERIFY(picker->isVisible());
    QVERIFY(window->ui.spFill->isEnabled());
    // Leaving the grid posts the last line and closes the picker.
    leaveGrid(page);
    QVERIFY(!picker->isVisible());
    QVERIFY(!window->ui.spFill->isEnabled());
    // Both lines reach the file in the order picked, with the prices the picker put on them.
    QCOMPARE(test::rowsText(f->base().MyADOCnn(), "SELECT GoodID, Price FROM RuKuMx WHERE TabID = ? ORDER BY ItemNo", {tabId}),
             QStringLiteral("101:0.75,105:6"));
}

void TestBusiness::negativeLinesRed()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    newBill(window, BillKind::StockIn, 1);
    Dataset *lines = f->tab().RuKuMx;
    // Three stock-in lines at price 1, with quantities -2, -0.4 and 3.
    const QList<QPair<int, double>> typed{{101, -2}, {103, -0.4}, {105, 3}};
    for (const auto &line : typed) {
        QVERIFY(lines->append().ok());
        QVERIFY(lines->setValue("GoodID", line.first).ok());
        QVERIFY(lines->setValue("Qty", line.second).ok());
        QVERIFY(lines->setValue("Price", 1).ok());
        QVERIFY(lines->post().ok());
    }
    DataGrid *grid = window->page(BillKind::StockIn)->ui.grid;
    QList<QVariant> colours;
    // Column 3 is 数量.
    for (int row = 0; row < 3; ++row)
        colours << grid->model()->index(row, 3).data(Qt::ForegroundRole);
    QCOMPARE(colours[0].value<QColor>(), QColor(Qt::red));
    // Only the -2 line is red. -0.4 gets no foreground at all, and neither does 3.
    QVERIFY(!colours[1].isValid());
    QVERIFY(!colours[2].isValid());
}

void TestBusiness::billCount()
{
    // 3 stock-in + 5 delivery + 2 receipt = 10 bills.
    test::execOn(set->path(), {"INSERT INTO RuKuDan (BookID, CustID) VALUES ('R1', 1), ('R2', 1), ('R3', 2)",
                               "INSERT INTO DiaoBoDan (BookID, CustID) VALUES ('D1', 1), ('D2', 1), ('D3', 2), ('D4', 2), ('D5', 3)",
                               "INSERT INTO ChuKuDan (BookID, CustID) VALUES ('S1', 1), ('S2', 1)"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    f->prompter.clear();
    f->action("miTabCount")->trigger();
    QCOMPARE(f->prompter.texts(), QStringList{"单据总数:10"});
    QCOMPARE(f->prompter.entries().last().kind, Prompter::Kind::Plain);
    // Panel4 counts only the shown page's kind: 5 deliveries on opening, then 2 receipts after
    // switching.
    QCOMPARE(window->ui.Panel4->text(), QStringLiteral("调拨单 5张"));
    window->showPage(BillKind::Receipt);
    QCOMPARE(window->ui.Panel4->text(), QStringLiteral("出库单 2张"));
    // The search command does nothing harmful while the program has no bill search.
    f->action("miFindTabs")->trigger();
    // Still just the one earlier message.
    QCOMPARE(f->prompter.texts(), QStringList{"单据总数:10"});
}

void TestBusiness::restrictedRoleWarnedAtTheMenu()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    f->prompter.clear();
    // aboutToShow is emitted directly; the role check runs on it. The default user passes
    // silently.
    emit window->ui.SearchMenu->aboutToShow();
    QVERIFY(f->prompter.texts().isEmpty());
    // The same signal warns once the current user's role is 3.
    f->base().user().CurRoleID = 3;
    emit window->ui.SearchMenu->aboutToShow();
    QCOMPARE(f->prompter.texts(), QStringList{"对不起，你无权操作此功能。"});
}

void TestBusiness::billListToggle()
{
    test::execOn(set->path(), {"INSERT INTO DiaoBoDan (BookID, CustID) VALUES ('D1', 1), ('D2', 2)"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    // sp toggles the bill list.
    QTest::mouseClick(window->ui.sp, Qt::LeftButton);
    QVERIFY(window->ui.plHeadList->isVisible());
    QCOMPARE(window->ui.sp->text(), QStringLiteral("关闭列表"));
    // The expected frame geometry is worked out from the MDI viewport's width and the closed
    // width.
    const BillEntry::ListGeometry open =
        BillEntry::openList(f->main().mdiArea()->viewport()->width(), BillEntry::windowWidth);
    QCOMPARE(frame->width(), open.windowWidth);
    QCOMPARE(frame->x(), open.left);
    // A row of the list is the page's current bill.
    DataGrid *list = window->ui.HeadGrid;
    QCOMPARE(list->dataset(), f->tab().DiaoBo);
    // Clicking row 1 makes D2 the current delivery, and the page's book id follows it.
    clickRow(list, 1);
    QCOMPARE(f->tab().DiaoBo->value("BookID"), QVariant("D2"));
    QCOMPARE(window->page(BillKind::Delivery)->ui.bookId->text(), QStringLiteral("D2"));
    QTest::mouseClick(window->ui.sp, Qt::LeftButton);
    QVERIFY(!window->ui.plHeadList->isVisible());
    QCOMPARE(window->ui.sp->text(), QStringLiteral("打开列表"));
    // Closing the list puts the frame back to the closed width.
    QCOMPARE(frame->width(), BillEntry::windowWidth);
}

void TestBusiness::unsavedBillAskedWhenEnteringTheList()
{
    test::execOn(set->path(), {"INSERT INTO DiaoBoDan (BookID, CustID) VALUES ('D1', 1)"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    QTest::mouseClick(window->ui.sp, Qt::LeftButton);
    BillPage *page = window->page(BillKind::Delivery);
    // Runs twice, answering no and then yes; the second pass types x into the remark again.
    for (bool yes : {false, true}) {
        page->ui.remark->setFocus();
        QTest::keyClicks(page->ui.remark, "x");
        QVERIFY(f->tab().DiaoBo->isEditing());
        f->prompter.clear();
        f->prompter.queueAnswer(yes);
        window->ui.HeadGrid->setEnabled(true);
        // The panel can be disabled while a bill is pending, as in pageChangeKeepsANewBill, so
        // both are enabled by hand for the focus change to reach the list.
        window->ui.plHeadList->setEnabled(true);
        window->ui.HeadGrid->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f->prompter.texts(), QStringList{"对当前单据的修改尚未保存，是否保存？"});
        QVERIFY(!f->tab().DiaoBo->isEditing());
        // Either answer ends the editing, but only yes writes x; no leaves the remark empty in the
        // file.
        QCOMPARE(f->base().MyADOCnn().scalar("SELECT Remark FROM DiaoBoDan").toString(), yes ? QString("x") : QString());
    }
}

void TestBusiness::closingWhileSearchIsOpen()
{
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    // "找单据" opens the bill search beside the window.
    window->FindTabsClick();
    QWidget *search = f->main().findChild<QWidget *>("frmSearchTabs");
    QVERIFY(search);
    // The search may show after the call returns, so QTRY waits for it.
    QTRY_VERIFY(search->isVisible());
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    BillPage *page = window->page(BillKind::Delivery);
    newBill(window, BillKind::Delivery, 1);
    page->ui.remark->setFocus();
    QTest::keyClicks(page->ui.remark, "y");
    frame->close();
    QCOMPARE(f->prompter.lastText(), QStringLiteral("请先关闭检索表单。"));
    // While the search is open, closing the frame is refused with a message, and the frame stays
    // up.
    QVERIFY(frame->isVisible());
    // The bill being edited was saved on the way.
    QCOMPARE(f->base().MyADOCnn().scalar("SELECT Remark FROM DiaoBoDan"), QVariant("y"));
    search->hide();
    frame->close();
    // Once the search is hidden, the close goes through and the frame is deleted.
    QTRY_VERIFY(!frame);
}

void TestBusiness::keyboardDeliveryBill()
{
    // Twenty goods items 201..220, each in stock from the opening balance.
    QStringList goods;
    for (int id = 201; id <= 220; ++id)
        goods << QStringLiteral("(%1, 1, '商品%1', 1.0, 2.0, 100, 100)").arg(id);
    // The shared masters give stock without bills; as an opening balance it is what the check expects.
    test::execOn(set->path(), {"INSERT INTO Goods (GoodID, CataID, Description, CostPrice, SellPrice, PrevOnHand, PrevOnHandMny) VALUES "
                                   + goods.join(','),
                               "UPDATE Goods SET PrevOnHand = PrevOnHand + HandInc, HandInc = 0"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    const QVariant tabId = newBill(window, BillKind::Delivery, 3);
    BillPage *page = window->page(BillKind::Delivery);
    DataGrid *grid = page->ui.grid;
    enterGrid(page);
    QVERIFY(!grid->isReadOnly());
    // Alt+Insert starts a new line with the cursor on 商品码, column 1.
    press(Qt::Key_Insert, Qt::AltModifier);
    Dataset *lines = f->tab().DiaoBoMx;
    QCOMPARE(lines->state(), Dataset::State::Insert);
    QCOMPARE(grid->currentIndex().column(), 1);
    for (int i = 0; i < 20; ++i) {
        type(QString::number(201 + i)); // 商品码
        press(Qt::Key_Tab);              // 品名型号
        press(Qt::Key_Tab);              // 数量
        // Quantities run 1, 2, 3, 4, 5 and then repeat.
        type(QString::number(i % 5 + 1));
        press(Qt::Key_Tab);              // 单位
        press(Qt::Key_Tab);              // 价格
        type(QStringLiteral("2.5"));
        press(Qt::Key_Return);           // posts; the next line starts
        // The posted lines plus the new one in Insert make i + 2 rows. QTRY allows the post to
        // land after the key.
        QTRY_COMPARE(lines->rowCount(), i + 2);
        QCOMPARE(lines->state(), Dataset::State::Insert);
        QCOMPARE(grid->currentIndex().column(), 1);
    }
    // All twenty lines went in without a single message.
    QVERIFY2(f->prompter.texts().isEmpty(), qPrintable(f->prompter.texts().join('\n')));
    leaveGrid(page); // the untouched 21st line is dropped, not posted
    QCOMPARE(lines->state(), Dataset::State::Browse);
    QCOMPARE(lines->rowCount(), 20);
    Database &db = f->base().MyADOCnn();
    // The file holds exactly the twenty posted lines.
    QCOMPARE(db.scalar("SELECT count(*) FROM DiaoBoMx WHERE TabID = ?", {tabId}).toInt(), 20);
    // Numbered in the order they were typed.
    QCOMPARE(test::rowsText(db, "SELECT ItemNo FROM DiaoBoMx WHERE TabID = ? ORDER BY rowid", {tabId}),
             QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
    // 4 × (1+2+3+4+5) units at 2.5.
    QCOMPARE(db.scalar("SELECT SumMoney FROM DiaoBoDan WHERE TabID = ?", {tabId}).toDouble(), 150.0);
    // The same 4 × 15 = 60 units show as held by customer 3.
    QCOMPARE(db.scalar("SELECT sum(HandInc) FROM GoodsInCusts WHERE CustID = 3").toDouble(), 60.0);
    f.reset(); // the program ends; the file is checked as it stands
    // The command-line check runs on the closed file. Its exit code must be 0, and its output is
    // shown on failure.
    const test::CliOutput check = test::runCli({"check", set->path()});
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
}

void TestBusiness::barcodeEntry()
{
    // 张三商店 (1) holds 4 of 牙膏 (105) worth 30.
    test::execOn(set->path(), {"UPDATE Goods SET BarCode = '6901234' WHERE GoodID = 101",
                               "INSERT INTO GoodsInCusts (GoodID, CustID, HandInc, HandIncMny) VALUES (105, 1, 4, 30)"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    BillPage *page = window->page(BillKind::Delivery);
    // The window's own newBill starts a bill with no customer, so the scan field stays off.
    window->newBill();
    QVERIFY(!page->ui.scan->isEnabled()); // no customer yet
    // The helper's bill has customer 1, which turns the scan field on.
    const QVariant tabId = newBill(window, BillKind::Delivery, 1);
    QVERIFY(page->ui.scan->isEnabled());
    QCOMPARE(page->ui.scan->placeholderText(), QStringLiteral("扫码录入"));
    // Types the code into the scan field and presses Return.
    auto scan = [&](BillPage *on, const QString &code) {
        on->ui.scan->setFocus();
        QTest::keyClicks(on->ui.scan, code);
        QTest::keyClick(on->ui.scan, Qt::Key_Return);
    };
    // Shows the lines of table `table` for bill `id` as GoodID:Qty:Price, in ItemNo order. The
    // CAST makes GoodID print as a whole number.
    auto lines = [&](const char *table, const QVariant &id) {
        return test::rowsText(f->base().MyADOCnn(),
                              QStringLiteral("SELECT CAST(GoodID AS INTEGER), Qty, Price FROM %1 WHERE TabID = ? ORDER BY ItemNo")
                                  .arg(QString::fromLatin1(table)),
                              {id});
    };
    struct Step
    {
        const char *code;
        const char *lines;
        QStringList warnings;
    };
    // Each step shows the bill's lines after the scan and the messages raised. Codes are matched
    // after trimming, as " 103 " shows.
    const Step steps[] = {
        {"6901234", "101:1:1.5", {}},              // the bar code: a line at the selling price
        {"6901234", "101:2:1.5", {}},              // again: one more on the same line
        {" 103 ", "101:2:1.5,103:1:3.25", {}},     // the goods code does as well
        {"X-9", "101:2:1.5,103:1:3.25", {"没有条码或代码为“X-9”的商品。"}},
    };
    for (const Step &step : steps) {
        f->prompter.clear();
        scan(page, QString::fromUtf8(step.code));
        QCOMPARE(lines("DiaoBoMx", tabId), QString::fromLatin1(step.lines));
        QCOMPARE(f->prompter.texts(), step.warnings);
        // Every scan leaves the lines in Browse, with nothing pending.
        QCOMPARE(f->tab().DiaoBoMx->state(), Dataset::State::Browse);
    }
    QCOMPARE(page->ui.scan->text(), QStringLiteral("X-9")); // kept to be corrected
    // 2 × 1.5 + 1 × 3.25 = 6.25.
    QCOMPARE(f->base().MyADOCnn().scalar("SELECT SumMoney FROM DiaoBoDan WHERE TabID = ?", {tabId}).toDouble(), 6.25);
    // On a receipt the price is what the customer holds the item at.
    const QVariant receipt = newBill(window, BillKind::Receipt, 1);
    scan(window->page(BillKind::Receipt), "105");
    // The held 4 worth 30 give 30 / 4 = 7.5 for one unit.
    QCOMPARE(lines("ChuKuMx", receipt), QStringLiteral("105:1:7.5"));
}

void TestBusiness::priceHistory()
{
    // 张三商店 (1) was sold 101 at 1.5 and then 2.0; 李四超市 (2) at 9.
    test::execOn(set->path(), {"INSERT INTO DiaoBoDan (TabID, BookID, CustID, TabDate) VALUES "
                               "(1, 'D1', 1, '2026-01-05'), (2, 'D2', 1, '2026-02-01'), (3, 'D3', 2, '2026-03-01')",
                               "INSERT INTO DiaoBoMx (TabID, ItemNo, GoodID, Qty, Price) VALUES "
                               "(1, 1, 101, 5, 1.5), (2, 1, 101, 3, 2.0), (3, 1, 101, 9, 9)"});
    TfrmBusiness *window = openWindow();
    QVERIFY(window);
    newBill(window, BillKind::Delivery, 1);
    BillPage *page = window->page(BillKind::Delivery);
    Dataset *lines = f->tab().DiaoBoMx;
    QVERIFY(lines->append().ok());
    QVERIFY(lines->setValue("GoodID", 101).ok());
    QVERIFY(lines->setValue("Qty", 1).ok());
    // A posted line of 101 on customer 1's bill, which is what the history below is for.
    QVERIFY(lines->post().ok());
    // Gives each row of the history table as its cells joined by spaces.
    auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < page->ui.history->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < page->ui.history->columnCount(); ++column)
                cells << page->ui.history->item(row, column)->text();
            rows << cells.join(' ');
        }
        return rows;
    };
    // Newest first, with two decimals in the price, and only customer 1's sales: D3 is left out.
    QCOMPARE(shown(), (QStringList{"2026-02-01 D2 3 2.00", "2026-01-05 D1 5 1.50"}));
    // The price typed is marked while it is more than 30 % from the last one (2.0); nothing
    // is asked and the line posts either way.
    const QModelIndex price = page->ui.grid->model()->index(0, 5);
    // 30 % of 2.0 is 0.6, so the band runs from 1.4 to 2.6. 2.6 on the edge stays unmarked, 2.7
    // and 1.3 are marked, and 2.0 is not.
    for (const auto &[typed, off] : {std::pair{2.6, false}, std::pair{2.7, true}, std::pair{1.3, true}, std::pair{2.0, false}}) {
        QVERIFY(lines->edit().ok());
        QVERIFY(lines->setValue("Price", typed).ok());
        QVERIFY(lines->post().ok());
        QCOMPARE(price.data(Qt::BackgroundRole) == QVariant(BillPage::priceOffColour()), off);
    }
    QVERIFY(f->prompter.texts().isEmpty());
    // Another customer's bill shows that customer's prices.
    newBill(window, BillKind::Delivery, 2);
    QVERIFY(lines->append().ok());
    QVERIFY(lines->setValue("GoodID", 101).ok());
    // The history follows the goods of the line being typed, even before it is posted.
    QCOMPARE(shown(), (QStringList{"2026-03-01 D3 9 9.00"}));
    QVERIFY(lines->setValue("GoodID", 103).ok());
    // 103 was never sold to customer 2, so the table is empty.
    QVERIFY(shown().isEmpty());
}

QTEST_MAIN(TestBusiness)
#include "test_business.moc"
