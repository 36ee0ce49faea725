#pragma once

#include "core/db/dberror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace hemu {

/**
 * One column of the row a statement stands on, as the engine handed it over. Text is UTF-8
 * and not NUL-terminated; `data` stays valid until the statement steps again or is reset.
 * A statement fills all its cells once per row, so reading a column is never a call into
 * the engine.
 */
struct Cell
{
    enum class Type : quint8 { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    const char *data = nullptr;
    int size = 0;

    bool isNull() const { return type == Type::Null; }
    /// The value as SQLite would convert it: a number from text, 0 for NULL.
    qint64 toInteger() const;
    double toReal() const;
    QByteArrayView bytes() const { return QByteArrayView(data, size); }
    QVariant toVariant() const;
};

/**
 * A prepared statement on one engine. Calls into it are made once per statement, per bound
 * parameter and per row, never per column: step() fills every cell of the row it reaches.
 * Parameters are written `?` in the SQL text on every engine.
 */
class StatementBackend
{
public:
    virtual ~StatementBackend() = default;

    /// Binds `v` at the 1-based `index`: NULL, integer, real, blob, a date as "yyyy-MM-dd",
    /// a date-time as "yyyy-MM-dd HH:mm:ss", text for the rest.
    virtual bool bind(int index, const QVariant &v) = 0;
    virtual int parameterCount() const = 0;
    /// The name of a named parameter (":name"), empty for `?`.
    virtual QString parameterName(int index) const = 0;

    enum class Step { Row, Done, Error };
    /// Runs the statement on to its next row and fills `cells` with it (resized to the
    /// column count).
    virtual Step step(QVector<Cell> &cells) = 0;
    /// Back to before the first row, bindings kept.
    virtual void reset() = 0;
    virtual void clearBindings() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    /// The column's declared type as the schema wrote it (for the field types of a dataset);
    /// empty for an expression.
    virtual QString declaredType(int column) const = 0;

    /// Why the last bind or step failed.
    virtual DbError error() const = 0;
};

/**
 * One open connection to an account set on one engine: the SQLite file, or a database on a
 * PostgreSQL server. Database owns it and is the only caller.
 */
class ConnectionBackend
{
public:
    virtual ~ConnectionBackend() = default;

    virtual DbError::Engine engine() const = 0;
    /// Prepares `sql`; nullptr on failure, with `error` filled.
    virtual std::unique_ptr<StatementBackend> prepare(const QByteArray &sql, DbError *error) = 0;
    /// Runs statements without parameters or rows (transaction control, settings).
    virtual bool execute(const QByteArray &sql, DbError *error) = 0;

    /// Rows the last INSERT, UPDATE or DELETE changed.
    virtual qint64 changes() const = 0;
    /// The key the last INSERT gave its row (the table's integer key).
    virtual qint64 lastInsertId() const = 0;

    /// `name` quoted as an identifier.
    virtual QString quoteIdentifier(const QString &name) const = 0;
    /// The table's columns in order, and the columns of its primary key.
    virtual QStringList tableColumns(const QString &table, DbError *error) = 0;
    virtual QStringList primaryKey(const QString &table, DbError *error) = 0;

    /// Writes a consistent copy of the whole set, as an account-set file, to `path`.
    virtual bool snapshotTo(const QString &path, DbError *error) = 0;
    /// Gives back free space and refreshes the planner's figures (VACUUM, ANALYZE).
    virtual bool compact(DbError *error) = 0;
};

} // namespace hemu
