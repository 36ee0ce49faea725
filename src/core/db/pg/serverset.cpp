/*
 * Turns a link file into an open connection to a server set and explains connection failures in
 * the user's words. openServerSet reads the link, connects, then reads the set's marks, and uses
 * connectFailureText both for a failed open and for a connection lost while reading the marks.
 */
#include "core/db/pg/serverset.h"

#include "core/db/accountsetformat.h"
#include "core/db/serverlink.h"

namespace hemu::pg {

namespace {

QString foreignText()
{
    return QStringLiteral("服务器上的这个数据库不是本系统的套帐。");
}

} // namespace

QString connectFailureText(const QString &where, const DbError &error)
{
    const QString text = error.text;
    // The text checks come before the kind check, so a missing password or a refused login is
    // named as such even when the error's kind is also ConnectionLost.
    if (text.contains(QLatin1String("no password supplied")))
        return QStringLiteral("连接服务器套帐 %1 需要密码，但 ~/.pgpass 中没有它的密码。请在 ~/.pgpass 中写入这台服务器的密码。")
            .arg(where);
    if (text.contains(QLatin1String("password authentication failed")) || text.contains(QLatin1String("authentication failed")))
        return QStringLiteral("服务器拒绝了套帐 %1 的用户名或密码。请检查 ~/.pgpass 中的密码。").arg(where);
    // Either the SQLSTATE code or the server's English wording, whichever matches, marks a missing
    // database.
    if (error.code == QLatin1String("3D000") || (text.contains(QLatin1String("database")) && text.contains(QLatin1String("does not exist"))))
        return QStringLiteral("服务器上没有套帐 %1。").arg(where);
    if (error.kind == DbError::Kind::ConnectionLost)
        return QStringLiteral("无法连接到服务器套帐 %1，请检查网络和服务器是否已启动。\n（%2）").arg(where, text);
    return QStringLiteral("无法打开服务器套帐 %1。\n（%2）").arg(where, text);
}

std::unique_ptr<PgConnection> openServerSet(const QString &linkPath, QString *error)
{
    // Returns an empty pointer so each failure below can end with return refuse(...); `error` may
    // be null.
    auto refuse = [&](const QString &text) {
        if (error)
            *error = text;
        return std::unique_ptr<PgConnection>();
    };
    QString linkError;
    const std::optional<ServerLink> link = ServerLink::read(linkPath, &linkError);
    if (!link)
        return refuse(linkError);
    DbError dbError;
    std::unique_ptr<PgConnection> connection = PgConnection::open(link->conninfo(), &dbError);
    if (!connection)
        return refuse(connectFailureText(link->displayName(), dbError));
    qint32 applicationId = 0;
    int schemaVersion = 0;
    if (!connection->readMeta(&applicationId, &schemaVersion, &dbError)) {
        // A database without the marks table (42P01) or without its one row is another's.
        if (dbError.kind == DbError::Kind::ConnectionLost)
            return refuse(connectFailureText(link->displayName(), dbError));
        return refuse(foreignText());
    }
    if (applicationId != AccountSetFormat::ApplicationId)
        return refuse(foreignText());
    // A set of an older schema version still opens; only a newer one is refused.
    if (schemaVersion > AccountSetFormat::SchemaVersion)
        return refuse(QStringLiteral("套帐文件版本高于本程序。"));
    return connection;
}

} // namespace hemu::pg
