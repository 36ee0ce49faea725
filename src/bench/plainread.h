#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <optional>
#include <sqlite3.h>

namespace hemu {
class Dataset;
}

namespace hemu::bench {

class RawPgConnection;

/// Wall time of `work` in milliseconds.
template <typename Work>
double timeMs(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values);

/// One plain query: the statement text and its parameters (integers or NULL).
struct PlainRead
{
    QByteArray sql;
    QList<std::optional<qint64>> params;
};

/// What the open datasets hold, as plain queries: every column of every row each shows (a
/// query dataset: its own statement).
QList<PlainRead> plainReadsOf(const QList<Dataset *> &datasets);

/// Runs the plain queries, reading every column of every row; returns a checksum.
double runPlainReads(sqlite3 *h, const QList<PlainRead> &reads);

/// The plain queries with their parameters numbered as the server writes them ($1, $2...).
QList<PlainRead> forServer(QList<PlainRead> reads);
/// Runs the plain queries (from forServer()) on the server, reading every column of every row
/// in the binary format; returns a checksum.
double runPlainReads(RawPgConnection &connection, const QList<PlainRead> &reads);

} // namespace hemu::bench
