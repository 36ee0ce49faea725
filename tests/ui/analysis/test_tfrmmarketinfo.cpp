// The market-information window: its lists, and the charts following the goods row.
#include "core/analysis/marketinfo.h"
#include "core/data/basedata.h"
#include "core/dataset/dataset.h"
#include "support/appfixture.h"
#include "support/gridrows.h"
#include "support/masterbooks.h"
#include "support/testsupport.h"
#include "ui/analysis/datelinechart.h"
#include "ui/analysis/tfrmmarketinfo.h"
#include "ui/widgets/datagrid.h"

#include <QCheckBox>
#include <QDateTimeAxis>
#include <QLineEdit>
#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <QtTest>

using namespace hemu;
using test::clickRow;
using test::rowOf;

// Each test gets a new temporary account file and a newly started program, so no test sees
// another's bills, filters or windows.
class TestMarketInfoWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The masters come first, because the bills below refer to customers 1 and 2 and to goods
        // 101 and 103 from them.
        set = std::make_unique<test::TempAccountSet>();
        test::fillMasters(set->path());
        // 101 bought on two days (twice on 3-9), 103 once, the others never.
        test::execOn(set->path(), {"INSERT INTO RuKuDan (TabID, BookID, CustID, TabDate) VALUES "
                                   "(1, 'RK-1', 1, '2026-03-09'), (2, 'RK-2', 2, '2026-03-02'), (3, 'RK-3', 1, '2026-03-09')",
                                   "INSERT INTO RuKuMx (TabID, ItemNo, GoodID, Price, Qty) VALUES "
                                   "(1, 1, 101, 1000, 1.5), (2, 1, 101, 0.5, 10), (3, 1, 101, 1469, 1), (2, 2, 103, 2, 3)"});
        // The program starts only after the bills are in the file, so they are already there when
        // the window first reads them.
        f = std::make_unique<test::AppFixture>();
        QVERIFY(f->start(set->path()));
    }
    void cleanup()
    {
        // The program is torn down before the temporary account set, which owns the file the
        // program has open.
        f.reset();
        set.reset();
    }

    void opensWithChartsOfTheFirstItem();
    void chartsFollowTheGoodsRow();
    void searchAndCategoryFilter();
    void failedReadWarns();

private:
    TfrmMarketInfo *open()
    {
        // The command behind the 市场行情 menu item. qFatal stops the whole run rather than one test,
        // since no test can go on without the window.
        auto *window = qobject_cast<TfrmMarketInfo *>(f->command("nShowMarket"));
        if (!window)
            qFatal("市场行情 opened no market-information window");
        return window;
    }
    // Gives the y value of each of the chart's points in series order. The dates are left out; the
    // date axis is checked on its own.
    static QList<double> values(DateLineChart *chart)
    {
        QList<double> out;
        for (const QPointF &p : chart->series()->points())
            out << p.y();
        return out;
    }

    std::unique_ptr<test::TempAccountSet> set;
    std::unique_ptr<test::AppFixture> f;
};

void TestMarketInfoWindow::opensWithChartsOfTheFirstItem()
{
    TfrmMarketInfo *window = open();
    QCOMPARE(window->windowTitle(), QStringLiteral("市场行情"));
    auto *goods = test::control<DataGrid>(window, "DBGrid2");
    QStringList titles;
    for (int c = 0; c < goods->model()->columnCount(); ++c)
        titles << goods->model()->headerData(c, Qt::Horizontal, DatasetModel::CaptionRole).toString();
    QCOMPARE(titles, (QStringList{"类别码", "商品码", "品名型号", "单位", "最近购入价", "三次滑动购入均价", "最近销售价", "三次滑动销售均价"}));
    auto *pages = test::control<QTabWidget>(window, "PageControl1");
    QCOMPARE(pages->tabText(0), QStringLiteral("行情"));
    QCOMPARE(pages->tabText(1), QStringLiteral("采购金额"));
    QCOMPARE(pages->tabPosition(), QTabWidget::South);

    // The first goods row is 101: two dates, ascending.
    auto *price = test::control<DateLineChart>(window, "DBChartPrice");
    QCOMPARE(price->title(), QStringLiteral("矿泉水 市场行情"));
    QCOMPARE(test::control<DateLineChart>(window, "DBChartQty")->title(), QStringLiteral("矿泉水 购入数量"));
    // A date's price is the plain mean of that day's prices. 3-2 has only 0.5. 3-9 has 1000 and
    // 1469, and (1000 + 1469) / 2 = 1234.5, not the quantity-weighted 2969 / 2.5.
    QCOMPARE(values(price), (QList<double>{0.5, 1234.5}));
    // Value labels carry a thousands separator and no trailing zeros.
    QCOMPARE(price->valueTexts(), (QStringList{"0.5", "1,234.5"}));
    QCOMPARE(price->dateAxis()->min().date(), QDate(2026, 3, 2));
    QCOMPARE(price->valueAxis()->min(), 0.0);
    QCOMPARE(price->valueAxis()->labelsColor(), QColor(Qt::red));
    QCOMPARE(price->dateAxis()->titleText(), QStringLiteral("日期"));
    QCOMPARE(price->valueAxis()->titleText(), QStringLiteral("价格"));
    QVERIFY(price->series()->pointsVisible());
    // Quantities add up per date: 10 on 3-2, and 1.5 + 1 = 2.5 on 3-9.
    QCOMPARE(values(test::control<DateLineChart>(window, "DBChartQty")), (QList<double>{10, 2.5}));
    // DBChart2 sums price times quantity per date: 0.5 × 10 = 5 on 3-2, and 1000 × 1.5 + 1469 × 1
    // = 2969 on 3-9.
    QCOMPARE(values(test::control<DateLineChart>(window, "DBChart2")), (QList<double>{5, 2969}));
    QCOMPARE(test::control<DateLineChart>(window, "DBChart2")->valueTexts(), (QStringList{"5", "2,969"}));
    // All goods per date, read once.
    QCOMPARE(values(test::control<DateLineChart>(window, "DBChart1")), (QList<double>{11, 2969}));
}

