#pragma once

#include "core/db/backend.h"
#include "core/db/pg/pgsession.h"

#include <deque>
#include <memory>

namespace hemu::pg {

/**
 * A prepared statement on a server set. Parameters go as text (dates "yyyy-MM-dd", numbers as
 * numbers; blobs as bytes); rows come in binary, one at a time from the server (single-row
 * mode; in chunks of rows with a libpq that has chunked mode), so a large result is never held
 * whole. While rows are pending the statement holds the
 * connection; another command makes it take the rest into memory first (RowStream).
 */
class PgStatement final : public StatementBackend, private RowStream
{
public:
    PgStatement(std::shared_ptr<PgSession> session, std::shared_ptr<const PreparedStatement> prepared);
    ~PgStatement() override;

    bool bind(int index, const QVariant &v) override;
    int parameterCount() const override;
    QString parameterName(int index) const override;
    Step step(QVector<Cell> &cells) override;
    void reset() override;
    void clearBindings() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    QString declaredType(int column) const override;
    DbError error() const override { return m_error; }

private:
    enum class State { Ready, Running, Finished };

    bool start();
    /// The next result of the statement, from memory or from the server; null when none is left.
    Result nextResult();
    void takeRemainingRows() override;
    void discardRemainingRows();
    void readRow(int row, QVector<Cell> &cells);
    void noteCommand(const PGresult *result);

    std::shared_ptr<PgSession> m_session;
    std::shared_ptr<const PreparedStatement> m_prepared;
    QList<QByteArray> m_values;
    QList<bool> m_isNull;
    QList<int> m_formats;

    State m_state = State::Ready;
    bool m_onServer = false; // results are still coming from the server
    bool m_lastResult = false; // m_current is the command's final result
    std::deque<Result> m_taken;
    Result m_current;
    int m_row = 0;
    QList<QByteArray> m_store; // bytes decoded from text, per column
    DbError m_error;
};

} // namespace hemu::pg
