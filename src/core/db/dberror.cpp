#include "core/db/dberror.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace hemu {

namespace {
// A structured error keeps its fields in the native code of the QSqlError that carries it:
// a marker, then the fields separated by the unit separator. No engine's own code starts so.
constexpr QChar kSeparator = QChar(0x1f);
const QString kMarker = QStringLiteral("hemu");

const char *kindName(DbError::Kind k)
{
    switch (k) {
    case DbError::Kind::None: return "none";
    case DbError::Kind::Unique: return "unique";
    case DbError::Kind::NotNull: return "notnull";
    case DbError::Kind::Check: return "check";
    case DbError::Kind::ForeignKey: return "foreignkey";
    case DbError::Kind::Busy: return "busy";
    case DbError::Kind::ConnectionLost: return "connectionlost";
    case DbError::Kind::Damaged: return "damaged";
    case DbError::Kind::Other: return "other";
    }
    return "other";
}

DbError::Kind kindNamed(const QString &name)
{
    for (DbError::Kind k : {DbError::Kind::None, DbError::Kind::Unique, DbError::Kind::NotNull, DbError::Kind::Check,
                            DbError::Kind::ForeignKey, DbError::Kind::Busy, DbError::Kind::ConnectionLost,
                            DbError::Kind::Damaged}) {
        if (name == QLatin1String(kindName(k)))
            return k;
    }
    return DbError::Kind::Other;
}

// SQLite's primary result codes the kinds come from.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteConstraint = 19;
constexpr int kSqliteNotADb = 26;

// "T.C, T.C" from a UNIQUE or NOT NULL refusal.
void readColumns(const QString &list, DbError *e)
{
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        if (e->table.isEmpty())
            e->table = item.left(dot);
        e->columns.append(item.mid(dot + 1));
    }
}
} // namespace

DbError DbError::fromSqlite(int resultCode, const QString &message)
{
    DbError e;
    e.engine = Engine::Sqlite;
    e.text = message;
    e.code = QString::number(resultCode);
    const int primary = resultCode & 0xff;
    static const QRegularExpression constraint(
        QStringLiteral(R"(^(UNIQUE|NOT NULL|CHECK|FOREIGN KEY) constraint failed(?::\s*(.*))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = constraint.match(message.trimmed());
    if (m.hasMatch()) {
        const QString what = m.captured(1).toUpper();
        const QString detail = m.captured(2).trimmed();
        if (what == QLatin1String("UNIQUE")) {
            e.kind = Kind::Unique;
            readColumns(detail, &e);
        } else if (what == QLatin1String("NOT NULL")) {
            e.kind = Kind::NotNull;
            readColumns(detail, &e);
        } else if (what == QLatin1String("CHECK")) {
            e.kind = Kind::Check;
            e.constraint = detail;
        } else {
            e.kind = Kind::ForeignKey;
        }
        return e;
    }
    if (primary == kSqliteBusy || primary == kSqliteLocked || message.startsWith(QLatin1String("database is locked"))
        || message.startsWith(QLatin1String("database table is locked")))
        e.kind = Kind::Busy;
    else if (primary == kSqliteCorrupt || primary == kSqliteNotADb)
        e.kind = Kind::Damaged;
    else if (primary == kSqliteConstraint)
        e.kind = Kind::Other; // a constraint SQLite did not name
    else if (resultCode == 0 && message.isEmpty())
        e.kind = Kind::None;
    else
        e.kind = Kind::Other;
    return e;
}

DbError DbError::fromPg(const PGresult *result, const PGconn *connection)
{
    DbError e;
    e.engine = Engine::Postgres;
    const auto field = [result](int code) {
        return result ? QString::fromUtf8(PQresultErrorField(result, code)) : QString();
    };
    e.code = field(PG_DIAG_SQLSTATE);
    // The message itself, as SQLite gives one: without the severity before it and the
    // server's notes on where it arose after it (a rule's words reach the user as written).
    e.text = field(PG_DIAG_MESSAGE_PRIMARY).trimmed();
    if (e.text.isEmpty() && result)
        e.text = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    if (e.text.isEmpty() && connection)
        e.text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    e.table = field(PG_DIAG_TABLE_NAME);
    if (const QString column = field(PG_DIAG_COLUMN_NAME); !column.isEmpty())
        e.columns.append(column);
    e.constraint = field(PG_DIAG_CONSTRAINT_NAME);

    // The server ending the connection (57P01 terminated, 57P02 crash of another process,
    // 57P03 not accepting connections) loses it just as a broken link does.
    if (!connection || PQstatus(connection) == CONNECTION_BAD || e.code.startsWith(QLatin1String("08"))
        || e.code.startsWith(QLatin1String("57P0")) || (!result && e.code.isEmpty()))
        e.kind = Kind::ConnectionLost;
    else if (e.code == QLatin1String("23505"))
        e.kind = Kind::Unique;
    else if (e.code == QLatin1String("23502"))
        e.kind = Kind::NotNull;
    else if (e.code == QLatin1String("23514"))
        e.kind = Kind::Check;
    else if (e.code == QLatin1String("23503"))
        e.kind = Kind::ForeignKey;
    // A lock not granted, a deadlock broken, a statement cancelled by the lock timeout.
    else if (e.code == QLatin1String("55P03") || e.code == QLatin1String("40P01") || e.code == QLatin1String("57014"))
        e.kind = Kind::Busy;
    else if (e.code == QLatin1String("XX001") || e.code == QLatin1String("XX002"))
        e.kind = Kind::Damaged;
    else
        e.kind = Kind::Other;
    return e;
}

bool DbError::isConstraint() const
{
    switch (kind) {
    case Kind::Unique:
    case Kind::NotNull:
    case Kind::Check:
    case Kind::ForeignKey: return true;
    default: break;
    }
    // SQLite's SQLITE_CONSTRAINT without words that say which; PostgreSQL's class 23.
    if (engine == Engine::Sqlite)
        return (code.toInt() & 0xff) == kSqliteConstraint;
    return engine == Engine::Postgres && code.startsWith(QLatin1String("23"));
}

QSqlError DbError::toSqlError() const
{
    if (!failed())
        return {};
    const QString engineName = engine == Engine::Postgres ? QStringLiteral("pg")
                               : engine == Engine::Sqlite ? QStringLiteral("sqlite")
                                                          : QString();
    const QStringList fields = {kMarker, QString::fromLatin1(kindName(kind)), engineName, code, table,
                                columns.join(QLatin1Char(',')), constraint};
    return QSqlError(QString(), text, QSqlError::StatementError, fields.join(kSeparator));
}

DbError DbError::of(const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    if (native.startsWith(kMarker + kSeparator)) {
        const QStringList f = native.split(kSeparator);
        DbError e;
        e.kind = kindNamed(f.value(1));
        const QString engineName = f.value(2);
        e.engine = engineName == QLatin1String("pg")       ? Engine::Postgres
                   : engineName == QLatin1String("sqlite") ? Engine::Sqlite
                                                           : Engine::None;
        e.code = f.value(3);
        e.table = f.value(4);
        e.columns = f.value(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
        e.constraint = f.value(6);
        e.text = error.databaseText();
        return e;
    }
    if (error.type() == QSqlError::NoError && native.isEmpty() && error.databaseText().isEmpty())
        return {};
    // Qt's SQLite driver: the result code as a number, SQLite's message as the database text.
    bool number = false;
    const int code = native.toInt(&number);
    return fromSqlite(number ? code : 1, error.databaseText());
}

} // namespace hemu
