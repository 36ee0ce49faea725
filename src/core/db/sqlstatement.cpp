/*
 * SqlStatement first tries to lease the Database's kept statement for the UTF-8 form of the SQL.
 * Only when none is free does it prepare a private statement through the backend and own it. Each
 * accessor forwards to whichever statement it holds, or gives an empty answer when preparing
 * failed. step() fills m_cells with the row it reaches and clears them once no row is left.
 * Prepare and binding failures are kept in m_error and m_failed, while step errors are reported to
 * the Database and read back from the statement.
 */
#include "core/db/sqlstatement.h"

#include "core/db/database.h"

namespace hemu {

SqlStatement::SqlStatement(Database &db, const QString &sql)
    : m_db(db)
{
    // A row re-read after every posted line should not be parsed again each time.
    const QByteArray utf8 = sql.toUtf8();
    // A leased statement leaves m_own null; the destructor relies on that to tell a leased
    // statement from an owned one.
    m_st = db.leaseStatement(utf8);
    if (m_st)
        return;
    if (ConnectionBackend *backend = db.backend())
        m_own = backend->prepare(utf8, &m_error);
    else
        m_error = Database::closedError();
    // m_st points into m_own, so the private statement lives exactly as long as this object; it
    // stays null if the backend refused or the connection was closed.
    m_st = m_own.get();
    m_failed = !m_st;
    if (m_failed)
        db.noticeFailure();
}

SqlStatement::~SqlStatement()
{
    // Only a leased statement goes back to the Database; an owned one is destroyed with m_own.
    if (m_st && !m_own)
        m_db.returnStatement(m_st);
}

bool SqlStatement::ok() const
{
    return m_st && !m_failed;
}

const Cell &SqlStatement::nullCell()
{
    static const Cell null;
    return null;
}

int SqlStatement::columnCount() const
{
    return m_st ? m_st->columnCount() : 0;
}

int SqlStatement::parameterCount() const
{
    return m_st ? m_st->parameterCount() : 0;
}

QString SqlStatement::parameterName(int index) const
{
    return m_st ? m_st->parameterName(index) : QString();
}

QString SqlStatement::columnName(int column) const
{
    return m_st ? m_st->columnName(column) : QString();
}

QString SqlStatement::declaredType(int column) const
{
    return m_st ? m_st->declaredType(column) : QString();
}

bool SqlStatement::bind(int index, const QVariant &v)
{
    if (!m_st)
        return false;
    if (m_st->bind(index, v))
        return true;
    m_error = m_st->error();
    m_failed = true;
    return false;
}

bool SqlStatement::bindAll(const QVariantList &params)
{
    bool ok = true;
    for (int i = 0; i < params.size(); ++i)
        ok = bind(i + 1, params[i]) && ok;
    return ok;
}

SqlStatement::Step SqlStatement::step()
{
    if (!m_st)
        return Step::Error;
    const Step result = m_st->step(m_cells);
    if (result != Step::Row)
        m_cells.resize(0); // nothing to read past the last row
    if (result == Step::Error)
        m_db.noticeFailure();
    return result;
}

bool SqlStatement::run()
{
    Step result;
    while ((result = step()) == Step::Row) {
    }
    return result == Step::Done;
}

void SqlStatement::reset()
{
    if (m_st)
        m_st->reset();
    m_cells.resize(0);
}

DbError SqlStatement::dbError() const
{
    // Once preparing or a binding has failed, that stored error is reported instead of whatever
    // the statement says later.
    if (m_failed || !m_st)
        return m_error;
    return m_st->error();
}

} // namespace hemu