void TestMarketInfoWindow::chartsFollowTheGoodsRow()
{
    TfrmMarketInfo *window = open();
    Dataset &goods = *window->market().Goods;
    auto *grid = test::control<DataGrid>(window, "DBGrid2");
    auto *price = test::control<DateLineChart>(window, "DBChartPrice");
    const struct
    {
        int goodId;
        QString title;
        QList<double> prices;
    } steps[] = {{103, "饼干'甜' 市场行情", {2}}, {105, "牙膏 市场行情", {}}, {101, "矿泉水 市场行情", {0.5, 1234.5}}};
    // Each step clicks a goods row and expects the price chart's title and points. 103 has one
    // stock-in at 2; 105 was never bought, so its chart is empty; going back to 101 redraws both
    // dates.
    for (const auto &step : steps) {
        // The row is looked up by GoodID, so the steps don't depend on the grid's order.
        clickRow(grid, rowOf(goods, "GoodID", step.goodId));
        QCOMPARE(price->title(), step.title);
        QCOMPARE(values(price), step.prices);
    }
    // None of the clicks raised a message, not even the empty 105.
    QVERIFY(f->prompter.texts().isEmpty());
}

void TestMarketInfoWindow::searchAndCategoryFilter()
{
    TfrmMarketInfo *window = open();
    Dataset &goods = *window->market().Goods;
    auto *edit = test::control<QLineEdit>(window, "edSearch");
    edit->setText(QStringLiteral("饼"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Return runs the search. Only 103 and 104 are kept, and the charts move to the first row
    // left, 103.
    QCOMPARE(test::columnOf(goods, "GoodID"), (QVariantList{103, 104}));
    QCOMPARE(test::control<DateLineChart>(window, "DBChartPrice")->title(), QStringLiteral("饼干'甜' 市场行情"));
    // The shared goods of the program are not filtered by it.
    QVERIFY(!f->base().Goods->isFiltered());

    auto *box = test::control<QCheckBox>(window, "CheckBox1");
    // The category row 3 is chosen before the box is ticked. Ticking then narrows the goods to
    // that category, which here is 105 alone.
    clickRow(test::control<DataGrid>(window, "DBGrid1"), rowOf(*window->market().Cata, "CataID", 3));
    box->setChecked(true);
    QCOMPARE(test::columnOf(goods, "GoodID"), (QVariantList{105}));
    box->setChecked(false);
    // Unticking brings back all five goods, so the earlier search for 饼 no longer applies either.
    QCOMPARE(goods.rowCount(), 5);
}

void TestMarketInfoWindow::failedReadWarns()
{
    TfrmMarketInfo *window = open();
    Dataset &goods = *window->market().Goods;
    auto *grid = test::control<DataGrid>(window, "DBGrid2");
    // Another program takes the stock-in lines away: the next item cannot be read.
    test::execOn(set->path(), {"ALTER TABLE RuKuMx RENAME TO RuKuMxGone"});
    // Earlier messages are cleared so the check below sees only the one raised by this read.
    f->prompter.clear();
    clickRow(grid, rowOf(goods, "GoodID", 103));
    // The failed read raises exactly one message. It also empties the price chart rather than
    // leaving 101's points in it.
    QCOMPARE(f->prompter.texts(), QStringList{"异常：query"});
    QVERIFY(values(test::control<DateLineChart>(window, "DBChartPrice")).isEmpty());

    // The failed read leaves the connection fit for the next one (a server abandons a
    // transaction on any error): with the lines back, the next item is drawn again.
    test::execOn(set->path(), {"ALTER TABLE RuKuMxGone RENAME TO RuKuMx"});
    f->prompter.clear();
    clickRow(grid, rowOf(goods, "GoodID", 101));
    // No message this time, and 101's two dates come back.
    QVERIFY(f->prompter.texts().isEmpty());
    QCOMPARE(values(test::control<DateLineChart>(window, "DBChartPrice")), (QList<double>{0.5, 1234.5}));
}

QTEST_MAIN(TestMarketInfoWindow)
#include "test_tfrmmarketinfo.moc"
