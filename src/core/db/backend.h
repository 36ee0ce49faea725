#pragma once

#include "core/db/dberror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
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
    /// The value as SQLite gives it as text: numbers written out, a null array for NULL.
    QByteArray toUtf8() const;
    /// The text or blob; an empty view for a number or NULL (`data` may be left over from
    /// another row then).
    QByteArrayView bytes() const
    {
        return type == Type::Text || type == Type::Blob ? QByteArrayView(data, size) : QByteArrayView();
    }
    QVariant toVariant() const;
};

/// `name` in double quotes, a double quote in it doubled: an identifier as standard SQL quotes it.
QString quotedIdentifier(const QString &name);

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
    /// Prepares `sql`; nullptr on failure, with `error` filled when one is given (a caller that
    /// only needs to know whether it prepared passes none).
    virtual std::unique_ptr<StatementBackend> prepare(const QByteArray &sql, DbError *error) = 0;
    /// Prepares `sql` to be kept and run many times while the connection is open (the
    /// connection's statement cache); an engine may plan such a statement once for good.
    virtual std::unique_ptr<StatementBackend> prepareKept(const QByteArray &sql, DbError *error)
    {
        return prepare(sql, error);
    }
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
    /// One column of a table: its name, its type as the schema declares it, and whether it
    /// belongs to the primary key.
    struct Column
    {
        QString name;
        QString declaredType;
        bool inKey = false;
    };
    /// The table's columns in order; none for a table that does not exist. Built from
    /// tableColumns() and primaryKey() (without types) unless the engine reads it at once.
    virtual QList<Column> tableInfo(const QString &table, DbError *error);

    /// Whether the connection still reaches the set. A file is always there; a server
    /// connection is lost when the server stops or ends it (then every later call fails).
    virtual bool isConnected() const { return true; }

    /// Writes a consistent copy of the whole set, as an account-set file, to `path`.
    virtual bool snapshotTo(const QString &path, DbError *error) = 0;
    /// Gives back free space and refreshes the planner's figures (VACUUM, ANALYZE).
    virtual bool compact(DbError *error) = 0;

    /// The statement text that opens the outermost write transaction: it waits (up to the
    /// busy timeout) until no other program writes to the set, then holds the set for writing
    /// until it commits or rolls back. SQLite's BEGIN IMMEDIATE.
    virtual QByteArray beginWriteText() const { return QByteArrayLiteral("BEGIN IMMEDIATE"); }
    /// The statement text that opens a transaction that only reads: one consistent view of
    /// the set, no lock that keeps others from writing.
    virtual QByteArray beginReadText() const { return QByteArrayLiteral("BEGIN DEFERRED"); }

    /// How long a write waits for another program to finish its own before it fails as Busy.
    /// False where the engine has no such setting.
    virtual bool setBusyTimeout(int milliseconds)
    {
        Q_UNUSED(milliseconds);
        return false;
    }

    /// Called by the SQL text as `name(integer, text)` for each row a statement reads; the
    /// SQL function answers 1. For the progress of long statements.
    using RowFunction = std::function<void(qint64, QByteArrayView)>;
    /// Makes `name` call `function` (an empty one removes it). False where the engine cannot
    /// call back into the program; the caller then writes its statements without it.
    virtual bool setRowFunction(const QByteArray &name, RowFunction function)
    {
        Q_UNUSED(name);
        Q_UNUSED(function);
        return false;
    }
};

} // namespace hemu
