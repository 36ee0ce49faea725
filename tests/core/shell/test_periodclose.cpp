// Carry forward to the next period and the clearing commands, as the user meets them.
#include "core/bills/bookscheck.h"
#include "core/filechooser.h"
#include "core/format/datetext.h"
#include "core/shell/accountsetshell.h"
#include "core/shell/periodclose.h"
#include "support/books.h"
#include "support/portablesql.h"

#include <QtTest>

using namespace hemu;
using test::Books;

class TestPeriodClose : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstCarryForward();
    void backupFirstThenCarry();
    void sameDayTwiceIsAllowed();
    void clockBehindTheLastDateRefuses();
    void failedCarryForwardKeepsTheOldDate();
    void clearing_data();
    void clearing();
    void viewsKeepTheirPlaceAndPendingEdits();

private:
    // Reads the stored carry-forward date. It is empty until the first carry-forward.
    QString stored() { return m_books->db().scalar("SELECT 结转时间 FROM UserInfo").toString(); }
    std::unique_ptr<Books> m_books;
    // Names queued here answer the file dialogs in order. With nothing queued, a dialog counts as
    // cancelled.
    ScriptedFileChooser m_files;
    NullProgress m_busy;
    std::unique_ptr<AccountSetShell> m_shell;
    std::unique_ptr<PeriodClose> m_close;
};

void TestPeriodClose::init()
{
    m_books = std::make_unique<Books>();
    m_shell = std::make_unique<AccountSetShell>(*m_books->base, m_books->prompter, m_files, m_busy);
    // The shell is marked as having this set open, which the carry-forward's backup step uses.
    m_shell->AccSetFileName = m_books->set.path();
    m_shell->AccSetOpen = true;
    m_close = std::make_unique<PeriodClose>(*m_books->base, *m_books->tab, *m_shell, m_books->prompter);
    // Good 1 gets a stock-in and a delivery. The tests later read these as HandInc 10 before a
    // carry-forward, and afterwards as PrevOnHand 6 and PrevOnCustHand 4.
    m_books->bill(BillKind::StockIn, 1, {{1, 10, 2}});
    m_books->bill(BillKind::Delivery, 2, {{1, 4, 3}});
    // Clearing here means each test sees only the prompts of the command it runs.
    m_books->prompter.clear();
}

void TestPeriodClose::cleanup()
{
    // The objects are destroyed in the reverse order they were made: the close holds references
    // into the shell and the books, and the shell holds references into the books.
    m_close.reset();
    m_shell.reset();
    m_books.reset();
}

void TestPeriodClose::firstCarryForward()
{
    // A fixed date keeps the date text in the prompts predictable.
    const QDate today(2026, 12, 10);
    m_books->prompter.queueAnswer(false); // no backup
    m_books->prompter.queueAnswer(true);  // carry forward without one
    m_books->prompter.queueAnswer(true);  // dates in order
    m_close->carryForward(today);
    const QStringList texts = m_books->prompter.texts();
    // There are three questions, answered from the queue, followed by the completion message.
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts[0], QString("结转将改写期初，建议备份帐套数据。备份吗?"));
    QCOMPARE(texts[1], QString("你选择不备份帐套数据，如果直接转入下期，则不能退回。转入下期吗？"));
    // With no stored date yet, the last carry-forward prints as 1899-12-30.
    QCOMPARE(texts[2], QString("上次结转时间:") + shortDateText(QDate(1899, 12, 30)) + ",当前时间:" + shortDateText(today)
                           + "时间顺序正常，可以执行结转，继续吗?");
    QCOMPARE(texts[3], QString("结转完毕！"));
    QCOMPARE(stored(), QString("2026-12-10"));
    // 10 received less 4 delivered leaves 6 on hand; the 4 delivered become the opening amount at
    // customers, and the increments start again from zero.
    QCOMPARE(m_books->goods("PrevOnHand", 1), 6.0);
    QCOMPARE(m_books->goods("PrevOnCustHand", 1), 4.0);
    QCOMPARE(m_books->goods("HandInc + CustHandInc", 1), 0.0);
    // The stock view shows the new period at once.
    QVERIFY(m_books->tab->Goods->locate("GoodID", 1));
    QCOMPARE(m_books->tab->Goods->value("PrevOnHand").toDouble(), 6.0);
}

