#include "core/db/sqlite/sqlitefiles.h"

#include <QFile>
#include <sqlite3.h>

namespace hemu::SqliteFiles {

namespace {
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

/// The first column of the one row `sql` returns, as text; empty when there is no row, and
/// then `*rc` (when given) is why.
QByteArray firstText(sqlite3 *db, const char *sql, int *rc = nullptr)
{
    sqlite3_stmt *stmt = nullptr;
    QByteArray text;
    int code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(stmt);
    if (code == SQLITE_ROW)
        text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // A row counts as SQLITE_OK here, which is what readInteger and foldWal test for.
    if (rc)
        *rc = code == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    return text;
}
} // namespace

bool backupInto(sqlite3 *source, const QString &target, QString *error)
{
    sqlite3 *dest = nullptr;
    const QByteArray name = QFile::encodeName(target);
    if (sqlite3_open_v2(name.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(dest);
        setError(error, QStringLiteral("无法创建文件。"));
        return false;
    }
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        // Whole database in one step: the copy is one consistent snapshot.
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    // When either step fails, dest's message tells why, since sqlite3_backup_finish leaves the
    // backup's error on the destination connection.
    const bool ok = rc == SQLITE_DONE && sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        setError(error, QString::fromUtf8(sqlite3_errmsg(dest)));
    sqlite3_close(dest);
    return ok;
}

bool passesStructureCheck(const QString &path, bool full)
{
    sqlite3 *check = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &check, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    // "(1)" stops the check at its first problem, so the single row read is either "ok" or that
    // problem.
    ok = ok && firstText(check, full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)") == "ok";
    sqlite3_close(check);
    return ok;
}

bool vacuumInto(const QString &source, const QString &target, bool *leftWal, QString *error)
{
    *leftWal = false;
    sqlite3 *db = nullptr;
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    bool ok = sqlite3_open_v2(sourceName.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // Leaving WAL mode needs the file to ourselves: this refuses a set another program has
    // open, and folds any pending write-ahead log into the file before it is copied.
    ok = ok && sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && firstText(db, "PRAGMA journal_mode") == "delete";
    *leftWal = ok;
    if (ok) {
        sqlite3_stmt *stmt = nullptr;
        ok = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_bind_text(stmt, 1, targetName.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
    }
    if (!ok)
        setError(error, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开文件。"));
    sqlite3_close(db);
    return ok;
}

void restoreWal(const QString &path)
{
    sqlite3 *again = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &again, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(again, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(again);
}

Fold foldWal(const QString &path, int waitMs)
{
    sqlite3 *h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    QByteArray mode;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, waitMs);
        mode = firstText(h, "PRAGMA journal_mode=DELETE", &rc);
    }
    sqlite3_close(h);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || (rc == SQLITE_OK && mode != "delete"))
        return Fold::Busy;
    return rc == SQLITE_OK ? Fold::Folded : Fold::Failed;
}

qint64 readInteger(const QString &path, const char *sql)
{
    sqlite3 *h = nullptr;
    qint64 value = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        int rc = SQLITE_OK;
        const QByteArray text = firstText(h, sql, &rc);
        // A result that is not a number reads as 0, as QByteArray::toLongLong returns on failure.
        if (rc == SQLITE_OK)
            value = text.toLongLong();
    }
    sqlite3_close(h);
    return value;
}

} // namespace hemu::SqliteFiles
