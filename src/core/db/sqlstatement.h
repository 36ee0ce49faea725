#pragma once

#include "core/db/backend.h"

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace hemu {

class Database;

/**
 * A statement on the connection's engine, for the reads and writes that run for every row or
 * every posted line: no QSqlQuery in between, and with the connection's kept statements no
 * parsing either once a statement has run. Each step reads the whole row at once; column()
 * and the typed readers only look at what it read.
 */
class SqlStatement
{
public:
    /// The connection's kept statement for `sql`; a private one while that one is in use.
    SqlStatement(Database &db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    /// Prepared, and no binding has failed.
    bool ok() const;
    /// The engine's statement under this one (the same one for every SqlStatement leasing a
    /// kept statement in turn).
    const StatementBackend *backend() const { return m_st; }
    int columnCount() const;
    int parameterCount() const;
    /// The name of a named parameter (":name"), empty for `?`.
    QString parameterName(int index) const;
    QString columnName(int column) const;
    /// The column's declared type as the schema wrote it; empty for an expression.
    QString declaredType(int column) const;

    /// Binds `v` at the 1-based `index` (NULL, integer, real, blob, or text for the rest).
    bool bind(int index, const QVariant &v);
    /// Binds `params` from index 1 on.
    bool bindAll(const QVariantList &params);

    using Step = StatementBackend::Step;
    /// Runs on to the next row (Row), the end (Done) or a failure (Error, see error()).
    Step step();
    /// step() reached a row.
    bool next() { return step() == Step::Row; }
    /// Runs a statement without rows to its end; false on an error.
    bool run();
    /// Back to before the first row, for another run; the bindings stay.
    void reset();

    /// The columns of the row the last step reached; a column past the row reads as NULL.
    const Cell &cell(int i) const { return i < m_cells.size() ? m_cells[i] : nullCell(); }
    QVariant column(int i) const { return cell(i).toVariant(); }
    bool isNull(int i) const { return cell(i).isNull(); }
    qint64 integer(int i) const { return cell(i).toInteger(); }
    double real(int i) const { return cell(i).toReal(); }

    /// Why preparing, binding or the last step failed.
    DbError dbError() const;
    QSqlError error() const { return dbError().toSqlError(); }

private:
    static const Cell &nullCell();

    Database &m_db;
    StatementBackend *m_st = nullptr;
    std::unique_ptr<StatementBackend> m_own; // a private statement; null while leasing a kept one
    QVector<Cell> m_cells;
    DbError m_error; // of the prepare or a binding
    bool m_failed = false;
};

} // namespace hemu
