/*
 * Maps a database error to a fixed message for the user by scanning a table of known refusals.
 * Each entry is keyed by the error's kind: for Unique and NotNull also by table names and the
 * leading key columns, for Check by the constraint name. A Busy error gets its own text before the
 * table is consulted, and an error that matches no entry yields an empty string.
 */
#include "core/db/refusals.h"

#include "core/db/dberror.h"

namespace hemu {

namespace {
struct Refusal
{
    DbError::Kind kind;
    const char *tables; // the tables it applies to, separated by '|'
    const char *names;  // Unique, NotNull: the leading columns of the key, separated by ','; Check: the constraint
    const char *message;
};

// Entries are tried in order and the first match wins.
const Refusal refusals[] = {
    {DbError::Kind::Unique, "Goods", "GoodID", "代码重复，请重新录入。"},
    {DbError::Kind::Unique, "Units", "UnitID", "代码重复，请重新录入。"},
    {DbError::Kind::Unique, "psd", "UserID", "数据库:禁止重复。"},
    {DbError::Kind::Unique, "RuKuMx|DiaoBoMx|ChuKuMx", "TabID,GoodID", "数据库:禁止单据中重复出现相同品名型号。"},
    {DbError::Kind::NotNull, "RuKuDan|DiaoBoDan|ChuKuDan", "BookID", "数据库:要求原始凭证。"},
    {DbError::Kind::Check, nullptr, "BookID_required", "数据库:要求原始凭证。"},
    {DbError::Kind::Unique, "Invoices", "invoice", "数据库:发票号已经存在，本发票号重复，请重新录入。"},
};

bool namedIn(const QString &name, const char *list)
{
    const QStringList names = QString::fromLatin1(list).split(QLatin1Char('|'));
    return names.contains(name, Qt::CaseInsensitive);
}

/// `columns` begins with the columns listed in `leading`.
bool beginsWith(const QStringList &columns, const char *leading)
{
    const QStringList wanted = QString::fromLatin1(leading).split(QLatin1Char(','));
    // Prefix match: a Unique error on RuKuMx with columns TabID, GoodID, Price matches
    // "TabID,GoodID", while one whose columns are only TabID fails the size test.
    if (columns.size() < wanted.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (columns[i].compare(wanted[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool matches(const Refusal &r, const DbError &e)
{
    if (r.kind != e.kind)
        return false;
    // Check entries carry no table list, so only the constraint name is compared, ignoring case.
    if (r.kind == DbError::Kind::Check)
        return e.constraint.compare(QLatin1String(r.names), Qt::CaseInsensitive) == 0;
    return namedIn(e.table, r.tables) && beginsWith(e.columns, r.names);
}
} // namespace

QString refusalMessage(const DbError &error)
{
    if (error.kind == DbError::Kind::Busy)
        return busyText();
    for (const Refusal &r : refusals) {
        if (matches(r, error))
            return QString::fromUtf8(r.message);
    }
    return {};
}

QString refusalMessage(const QSqlError &error)
{
    return refusalMessage(DbError::of(error));
}

bool isBusy(const QSqlError &error)
{
    return DbError::of(error).kind == DbError::Kind::Busy;
}

QString busyText()
{
    return QStringLiteral("套帐正被其他用户使用，请稍后再试。");
}

QString connectionLostText()
{
    return QStringLiteral("与服务器的连接已断开，这一步没有完成。");
}

} // namespace hemu
