// hemu-cli exec given values the rules must refuse: each answer says why, and the books are
// as they were (byte for byte in every table, and the books check holds).
#include "core/bills/billvalues.h"
#include "core/data/billguard.h"
#include "core/data/invoiceentry.h"
#include "core/data/masterguard.h"
#include "core/db/database.h"
#include "core/db/schemamodel.h"
#include "core/format/datetext.h"
#include "support/clirun.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace hemu;

namespace {

using Output = test::CliOutput;

// Every call in this file goes through here, so all tests pass their exec lines the same way;
// input defaults to empty for commands such as check that read none.
Output cli(const QStringList &args, const QByteArray &input = {})
{
    return test::runCli(args, input);
}

/// Every row of the tables a refused operation could have touched, as text.
QString contents(const QString &file)
{
    // A fresh connection on each call reads what the CLI process left on disk; a file that will
    // not open gives a fixed marker text instead of aborting the test.
    Database db;
    if (!db.open(file))
        return QStringLiteral("cannot open");
    QString out;
    for (const char *table : {"Goods", "GoodsInCusts", "Customers", "Vendors", "psd", "RuKuDan", "RuKuMx", "DiaoBoDan", "DiaoBoMx",
                              "ChuKuDan", "ChuKuMx", "Invoices", "InvoiceMx", "UserInfo"}) {
        // In the order the rows were written: by the integer key, else by the row's identity
        // (on the server a table with an integer key has no rowid).
        const SchemaModel::Table *t = SchemaModel::builtin().table(QLatin1String(table));
        // Falls back to rowid both when the table is unknown to the schema model (t is null) and
        // when it has no integer key (integerKey < 0).
        const QString order = t && t->integerKey >= 0 ? t->columns[t->integerKey].name : QStringLiteral("rowid");
        // Names are pasted into the SQL as text; they come only from the fixed list above and from
        // the schema model.
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(table), order));
        // The result of exec is not checked: a query that fails adds just the table's name line
        // with no rows under it.
        q.exec();
        // The name line marks where each table's rows begin, so rows from two tables cannot read
        // as one run.
        out += QLatin1String(table) + QLatin1Char('\n');
        while (q.next()) {
            // Each value is followed by '|', so a row of 1 and "a" reads "1|a|"; toString turns
            // NULL and empty text alike into an empty field.
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QJsonObject answer(const QString &line)
{
    // A line that is not a JSON object parses to an empty object, whose "ok" then reads false.
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

/// The first answer of `o` that is not ok, or an empty text when all are.
QString firstFailure(const test::CliOutput &o)
{
    // Each non-empty output line is one answer; value("ok").toBool() defaults to false, so an
    // answer with no "ok" also counts as a failure and is returned as it stands.
    for (const QString &line : o.out.split('\n', Qt::SkipEmptyParts))
        if (!answer(line).value("ok").toBool())
            return line;
    // When every answer is ok, a nonzero exit code still counts as a failure, reported by the
    // process's error output.
    return o.code == 0 ? QString() : o.err;
}

} // namespace

// Each slot builds its own temporary set with fillBooks and drives hemu-cli on it; refused runs
// once for each row that refused_data adds.
class TestExecValues : public QObject
{
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void carryForwardIsThePeriodClose();
    void purgeKeepsAmounts();
    void lastAdministratorStays();

private:
    /// Fills `set` with the books every case starts from; false (with the answer that failed)
    /// when that did not go through.
    static bool fillBooks(const test::TempAccountSet &set, QString *failed);
};

// All setup lines go through one exec call. The cases depend on the counts set up here: goods 1
// ends with 10 received less 4 delivered, which is 6, and customer 1 and vendor 2 are the only
// parties beyond vendor 1.
bool TestExecValues::fillBooks(const test::TempAccountSet &set, QString *failed)
{
    // Goods 1..3, vendors 1 and 2, customer 1; a stock-in bill with an invoice, a delivery.
    const QByteArray setup = R"({"op":"add","table":"Units","values":{"UnitID":1,"Unit":"个"}}
{"op":"add","table":"Goods","values":{"Description":"矿泉水","UnitID":1}}
{"op":"add","table":"Goods","values":{"Description":"绿茶","UnitID":1}}
{"op":"add","table":"Goods","values":{"Description":"可乐","UnitID":1}}
{"op":"add","table":"Vendors","values":{"VendorName":"天山饮品"}}
{"op":"add","table":"Vendors","values":{"VendorName":"昆仑山"}}
{"op":"add","table":"Customers","values":{"CustName":"禾木便利店"}}
{"op":"bill","kind":1,"party":1,"date":"2026-03-02","lines":[{"goods":1,"qty":10,"price":2.5}]}
{"op":"invoice","bill":1,"number":"F-1","lines":"copy"}
{"op":"bill","kind":2,"party":1,"date":"2026-03-03","lines":[{"goods":1,"qty":4,"price":3}]}
{"op":"bill","kind":1,"party":2,"date":"2026-03-04","lines":[{"goods":2,"qty":3,"price":2}]}
)";
    *failed = firstFailure(cli({"exec", set.path()}, setup));
    // Success means firstFailure found nothing: every answer was ok and the exit code was 0.
    return failed->isEmpty();
}

// Each row pairs one exec line with text the refusal must contain. Most expected texts come from
// the guards' own text functions, so a change of wording there does not break a row; five rows
// expect only a fragment.
void TestExecValues::refused_data()
{
    QTest::addColumn<QByteArray>("op");
    QTest::addColumn<QString>("why");
    // The argument is the field name with its quotes, as it appears inside the message.
    const QString notNumber = BillValues::notANumberText("\"qty\"");
    const QString notId = BillValues::notAnIdText("\"goods\"");
    QTest::newRow("qty a text") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":2,"qty":"5","price":1})") << notNumber;
    QTest::newRow("qty true") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":2,"qty":true,"price":1})") << notNumber;
    QTest::newRow("qty a list") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":2,"qty":[5],"price":1})") << notNumber;
    QTest::newRow("qty null") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":2,"qty":null,"price":1})") << notNumber;
    QTest::newRow("price a text") << QByteArray(R"({"op":"line","kind":2,"bill":1,"goods":2,"qty":1,"price":"abc"})")
                                  << BillValues::notANumberText("\"price\"");
    // 1.5 is not whole and 4294967298 is 2^32 + 2, so both fail as ids before any lookup of goods.
    QTest::newRow("goods a fraction") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":1.5,"qty":1,"price":1})") << notId;
    QTest::newRow("goods beyond range") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":4294967298,"qty":1,"price":1})")
                                        << notId;
    // 999 and -1 are well-formed ids that name no goods, so here the goods lookup refuses them,
    // not the id check.
    QTest::newRow("goods 999") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":999,"qty":1,"price":1})")
                               << BillGuard::goodsMissingText(999);
    QTest::newRow("goods -1") << QByteArray(R"({"op":"line","kind":2,"bill":1,"goods":-1,"qty":1,"price":1})")
                              << BillGuard::goodsMissingText(-1);
    QTest::newRow("qty 1e39") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":2,"qty":1e39,"price":1})")
                              << BillValues::tooLargeText();
    QTest::newRow("price 1e308") << QByteArray(R"({"op":"line","kind":2,"bill":1,"goods":2,"qty":1,"price":1e308})")
                                 << BillValues::tooLargeText();
    // 3.4e38 on its own is not the value refused; the amount 3.4e38 × 2 = 6.8e38 is, so the amount
    // is checked as well as each entered value.
    QTest::newRow("amount 3.4e38 x 2") << QByteArray(R"({"op":"line","kind":1,"bill":1,"goods":2,"qty":3.4e38,"price":2})")
                                       << BillValues::tooLargeText();
    QTest::newRow("edit-line to goods 999") << QByteArray(R"({"op":"edit-line","kind":2,"bill":1,"item":1,"goods":999})")
                                            << BillGuard::goodsMissingText(999);
    QTest::newRow("edit-line qty a text") << QByteArray(R"({"op":"edit-line","kind":2,"bill":1,"item":1,"qty":"7"})") << notNumber;
    QTest::newRow("delivery to no customer") << QByteArray(R"({"op":"bill","kind":2,"party":99,"date":"2026-03-05"})")
                                             << BillGuard::partyMissingText(BillKind::Delivery, 99);
    // Party 2 exists only as a vendor, so a delivery gets the same missing-party refusal as it
    // does for 99.
    QTest::newRow("delivery to a vendor") << QByteArray(R"({"op":"bill","kind":2,"party":2,"date":"2026-03-05"})")
                                          << BillGuard::partyMissingText(BillKind::Delivery, 2);
    QTest::newRow("party a fraction") << QByteArray(R"({"op":"bill","kind":3,"party":1.5,"date":"2026-03-05"})")
                                      << BillValues::notAnIdText("\"party\"");
    QTest::newRow("stock-in from no vendor") << QByteArray(R"({"op":"set-party","kind":1,"bill":1,"party":99})")
                                             << BillGuard::partyMissingText(BillKind::StockIn, 99);
    // These bills carry a valid line, so the empty or null date is the only thing that can be
    // refused.
    QTest::newRow("date empty") << QByteArray(R"({"op":"bill","kind":1,"party":1,"date":"","lines":[{"goods":2,"qty":1,"price":1}]})")
                                << BillValues::badDateText();
    QTest::newRow("date null") << QByteArray(R"({"op":"bill","kind":2,"party":1,"date":null,"lines":[{"goods":2,"qty":1,"price":1}]})")
                               << BillValues::badDateText();
    QTest::newRow("date digits") << QByteArray(R"({"op":"bill","kind":1,"party":1,"date":"20261201"})") << "日期";
    QTest::newRow("date before year 1") << QByteArray(R"({"op":"bill","kind":1,"party":1,"date":"-0001-01-01"})") << "日期";
    // 2026-3-1 is a real day but not written with two-digit month and day; 2026-02-30 is no day at
    // all. Both are refused.
    QTest::newRow("recalc from 2026-3-1") << QByteArray(R"({"op":"recalc","start":"2026-3-1","end":"2026-12-31"})")
                                          << BillValues::badDateText();
    QTest::newRow("recalc to 2026-02-30") << QByteArray(R"({"op":"recalc","start":"2026-01-01","end":"2026-02-30"})")
                                          << BillValues::badDateText();
    // Goods 1, customer 1 and vendor 1 all appear in the bills fillBooks wrote, so changing their
    // codes is refused.
    QTest::newRow("goods code in use") << QByteArray(R"({"op":"update","table":"Goods","id":1,"values":{"GoodID":9}})")
                                       << MasterGuard::keyInUseText();
    QTest::newRow("customer code in use") << QByteArray(R"({"op":"update","table":"Customers","id":1,"values":{"CustID":9}})")
                                          << MasterGuard::keyInUseText();
    QTest::newRow("vendor code in use") << QByteArray(R"({"op":"update","table":"Vendors","id":1,"values":{"VendorID":9}})")
                                        << MasterGuard::keyInUseText();
    QTest::newRow("goods movement counter") << QByteArray(R"({"op":"update","table":"Goods","id":1,"values":{"HandInc":99}})")
                                            << "只读";
    QTest::newRow("goods sold counter") << QByteArray(R"({"op":"update","table":"Goods","id":2,"values":{"SoldMny":5}})") << "只读";
    QTest::newRow("opening balance null") << QByteArray(R"({"op":"update","table":"Goods","id":1,"values":{"PrevOnHand":null}})")
                                          << MasterGuard::emptyOpeningBalanceText();
    // With no --user given, the row treats psd 1 as the user logged in; lastAdministratorStays
    // logs in as user 2 instead.
    QTest::newRow("delete the logged-in user") << QByteArray(R"({"op":"delete","table":"psd","id":1})")
                                               << MasterGuard::currentUserText();
    // The first line is valid; the text qty in the second must refuse the whole invoice, and
    // contents() then shows that no row of the first line was kept.
    QTest::newRow("invoice with a bad line")
        << QByteArray(R"({"op":"invoice","bill":2,"number":"F-3","lines":[{"goods":2,"qty":3,"price":2},{"goods":2,"qty":"x","price":2}]})")
        << notNumber;
    // Bill 1 already carries invoice F-1 from fillBooks.
    QTest::newRow("second invoice") << QByteArray(R"({"op":"invoice","bill":1,"number":"F-2","lines":"copy"})")
                                    << InvoiceEntry::alreadyInvoicedText();
}

