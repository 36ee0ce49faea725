/*
 * Owns one libpq connection and is the only path commands take to it: run and execute send plain
 * commands, prepare makes and caches server-side prepared statements, and errorOf turns a failed
 * result into a DbError spelled as schema.sql spells names. libpq carries one query at a time, so
 * a RowStream that is still reading rows registers with startStreaming, and settle drains it
 * before any other command is sent. Prepared statements are cached by their text and shared with
 * the statements using them. After close the connection is gone, and every call fails with
 * closedError.
 */
#include "core/db/pg/pgsession.h"

#include "core/db/pg/pgcells.h"
#include "core/db/pg/pgschema.h"
#include "core/db/pg/placeholders.h"
#include "core/db/schemamodel.h"

#include <QRegularExpression>
#include <QSet>

namespace hemu::pg {

namespace {

// Prepared statements kept per connection; beyond this, those no statement uses are let go.
constexpr int kCacheLimit = 400;

// The words of a statement's text by their lower-case form, so that a result column the
// server reports in lower case is named as the statement wrote it (an alias, a column).
QHash<QString, QString> wordsOf(const QByteArray &sql)
{
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z_][A-Za-z0-9_]*)"));
    QHash<QString, QString> words;
    auto it = word.globalMatch(QString::fromUtf8(sql));
    while (it.hasNext()) {
        // The same word in another case replaces the earlier entry, so the last spelling wins: in
        // "SELECT Amount AS amount", "amount" maps to "amount".
        const QString w = it.next().captured(0);
        words.insert(w.toLower(), w);
    }
    return words;
}

