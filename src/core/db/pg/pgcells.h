#pragma once

#include "core/db/backend.h"

#include <QByteArray>
#include <libpq-fe.h>

namespace hemu::pg {

/// Whether a column of this server type is read in libpq's binary format: the integers, the
/// floating-point types, numeric, bool, text and bytea. Other types are read as text.
bool readsBinary(Oid type);

/// Fills `cell` from one value in the binary format of `type` (readsBinary). `data` stays in
/// the result it came from.
void decodeBinary(Oid type, const char *data, int size, Cell &cell);

/// Fills `cell` from one value in the text format: numbers and bool as numbers, bytea's hex
/// form decoded into `store`, anything else (dates, times) as its text.
void decodeText(Oid type, const char *data, int size, Cell &cell, QByteArray &store);

/// Server type numbers (pg_type.oid) of the built-in types read here.
namespace type {
inline constexpr Oid Bool = 16, Bytea = 17, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Oid_ = 26,
                     Float4 = 700, Float8 = 701, Unknown = 705, Bpchar = 1042, Varchar = 1043, Numeric = 1700;
}

} // namespace hemu::pg
