#include "core/db/pg/tableupload.h"

#include "core/db/database.h"
#include "core/db/pg/pgconnection.h"
#include "core/db/pg/pgschema.h"
#include "core/filechooser.h"

#include <QLocale>

namespace hemu::pg {

namespace {

// Parameters one INSERT carries at most: enough rows per round trip to keep the copy from
// waiting on the server, far below the protocol's limit of 65535.
constexpr int kParametersPerInsert = 2000;
// A large table reports how far it has come every this many rows.
constexpr qint64 kRowsPerProgressLine = 100000;

} // namespace

TableUpload::TableUpload(Database &file, PgConnection &server, const SchemaModel::Table &table, ProgressSink &progress)
    : m_file(file)
    , m_server(server)
    , m_table(table)
    , m_progress(progress)
    , m_serverTable(serverName(table.name))
{
    for (const SchemaModel::Column &c : table.columns) {
        m_fileColumns.append(QLatin1Char('"') + c.name + QLatin1Char('"'));
        m_serverColumns.append(serverName(c.name));
    }
    if (table.integerKey < 0) {
        m_fileColumns.append(QStringLiteral("rowid"));
        m_serverColumns.append(kHiddenRowId);
    }
    m_batchRows = qMax(1, kParametersPerInsert / int(m_serverColumns.size()));
}

bool TableUpload::run(QString *error)
{
    // The key triggers number rows that come without a key; every copied row brings its own,
    // and the numbering is set once at the end rather than moved row by row.
    const bool keyTrigger = m_table.integerKey >= 0;
    const QString triggers = QStringLiteral("ALTER TABLE %1 %2 TRIGGER USER").arg(m_serverTable);
    if (keyTrigger && !execute(triggers.arg(QStringLiteral("DISABLE")).toUtf8(), error))
        return false;
    if (!copyRows(error))
        return false;
    if (keyTrigger && !execute(triggers.arg(QStringLiteral("ENABLE")).toUtf8(), error))
        return false;
    return moveNumbering(error);
}

QByteArray TableUpload::insertStatement(int count) const
{
    const QString row = QLatin1Char('(') + QStringList(m_serverColumns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1(%2) VALUES %3")
        .arg(m_serverTable, m_serverColumns.join(QStringLiteral(", ")), QStringList(count, row).join(QLatin1Char(',')))
        .toUtf8();
}

bool TableUpload::copyRows(QString *error)
{
    const QString order = m_table.integerKey >= 0 ? m_fileColumns.at(m_table.integerKey) : QStringLiteral("rowid");
    QSqlQuery rows = m_file.query(
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3").arg(m_fileColumns.join(QStringLiteral(", ")), m_table.name, order));
    if (rows.lastError().isValid() || !rows.exec()) {
        *error = QStringLiteral("无法读取套帐文件的表 %1：%2").arg(m_table.name, rows.lastError().text());
        return false;
    }
    const int columns = int(m_fileColumns.size());
    m_batch.clear();
    m_batch.reserve(qsizetype(m_batchRows) * columns);
    while (rows.next()) {
        for (int c = 0; c < columns; ++c)
            m_batch.append(rows.value(c));
        if (m_batch.size() == qsizetype(m_batchRows) * columns && !sendBatch(m_batchRows, error))
            return false;
    }
    // A read that stops at a damaged page is an error, never a shorter table.
    if (rows.lastError().isValid()) {
        *error = QStringLiteral("无法读取套帐文件的表 %1：%2").arg(m_table.name, rows.lastError().text());
        return false;
    }
    return m_batch.isEmpty() || sendBatch(int(m_batch.size() / columns), error);
}

bool TableUpload::sendBatch(int count, QString *error)
{
    DbError dbError;
    std::unique_ptr<StatementBackend> insert = m_server.prepare(insertStatement(count), &dbError);
    if (!insert) {
        *error = refusal(dbError.text);
        return false;
    }
    for (int i = 0; i < m_batch.size(); ++i)
        insert->bind(i + 1, m_batch.at(i));
    QVector<Cell> cells;
    StatementBackend::Step step;
    while ((step = insert->step(cells)) == StatementBackend::Step::Row) {
    }
    if (step == StatementBackend::Step::Error) {
        *error = refusal(insert->error().text);
        return false;
    }
    const qint64 before = m_rows;
    m_rows += count;
    m_batch.clear();
    if (m_rows / kRowsPerProgressLine > before / kRowsPerProgressLine)
        m_progress.line(QStringLiteral("  %1：已复制 %2 行…").arg(m_table.name, QLocale::system().toString(m_rows)));
    return true;
}

bool TableUpload::moveNumbering(QString *error)
{
    if (m_table.autoNumber()) {
        // The file's own position counts too: numbers of rows since deleted are not given again.
        const qint64 position = m_file.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {m_table.name})
                                    .toLongLong();
        const QString key = m_serverColumns.at(m_table.integerKey);
        return execute(QStringLiteral("SELECT setval('%1', n) FROM (SELECT greatest(max(%2), %3) AS n FROM %4) AS m "
                                      "WHERE n > 0")
                           .arg(sequenceName(m_table), key, QString::number(position), m_serverTable)
                           .toUtf8(),
                       error);
    }
    if (m_table.integerKey < 0) {
        return execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), n) FROM (SELECT max(%2) AS n "
                                      "FROM %1) AS m WHERE n IS NOT NULL")
                           .arg(m_serverTable, kHiddenRowId)
                           .toUtf8(),
                       error);
    }
    return true; // the largest key plus one is worked out at every insert
}

bool TableUpload::execute(const QByteArray &sql, QString *error)
{
    DbError dbError;
    if (m_server.execute(sql, &dbError))
        return true;
    *error = refusal(dbError.text);
    return false;
}

QString TableUpload::refusal(const QString &what) const
{
    return QStringLiteral("表 %1 无法写入服务器：%2").arg(m_table.name, what.trimmed());
}

} // namespace hemu::pg