void TestPeriodClose::backupFirstThenCarry()
{
    // Yes to the backup, then the backup dialog is cancelled: the carry-forward still asks.
    m_books->prompter.queueAnswer(true);
    // This No answers the date question that still follows the cancelled backup, so nothing is
    // carried and the counters stay as they were.
    m_books->prompter.queueAnswer(false);
    m_close->carryForward(QDate(2026, 12, 10));
    QCOMPARE(m_files.titles(), QStringList({"备份"}));
    QCOMPARE(m_books->prompter.texts().size(), 2);
    QVERIFY(m_books->prompter.lastText().endsWith("时间顺序正常，可以执行结转，继续吗?"));
    QVERIFY(stored().isEmpty());
    QCOMPARE(m_books->goods("HandInc", 1), 10.0);

    // With a name the backup is written before the carry-forward.
    const QString copy = m_books->set.file("backup.xb");
    // With a name queued, the backup dialog returns it and the copy is written to that file.
    m_files.queue(copy);
    m_books->prompter.clear();
    m_close->carryForward(QDate(2026, 12, 10));
    QVERIFY(m_books->prompter.texts().contains("备份数据文件成功！"));
    QCOMPARE(m_books->prompter.lastText(), QString("结转完毕！"));
    Database backup;
    QVERIFY(backup.open(copy));
    // The backup was taken before carrying forward, so it still shows the old increment of 10.
    QCOMPARE(backup.scalar("SELECT HandInc FROM Goods WHERE GoodID = 1").toDouble(), 10.0);
}

void TestPeriodClose::sameDayTwiceIsAllowed()
{
    for (int i = 0; i < 2; ++i) {
        m_books->prompter.queueAnswer(false);
        m_books->prompter.queueAnswer(true);
        m_books->prompter.queueAnswer(true);
        m_close->carryForward(QDate(2026, 12, 10));
        QCOMPARE(m_books->prompter.lastText(), QString("结转完毕！"));
    }
    // The second pass carries an increment of 0 onto 6, so the opening amount stays at 6.
    QCOMPARE(m_books->goods("PrevOnHand", 1), 6.0);
}

void TestPeriodClose::clockBehindTheLastDateRefuses()
{
    QVERIFY(m_books->db().exec("UPDATE UserInfo SET 结转时间 = '2026-12-10'"));
    m_books->prompter.queueAnswer(false);
    // Only two answers are queued because the refusal takes the place of the third question.
    m_books->prompter.queueAnswer(true);
    m_close->carryForward(QDate(2026, 12, 9));
    QCOMPARE(m_books->prompter.entries().last().kind, Prompter::Kind::Warning);
    QCOMPARE(m_books->prompter.lastText(), QString("上次结转时间:") + shortDateText(QDate(2026, 12, 10)) + ",当前时间:"
                                               + shortDateText(QDate(2026, 12, 9)) + ",时间错位，取消本次结转。");
    QCOMPARE(stored(), QString("2026-12-10"));
    QCOMPARE(m_books->goods("HandInc", 1), 10.0);
}

void TestPeriodClose::failedCarryForwardKeepsTheOldDate()
{
    // A trigger makes the carry-forward's updates fail partway through.
    test::RefusingTrigger fail(m_books->db(), "fail", "UPDATE OF PrevOnHand", "GoodsInCusts", {}, "x");
    QVERIFY2(fail.isValid(), qPrintable(fail.error()));
    m_books->prompter.queueAnswer(false);
    m_books->prompter.queueAnswer(true);
    m_books->prompter.queueAnswer(true);
    m_close->carryForward(QDate(2026, 12, 10));
    QCOMPARE(m_books->prompter.lastText(), QString("异常：结转处理失败!"));
    // Nothing is kept: the date, the increments and the opening amounts are all as they were
    // before.
    QVERIFY(stored().isEmpty());
    QCOMPARE(m_books->goods("HandInc", 1), 10.0);
    QCOMPARE(m_books->goods("PrevOnHand", 1), 0.0);
}