// The table an INSERT writes to, when the statement does not return rows of its own.
QString insertTarget(const QByteArray &sql)
{
    // The lazy WITH prefix runs up to the first INSERT INTO, and the target is read up to a space
    // or an opening parenthesis; `INSERT INTO "Orders"(a) VALUES (?)` gives Orders once its quotes
    // are removed.
    static const QRegularExpression insert(QStringLiteral(R"(^\s*(?:WITH\b.*?\b)?INSERT\s+INTO\s+([^\s(]+))"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression returning(QStringLiteral(R"(\bRETURNING\b)"), QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sql);
    const QRegularExpressionMatch m = insert.match(text);
    // A statement that already has RETURNING returns rows of its own, so no key is appended to it.
    if (!m.hasMatch() || text.contains(returning))
        return {};
    QString table = m.captured(1);
    table.remove(QLatin1Char('"'));
    return table;
}

// Whether the statement writes rows (its changed-row count is the connection's count).
bool writesRows(const QByteArray &sql)
{
    // Any INSERT, UPDATE, DELETE or MERGE that follows a WITH prefix counts, as does one at the
    // start.
    static const QRegularExpression write(QStringLiteral(R"(^\s*(?:WITH\b.*\b)?(?:INSERT|UPDATE|DELETE|MERGE)\b)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    return write.match(QString::fromUtf8(sql)).hasMatch();
}

QByteArray withoutTrailingSemicolons(QByteArray sql)
{
    // Trailing semicolons and whitespace go so that a RETURNING clause can follow the last
    // command: "INSERT … ; \n" becomes "INSERT …".
    while (!sql.isEmpty() && (sql.endsWith(';') || QChar::isSpace(uchar(sql.back()))))
        sql.chop(1);
    return sql;
}

} // namespace

PgSession::PgSession(PGconn *connection)
    : m_connection(connection)
{
}

PgSession::~PgSession()
{
    close();
}

void PgSession::close()
{
    // The active stream takes its remaining rows while the connection is still open.
    if (m_stream)
        m_stream->takeRemainingRows();
    if (m_connection)
        PQfinish(m_connection);
    m_connection = nullptr;
    // The prepared names lived on the finished connection; a statement still holding one finds the
    // session closed first.
    m_cache.clear();
}

void PgSession::settle()
{
    // m_stream is cleared before the drain, so any call back into the session during it finds no
    // stream to drain.
    if (RowStream *stream = m_stream) {
        m_stream = nullptr;
        stream->takeRemainingRows();
    }
}

void PgSession::startStreaming(RowStream *stream)
{
    // Only one stream is current; the next command sent through the session settles it.
    m_stream = stream;
}

void PgSession::stopStreaming(RowStream *stream)
{
    // Only the current stream clears the slot; a stream that settle has already drained changes
    // nothing.
    if (m_stream == stream)
        m_stream = nullptr;
}

DbError PgSession::closedError()
{
    DbError e;
    e.kind = DbError::Kind::ConnectionLost;
    e.engine = DbError::Engine::Postgres;
    e.text = QStringLiteral("the connection to the server is closed");
    return e;
}

Result PgSession::run(const QByteArray &sql, const QList<QByteArray> &parameters, DbError *error)
{
    // After close, every command fails as a lost connection.
    if (!m_connection) {
        *error = closedError();
        return {};
    }
    // Unread rows of a streamed query must be taken before libpq will send another command.
    settle();
    QList<const char *> values;
    for (const QByteArray &p : parameters)
        values.append(p.constData());
    // Null types let the server infer each parameter's type, null lengths and formats send the
    // parameters as text, and the final 0 asks for text results.
    Result result(PQexecParams(m_connection, sql.constData(), int(values.size()), nullptr, values.constData(), nullptr,
                               nullptr, 0));
    // A null result from libpq is handled as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        *error = errorOf(result.get());
        return {};
    }
    return result;
}

bool PgSession::execute(const QByteArray &sql, DbError *error)
{
    if (!m_connection) {
        *error = closedError();
        return false;
    }
    settle();
    // PQexec, unlike PQexecParams, accepts several commands separated by semicolons, as in the
    // opening of a write transaction.
    Result result(PQexec(m_connection, sql.constData()));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        *error = errorOf(result.get());
        return false;
    }
    return true;
}

DbError PgSession::errorOf(const PGresult *result) const
{
    DbError e = DbError::fromPg(result, m_connection);
    // A failure of libpq's own (no SQLSTATE) on a connection that still reads as good: a
    // command written into a connection the server has already closed. Reading from it
    // finds the end of the stream and tells.
    if (e.kind == DbError::Kind::Other && e.code.isEmpty() && m_connection
        && PQstatus(m_connection) == CONNECTION_OK && (!PQconsumeInput(m_connection) || PQstatus(m_connection) != CONNECTION_OK))
        e.kind = DbError::Kind::ConnectionLost;
    // The flag stays set, so the session reads as lost from then on.
    if (e.kind == DbError::Kind::ConnectionLost)
        m_lost = true;
    const SchemaModel &schema = SchemaModel::builtin();
    // The server's table name is kept so that columns are looked up under it before the table's
    // own spelling is replaced.
    const QString table = e.table;
    e.table = schema.tableSpelling(table);
    for (QString &c : e.columns)
        c = schema.columnSpelling(table, c);
    if (e.kind == DbError::Kind::Unique && e.columns.isEmpty()) {
        // The server names the index or key, not its columns.
        if (const SchemaModel::Index *index = schema.index(e.constraint)) {
            e.columns = index->columns;
        } else if (e.constraint.endsWith(QLatin1String("_pkey"))) {
            const SchemaModel::Table *t = schema.table(table);
            if (t && t->integerKey >= 0)
                e.columns = {t->columns[t->integerKey].name};
        }
    }
    if (!e.constraint.isEmpty())
        e.constraint = schema.constraintSpelling(e.constraint);
    return e;
}

QString PgSession::tableNamed(Oid table)
{
    // A result column that comes from no table (an expression) has no table name.
    if (table == InvalidOid)
        return {};
    // The first unknown oid loads the names of every table, view, materialized view and
    // partitioned table in the current schema in one query; an oid still not found is stored as
    // empty, so it is not asked about again.
    if (!m_tables.contains(table)) {
        // A failed lookup leaves `names` null, the loop reads nothing, and the table is remembered
        // as unnamed.
        DbError ignored;
        const Result names = run("SELECT c.oid, c.relname FROM pg_class c "
                                 "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'm', 'p')",
                                 {}, &ignored);
        for (int row = 0; names && row < PQntuples(names.get()); ++row)
            m_tables.insert(Oid(std::strtoul(PQgetvalue(names.get(), row, 0), nullptr, 10)),
                            SchemaModel::builtin().tableSpelling(QString::fromUtf8(PQgetvalue(names.get(), row, 1))));
        if (!m_tables.contains(table))
            m_tables.insert(table, QString());
    }
    return m_tables.value(table);
}

std::shared_ptr<const PreparedStatement> PgSession::prepare(const QByteArray &sql, DbError *error)
{
    DbError unasked; // a caller that only needs to know whether it prepared
    if (!error)
        error = &unasked;
    if (!m_connection) {
        *error = closedError();
        return {};
    }
    // A statement found in the cache needs no server traffic, so the stream is not settled for it.
    if (const auto it = m_cache.constFind(sql); it != m_cache.cend())
        return *it;
    // PQprepare and PQdescribePrepared send commands, so the active stream is drained first.
    settle();
    std::shared_ptr<PreparedStatement> prepared = describe(sql, error);
    if (!prepared)
        return {};
    // Eviction only frees the entries no statement holds; when all are in use, the cache grows
    // past the limit.
    if (m_cache.size() >= kCacheLimit)
        evictUnused();
    m_cache.insert(sql, prepared);
    return prepared;
}

std::shared_ptr<PreparedStatement> PgSession::describe(const QByteArray &sql, DbError *error)
{
    const SchemaModel &schema = SchemaModel::builtin();
    ServerStatementText text = numberPlaceholders(sql);
    auto prepared = std::make_shared<PreparedStatement>();
    prepared->parameterNames = text.parameterNames;
    prepared->writesRows = writesRows(text.sql);
    const QString target = insertTarget(text.sql);
    // An INSERT without RETURNING gets one for the table's integer key or its hidden row identity,
    // which gives lastInsertId its value; a table whose key column is ID gets "RETURNING id".
    if (const SchemaModel::Table *t = target.isEmpty() ? nullptr : schema.table(target)) {
        const QString key = t->integerKey >= 0 ? serverName(t->columns[t->integerKey].name) : kHiddenRowId;
        text.sql = withoutTrailingSemicolons(text.sql) + "\nRETURNING " + key.toUtf8();
        prepared->returnsInsertedKey = true;
    }
    // Names come from a counter that never goes back, so a name freed by DEALLOCATE is never given
    // out again.
    prepared->name = "hemu_" + QByteArray::number(++m_nextName);

    Result made(PQprepare(m_connection, prepared->name.constData(), text.sql.constData(), 0, nullptr));
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        *error = errorOf(made.get());
        return {};
    }
    Result described(PQdescribePrepared(m_connection, prepared->name.constData()));
    if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
        *error = errorOf(described.get());
        return {};
    }
    // Parameters the statement text did not name are given empty names, up to the server's count.
    while (prepared->parameterNames.size() < PQnparams(described.get()))
        prepared->parameterNames.append(QString());

    // Words are taken from the statement as the caller wrote it, so aliases keep the caller's
    // spelling.
    const QHash<QString, QString> words = wordsOf(sql);
    // With RETURNING appended, the result is the inserted key alone, and no row identity is
    // hidden.
    const QSet<int> hiddenByStar = prepared->returnsInsertedKey ? QSet<int>() : rowIdsFromStars(described.get(), sql);
    for (int c = 0; c < PQnfields(described.get()); ++c) {
        if (hiddenByStar.contains(c))
            continue;
        PreparedStatement::Column column;
        const QString serverColumn = QString::fromUtf8(PQfname(described.get(), c));
        column.type = PQftype(described.get(), c);
        column.resultColumn = c;
        const SchemaModel::Table *table = schema.table(tableNamed(PQftable(described.get(), c)));
        const int attribute = PQftablecol(described.get(), c);
        // The declared column is looked up by the server's folded name; failing that, the
        // statement's own spelling of the word is used, then the schema's.
        const SchemaModel::Column *declared = table ? table->column(serverColumn) : nullptr;
        if (declared)
            column.name = declared->name;
        else
            column.name = words.value(serverColumn, schema.columnSpelling(serverColumn));
        // The declared type belongs to the table's column, whatever the result calls it.
        if (table && attribute > 0 && attribute <= table->columns.size())
            column.declaredType = table->columns[attribute - 1].type;
        // binaryResults is and-ed over the columns: a single column of a type that readsBinary
        // refuses (a date) makes the statement's whole result text.
        prepared->binaryResults = prepared->binaryResults && readsBinary(column.type);
        prepared->columns.append(column);
    }
    return prepared;
}

