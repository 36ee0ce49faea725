/*
 * Provides two test helpers. rowsText runs a query through SqlStatement and flattens its rows into
 * one string, so a comparison reads the same on either engine. RefusingTrigger builds a trigger
 * that makes a matching write fail with a chosen message. The object drops that trigger in drop()
 * or in its destructor. onServerEngine chooses the SQL dialect, and triggerFunction gives one
 * function name that both creation and drop use.
 */
#include "support/portablesql.h"

#include "core/db/database.h"
#include "core/db/sqlstatement.h"

#include <QStringList>

namespace hemu::test {

QString rowsText(Database &db, const QString &sql, const QVariantList &params)
{
    SqlStatement st(db, sql);
    // bindAll only runs if the statement prepared. A failure comes back as text rather than
    // aborting, so a comparison against expected rows fails and shows the database error.
    if (!st.ok() || !st.bindAll(params))
        return QStringLiteral("<error: %1>").arg(st.dbError().text);
    QStringList rows;
    SqlStatement::Step step;
    // The loop ends on any result other than Row. The Error check below keeps a failed step from
    // looking like a shorter result.
    while ((step = st.step()) == SqlStatement::Step::Row) {
        QStringList columns;
        for (int i = 0; i < st.columnCount(); ++i)
            columns << (st.isNull(i) ? QString() : st.column(i).toString());
        rows << columns.join(QLatin1Char(':'));
    }
    if (step == SqlStatement::Step::Error)
        return QStringLiteral("<error: %1>").arg(st.dbError().text);
    return rows.join(QLatin1Char(','));
}

namespace {

bool onServerEngine(const Database &db)
{
    // A connection with no backend counts as the file engine.
    return db.backend() && db.backend()->engine() == DbError::Engine::Postgres;
}

QString triggerFunction(const QString &name)
{
    return name + QStringLiteral("_refuse");
}

} // namespace

RefusingTrigger::RefusingTrigger(Database &db, const QString &name, const QString &event, const QString &table,
                                 const QString &when, const QString &message)
    : m_db(db)
    , m_name(name)
    , m_table(table)
{
    QStringList statements;
    if (onServerEngine(db)) {
        // The server runs a trigger function; RAISE inside it fails the statement as SQLite's
        // RAISE(ABORT) does on the file.
        statements << QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%2'; END $$")
                          .arg(triggerFunction(name), message)
                   << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %5()")
                          .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when),
                               triggerFunction(name));
    } else {
        statements << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                          .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, message);
    }
    for (const QString &sql : statements) {
        QSqlError error;
        // Creation stops at the first failing statement and leaves m_made false, so the object
        // then drops nothing.
        if (!db.exec(sql, {}, &error)) {
            m_error = error.text();
            return;
        }
    }
    m_made = true;
}

RefusingTrigger::~RefusingTrigger()
{
    // The trigger is dropped only if the connection is still open.
    if (m_made && m_db.isOpen())
        drop();
}

bool RefusingTrigger::drop()
{
    if (!m_made)
        return true;
    // On the server, the trigger goes before the function it executes, since PostgreSQL refuses to
    // drop a function a trigger still uses.
    const bool ok = onServerEngine(m_db)
                        ? m_db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(m_name, m_table))
                              && m_db.exec(QStringLiteral("DROP FUNCTION %1()").arg(triggerFunction(m_name)))
                        : m_db.exec(QStringLiteral("DROP TRIGGER %1").arg(m_name));
    // m_made stays true after a failed drop, so the destructor tries again. After a success, a
    // second call returns true at once.
    m_made = !ok;
    return ok;
}

} // namespace hemu::test
