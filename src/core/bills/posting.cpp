/*
 * Applies one bill line to the period counters. The item's Goods row gets its quantity and amount
 * columns for the bill kind raised and its price column set. For kinds that also move customer
 * stock, the item's row at the customer is created or raised, and its rowid is returned. Every
 * column name comes from billKindInfo(kind), and the outcome tells apart a skipped line, a missing
 * item, a failed write and a post.
 */
#include "core/bills/posting.h"

#include "core/bills/singleprecision.h"
#include "core/db/sqlstatement.h"
#include "core/db/database.h"

namespace hemu::Posting {

QString cannotUpdateGoodsText(int goodId)
{
    return QStringLiteral("异常:不能更新商品。商品编码") + QString::number(goodId);
}

QString goodsNotFoundText()
{
    return QStringLiteral("找不到指定商品，请释放类别过滤。");
}

Result PostGoodsChange(Database &db, BillKind kind, int goodId, int custId, double qty, double price)
{
    Result result;
    const double q = toSingle(qty);
    const double p = toSingle(price);
    // The test runs on the narrowed quantity, so a quantity that narrows to 0 is skipped too. The
    // result then keeps its default outcome, Skipped.
    if (goodId <= 0 || q == 0)
        return result;

    const BillKindInfo &k = billKindInfo(kind);
    const QString goodsSql = QStringLiteral("UPDATE Goods SET %1 = coalesce(%1, 0) + ?, %2 = coalesce(%2, 0) + ?, %3 = ? WHERE GoodID = ?")
                                 .arg(QLatin1String(k.goodsQty), QLatin1String(k.goodsMny), QLatin1String(k.priceColumn));
    // Both statements run for every posted line: the connection keeps them prepared.
    SqlStatement goods(db, goodsSql);
    if (!goods.ok() || !goods.bindAll({q, q * p, p, goodId}) || !goods.run()) {
        result.outcome = Outcome::Failed;
        result.error = goods.error();
        return result;
    }
    // No changed row means no Goods row has that code. The customer row is then left untouched.
    if (db.changes() == 0) {
        result.outcome = Outcome::GoodsNotFound;
        return result;
    }
    if (k.custQty) {
        const QString custSql = QStringLiteral("INSERT INTO GoodsInCusts(GoodID, CustID, %1, %2) VALUES (?, ?, ?, ?) "
                                               "ON CONFLICT(GoodID, CustID) DO UPDATE SET "
                                               "%1 = coalesce(GoodsInCusts.%1, 0) + excluded.%1, "
                                               "%2 = coalesce(GoodsInCusts.%2, 0) + excluded.%2 RETURNING rowid")
                                    .arg(QLatin1String(k.custQty), QLatin1String(k.custMny));
        // The row comes back so that the views that show it can read it again by its rowid.
        SqlStatement cust(db, custSql);
        const bool stepped = cust.ok() && cust.bindAll({goodId, custId, q, q * p}) && cust.next();
        // custRow is set as soon as the returned row is read, even when the statement then fails
        // to finish and the outcome becomes Failed.
        if (stepped)
            result.custRow = cust.integer(0);
        if (!stepped || !cust.run()) {
            result.outcome = Outcome::Failed;
            result.error = cust.error();
            return result;
        }
    }
    result.outcome = Outcome::Posted;
    return result;
}

} // namespace hemu::Posting
