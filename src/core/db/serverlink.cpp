/*
 * Reads, checks and writes server link files, taking connection strings apart with libpq's own
 * parser. read() and write() both pass the string through checkConninfo(), so a file this code
 * writes is one read() accepts, and none holds a password or lacks a dbname. databaseOf(),
 * withDatabase() and displayName() each parse the string afresh; nothing parsed is kept between
 * calls.
 */
#include "core/db/serverlink.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <libpq-fe.h>
#include <memory>

namespace hemu {

namespace {

// Lets a unique_ptr own the option array PQconninfoParse allocates, freeing it with PQconninfoFree
// on every return path.
struct ConninfoDeleter
{
    void operator()(PQconninfoOption *options) const { PQconninfoFree(options); }
};
using Conninfo = std::unique_ptr<PQconninfoOption, ConninfoDeleter>;

/// The options `conninfo` sets (keyword or URI form), or nothing with libpq's reason.
Conninfo parseConninfo(const QString &conninfo, QString *reason)
{
    char *message = nullptr;
    // The array lists libpq's known keywords, each with val null unless the string sets it.
    Conninfo options(PQconninfoParse(conninfo.toUtf8().constData(), &message));
    if (!options && reason)
        *reason = message ? QString::fromUtf8(message).trimmed() : QString();
    // Freed on success too, where it is null, which PQfreemem accepts.
    PQfreemem(message);
    return options;
}

// A keyword's value: empty when it is unset, unknown to libpq, or options is null. The array ends
// at the entry whose keyword is null.
QString optionValue(const PQconninfoOption *options, const char *keyword)
{
    for (const PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, keyword) == 0)
            return o->val ? QString::fromUtf8(o->val) : QString();
    }
    return {};
}

} // namespace

bool ServerLink::isLink(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only a bounded first line is read, so a large file that is not a link is never loaded.
    // Trimming drops a "\r" or spaces before the comparison.
    const QByteArray first = file.readLine(256).trimmed();
    return first == marker().toUtf8();
}

std::optional<ServerLink> ServerLink::read(const QString &path, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    // The size check comes before readAll(), so an ordinary account-set file is refused without
    // being read whole.
    if (file.size() > MaxSize)
        return fail(QStringLiteral("%1 不是服务器套帐的连接文件。").arg(path));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != marker())
        return fail(QStringLiteral("%1 不是服务器套帐的连接文件。").arg(path));

    // After the marker: one connection string; blank lines and "#" comments are allowed.
    QString conninfo;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A second non-comment line is refused rather than ignored.
        if (!conninfo.isEmpty())
            return fail(QStringLiteral("连接文件 %1 里有不止一个连接串。").arg(path));
        conninfo = line;
    }
    if (conninfo.isEmpty())
        return fail(QStringLiteral("连接文件 %1 里没有连接串。").arg(path));
    const QString problem = checkConninfo(conninfo);
    if (!problem.isEmpty())
        return fail(QStringLiteral("连接文件 %1：%2").arg(path, problem));
    return ServerLink(conninfo);
}

bool ServerLink::write(const QString &path, QString *error) const
{
    const QString problem = checkConninfo(m_conninfo);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // QSaveFile writes aside and replaces path only on commit(), so a failed write leaves any
    // earlier file as it was.
    QSaveFile file(path);
    const QByteArray text = (marker() + QLatin1Char('\n') + m_conninfo + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString ServerLink::checkConninfo(const QString &conninfo)
{
    if (conninfo.trimmed().isEmpty())
        return QStringLiteral("连接串是空的。");
    // The file keeps the string on a single line, so a line break would make read() find two
    // strings.
    if (conninfo.contains(QLatin1Char('\n')) || conninfo.contains(QLatin1Char('\r')))
        return QStringLiteral("连接串只能占一行。");
    QString reason;
    const Conninfo options = parseConninfo(conninfo, &reason);
    if (!options)
        return QStringLiteral("连接串无法识别：%1").arg(reason);
    // Refused even though libpq would accept it, since the password belongs in ~/.pgpass, as the
    // message says.
    if (!optionValue(options.get(), "password").isEmpty())
        return QStringLiteral("连接串里不能写密码：密码请写在每台电脑的 ~/.pgpass 文件里。");
    if (optionValue(options.get(), "dbname").isEmpty())
        return QStringLiteral("连接串没有指定数据库（dbname）。");
    return {};
}

QString ServerLink::databaseOf(const QString &conninfo)
{
    const Conninfo options = parseConninfo(conninfo, nullptr);
    return optionValue(options.get(), "dbname");
}

QString ServerLink::withDatabase(const QString &conninfo, const QString &database)
{
    const Conninfo options = parseConninfo(conninfo, nullptr);
    if (!options)
        return {};
    // Values in single quotes, a quote or backslash in them escaped, as libpq reads them.
    const auto quoted = [](QString value) {
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    };
    QStringList parts;
    // Only options the string itself sets have a value, so no defaults are added; dbname is
    // skipped and appended last. Example: "host=srv dbname=a" with database "b" gives "host='srv'
    // dbname='b'", and a value O'x is written 'O\'x'.
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (o->val && qstrcmp(o->keyword, "dbname") != 0)
            parts.append(QStringLiteral("%1=%2").arg(QString::fromUtf8(o->keyword), quoted(QString::fromUtf8(o->val))));
    }
    parts.append(QStringLiteral("dbname=%1").arg(quoted(database)));
    return parts.join(QLatin1Char(' '));
}

QString ServerLink::displayName() const
{
    const Conninfo options = parseConninfo(m_conninfo, nullptr);
    const QString db = optionValue(options.get(), "dbname");
    QString host = optionValue(options.get(), "host");
    // An empty host, or one that is a directory path (a local socket), is shown as the local
    // machine.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("本机");
    return QStringLiteral("%1 @ %2").arg(db, host);
}

} // namespace hemu
