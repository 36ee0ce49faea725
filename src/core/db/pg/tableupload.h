#pragma once

#include "core/db/schemamodel.h"

#include <QString>

namespace hemu {
class Database;
class ProgressSink;
} // namespace hemu

namespace hemu::pg {

class PgConnection;

/**
 * Copies one table of an account-set file into the same, empty table of a server set: every
 * column, in key order, with the keys as they are (a table without an integer key keeps its
 * rows' identities as the hidden row identity). Rows go in batches through one prepared
 * multi-row INSERT; the key triggers are off while they go, and afterwards the numbering is
 * moved past what was copied: an AutoNumber sequence to the file's own position or the largest
 * key, whichever is further, the hidden identity past the largest one. Runs inside the caller's
 * transaction on `server`, and inside a read transaction on `file`.
 */
class TableUpload
{
public:
    TableUpload(Database &file, PgConnection &server, const SchemaModel::Table &table, ProgressSink &progress);

    /// False with `error` in the user's words when a row cannot be read or the server refuses it.
    bool run(QString *error);
    qint64 rows() const { return m_rows; }

private:
    /// The INSERT of `count` rows at once.
    QByteArray insertStatement(int count) const;
    bool copyRows(QString *error);
    /// Sends the first `count` rows of the batch; false with `error` when the server refuses them.
    bool sendBatch(int count, QString *error);
    bool moveNumbering(QString *error);
    bool execute(const QByteArray &sql, QString *error);
    QString refusal(const QString &what) const;

    Database &m_file;
    PgConnection &m_server;
    const SchemaModel::Table &m_table;
    ProgressSink &m_progress;
    QString m_serverTable;
    QStringList m_fileColumns;   // quoted for the file
    QStringList m_serverColumns; // as the server names them
    int m_batchRows = 1;
    QVariantList m_batch; // the rows waiting to be sent, column by column
    qint64 m_rows = 0;
};

} // namespace hemu::pg
