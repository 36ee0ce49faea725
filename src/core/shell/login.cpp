/*
 * Connects the account set for the login dialog, lists its users and checks passwords. connect and
 * check share one user query over psd. The left joins keep a user whose employee or role row is
 * missing. connect must run first, since check needs the open database.
 */
#include "core/shell/login.h"

#include "core/db/database.h"
#include "core/db/passwordhash.h"
#include "core/db/serverlink.h"

namespace hemu {

namespace {
// Ends in a space so that ORDER BY or WHERE can be appended directly.
const char *userSelect =
    "SELECT p.UserID, p.RoleID, e.Employee, r.Role, p.Password FROM psd p "
    "LEFT JOIN Employees e ON e.EmpID = p.UserID LEFT JOIN UserRoles r ON r.RoleID = p.RoleID ";
}

QString Login::connectFailedText(const QString &path, const QString &reason)
{
    // The reason is added only for a server set and only when there is one; a local file gets the
    // bare text.
    if (reason.isEmpty() || !ServerLink::isLink(path))
        return connectFailedText();
    return connectFailedText() + QLatin1Char('\n') + reason;
}

bool Login::connect(Database &db, const QString &path, QList<LoginUser> *users, QString *reason)
{
    users->clear();
    db.close();
    QString error;
    if (!db.open(path, &error)) {
        if (reason)
            *reason = error;
        return false;
    }
    QSqlQuery q = db.query(QString::fromLatin1(userSelect) + QStringLiteral("ORDER BY p.UserID"));
    // Rows are read only if preparing and running both succeed; an error after some rows is caught
    // below.
    if (!q.lastError().isValid() && q.exec()) {
        while (q.next())
            users->append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    }
    // A read that stopped at a damaged page is no user list.
    if (q.lastError().isValid()) {
        users->clear();
        if (reason)
            *reason = QStringLiteral("读取用户表失败：%1").arg(q.lastError().text());
        return false;
    }
    return true;
}

Login::Verdict Login::check(Database &db, int userId, const QString &password, CurrentUser *user)
{
    // -1, passed when no user is selected, fails here without a query.
    if (userId < 0 || !db.isOpen())
        return Verdict::InvalidUser;
    QSqlQuery q = db.query(QString::fromLatin1(userSelect) + QStringLiteral("WHERE p.UserID = ?"), {userId});
    if (q.lastError().isValid() || !q.exec() || !q.next())
        return Verdict::InvalidUser;
    // The stored hash is checked by verifyPassword; user is filled only when admitted.
    if (!verifyPassword(password, q.value(4).toString()))
        return Verdict::WrongPassword;
    user->CurUserID = q.value(0).toInt();
    user->CurRoleID = q.value(1).toInt();
    user->CurUserName = q.value(2).toString();
    user->CurRole = q.value(3).toString();
    return Verdict::Admitted;
}

bool Login::hasUser(const Database &db, int userId)
{
    // A valid scalar means a row came back.
    return db.isOpen() && db.scalar(QStringLiteral("SELECT 1 FROM psd WHERE UserID = ?"), {userId}).isValid();
}

} // namespace hemu
