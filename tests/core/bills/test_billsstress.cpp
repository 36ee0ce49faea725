// The books hold under many random line changes, under writes that fail half-way through
// an action, and with two programs posting to one file at the same time.
#include "core/bills/bookscheck.h"
#include "core/filechooser.h"
#include "support/books.h"
#include "support/portablesql.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace hemu;
using test::Books;

// Checks that the stock counters, per-customer counters and bill totals stay consistent under
// three kinds of pressure: thousands of seeded random line adds, edits and deletes; a trigger that
// refuses one write in the middle of an action; and two command-line processes posting to one
// account-set file at once. The first case runs BooksCheck after each batch and compares the goods
// view with the table. The second compares a snapshot string taken before the action with one
// taken after, so any partial write shows up. The third counts the successful replies and checks
// that the summed counters lost no bill.
class TestBillsStress : public QObject
{
    Q_OBJECT
private slots:
    void randomLineChanges();
    void failingWrites_data();
    void failingWrites();
    void twoProgramsPostingAtOnce();

private:
    static QString snapshot(Database &db);
};

// Joins each query's rows with '/' so that one string comparison covers goods counters,
// per-customer counters, both bill totals and the line and invoice counts; a change to any of them
// makes the strings differ.
QString TestBillsStress::snapshot(Database &db)
{
    const QStringList parts = {
        test::rowsText(db, "SELECT GoodID, HandInc, HandIncMny, CustHandInc, Sold, CostPrice, SellPrice FROM Goods ORDER BY GoodID"),
        test::rowsText(db, "SELECT GoodID, CustID, HandInc, Sold FROM GoodsInCusts ORDER BY GoodID, CustID"),
        test::rowsText(db, "SELECT TabID, SumMoney FROM RuKuDan ORDER BY TabID"),
        test::rowsText(db, "SELECT TabID, SumMoney FROM DiaoBoDan ORDER BY TabID"),
        test::rowsText(db, "SELECT (SELECT count(*) FROM RuKuMx), (SELECT count(*) FROM DiaoBoMx), (SELECT count(*) FROM ChuKuMx), "
                           "(SELECT count(*) FROM Invoices)"),
    };
    return parts.join('/');
}

void TestBillsStress::randomLineChanges()
{
    Books books(12);
    // The fixed seed makes the sequence repeatable, so a sequence that breaks the books breaks
    // them on every run.
    QRandomGenerator rng(20261210);
    const BillKind kinds[] = {BillKind::StockIn, BillKind::Delivery, BillKind::Receipt};
    // bills[k] holds the TabIDs for kinds[k]: four bills per kind, for parties 1 to 4, each
    // starting without lines.
    QList<int> bills[3];
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b)
            bills[k] << books.bill(kinds[k], 1 + b, {});
    // bounded(2000) gives 0..1999, so the quantity runs from -40.0 to 159.9; for example, 150
    // gives (150-400)/10 = -25.0.
    auto randomQty = [&] { return (rng.bounded(2000) - 400) / 10.0; };       // negatives are returns
    // Prices run from 0.01 to 1000.00, so a price is never zero.
    auto randomPrice = [&] { return rng.bounded(100000) / 100.0 + 0.01; };
    int posted = 0;
    for (int batch = 0; batch < 30; ++batch) {
        for (int step = 0; step < 100; ++step) {
            const int k = rng.bounded(3);
            const BillKind kind = kinds[k];
            QVERIFY(books.gotoBill(kind, bills[k][rng.bounded(4)]));
            Dataset *d = books.tab->detail(kind);
            // Actions 0-4 add a line, 5-7 edit one and 8-9 delete one; an empty bill always gets
            // an add, because editing and deleting need a row to pick.
            const int action = rng.bounded(10);
            if (action < 5 || d->rowCount() == 0) {
                // A goods item the bill already has is refused, as it should be.
                if (books.line(kind, {1 + int(rng.bounded(12)), randomQty(), randomPrice()}).ok())
                    ++posted;
            } else if (action < 8) {
                QVERIFY(d->setCurrentRow(rng.bounded(d->rowCount())));
                QVERIFY(d->edit().ok());
                // Each field changes with even odds, and the goods item one time in four, which
                // may clash with another line of the bill and so be refused.
                if (rng.bounded(2))
                    d->setValue("Qty", randomQty());
                if (rng.bounded(2))
                    d->setValue("Price", randomPrice());
                if (rng.bounded(4) == 0)
                    d->setValue("GoodID", 1 + int(rng.bounded(12)));
                // A refused edit is cancelled so that the dataset leaves Edit state before the
                // next step moves to another bill.
                if (d->post().failed())
                    d->cancel();
            } else {
                QVERIFY(d->setCurrentRow(rng.bounded(d->rowCount())));
                QVERIFY(d->remove().ok());
            }
        }
        // On failure the message shows at most the first five differences, followed by the check's
        // error text.
        const BooksCheck::Report report = BooksCheck::run(books.db());
        QVERIFY2(report.ok, qPrintable(report.differences.mid(0, 5).join('\n') + report.error));
        // The stock view agrees with the table after every batch.
        Dataset *goods = books.tab->Goods;
        // Three sample items: the view's HandInc and SoldMny must equal what books.goods reads
        // from the table.
        for (int id : {1, 5, 12}) {
            QVERIFY(goods->locate("GoodID", id));
            QCOMPARE(goods->value("HandInc").toDouble(), books.goods("HandInc", id));
            QCOMPARE(goods->value("SoldMny").toDouble(), books.goods("SoldMny", id));
        }
    }
    // Of the 3000 steps about half are adds; more than 500 posted lines shows that most adds are
    // not refused as duplicates.
    QVERIFY(posted > 500);
}

