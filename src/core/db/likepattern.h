#pragma once

#include <QString>

namespace hemu {

/// The LIKE pattern that finds `text` anywhere in a value, taken literally: a quote, `%`,
/// `_` or backslash typed by the user is searched for, never read as SQL or a wildcard.
/// Bind it to the `?` of containsCondition().
QString likeContains(const QString &text);

/// "lower(`expression`) LIKE lower(?) ESCAPE '\'": `expression` contains the bound
/// likeContains() pattern, letters compared without regard to case on every engine (one
/// engine's LIKE ignores case by itself, the other's does not).
QString containsCondition(const QString &expression);

} // namespace hemu
