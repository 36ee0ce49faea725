#pragma once

#include "core/db/schemamodel.h"

#include <QByteArray>
#include <QString>

namespace hemu::pg {

/// The column a table without an integer key gets on the server as its row identity: an
/// identity column after the schema's columns, which tableColumns and snapshots leave out.
inline const QString kHiddenRowId = QStringLiteral("rowid");
/// The server set's marks: one row with the application id and the schema version.
inline const QString kMetaTable = QStringLiteral("hemu_meta");

/// A name as the server keeps an unquoted identifier: ASCII letters folded to lower case.
QString serverName(const QString &name);
/// The sequence that numbers an AutoNumber table's key.
QString sequenceName(const SchemaModel::Table &table);

/**
 * The server form of the schema, as one script: the tables with the server's types, the
 * AutoNumber sequences and the triggers that give a NULL key the next number (an explicit key
 * moves the sequence past it) or, for integer keys without AutoNumber, the largest key plus one;
 * a hidden identity column for tables without an integer key; the indexes; the meta table;
 * the blank set's rows (the administrator's password hash is `adminHash`).
 */
QByteArray blankServerScript(const SchemaModel &schema, const QString &adminHash);

/// CREATE DATABASE for a new server set: UTF-8 and the C.UTF-8 collation, so text sorts by
/// code point as in the account-set file.
QByteArray createDatabaseStatement(const QString &database);

/// `name` quoted as an identifier on the server, folded as the server folds an unquoted one.
QString quoteIdentifier(const QString &name);
/// `name` quoted as an identifier as it is (a database's name is not folded).
QString quoteExactly(const QString &name);
/// `text` as a string literal.
QString quoteLiteral(const QString &text);

} // namespace hemu::pg
