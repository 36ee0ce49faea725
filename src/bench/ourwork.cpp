/*
 * Sets up the program's data modules on one database file for the benchmarks, and gives helpers
 * that drive them the way the bill window does and that snapshot the stock counters. OurModules
 * owns a prompter, a BaseData built on it and a TabData built on that, and tears them down in the
 * reverse order. A bill is entered with enterDeliveryBill and then enterLine for each line.
 * readCounters and sameCounters compare the two stock tables after two recalculations.
 */
#include "bench/ourwork.h"

#include "core/data/basedata.h"
#include "core/data/tabdata.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/prompter.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace hemu::bench {

OurModules::OurModules() = default;

OurModules::~OurModules()
{
    // Closing here lets the registry close its datasets while BaseData still exists.
    close();
}

bool OurModules::open(const QString &path, QString *error)
{
    // Reopening first releases the previous modules, so one object can be opened again and again.
    close();
    prompter = std::make_unique<ScriptedPrompter>();
    // Any prompt is answered yes, so no question stops a measured run.
    prompter->setDefaultAnswer(true);
    base = std::make_unique<BaseData>(*prompter);
    tab = std::make_unique<TabData>(*base);
    base->user() = CurrentUser{1, 0, QStringLiteral("管理员"), QStringLiteral("系统管理员")};
    // On failure the modules stay built, and close() still tears them down.
    return base->MyADOCnn().open(path, error);
}

void OurModules::close()
{
    // The order matters: datasets close while base is alive, TabData goes before the BaseData it
    // refers to, and BaseData goes before its prompter.
    if (base)
        base->registry().closeAll();
    tab.reset();
    base.reset();
    prompter.reset();
}

bool datasetOk(const DatasetError &e, const QString &what, QString *error)
{
    // With an empty message the text reads, for example, "customer: refused".
    if (e.failed())
        *error = what + QStringLiteral(": ") + (e.message().isEmpty() ? QStringLiteral("refused") : e.message());
    return e.ok();
}

bool enterDeliveryBill(TabData &tab, int customer, const QString &day, QString *error)
{
    Dataset *header = tab.DiaoBo;
    header->setFiltered(false);
    // The && chain stops at the first failing step, so `error` names only that step and nothing is
    // posted after a failure.
    return datasetOk(header->append(), QStringLiteral("new bill"), error)
        && datasetOk(header->setValue(QStringLiteral("CustID"), customer), QStringLiteral("customer"), error)
        && datasetOk(header->setValue(QStringLiteral("TabDate"), day), QStringLiteral("date"), error)
        && datasetOk(header->post(), QStringLiteral("bill"), error);
}

DatasetError enterLine(Dataset &lines, int goods, double qty, double price)
{
    // Each step runs only if the one before worked, so the returned error is the first failure.
    DatasetError e = lines.append();
    if (e.ok())
        e = lines.setValue(QStringLiteral("GoodID"), goods);
    if (e.ok())
        e = lines.setValue(QStringLiteral("Qty"), qty);
    if (e.ok())
        e = lines.setValue(QStringLiteral("Price"), price);
    if (e.ok())
        e = lines.post();
    return e;
}

Counters readCounters(Database &db)
{
    Counters counters;
    // The key prefix keeps the tables apart: "G12" is goods 12, and "C12/5" is goods 12 at
    // customer 5.
    for (const char *sql : {"SELECT 'G' || GoodID, HandInc, HandIncMny, CustHandInc, CustHandIncMny, Sold, SoldMny FROM Goods",
                            "SELECT 'C' || GoodID || '/' || CustID, HandInc, HandIncMny, Sold, SoldMny, PrevOnHand, 0 FROM GoodsInCusts"}) {
        QSqlQuery q = db.query(QString::fromUtf8(sql));
        q.exec();
        while (q.next()) {
            // operator[] creates the row on first sight.
            QList<double> &row = counters[q.value(0).toString()];
            for (int c = 1; c <= 6; ++c)
                row << q.value(c).toDouble();
        }
    }
    return counters;
}

bool sameCounters(const Counters &a, const Counters &b, QString *difference)
{
    // With equal sizes, finding every key of `a` in `b` proves that both hold the same keys.
    if (a.size() != b.size()) {
        *difference = QStringLiteral("%1 rows against %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend()) {
            *difference = it.key() + QStringLiteral(" missing");
            return false;
        }
        for (int c = 0; c < it->size(); ++c) {
            // value(c) gives 0 past the end of b's row.
            const double x = it->at(c), y = other->value(c);
            // The tolerance is relative, with a floor of 1. For x = 1000 and y = 1000.0000005 the
            // gap is 5e-7, under 1e-9 × 1000 = 1e-6, so the two count as equal.
            if (std::abs(x - y) > 1e-9 * std::max({1.0, std::abs(x), std::abs(y)})) {
                *difference = QStringLiteral("%1 column %2: %3 against %4").arg(it.key()).arg(c + 1).arg(x, 0, 'g', 17).arg(y, 0, 'g', 17);
                return false;
            }
        }
    }
    return true;
}

} // namespace hemu::bench
