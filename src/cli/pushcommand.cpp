/*
 * Copies an account set into a new database on a PostgreSQL server through pg::ServerPush, with
 * StderrProgress printing progress lines to stderr. On failure the push's error text goes to fail.
 * On success stdout gets a UTF-8 summary: the server set's display name, the table and row counts
 * (the rows in the system locale's digit grouping), and the path of the link file written.
 */
#include "cli/commands.h"
#include "cli/stderrprogress.h"

#include "core/db/pg/serverpush.h"
#include "core/db/serverlink.h"

#include <QLocale>
#include <QTextStream>

namespace hemu::cli {

int pushSet(const QString &file, const QString &conninfo, const QString &linkPath)
{
    StderrProgress progress;
    pg::ServerPush push(progress);
    QString error;
    if (!push.push(file, conninfo, linkPath, &error))
        return fail(QStringLiteral("上传失败：%1").arg(error));
    const QLocale locale = QLocale::system();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << QStringLiteral("已建立服务器套帐 %1\n").arg(ServerLink(conninfo).displayName());
    out << QStringLiteral("  表 %1 张，行 %2 行\n").arg(push.summary().tables).arg(locale.toString(push.summary().rows));
    out << QStringLiteral("连接文件：%1（每台电脑的密码写在各自的 ~/.pgpass 里）\n").arg(linkPath);
    return 0;
}

} // namespace hemu::cli
