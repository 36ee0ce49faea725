#include "core/db/backend.h"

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
