#pragma once

#include <QByteArray>
#include <QStringList>

namespace hemu::pg {

/**
 * A statement's text with its parameters written as the server numbers them. `?` takes the
 * next number, `?NNN` the number NNN, `:name` one number per distinct name (a name used twice
 * is the same parameter). Quotes (single, double, dollar-tagged), comments (line and nested block ones) and
 * the server's casts (`::type`) are left as they are.
 */
struct ServerStatementText
{
    QByteArray sql;
    /// Per parameter number (index 0 is $1): ":name" for a named one, empty for `?`.
    QStringList parameterNames;
};

ServerStatementText numberPlaceholders(const QByteArray &sql);

/// How often `word` (a name, any letter case) occurs in the select list of the statement's
/// outermost SELECT, between it and its FROM; quotes and comments are not looked into.
int mentionsInSelectList(const QByteArray &sql, QByteArrayView word);

} // namespace hemu::pg
