#pragma once

#include "core/db/dberror.h"

#include <QString>

namespace hemu::pg {

class PgConnection;

/**
 * Writes the server set `reader` is connected to as an account-set file at `path`: a copy of
 * the blank file filled table by table in one repeatable-read transaction, so the file is one
 * consistent moment of the set. Keys, hidden row identities and the AutoNumber positions are
 * carried over. `path` is replaced only once the file is whole and passes the structure check. `reader` must be idle: the
 * transaction is its own.
 */
bool writeSnapshot(PgConnection &reader, const QString &path, DbError *error);

} // namespace hemu::pg