// The "when" column narrows the trigger; "OLD.ItemNo = 3" lets the first two line deletions of the
// bill through and refuses the third.
void TestBillsStress::failingWrites_data()
{
    // A trigger refuses one write of the action: what it watches, on which table, and when.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("when");
    QTest::newRow("line post, new customer row fails") << "post" << "INSERT" << "GoodsInCusts" << "";
    QTest::newRow("line post, bill total fails") << "post" << "UPDATE OF SumMoney" << "DiaoBoDan" << "";
    QTest::newRow("line edit, customer row fails") << "edit" << "UPDATE" << "GoodsInCusts" << "";
    QTest::newRow("line delete, customer row fails") << "delete-line" << "UPDATE" << "GoodsInCusts" << "";
    QTest::newRow("bill delete, third line fails") << "delete-bill" << "DELETE" << "DiaoBoMx" << "OLD.ItemNo = 3";
    QTest::newRow("stock-in bill delete, invoice fails") << "delete-stockin" << "DELETE" << "Invoices" << "";
    QTest::newRow("recalc, customer sums fail") << "recalc" << "INSERT" << "GoodsInCusts" << "";
    QTest::newRow("carry forward, customer rows fail") << "carry" << "UPDATE" << "GoodsInCusts" << "";
}

void TestBillsStress::failingWrites()
{
    QFETCH(QString, action);
    QFETCH(QString, event);
    QFETCH(QString, table);
    QFETCH(QString, when);
    Books books;
    // Lines are given as goods, quantity, price; the invoice is added while the stock-in bill is
    // current, so deleting that bill has an invoice to delete.
    const int in = books.bill(BillKind::StockIn, 1, {{1, 10, 2}, {2, 10, 2}});
    QVERIFY(books.tab->Invoices->append().ok());
    QVERIFY(books.tab->Invoices->setValue("invoice", "F-9").ok());
    QVERIFY(books.tab->Invoices->post().ok());
    // The delivery's line for goods 2 has quantity 2, which the edit case expects back after its
    // cancel.
    const int out = books.bill(BillKind::Delivery, 3, {{1, 1, 5}, {2, 2, 5}, {3, 3, 5}});
    // The trigger is created after the setup so the setup writes go through; the snapshot is then
    // taken with it in place.
    test::RefusingTrigger fail(books.db(), "fail", event, table, when);
    QVERIFY2(fail.isValid(), qPrintable(fail.error()));
    const QString before = snapshot(books.db());
    // Clearing the prompter leaves only the messages from the failing action to be checked.
    books.prompter.clear();

    Dataset *lines = books.tab->DiaoBoMx;
    if (action == "post") {
        QVERIFY(books.line(BillKind::Delivery, {4, 7, 5}).failed());
        // The line is still pending with what was typed.
        QCOMPARE(lines->state(), Dataset::State::Insert);
        QCOMPARE(lines->value("Qty").toDouble(), 7.0);
        QCOMPARE(lines->value("GoodID").toInt(), 4);
        lines->cancel();
    } else if (action == "edit") {
        QVERIFY(books.gotoLine(BillKind::Delivery, 2));
        QVERIFY(lines->edit().ok());
        QVERIFY(lines->setValue("Qty", 9).ok());
        QVERIFY(lines->post().failed());
        // A failed post keeps the typed 9 in Edit state; cancel then restores the stored 2.
        QCOMPARE(lines->state(), Dataset::State::Edit);
        QCOMPARE(lines->value("Qty").toDouble(), 9.0);
        lines->cancel();
        QCOMPARE(lines->value("Qty").toDouble(), 2.0);
    } else if (action == "delete-line") {
        QVERIFY(books.gotoLine(BillKind::Delivery, 2));
        QVERIFY(lines->remove().failed());
        QCOMPARE(lines->rowCount(), 3);
    } else if (action == "delete-bill") {
        QVERIFY(books.tab->DiaoBo->remove().failed());
        QVERIFY(books.gotoBill(BillKind::Delivery, out));
        QCOMPARE(lines->rowCount(), 3);
        QVERIFY(!books.prompter.texts().contains("单据已经删除。"));
    } else if (action == "delete-stockin") {
        QVERIFY(books.gotoBill(BillKind::StockIn, in));
        QVERIFY(books.tab->RuKu->remove().failed());
        QVERIFY(books.gotoBill(BillKind::StockIn, in));
        QCOMPARE(books.tab->RuKuMx->rowCount(), 2);
    } else if (action == "recalc") {
        NullProgress progress;
        QVERIFY(!books.tab->RecalcTotals("2000-01-01", "2100-01-01", progress));
    } else if (action == "carry") {
        QVERIFY(!books.tab->CarryForward());
        QCOMPARE(books.prompter.lastText(), QString("异常：结转处理失败!"));
    }
    // An equal snapshot shows the whole action was rolled back; a depth of 0 shows no transaction
    // was left open.
    QCOMPARE(snapshot(books.db()), before);
    QCOMPARE(books.db().transactionDepth(), 0);
    // The user is told; nothing claims success.
    QVERIFY(!books.prompter.texts().isEmpty() || action == "recalc");
    QVERIFY(!books.prompter.texts().contains("单据已经删除。"));
    QVERIFY(!books.prompter.texts().contains("结转完毕！"));
    // The trigger is dropped first so the books check and the view reload run without a refused
    // write.
    QVERIFY(fail.drop());
    QVERIFY(BooksCheck::run(books.db()).ok);
    // The views still show what the file holds.
    QVERIFY(books.tab->Goods->locate("GoodID", 2));
    QCOMPARE(books.tab->Goods->value("CustHandInc").toDouble(), books.goods("CustHandInc", 2));
}

