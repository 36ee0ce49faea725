// Build step: creates the blank account set from schema.sql. The program copies this
// template (embedded in hemucore) whenever a new, empty account set is made.
//
//   hemu-mktemplate schema.sql out.xb                  the account-set file (SQLite)
//   hemu-mktemplate --dialect pg schema.sql out.sql    the server form, a script for PostgreSQL
#include "core/db/accountsetformat.h"
#include "core/db/blankset.h"
#include "core/db/passwordhash.h"
#include "core/db/pg/pgschema.h"
#include "core/db/schemamodel.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

// Runs one or more statements. SQLite's error text is printed and freed on failure.
bool run(sqlite3 *db, const QByteArray &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "mktemplate: %s\n", message ? message : "error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool insert(sqlite3 *db, const hemu::BlankRow &row)
{
    // One placeholder per value. For example, table T with columns a and b gives INSERT INTO T(a,
    // b) VALUES (?, ?).
    const QByteArray sql = QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                               .arg(row.table, row.columns.join(QStringLiteral(", ")),
                                    QStringList(row.values.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // SQLITE_STATIC tells SQLite the buffers stay valid, so keep holds the UTF-8 bytes until after
    // the step. Every value is bound as text.
    QList<QByteArray> keep;
    for (int i = 0; i < row.values.size(); ++i) {
        keep.append(row.values[i].toUtf8());
        sqlite3_bind_text(stmt, i + 1, keep.last().constData(), -1, SQLITE_STATIC);
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok)
        std::fprintf(stderr, "mktemplate: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok;
}

int writeSqlite(const QByteArray &ddl, const char *out, const QString &adminHash)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(out, &db) != SQLITE_OK) {
        std::fprintf(stderr, "mktemplate: cannot create %s\n", out);
        return 1;
    }
    // page_size must be set before any table exists to take effect. DELETE journaling leaves a
    // single file once committed. Schema and rows share one transaction.
    bool ok = run(db, "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE; BEGIN;") && run(db, ddl);
    // After the first failure, ok stays false and the remaining rows are skipped.
    for (const hemu::BlankRow &row : hemu::blankSetRows(adminHash))
        ok = ok && insert(db, row);
    // application_id and user_version stamp the file with its format and schema version. VACUUM
    // cannot run inside a transaction, so it follows COMMIT.
    ok = ok && run(db, QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2; COMMIT; VACUUM;")
                           .arg(hemu::AccountSetFormat::ApplicationId)
                           .arg(hemu::AccountSetFormat::SchemaVersion)
                           .toUtf8());
    // If a step failed, the open transaction is rolled back by the close, and main then deletes
    // the file.
    sqlite3_close(db);
    return ok ? 0 : 1;
}

int writeServerScript(const QByteArray &ddl, const char *out, const QString &adminHash)
{
    QString error;
    // A parse error stops before the output file is created.
    const hemu::SchemaModel schema = hemu::SchemaModel::parse(ddl, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mktemplate: %s\n", qPrintable(error));
        return 1;
    }
    QFile file(QString::fromLocal8Bit(out));
    if (!file.open(QIODevice::WriteOnly) || file.write(hemu::pg::blankServerScript(schema, adminHash)) < 0) {
        std::fprintf(stderr, "mktemplate: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool server = false;
    // Only the exact five-argument form takes the dialect. Moving argv on by two puts the schema
    // and output at argv[1] and argv[2], as in the plain form.
    if (argc == 5 && std::strcmp(argv[1], "--dialect") == 0 && std::strcmp(argv[2], "pg") == 0) {
        server = true;
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: hemu-mktemplate [--dialect pg] schema.sql out\n");
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mktemplate: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray ddl = schema.readAll();
    // Any old output is deleted first, so sqlite3_open creates a fresh file instead of adding to
    // an existing one.
    QFile::remove(QString::fromLocal8Bit(argv[2]));
    // The blank set's administrator gets the hash of an empty password; an empty hash means
    // hashing failed.
    const QString adminHash = hemu::hashPassword(QString());
    if (adminHash.isEmpty())
        return 1;
    const int status = server ? writeServerScript(ddl, argv[2], adminHash) : writeSqlite(ddl, argv[2], adminHash);
    // A failed build leaves no partial file behind.
    if (status != 0)
        QFile::remove(QString::fromLocal8Bit(argv[2]));
    return status;
}