void TestExecValues::refused()
{
    QFETCH(QByteArray, op);
    QFETCH(QString, why);
    // A new set for each row keeps a refusal that did write from carrying over into the next row.
    const test::TempAccountSet set;
    QString notFilled;
    QVERIFY2(fillBooks(set, &notFilled), qPrintable(notFilled));
    const QString file = set.path();
    const QString before = contents(file);
    const Output o = cli({"exec", file}, op + '\n');
    // A refused operation is still an answer, so the process exits with 0.
    QCOMPARE(o.code, 0);
    const QJsonObject a = answer(o.out.trimmed());
    // toBool(true) makes an answer without "ok" count as ok, which fails this check.
    QVERIFY2(!a.value("ok").toBool(true), qPrintable(o.out));
    // The expected text may sit in "error" or in the first entry of "messages"; joining the two
    // with '|' lets one contains() search both.
    const QString said = a.value("error").toString() + QLatin1Char('|')
        + a.value("messages").toArray().toVariantList().value(0).toString();
    QVERIFY2(said.contains(why), qPrintable(o.out));
    // A raw database constraint message would mean the operation was not refused by a rule with
    // its own text.
    QVERIFY2(!said.contains("constraint failed"), qPrintable(o.out));
    QCOMPARE(contents(file), before);
    // Besides every table matching, the books check must still pass.
    QCOMPARE(cli({"check", file}).code, 0);
}

