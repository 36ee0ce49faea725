#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>

// libpq's result and connection, as libpq-fe.h declares them.
typedef struct pg_result PGresult;
typedef struct pg_conn PGconn;

namespace hemu {

/**
 * Why a statement failed, in terms that do not depend on the database engine: what kind of
 * refusal it was and which table, columns or named constraint it concerned. The refusal
 * messages the user sees are made from this, never from an engine's wording.
 *
 * The rest of the program passes errors around as QSqlError; an error made here travels
 * inside one (toSqlError) and is read back whole (of), whichever engine raised it.
 */
struct DbError
{
    enum class Kind {
        None,
        Unique,         // a unique key or index refused a duplicate
        NotNull,        // a NOT NULL column was left empty
        Check,          // a CHECK constraint refused the row
        ForeignKey,     // a row referred to is missing
        Busy,           // another program held the set for longer than the wait allows
        ConnectionLost, // the server went away; nothing after the last commit was kept
        Damaged,        // the file's structure is damaged
        Other,
    };
    enum class Engine { None, Sqlite, Postgres };

    Kind kind = Kind::None;
    Engine engine = Engine::None;
    QString table;       // the table the refusal names, as the schema spells it
    QStringList columns; // the key's or column's columns, as the schema spells them
    QString constraint;  // a named constraint ("BookID_required"), when the refusal names one
    QString text;        // the engine's own words
    QString code;        // the engine's own code: SQLite's result code, PostgreSQL's SQLSTATE

    bool failed() const { return kind != Kind::None; }
    /// A constraint of the schema refused the row: a key, a required column, a check, a
    /// reference, or one the engine did not name.
    bool isConstraint() const;

    /// Reads a SQLite failure: its (extended) result code and message
    /// ("UNIQUE constraint failed: T.C, T.C", "NOT NULL constraint failed: T.C",
    /// "CHECK constraint failed: name", "database is locked"...).
    static DbError fromSqlite(int resultCode, const QString &message);

    /// Reads a PostgreSQL failure from the error fields of `result` (SQLSTATE, table, column,
    /// constraint: the names as the server keeps them) and the state of `connection`. A null
    /// `result`, or a connection gone bad, is a lost connection.
    static DbError fromPg(const PGresult *result, const PGconn *connection);

    /// The QSqlError that carries this error: its database text is `text`, and the
    /// structured fields survive a round trip through of().
    QSqlError toSqlError() const;
    /// The structured error inside `error`: whole for one made by toSqlError(); for one raised
    /// by Qt's SQLite driver, read from its result code and message.
    static DbError of(const QSqlError &error);
};

} // namespace hemu
