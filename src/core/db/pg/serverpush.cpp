#include "core/db/pg/serverpush.h"

#include "core/db/database.h"
#include "core/db/embeddedfiles.h"
#include "core/db/pg/pgconnection.h"
#include "core/db/pg/pgschema.h"
#include "core/db/pg/tableupload.h"
#include "core/db/schemamodel.h"
#include "core/db/serverlink.h"
#include "core/filechooser.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace hemu::pg {

namespace {

// SQLSTATE of CREATE DATABASE for a name already taken.
const QString kDuplicateDatabase = QStringLiteral("42P04");

QString serverText(const DbError &error)
{
    return error.text.trimmed();
}

/**
 * The server's maintenance database ("postgres"), reached with the options of the set's own
 * connection string: where databases are looked up, created and dropped.
 */
class ServerDatabases
{
public:
    bool connect(const QString &conninfo, QString *error)
    {
        DbError dbError;
        m_connection = PgConnection::open(ServerLink::withDatabase(conninfo, QStringLiteral("postgres")), &dbError);
        if (!m_connection)
            *error = QStringLiteral("无法连接服务器：%1").arg(serverText(dbError));
        return bool(m_connection);
    }

    /// Whether `name` exists; nothing when the server could not be asked.
    std::optional<bool> exists(const QString &name, QString *error)
    {
        DbError dbError;
        std::unique_ptr<StatementBackend> q
            = m_connection->prepare("SELECT count(*) FROM pg_database WHERE datname = ?", &dbError);
        QVector<Cell> cells;
        if (q && q->bind(1, name) && q->step(cells) == StatementBackend::Step::Row)
            return cells.value(0).toInteger() > 0;
        *error = QStringLiteral("无法查询服务器上的数据库：%1").arg(serverText(q ? q->error() : dbError));
        return std::nullopt;
    }

    /// Creates `name`; `taken` tells a name that was taken meanwhile from any other failure.
    bool create(const QString &name, bool *taken, QString *error)
    {
        DbError dbError;
        if (m_connection->execute(createDatabaseStatement(name), &dbError))
            return true;
        *taken = dbError.code == kDuplicateDatabase;
        *error = serverText(dbError);
        return false;
    }

    /// Drops `name`, ending any connection still open to it.
    bool drop(const QString &name, QString *error)
    {
        DbError dbError;
        if (m_connection->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoteExactly(name)).toUtf8(),
                                  &dbError))
            return true;
        *error = serverText(dbError);
        return false;
    }

private:
    std::unique_ptr<PgConnection> m_connection;
};

QString existsText(const QString &name)
{
    return QStringLiteral("服务器上已有数据库 %1。为免覆盖已有的帐，不会写入它；请换一个数据库名（dbname）。").arg(name);
}

/// The server form of the blank set, as the program carries it.
QByteArray blankScript()
{
    registerEmbeddedFiles();
    QFile file(QStringLiteral(":/hemu/blank-pg.sql"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/**
 * Fills the new, empty database: the schema and the blank set's rows, then, in one
 * transaction, the blank rows emptied and every table of the file copied in.
 */
class SetFiller
{
public:
    SetFiller(Database &file, PgConnection &server, ProgressSink &progress)
        : m_file(file), m_server(server), m_progress(progress)
    {
    }

    bool run(ServerPush::Summary *summary, QString *error)
    {
        const QByteArray script = blankScript();
        if (script.isEmpty()) {
            *error = QStringLiteral("程序缺少服务器套帐的结构脚本。");
            return false;
        }
        if (!execute(script, QStringLiteral("无法在服务器上建立套帐结构：%1"), error)
            || !execute("BEGIN", QStringLiteral("无法开始写入：%1"), error))
            return false;
        for (const SchemaModel::Table &table : SchemaModel::builtin().tables()) {
            if (!execute(QStringLiteral("DELETE FROM %1").arg(serverName(table.name)).toUtf8(),
                         QStringLiteral("无法清空空白套帐的行：%1"), error))
                return false;
            TableUpload upload(m_file, m_server, table, m_progress);
            if (!upload.run(error))
                return false;
            m_progress.line(QStringLiteral("%1：%2 行").arg(table.name, QLocale::system().toString(upload.rows())));
            summary->tables += 1;
            summary->rows += upload.rows();
        }
        // The planner's figures for the new rows, so the first opens are as fast as later ones.
        return execute("COMMIT", QStringLiteral("无法提交写入：%1"), error)
               && execute("ANALYZE", QStringLiteral("无法整理服务器套帐：%1"), error);
    }

private:
    bool execute(const QByteArray &sql, const QString &failure, QString *error)
    {
        DbError dbError;
        if (m_server.execute(sql, &dbError))
            return true;
        *error = failure.arg(serverText(dbError));
        return false;
    }

    Database &m_file;
    PgConnection &m_server;
    ProgressSink &m_progress;
};

} // namespace

ServerPush::ServerPush(ProgressSink &progress)
    : m_progress(progress)
{
}

bool ServerPush::push(const QString &file, const QString &conninfo, const QString &linkPath, QString *error)
{
    m_summary = Summary();
    const QString problem = ServerLink::checkConninfo(conninfo);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    if (QFileInfo::exists(linkPath) && !ServerLink::isLink(linkPath)) {
        *error = QStringLiteral("%1 已存在，且不是服务器套帐的连接文件；不会覆盖它。").arg(linkPath);
        return false;
    }
    Database source;
    QString why;
    if (!source.open(file, &why)) {
        *error = QStringLiteral("无法打开套帐文件 %1：%2").arg(file, why);
        return false;
    }
    if (source.checkIntegrity() == Database::Soundness::Damaged) {
        *error = QStringLiteral("套帐文件 %1 已损坏（%2），不能上传。请先从备份恢复。").arg(file, source.integrityDetail());
        return false;
    }
    // One moment of the file, however long the copy takes.
    ReadTransaction snapshot(source);
    if (!snapshot.isActive()) {
        *error = QStringLiteral("无法读取套帐文件 %1：%2").arg(file, source.lastError().text());
        return false;
    }

    const QString name = ServerLink::databaseOf(conninfo);
    ServerDatabases databases;
    if (!databases.connect(conninfo, error))
        return false;
    const std::optional<bool> exists = databases.exists(name, error);
    if (!exists)
        return false;
    if (*exists) {
        *error = existsText(name);
        return false;
    }
    bool taken = false;
    if (!databases.create(name, &taken, &why)) {
        *error = taken ? existsText(name) : QStringLiteral("无法在服务器上建立数据库 %1：%2").arg(name, why);
        return false;
    }

    m_progress.begin(QStringLiteral("上传套帐到服务器"));
    bool ok = false;
    {
        DbError dbError;
        const std::unique_ptr<PgConnection> server = PgConnection::open(conninfo, &dbError);
        if (!server)
            *error = QStringLiteral("无法连接新建的数据库 %1：%2").arg(name, serverText(dbError));
        else
            ok = SetFiller(source, *server, m_progress).run(&m_summary, error);
    }
    if (ok) {
        QString linkError;
        ok = ServerLink(conninfo).write(linkPath, &linkError);
        if (!ok)
            *error = linkError;
    }
    m_progress.end();
    if (ok)
        return true;

    // Nothing half-made stays behind: the database this push created goes again.
    m_summary = Summary();
    if (!databases.drop(name, &why))
        *error += QStringLiteral("\n服务器上建了一半的数据库 %1 无法删除（%2），请由管理员删除它。").arg(name, why);
    return false;
}

} // namespace hemu::pg