void TestExecValues::carryForwardIsThePeriodClose()
{
    const test::TempAccountSet set;
    QString notFilled;
    QVERIFY2(fillBooks(set, &notFilled), qPrintable(notFilled));
    const QString file = set.path();
    // The real current date is used, and the bill line is dated that same day.
    const QDate today = QDate::currentDate();
    const QByteArray ops = R"({"op":"carry-forward"}
{"op":"bill","kind":1,"party":1,"date":")" + isoDateText(today).toLatin1() + R"("}
)";
    const Output o = cli({"exec", file}, ops);
    QCOMPARE(o.code, 0);
    const QStringList answers = o.out.split('\n', Qt::SkipEmptyParts);
    // Exactly two answers: exec goes on after carry-forward and answers the bill line as well.
    QCOMPARE(answers.size(), 2);
    QVERIFY2(answer(answers[0]).value("ok").toBool(), qPrintable(answers[0]));
    QVERIFY(answers[0].contains("结转完毕！"));
    {
        Database db;
        QVERIFY(db.open(file));
        QCOMPARE(parseStoredDate(db.scalar("SELECT 结转时间 FROM UserInfo").toString()), today);
        // Goods 1 had 10 received less 4 delivered: its movement counter is back to 0 and the 6
        // became its opening balance.
        QCOMPARE(db.scalar("SELECT HandInc FROM Goods WHERE GoodID = 1").toDouble(), 0.0);
        QCOMPARE(db.scalar("SELECT PrevOnHand FROM Goods WHERE GoodID = 1").toDouble(), 6.0);
    }
    // The books check holds right after it, and a bill dated on the carry-forward day is
    // refused naming that day.
    QCOMPARE(cli({"check", file}).code, 0);
    // The bill dated on the carry-forward day is the second answer, and it must be refused.
    QVERIFY(!answer(answers[1]).value("ok").toBool(true));
    QVERIFY2(answers[1].contains(BillValues::closedPeriodText(today)), qPrintable(answers[1]));
}

