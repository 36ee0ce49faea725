#pragma once

#include <QString>

struct sqlite3;

namespace hemu::SqliteFiles {

/**
 * Work on account-set files as SQLite files, with no account set open on them: copies,
 * structure checks and compaction. AccountSetFiles builds its verified, all-or-nothing file
 * operations on these.
 */

/// Copies the database open on `source` into the file `target` (created or overwritten)
/// through SQLite's backup API, in one step: a consistent snapshot even while `source` is
/// being written. The copy is left in rollback-journal mode, one file with nothing beside it.
bool backupInto(sqlite3 *source, const QString &target, QString *error);

/// SQLite's structure check of the file at `path`, opened for reading only: the full one
/// (PRAGMA integrity_check, which also compares every index with its table) or the quick one
/// (PRAGMA quick_check, pages and records only).
bool passesStructureCheck(const QString &path, bool full);

/// Writes a compacted copy of `source` to `target` (VACUUM INTO). Leaving WAL mode first
/// needs the file to itself: this refuses a file another program has open and folds a
/// pending log into it. `*leftWal` tells whether the source was switched out of WAL mode
/// (restoreWal() puts it back).
bool vacuumInto(const QString &source, const QString &target, bool *leftWal, QString *error);
/// Puts the file at `path` back into WAL mode.
void restoreWal(const QString &path);

enum class Fold { Folded, Busy, Failed };
/// Takes the file at `path` out of WAL mode, folding a pending log into it: Busy when another
/// program has it open (waiting up to `waitMs` for it), Failed when SQLite cannot read it.
Fold foldWal(const QString &path, int waitMs);

/// The one integer `sql` returns from the file at `path`, opened for reading only; -1 when it
/// cannot be read.
qint64 readInteger(const QString &path, const char *sql);

} // namespace hemu::SqliteFiles
