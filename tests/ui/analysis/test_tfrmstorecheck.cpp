// The stocktaking window: typing differences into the grid, saving, cancelling, "调整",
// the count sheet, and saving on close.
#include "core/analysis/stockcheck.h"
#include "core/data/basedata.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "support/appfixture.h"
#include "support/gridrows.h"
#include "support/masterbooks.h"
#include "support/testsupport.h"
#include "ui/analysis/tfrmstorecheck.h"
#include "ui/widgets/datagrid.h"

#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include "core/reports/textexport.h"
#include "ui/reports/pagestore.h"
#include "ui/reports/reportwindow.h"
#include "ui/reports/tfrmmypreview.h"

#include <QtTest>
#include <optional>

using namespace hemu;
using test::rowOf;

// Each test opens the 盘点调整 window on a new account file. init gives 101 three delivered, so a
// negative difference on 101 has something to cancel.
class TestStoreCheck : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        set = std::make_unique<test::TempAccountSet>();
        test::fillMasters(set->path());
        // 102 has no quantity at all; 101 has 3 delivered in the period.
        test::execOn(set->path(), {"UPDATE Goods SET CustHandInc = 3 WHERE GoodID = 101"});
        // The fixture starts only after the update, so the window's list already sees 101's
        // delivered count.
        f = std::make_unique<test::AppFixture>();
        QVERIFY(f->start(set->path()));
    }
    void cleanup()
    {
        // The program is torn down before the account set whose file it has open.
        f.reset();
        set.reset();
    }

    void listsGoodsWithQuantities();
    void typeSaveCancelAdjust();
    void closingSavesTypedDifferences();
    void adjustRefusedChangesNothing();
    void printsTheCountSheet();

private:
    TfrmStoreCheck *open()
    {
        // The command behind the 盘点调整 menu item. qFatal ends the run, since every test needs the
        // window.
        auto *window = qobject_cast<TfrmStoreCheck *>(f->command("N14"));
        if (!window)
            qFatal("盘点调整 opened no stocktaking window");
        return window;
    }
    /// Types `diff` into the difference column of goods `goodId` and presses Enter.
    void type(TfrmStoreCheck *window, int goodId, const QString &diff)
    {
        DataGrid *grid = window->ui.DBGrid2;
        // The row index found in the GoodsCheck dataset is used as the grid row, so the two must
        // be in the same order.
        const int row = rowOf(*f->tab().GoodsCheck, "GoodID", goodId);
        QVERIFY(row >= 0);
        const QModelIndex cell = grid->model()->index(row, grid->datasetModel()->columnOf("DiffCheck"));
        grid->setCurrentIndex(cell);
        QVERIFY(grid->model()->setData(cell, diff));
        // postRow commits the row to the dataset only. closingSavesTypedDifferences finds the
        // value absent from the file until the window closes.
        QVERIFY(grid->postRow());
    }
    QVariant stored(const QString &column, int goodId)
    {
        // Reads the column straight from the Goods table through the program's own connection, so
        // it shows what the file holds, not the window's dataset. The column name is pasted into
        // the SQL; only the goods id is bound.
        return f->base().MyADOCnn().scalar(QStringLiteral("SELECT %1 FROM Goods WHERE GoodID = ?").arg(column), {goodId});
    }

    std::unique_ptr<test::TempAccountSet> set;
    std::unique_ptr<test::AppFixture> f;
};

void TestStoreCheck::listsGoodsWithQuantities()
{
    TfrmStoreCheck *window = open();
    QCOMPARE(window->windowTitle(), QStringLiteral("盘点调整"));
    // 102 is missing from the opening list because it has no quantity at all.
    QCOMPARE(test::columnOf(*f->tab().GoodsCheck, "GoodID"), (QVariantList{101, 103, 104, 105}));
    DataGrid *grid = window->ui.DBGrid2;
    QStringList fields;
    for (const GridColumn &c : grid->columns())
        fields << c.field;
    QCOMPARE(fields, (QStringList{"CataID", "Description", "GoodID", "lkUnit", "PrevOnHand", "HandInc", "CustHandInc", "OnHand", "DiffCheck"}));
    // Only the difference is typed into; the counters are on light green.
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 6)) & Qt::ItemIsEditable));
    QVERIFY(grid->model()->flags(grid->model()->index(0, 8)) & Qt::ItemIsEditable);
    QCOMPARE(grid->model()->index(0, 6).data(Qt::BackgroundRole).value<QColor>(), QColor(170, 243, 217));
    QCOMPARE(grid->model()->headerData(6, Qt::Horizontal, DatasetModel::CaptionRole).toString(), QStringLiteral("发出数"));

    // "过滤": the whole category, then its goods with quantities on a click.
    auto *box = window->ui.CheckBox1;
    test::clickRow(window->ui.DBGrid1, rowOf(*f->base().Cata, "CataID", 1));
    box->setChecked(true);
    // With the box ticked, the first click on category 1 lists the whole category, so 102 shows up
    // here even without quantities.
    QCOMPARE(test::columnOf(*f->tab().GoodsCheck, "GoodID"), (QVariantList{101, 102}));
    test::clickRow(window->ui.DBGrid1, rowOf(*f->base().Cata, "CataID", 1));
    QCOMPARE(test::columnOf(*f->tab().GoodsCheck, "GoodID"), (QVariantList{101}));
    box->setChecked(false);
    // Unticking lists all five goods, 102 included, unlike the four shown on opening.
    QCOMPARE(f->tab().GoodsCheck->rowCount(), 5);
}

