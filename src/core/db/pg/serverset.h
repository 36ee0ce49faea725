#pragma once

#include "core/db/pg/pgconnection.h"

#include <QString>
#include <memory>

namespace hemu::pg {

/**
 * Opens the server set a link file names: reads the link, connects, and checks the set's
 * marks (ours, not newer than this program). Nothing, with `error` in the user's words,
 * when any of it fails.
 */
std::unique_ptr<PgConnection> openServerSet(const QString &linkPath, QString *error);

/// Why connecting to the server set failed, in the user's words (the server cannot be
/// reached, the password is missing from ~/.pgpass, the database is not there...).
QString connectFailureText(const QString &where, const DbError &error);

} // namespace hemu::pg
