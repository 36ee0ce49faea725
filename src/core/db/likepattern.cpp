/*
 * Builds a literal substring LIKE pattern and the SQL condition that compares it without regard to
 * case.
 */
#include "core/db/likepattern.h"

namespace hemu {

QString likeContains(const QString &text)
{
    QString literal = text;
    // Backslash goes first; escaping it after % and _ would double the escapes just added.
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    literal.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    literal.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + literal + QLatin1Char('%');
}

QString containsCondition(const QString &expression)
{
    return QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '\\'").arg(expression);
}

} // namespace hemu
