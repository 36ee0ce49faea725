// hemu-cli show gives, on the demonstration set, the figures the payables and profit windows
// show.
#include "core/analysis/payables.h"
#include "core/analysis/profits.h"
#include "core/dataset/dataset.h"
#include "support/appfixture.h"
#include "support/clirun.h"
#include "support/testsupport.h"
#include "ui/analysis/tfrmbuymanage.h"
#include "ui/analysis/tfrmprofits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace hemu;

// Each data row names one list; the CLI's JSON rows for that list must match the window's dataset
// row for row and column for column, in the same order.
class TestAnalysisShow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showAgreesWithTheWindows_data();
    void showAgreesWithTheWindows();

private:
    // Owns the folder that holds demo.xb. It lives as long as the test object, so the set stays on
    // disk for every data row.
    QTemporaryDir m_dir;
    std::unique_ptr<test::SetOfThisRun> m_set; // the demonstration set, a server set on a server run
    QString m_demo;
};

void TestAnalysisShow::initTestCase()
{
    const QString file = m_dir.filePath("demo.xb");
    QCOMPARE(test::runCli({"demo", file}).code, 0);
    m_set = std::make_unique<test::SetOfThisRun>(file);
    QVERIFY2(m_set->isValid(), qPrintable(m_set->error()));
    // The path is taken from the run's set rather than the file just written, so the CLI and the
    // fixture both open the set this run uses.
    m_demo = m_set->path();
}

void TestAnalysisShow::showAgreesWithTheWindows_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("payables") << "payables";
    QTest::newRow("profits") << "profits";
    QTest::newRow("all-profit") << "all-profit";
    QTest::newRow("category-sales") << "category-sales";
}

void TestAnalysisShow::showAgreesWithTheWindows()
{
    QFETCH(QString, list);
    // The rows come from the "rows" array of the top-level object. Output that does not parse
    // gives an empty array, which then fails the size comparison, because the window must have
    // rows.
    const test::CliOutput shown = test::runCli({"show", m_demo, list, "--json"});
    QCOMPARE(shown.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(shown.out.toUtf8()).object().value("rows").toArray();

    test::AppFixture f;
    QVERIFY(f.start(m_demo));
    Dataset *ds = nullptr;
    if (list == "payables") {
        auto *window = qobject_cast<TfrmBuyManage *>(f.command("nBuyManage"));
        QVERIFY(window);
        ds = window->payables().qSum;
    } else {
        auto *window = qobject_cast<TfrmProfits *>(f.command("nProfitAnalyse"));
        QVERIFY(window);
        Profits &profits = window->profits();
        // Any list other than "profits" and "category-sales" falls through to qAllProfit. The data
        // rows limit this to "all-profit".
        ds = list == "profits" ? profits.qProfits : list == "category-sales" ? profits.qCataStatictic : profits.qAllProfit;
        // The all-profit rows are compared only after Button1 is clicked. ds already points at the
        // dataset, so the rows read below are the ones present after the click.
        if (list == "all-profit")
            window->ui.Button1->click();
    }
    // Requiring rows first keeps an empty window and empty output from agreeing trivially.
    QVERIFY(ds->rowCount() > 0);
    QCOMPARE(rows.size(), ds->rowCount());
    QStringList columns;
    // Only fields whose isData() is true are compared. The key-count check below requires the JSON
    // to carry exactly those fields, no more.
    for (Field *field : ds->fields())
        if (field->isData())
            columns << field->name();
    for (int r = 0; r < ds->rowCount(); ++r) {
        const QJsonObject row = rows.at(r).toObject();
        QCOMPARE(row.keys().size(), columns.size());
        for (const QString &column : std::as_const(columns)) {
            const QVariant value = ds->value(r, ds->fieldIndex(column));
            const QJsonValue json = row.value(column);
            QVERIFY2(row.contains(column), qPrintable(column));
            // A null cell must be JSON null. A JSON string is compared as text, and anything else
            // is compared as a number through test::exact.
            if (value.isNull())
                QVERIFY2(json.isNull(), qPrintable(column));
            else if (json.isString())
                QCOMPARE(json.toString(), value.toString());
            else
                QCOMPARE(test::exact(json.toDouble()), test::exact(value.toDouble())); // both read the same set
        }
    }
}

QTEST_MAIN(TestAnalysisShow)
#include "test_analysisshow.moc"