void TestStoreCheck::typeSaveCancelAdjust()
{
    TfrmStoreCheck *window = open();
    type(window, 103, "2");
    QTest::mouseClick(window->ui.btSave, Qt::LeftButton);
    // btSave writes the typed 2 to the file.
    QCOMPARE(stored("DiffCheck", 103).toDouble(), 2.0);
    type(window, 105, "7");
    QTest::mouseClick(window->ui.Button1, Qt::LeftButton); // 取消
    // 取消 drops the unsaved 7 from the file and from the dataset alike.
    QVERIFY(stored("DiffCheck", 105).isNull());
    QCOMPARE(f->tab().GoodsCheck->lookup({"GoodID"}, {105}, "DiffCheck"), QVariant());

    type(window, 101, "-5");
    f->prompter.clear();
    // SpeedButton3 is 调整.
    QTest::mouseClick(window->ui.SpeedButton3, Qt::LeftButton);
    QCOMPARE(f->prompter.texts(), (QStringList{"盘点调整完毕。"}));
    // 101: 3 delivered, 5 more on the shelf: delivered 0, stock-in 100 + 2. 103: 2 short.
    QCOMPARE(stored("CustHandInc", 101).toDouble(), 0.0);
    QCOMPARE(stored("HandInc", 101).toDouble(), 102.0);
    QCOMPARE(stored("CustHandInc", 103).toDouble(), 2.0);
    // After booking, the difference is set to 0 rather than cleared to null.
    QCOMPARE(stored("DiffCheck", 101).toDouble(), 0.0);
    // Every goods item listed afterwards, the one without quantities too.
    QCOMPARE(f->tab().GoodsCheck->rowCount(), 5);
    // The list is reloaded with the cursor back on 101.
    QCOMPARE(f->tab().GoodsCheck->value("GoodID").toInt(), 101);
}

void TestStoreCheck::adjustRefusedChangesNothing()
{
    TfrmStoreCheck *window = open();
    type(window, 101, "-5");
    type(window, 103, "2");
    // Another program is writing the file: "调整" is refused as a whole.
    Database other(QStringLiteral("other program"));
    QVERIFY(other.open(set->path()));
    // A second connection holds an open write transaction on the same file. With the program's
    // busy timeout cut to 50, 调整 gives up quickly instead of waiting.
    std::optional<Transaction> othersWrite(std::in_place, other);
    QVERIFY(othersWrite->isActive());
    QVERIFY(f->base().MyADOCnn().setBusyTimeout(50));
    f->prompter.clear();
    QTest::mouseClick(window->ui.SpeedButton3, Qt::LeftButton);
    // The refusal is reported once, whatever its wording.
    QCOMPARE(f->prompter.texts().size(), 1);
    QVERIFY(f->prompter.texts().constFirst() != QStringLiteral("盘点调整完毕。"));
    // Ending the other transaction frees the file for the reads and the retry below.
    othersWrite.reset();
    for (int goodId : {101, 103}) {
        QVERIFY(stored("DiffCheck", goodId).isNull());
        // 100 and 20 are the masters' stock-in values, left as they were.
        QCOMPARE(stored("HandInc", goodId).toDouble(), goodId == 101 ? 100.0 : 20.0);
    }
    // Still the 3 set in init: the cancelling of deliveries was not booked either.
    QCOMPARE(stored("CustHandInc", 101).toDouble(), 3.0);
    // The typed differences are still there: once the file is free the same "调整" books them.
    QCOMPARE(f->tab().GoodsCheck->lookup({"GoodID"}, {101}, "DiffCheck").toDouble(), -5.0);
    f->prompter.clear();
    QTest::mouseClick(window->ui.SpeedButton3, Qt::LeftButton);
    QCOMPARE(f->prompter.texts(), (QStringList{"盘点调整完毕。"}));
    // The retry gives the same 102 and 2 that typeSaveCancelAdjust gets in one go.
    QCOMPARE(stored("HandInc", 101).toDouble(), 102.0);
    QCOMPARE(stored("CustHandInc", 103).toDouble(), 2.0);
}

void TestStoreCheck::closingSavesTypedDifferences()
{
    TfrmStoreCheck *window = open();
    QPointer<QWidget> alive(window);
    type(window, 104, "1.5");
    // Typed and posted to the dataset, but not yet in the file.
    QVERIFY(stored("DiffCheck", 104).isNull());
    window->closeWindow();
    // QTRY waits until the window is deleted, which turns the QPointer null.
    QTRY_VERIFY(!alive);
    // Closing writes the typed 1.5.
    QCOMPARE(stored("DiffCheck", 104).toDouble(), 1.5);
    // Closing also leaves the shared GoodsCheck dataset unfiltered for other users.
    QVERIFY(!f->tab().GoodsCheck->isFiltered());
}

void TestStoreCheck::printsTheCountSheet()
{
    TfrmStoreCheck *window = open();
    // SpeedButton1 shows the count sheet in the program's shared preview, owned by the stocktaking
    // window.
    QTest::mouseClick(window->ui.SpeedButton1, Qt::LeftButton);
    ReportWindow *report = f->app->context().preview->shownReport();
    QVERIFY(report);
    QCOMPARE(report->objectName(), QStringLiteral("frmRepCheck"));
    QCOMPARE(report->parent(), window);
    // finishNow completes the page store, so the text export sees every page.
    report->store()->finishNow();
    const QString text = reports::textexport::toText(report->store()->model());
    QVERIFY2(text.contains(QStringLiteral("盘点准备表")) && text.contains(QStringLiteral("帐实差")), qPrintable(text));
    // The shared preview is closed so it does not stay open into teardown.
    f->app->context().preview->close();
}

QTEST_MAIN(TestStoreCheck)
#include "test_tfrmstorecheck.moc"
