#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace hemu {
class BaseData;
class Database;
class Dataset;
class DatasetError;
class ScriptedPrompter;
class TabData;
}

namespace hemu::bench {

/**
 * The program's data modules on one account set, as a signed-in administrator has them: what
 * every figure measures through. Prompts are answered yes.
 */
struct OurModules
{
    OurModules();
    ~OurModules();
    OurModules(const OurModules &) = delete;
    OurModules &operator=(const OurModules &) = delete;

    bool open(const QString &path, QString *error);
    void close();

    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<BaseData> base;
    std::unique_ptr<TabData> tab;
};

/// True for a dataset call that worked; otherwise false, with `error` saying what failed.
bool datasetOk(const DatasetError &e, const QString &what, QString *error);

/// Opens a new delivery bill of `customer` dated `day` on TabData's bill datasets, as the bill
/// window starts one; its lines are entered with enterLine().
bool enterDeliveryBill(TabData &tab, int customer, const QString &day, QString *error);
/// Enters one line on a bill's detail dataset as the bill window does: append, goods, quantity,
/// price, post.
DatasetError enterLine(Dataset &lines, int goods, double qty, double price);

/// Every movement counter of both stock tables by row ("G12", "C12/5"), with the customer
/// rows' opening quantity: what a recalculation writes.
using Counters = QHash<QString, QList<double>>;
Counters readCounters(Database &db);
/// The same rows with the same counters, up to the rounding of summing in another order.
bool sameCounters(const Counters &a, const Counters &b, QString *difference);

} // namespace hemu::bench