void TestPeriodClose::clearing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("bills");
    QTest::addColumn<double>("handInc");
    // Clearing bills removes the bill but keeps HandInc at 10. Clearing totals zeroes HandInc and
    // keeps the bill. Clearing all does both, and No leaves everything as it was.
    QTest::newRow("bills") << "N18" << true << QStringList{"单据被清空之后不能恢复，确实要清空全部单据吗？", "成功清空单据。"} << 0 << 10.0;
    QTest::newRow("bills, No") << "N18" << false << QStringList{"单据被清空之后不能恢复，确实要清空全部单据吗？"} << 1 << 10.0;
    QTest::newRow("totals") << "N19" << true << QStringList{"总帐数据被清空之后不能恢复，确实要清空吗？", "总帐数据已经被清空。"} << 1 << 0.0;
    QTest::newRow("totals, No") << "N19" << false << QStringList{"总帐数据被清空之后不能恢复，确实要清空吗？"} << 1 << 10.0;
    QTest::newRow("all") << "N20" << true << QStringList{"全部数据被清空之后不能恢复，确实要清空吗？", "全部数据成功清空。"} << 0 << 0.0;
    QTest::newRow("all, No") << "N20" << false << QStringList{"全部数据被清空之后不能恢复，确实要清空吗？"} << 1 << 10.0;
}

void TestPeriodClose::clearing()
{
    QFETCH(QString, command);
    QFETCH(bool, yes);
    QFETCH(QStringList, texts);
    QFETCH(int, bills);
    QFETCH(double, handInc);
    // A single answer covers the one confirmation question.
    m_books->prompter.queueAnswer(yes);
    if (command == "N18")
        m_close->clearBills();
    else if (command == "N19")
        m_close->clearTotals();
    else
        m_close->clearAll();
    QCOMPARE(m_books->prompter.texts(), texts);
    QCOMPARE(m_books->db().scalar("SELECT count(*) FROM RuKuDan").toInt(), bills);
    QCOMPARE(m_books->goods("HandInc", 1), handInc);
    // The five goods rows survive every kind of clearing.
    QCOMPARE(m_books->db().scalar("SELECT count(*) FROM Goods").toInt(), 5);
    // The views stay open and show what is left.
    QVERIFY(m_books->tab->RuKu->isOpen());
    QCOMPARE(m_books->tab->RuKu->rowCount(), bills);
    QVERIFY(m_books->tab->Goods->isOpen());
}

void TestPeriodClose::viewsKeepTheirPlaceAndPendingEdits()
{
    Books &b = *m_books;
    // Three different views over goods, each standing on its own row.
    Dataset &stock = *b.tab->Goods, &master = *b.base->Goods, &picker = *b.base->lkGoods;
    QVERIFY(stock.locate("GoodID", 2));
    QVERIFY(master.locate("GoodID", 1));
    QVERIFY(picker.locate("GoodID", 2));
    // Good 2 gets a stock-in of 5, which after carrying forward becomes its opening amount of 5.
    b.bill(BillKind::StockIn, 1, {{2, 5, 1}});
    // A name typed in the base-information window and not saved yet.
    QVERIFY(master.edit().ok());
    QVERIFY(master.setValue("Description", QStringLiteral("新名称")).ok());
    b.prompter.queueAnswer(false); // no backup
    b.prompter.queueAnswer(true);  // carry forward without one
    b.prompter.queueAnswer(true);  // dates in order
    m_close->carryForward(QDate(2026, 12, 10));
    QCOMPARE(stored(), QString("2026-12-10"));

    // The views show the new period on the rows they stood on.
    QCOMPARE(stock.value("GoodID").toInt(), 2);
    QCOMPARE(stock.value("PrevOnHand").toDouble(), 5.0);
    QCOMPARE(stock.value("HandInc").toDouble(), 0.0);
    QCOMPARE(picker.value("GoodID").toInt(), 2);
    // The typed name is still there; saved, it changes the name alone, and the view then
    // shows the carried counters.
    QVERIFY(master.isEditing());
    QCOMPARE(master.value("Description").toString(), QStringLiteral("新名称"));
    // Posting writes the edited Description only, and the row then shows the carried 6 rather than
    // the counter values held before the carry-forward.
    QVERIFY(master.post().ok());
    QCOMPARE(master.value("GoodID").toInt(), 1);
    QCOMPARE(master.value("PrevOnHand").toDouble(), 6.0);
    QCOMPARE(b.db().scalar("SELECT Description FROM Goods WHERE GoodID = 1").toString(), QStringLiteral("新名称"));
    QCOMPARE(b.goods("PrevOnHand", 1), 6.0);
    QCOMPARE(b.goods("HandInc + CustHandInc", 1), 0.0);
}

QTEST_GUILESS_MAIN(TestPeriodClose)
#include "test_periodclose.moc"