QSet<int> PgSession::rowIdsFromStars(const PGresult *described, const QByteArray &sql)
{
    // A hidden row identity in the result is either named by the statement or brought in by a
    // `*` (right after the table's own columns). As many as the select list names are kept.
    const SchemaModel &schema = SchemaModel::builtin();
    QList<int> fromStars;
    int rowIds = 0;
    for (int c = 0; c < PQnfields(described); ++c) {
        const SchemaModel::Table *table = schema.table(tableNamed(PQftable(described, c)));
        // Only a table without an integer key has a hidden row identity, and it sits at the
        // attribute just after the table's columns.
        const int columns = table && table->integerKey < 0 ? int(table->columns.size()) : -1;
        if (columns < 0 || PQftablecol(described, c) != columns + 1)
            continue;
        ++rowIds;
        // A `*` puts the table's attributes 1…n just before the row identity. Example: for a
        // three-column table, SELECT * gives result columns 0–3 with attributes 1–4; at c = 3 the
        // checks find attributes 3, 2 and 1 in columns 2, 1 and 0.
        bool afterOwnColumns = c >= columns;
        for (int k = 1; afterOwnColumns && k <= columns; ++k)
            afterOwnColumns = PQftable(described, c - k) == PQftable(described, c) && PQftablecol(described, c - k) == columns + 1 - k;
        if (afterOwnColumns)
            fromStars.append(c);
    }
    // Row identities that the select list names, as counted by mentionsInSelectList, stay visible.
    // Example: for `SELECT *, rowid FROM t`, rowIds is 2 and one comes from the star, so min(1, 2
    // − 1) = 1 hides result column 3.
    const int toHide = qMin(int(fromStars.size()), rowIds - mentionsInSelectList(sql, kHiddenRowId.toUtf8()));
    QSet<int> hidden;
    for (int i = 0; i < toHide; ++i)
        hidden.insert(fromStars[i]);
    return hidden;
}

void PgSession::evictUnused()
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // A use count of 1 means only the cache holds the statement, so no statement object can
        // still run it; the DEALLOCATE result is cleared unread.
        if (it->use_count() == 1) {
            PQclear(PQexec(m_connection, ("DEALLOCATE " + (*it)->name).constData()));
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace hemu::pg