void TestExecValues::purgeKeepsAmounts()
{
    // Two deliveries, 5 @ 1 and -5 @ 2, leave the customer no quantity but -5 in money.
    const test::TempAccountSet set;
    QString notFilled;
    QVERIFY2(fillBooks(set, &notFilled), qPrintable(notFilled));
    const QString file = set.path();
    const QByteArray ops = R"({"op":"bill","kind":2,"party":1,"date":"2026-03-05","lines":[{"goods":3,"qty":5,"price":1}]}
{"op":"bill","kind":2,"party":1,"date":"2026-03-06","lines":[{"goods":3,"qty":-5,"price":2}]}
{"op":"purge-idle"}
)";
    const QString failed = firstFailure(cli({"exec", file}, ops));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(cli({"check", file}).code, 0);
    Database db;
    QVERIFY(db.open(file));
    // 5 × 1 + (−5) × 2 = −5 in money, while 5 − 5 leaves 0 in quantity; purge-idle must keep this
    // row because its money is not zero.
    QCOMPARE(db.scalar("SELECT HandIncMny FROM GoodsInCusts WHERE GoodID = 3 AND CustID = 1").toDouble(), -5.0);
}

void TestExecValues::lastAdministratorStays()
{
    const test::TempAccountSet set;
    QString notFilled;
    QVERIFY2(fillBooks(set, &notFilled), qPrintable(notFilled));
    const QString file = set.path();
    // Adds employee 2 and a psd entry for that user with password pw and RoleID 1, which the next
    // exec logs in as.
    const QByteArray setup = R"({"op":"add","table":"Employees","values":{"EmpID":2,"Employee":"王五"}}
{"op":"add","table":"psd","values":{"UserID":2,"Password":"pw","RoleID":1}}
)";
    const QString failed = firstFailure(cli({"exec", file}, setup));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // A manager logged in cannot delete the only administrator: nobody could manage rights.
    const Output o = cli({"exec", file, "--user", "2", "--password", "pw"}, "{\"op\":\"delete\",\"table\":\"psd\",\"id\":1}\n");
    QCOMPARE(o.code, 0);
    const QJsonObject a = answer(o.out.trimmed());
    QVERIFY(!a.value("ok").toBool(true));
    // An exact match here, not a contains, against the last-administrator text.
    QCOMPARE(a.value("messages").toArray().toVariantList().value(0).toString(), MasterGuard::lastAdministratorText());
    Database db;
    QVERIFY(db.open(file));
    // Both psd entries, user 1 and the added user 2, are still there after the refusal.
    QCOMPARE(db.scalar("SELECT count(*) FROM psd").toInt(), 2);
}

// Runs the tests under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestExecValues)
#include "test_execvalues.moc"
