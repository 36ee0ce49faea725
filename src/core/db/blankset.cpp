/*
 * Lists the seed rows every new account set starts with, each as a table name, its column names
 * and text values in the same order. The four UserRoles rows share one column list, and the
 * administrator's password hash is the only value the caller supplies.
 */
#include "core/db/blankset.h"

namespace hemu {

QList<BlankRow> blankSetRows(const QString &adminHash)
{
    // Every value is text, keys included. The psd row with UserID 1 and RoleID 0 ties to the
    // Employees row with EmpID 1 and to the role with RoleID 0.
    const QStringList role = {QStringLiteral("RoleID"), QStringLiteral("Role"), QStringLiteral("Description")};
    return {
        {QStringLiteral("UserRoles"), role, {QStringLiteral("0"), QStringLiteral("系统管理员"), QStringLiteral("全部功能，包括设置用户权限。")}},
        {QStringLiteral("UserRoles"), role, {QStringLiteral("1"), QStringLiteral("经理"), QStringLiteral("除设置权限以外的全部功能。")}},
        {QStringLiteral("UserRoles"), role,
         {QStringLiteral("2"), QStringLiteral("业务员"),
          QStringLiteral("录入单据、查看库存与行情；不能维护套帐、清空数据、查看效益和打印报表。")}},
        {QStringLiteral("UserRoles"), role, {QStringLiteral("3"), QStringLiteral("查询员"), QStringLiteral("只能查看库存变动、应收款项和物流状态。")}},
        {QStringLiteral("Departments"), {QStringLiteral("CustID"), QStringLiteral("Department")}, {QStringLiteral("1"), QStringLiteral("办公室")}},
        {QStringLiteral("Employees"), {QStringLiteral("EmpID"), QStringLiteral("DeptID"), QStringLiteral("Employee")},
         {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("管理员")}},
        {QStringLiteral("psd"), {QStringLiteral("UserID"), QStringLiteral("Password"), QStringLiteral("RoleID")},
         {QStringLiteral("1"), adminHash, QStringLiteral("0")}},
        {QStringLiteral("UserInfo"), {QStringLiteral("id"), QStringLiteral("Name"), QStringLiteral("Address")},
         {QStringLiteral("1"), QString(), QString()}},
        {QStringLiteral("DisplayStyle"), {QStringLiteral("DataFormat")}, {QString()}},
    };
}

} // namespace hemu
