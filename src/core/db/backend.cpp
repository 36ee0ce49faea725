/*
 * Converts a fetched column value to an integer, a real, UTF-8 text or a QVariant the way SQLite
 * converts its own values. It also builds the default column list of a table from two other
 * backend calls, and quotes identifiers where no connection is at hand.
 */
#include "core/db/backend.h"

#include <cmath>
#include <cstdlib>

namespace hemu {

qint64 Cell::toInteger() const
{
    switch (type) {
    case Type::Integer: return integer;
    case Type::Real: return qint64(real);
    case Type::Text: {
        // As SQLite reads a number at the start of a text; what follows it is ignored.
        const QByteArray text(data, size);
        // The copy adds the NUL terminator that strtod needs, since data is not terminated. For
        // example, "12.7abc" reads as 12.7 and is cut to 12, and text with no number reads as 0.
        return qint64(std::strtod(text.constData(), nullptr));
    }
    default: return 0;
    }
}

double Cell::toReal() const
{
    switch (type) {
    case Type::Integer: return double(integer);
    case Type::Real: return real;
    case Type::Text: {
        const QByteArray text(data, size);
        return std::strtod(text.constData(), nullptr);
    }
    default: return 0;
    }
}

QByteArray Cell::toUtf8() const
{
    switch (type) {
    case Type::Integer: return QByteArray::number(integer);
    case Type::Real: {
        // Fifteen significant digits, and a whole number keeps its ".0", as SQLite writes one.
        QByteArray text = QByteArray::number(real, 'g', 15);
        // For example, 3.0 formats as "3" and becomes "3.0", 1e20 formats as "1e+20" and is left
        // alone, and inf or nan get no suffix.
        if (std::isfinite(real) && !text.contains('.') && !text.contains('e'))
            text += ".0";
        return text;
    }
    case Type::Text:
    // Empty text or an empty blob gives a non-null empty array, so it stays apart from NULL, which
    // gives a null array.
    case Type::Blob: return size > 0 ? QByteArray(data, size) : QByteArray("");
    default: return {};
    }
}

QList<ConnectionBackend::Column> ConnectionBackend::tableInfo(const QString &table, DbError *error)
{
    QList<Column> columns;
    const QStringList names = tableColumns(table, error);
    // A missing table or a failed lookup returns before primaryKey is asked, so error keeps the
    // first failure.
    if (names.isEmpty())
        return columns;
    const QStringList key = primaryKey(table, error);
    for (const QString &name : names)
        columns.append({name, QString(), key.contains(name)});
    return columns;
}

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVariant Cell::toVariant() const
{
    switch (type) {
    case Type::Integer: return QVariant(qlonglong(integer));
    case Type::Real: return QVariant(real);
    case Type::Text: return QVariant(QString::fromUtf8(data, size));
    case Type::Blob: return QVariant(QByteArray(data, size));
    default: return QVariant();
    }
}

} // namespace hemu
