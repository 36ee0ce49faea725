/*
 * Turns libpq result values into Cells. readsBinary picks which column types are fetched in
 * binary, decodeBinary reads those in network byte order, and decodeText parses the text form of
 * all the others. Integers and bool become Integer cells, floats Real, numeric whichever fits,
 * bytea Blob, and anything else Text. Text cells and binary bytea point into the caller's result,
 * and a text-format bytea points into `store`, so the result and the store must outlive the cell.
 */
#include "core/db/pg/pgcells.h"

#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <limits>

namespace hemu::pg {

namespace {

// Copies sizeof(T) bytes before swapping, so a value at any offset of the result is read without
// an aligned access.
template<typename T> T bigEndian(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return qFromBigEndian(value);
}

// numeric's binary form: digit count, weight, sign, display scale, then base-10000 digits.
// A value without decimals that fits becomes an integer (as a sum of integers is in the
// account-set file), anything else a double.
void decodeNumeric(const char *data, int size, Cell &cell)
{
    // The eight-byte header is needed before anything else can be read; a shorter value comes out
    // as Null.
    if (size < 8) {
        cell.type = Cell::Type::Null;
        return;
    }
    const int digits = bigEndian<qint16>(data);
    const int weight = bigEndian<qint16>(data + 2);
    const quint16 sign = bigEndian<quint16>(data + 4);
    const int scale = bigEndian<qint16>(data + 6);
    // Only 0x4000 is read as negative below; any sign word not handled in these two branches
    // counts as positive.
    if (sign == 0xC000) { // NaN
        cell.type = Cell::Type::Null;
        return;
    }
    if (sign == 0xD000 || sign == 0xF000) {
        cell.type = Cell::Type::Real;
        cell.real = sign == 0xD000 ? INFINITY : -INFINITY;
        return;
    }
    // Both forms are built side by side: `real` always, `whole` only while the value can still be
    // an integer. Example: 12345 arrives as digits 1 and 2345 with weight 1, giving 1·10000 + 2345
    // = 12345 as an Integer; 1.5 has scale 1, so it goes straight to Real as 1 + 5000·10000^-1.
    double real = 0;
    __int128 whole = 0;
    bool fitsInteger = scale == 0;
    // Stops at the digit count or at the end of the data, whichever comes first, so a short value
    // reads only the digits it holds.
    for (int i = 0; i < digits && 8 + 2 * i + 1 < size; ++i) {
        const int digit = bigEndian<qint16>(data + 8 + 2 * i);
        const int power = weight - i;
        real += digit * std::pow(10000.0, power);
        // A nonzero digit after the decimal point makes the value a Real even when the display
        // scale is zero.
        if (power < 0) {
            if (digit != 0)
                fitsInteger = false;
            continue;
        }
        if (fitsInteger) {
            __int128 term = digit;
            // Multiplying one power at a time and stopping once past 2^64 keeps `term` well inside
            // __int128; `whole` is then checked against qint64's maximum.
            for (int p = 0; p < power && fitsInteger; ++p) {
                term *= 10000;
                if (term > (__int128(1) << 64))
                    fitsInteger = false;
            }
            whole += term;
            if (whole > std::numeric_limits<qint64>::max())
                fitsInteger = false;
        }
    }
    const bool negative = sign == 0x4000;
    if (fitsInteger) {
        cell.type = Cell::Type::Integer;
        cell.integer = negative ? -qint64(whole) : qint64(whole);
    } else {
        cell.type = Cell::Type::Real;
        cell.real = negative ? -real : real;
    }
}

// Only 0-9 and a-f in either case are hex digits; any other character counts as 0.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

// The types read in binary are those decodeBinary decodes itself or passes on as plain bytes;
// text, name, varchar, bpchar and unknown go to its Text branch.
bool readsBinary(Oid t)
{
    switch (t) {
    case type::Bool: case type::Bytea: case type::Name: case type::Int8: case type::Int2: case type::Int4:
    case type::Text: case type::Oid_: case type::Float4: case type::Float8: case type::Unknown: case type::Bpchar:
    case type::Varchar: case type::Numeric:
        return true;
    default:
        return false;
    }
}

void decodeBinary(Oid t, const char *data, int size, Cell &cell)
{
    switch (t) {
    case type::Bool:
        cell.type = Cell::Type::Integer;
        // Binary bool is one byte, nonzero for true.
        cell.integer = size > 0 && data[0] ? 1 : 0;
        return;
    case type::Int2:
        cell.type = Cell::Type::Integer;
        cell.integer = bigEndian<qint16>(data);
        return;
    case type::Int4:
        cell.type = Cell::Type::Integer;
        cell.integer = bigEndian<qint32>(data);
        return;
    case type::Oid_:
        cell.type = Cell::Type::Integer;
        // An oid is unsigned 32-bit, read as quint32 so values above 2^31 stay positive in the
        // 64-bit cell.
        cell.integer = bigEndian<quint32>(data);
        return;
    case type::Int8:
        cell.type = Cell::Type::Integer;
        cell.integer = bigEndian<qint64>(data);
        return;
    // The bits are moved into a float, never converted as an integer, and then widened to double.
    case type::Float4: {
        const quint32 bits = bigEndian<quint32>(data);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        cell.type = Cell::Type::Real;
        cell.real = f;
        return;
    }
    case type::Float8: {
        const quint64 bits = bigEndian<quint64>(data);
        cell.type = Cell::Type::Real;
        std::memcpy(&cell.real, &bits, sizeof cell.real);
        return;
    }
    case type::Numeric:
        decodeNumeric(data, size, cell);
        return;
    case type::Bytea:
        cell.type = Cell::Type::Blob;
        cell.data = data;
        cell.size = size;
        return;
    // The text-like types send their UTF-8 bytes in binary too, so the cell points straight at
    // them.
    default:
        cell.type = Cell::Type::Text;
        cell.data = data;
        cell.size = size;
        return;
    }
}

void decodeText(Oid t, const char *data, int size, Cell &cell, QByteArray &store)
{
    switch (t) {
    case type::Bool:
        cell.type = Cell::Type::Integer;
        // The text form of bool is 't' or 'f'.
        cell.integer = size > 0 && data[0] == 't' ? 1 : 0;
        return;
    case type::Int2: case type::Int4: case type::Int8: case type::Oid_:
        cell.type = Cell::Type::Integer;
        // strtoll reads up to the first character that is not part of the number.
        cell.integer = std::strtoll(data, nullptr, 10);
        return;
    case type::Float4: case type::Float8:
        cell.type = Cell::Type::Real;
        cell.real = std::strtod(data, nullptr);
        return;
    case type::Numeric: {
        // Only a value without a decimal point, an exponent or the N of NaN is tried as an
        // integer; errno is cleared first so that an out-of-range strtoll (ERANGE) sends the value
        // to Real. Example: "42" is Integer 42, "42.00" Real 42.0, "99999999999999999999" Real.
        const bool whole = std::strpbrk(data, ".eEN") == nullptr;
        errno = 0;
        const long long integer = whole ? std::strtoll(data, nullptr, 10) : 0;
        if (whole && errno == 0) {
            cell.type = Cell::Type::Integer;
            cell.integer = integer;
        } else {
            cell.type = Cell::Type::Real;
            cell.real = std::strtod(data, nullptr);
        }
        return;
    }
    case type::Bytea: {
        // "\x" and two hex digits a byte (the server's default bytea output).
        store.resize(qMax(0, (size - 2) / 2));
        // Example: "\x0aff" has size 6, so (6 − 2) / 2 = 2 bytes, 0x0a and 0xff; a value no longer
        // than the prefix gives an empty blob.
        for (int i = 0; i < store.size(); ++i)
            store[i] = char(hexValue(data[2 + 2 * i]) << 4 | hexValue(data[3 + 2 * i]));
        cell.type = Cell::Type::Blob;
        cell.data = store.constData();
        cell.size = int(store.size());
        return;
    }
    default:
        cell.type = Cell::Type::Text;
        cell.data = data;
        cell.size = size;
        return;
    }
}

} // namespace hemu::pg
