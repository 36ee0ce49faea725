#pragma once

#include <QSqlError>
#include <QString>

namespace hemu {

struct DbError;

/**
 * Turns a constraint the database refused into the message the user sees
 * ("代码重复，请重新录入。", ...), from what kind of refusal it was and the table, key
 * columns or named constraint it concerned, whichever engine raised it. Returns an empty
 * string for errors that are not one of the known refusals; the caller then shows the
 * database's own text.
 */
QString refusalMessage(const DbError &error);
QString refusalMessage(const QSqlError &error);

/// The write could not get the set: another program held it for longer than the busy
/// timeout. Nothing was written.
bool isBusy(const QSqlError &error);
/// "套帐正被其他用户使用，请稍后再试。"
QString busyText();
/// The connection to the server set was lost in the middle of an action: what the action
/// wrote was not kept. (Not one of refusalMessage()'s texts: callers that put a table's own
/// refusal in place of any known one must not show theirs for a lost connection.)
QString connectionLostText();

} // namespace hemu
