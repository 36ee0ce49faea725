/*
 * Runs one SQL statement, either straight through the SQLite C API or through the server backend's
 * prepared statements, and gathers everything it did into an Outcome: column names, declared
 * types, every row as variants, the change count, the last inserted key and any error. Parameters
 * bind by position, counted from 1, on both paths. Both paths read rows until the statement is
 * done or fails, so a step that fails keeps the rows already read. The counts are read from the
 * connection once the statement has run.
 */
#include "sides.h"

#include <QDate>
#include <sqlite3.h>

namespace hemu::test {

SqliteSide::SqliteSide(const QString &path)
{
    sqlite3_open(path.toUtf8().constData(), &m_db);
}

SqliteSide::~SqliteSide()
{
    sqlite3_close(m_db);
}

Outcome SqliteSide::run(const QByteArray &sql, const QVariantList &parameters)
{
    Outcome out;
    sqlite3_stmt *stmt = nullptr;
    // A statement that will not prepare returns at once with only its error, so its columns and
    // rows stay empty.
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        out.error = DbError::fromSqlite(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
        return out;
    }
    // Holds the bytes of each text and blob parameter until the statement is finalized, because
    // SQLITE_STATIC makes SQLite use them without copying.
    QList<QByteArray> keep;
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &v = parameters[i];
        // Null binds as NULL. Int, LongLong and Bool bind as 64-bit integers, so true becomes 1.
        // Double binds as a real.
        if (v.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) {
            keep.append(v.toByteArray());
            sqlite3_bind_blob(stmt, i + 1, keep.last().constData(), int(keep.last().size()), SQLITE_STATIC);
        } else {
            // A date binds as ISO text, so QDate(2024, 2, 29) becomes "2024-02-29". Any other type
            // binds as its toString in UTF-8.
            keep.append(v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyy-MM-dd").toUtf8() : v.toString().toUtf8());
            sqlite3_bind_text(stmt, i + 1, keep.last().constData(), int(keep.last().size()), SQLITE_STATIC);
        }
    }
    // Names and declared types are read before stepping. An expression column such as count(*) has
    // no declared type, which gives an empty string.
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        out.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        out.declaredTypes.append(QString::fromUtf8(sqlite3_column_decltype(stmt, c)));
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Each value is typed by how SQLite stored it in this row, not by the column's
            // declared type.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: row.append(qlonglong(sqlite3_column_int64(stmt, c))); break;
            case SQLITE_FLOAT: row.append(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT: row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)))); break;
            case SQLITE_BLOB:
                row.append(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c)));
                break;
            default: row.append(QVariant()); break;
            }
        }
        out.rows.append(row);
    }
    // Any result other than SQLITE_DONE records the connection's error, and the rows read before
    // it stay in the outcome.
    if (rc != SQLITE_DONE)
        out.error = DbError::fromSqlite(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_finalize(stmt);
    // Read from the connection after finalizing, so after a SELECT they still hold the values from
    // the last write.
    out.changes = sqlite3_changes64(m_db);
    out.lastInsertId = sqlite3_last_insert_rowid(m_db);
    return out;
}

PgSide::PgSide(const QString &conninfo)
    : m_connection(pg::PgConnection::open(conninfo, &m_openError))
{
}

// One cell buffer is reused for every step, and each row is converted with Cell::toVariant. The
// loop stops at Done, or at Error, where it takes the statement's error.
Outcome readAll(StatementBackend &statement)
{
    Outcome out;
    for (int c = 0; c < statement.columnCount(); ++c) {
        out.columns.append(statement.columnName(c));
        out.declaredTypes.append(statement.declaredType(c));
    }
    QVector<Cell> cells;
    for (;;) {
        const StatementBackend::Step step = statement.step(cells);
        if (step == StatementBackend::Step::Done)
            break;
        if (step == StatementBackend::Step::Error) {
            out.error = statement.error();
            break;
        }
        QVariantList row;
        for (const Cell &cell : cells)
            row.append(cell.toVariant());
        out.rows.append(row);
    }
    return out;
}

Outcome PgSide::run(const QByteArray &sql, const QVariantList &parameters)
{
    Outcome out;
    // If prepare fails it fills out.error and gives no statement, and the outcome goes back
    // holding only that error.
    std::unique_ptr<StatementBackend> statement = m_connection->prepare(sql, &out.error);
    if (!statement)
        return out;
    for (int i = 0; i < parameters.size(); ++i)
        statement->bind(i + 1, parameters[i]);
    // This replaces the whole outcome, so the error that counts is the one from reading the rows.
    out = readAll(*statement);
    out.changes = m_connection->changes();
    out.lastInsertId = m_connection->lastInsertId();
    return out;
}

} // namespace hemu::test