void TestBillsStress::twoProgramsPostingAtOnce()
{
    test::TempAccountSet set;
    {
        Database db;
        QVERIFY(db.open(set.path()));
        for (int i = 1; i <= 20; ++i)
            QVERIFY(db.exec("INSERT INTO Goods(GoodID, Description) VALUES (?, ?)", {i, QString("G%1").arg(i)}));
        QVERIFY(db.exec("INSERT INTO Customers(CustID, CustName) VALUES (1, 'a'), (2, 'b')"));
    }
    // Each program enters its own bills; all of them move the same goods counters.
    auto script = [](int party) {
        QByteArray ops;
        for (int b = 0; b < 15; ++b) {
            QByteArray lines;
            for (int g = 1; g <= 20; ++g)
                lines += QString("%1{\"goods\":%2,\"qty\":%3,\"price\":1.5}").arg(g > 1 ? "," : "").arg(g).arg(party).toUtf8();
            ops += QString("{\"op\":\"bill\",\"kind\":2,\"party\":%1,\"date\":\"2026-04-01\",\"lines\":[%2]}\n")
                       .arg(party)
                       .arg(QString::fromUtf8(lines))
                       .toUtf8();
        }
        return ops;
    };
    QProcess first, second;
    // Both processes start before either gets input, so their bills are posted at the same time.
    for (QProcess *p : {&first, &second})
        p->start(qEnvironmentVariable("HEMU_CLI"), {"exec", set.path()});
    QVERIFY(first.waitForStarted() && second.waitForStarted());
    first.write(script(1));
    second.write(script(2));
    // Closing the write channel ends each script's input, which lets exec finish after the last
    // bill.
    first.closeWriteChannel();
    second.closeWriteChannel();
    QVERIFY(first.waitForFinished(300000) && second.waitForFinished(300000));
    const QByteArray out = first.readAllStandardOutput() + second.readAllStandardOutput();
    // 30 "ok" replies means all 15 bills from each of the two processes were accepted.
    QCOMPARE(out.count("\"ok\":true"), 30);

    Database db;
    QVERIFY(db.open(set.path()));
    // 15 bills of quantity 1 and 15 of quantity 2 for every item: nothing lost.
    QCOMPARE(db.scalar("SELECT count(*) FROM Goods WHERE CustHandInc = 45 AND CustHandIncMny = 67.5").toInt(), 20);
    // Customer 2 gets 15 bills × 20 items × quantity 2 = 600.
    QCOMPARE(db.scalar("SELECT sum(HandInc) FROM GoodsInCusts WHERE CustID = 2").toDouble(), 600.0);
    QVERIFY(BooksCheck::run(db).ok);
}

QTEST_GUILESS_MAIN(TestBillsStress)
#include "test_billsstress.moc"
