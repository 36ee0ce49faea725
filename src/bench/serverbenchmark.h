#pragma once

#include "bench/benchmark.h"

#include <QList>
#include <QString>
#include <memory>

namespace hemu::bench {

class RawPgConnection;

/**
 * The figures of a server account set: generates a set as Benchmark does, pushes it into a
 * database of its own on the server CONNINFO names (hemu_bench_<pid>), and measures opening it,
 * posting a line and recalculating the counters through the program's modules against raw
 * libpq doing the same work on its own connection to the same database. The database is
 * dropped at the end.
 */
class ServerBenchmark
{
public:
    ServerBenchmark(const BenchSize &size, const QString &folder, const QString &conninfo);
    ~ServerBenchmark();

    bool run(QString *error);
    QList<Figure> figures() const { return m_figures; }
    QStringList notes() const { return m_notes; }
    /// The database the run made on the server (gone again once the object is).
    QString databaseName() const { return m_database; }

private:
    bool makeServerSet(QString *error);
    bool measureOpen(QString *error);
    bool measurePost(QString *error);
    bool measureRecalc(QString *error);
    void dropDatabase();

    BenchSize m_size;
    QString m_folder;
    QString m_conninfo;
    QString m_database;
    bool m_created = false;
    Generator m_generator;
    OurModules m_modules;
    std::unique_ptr<RawPgConnection> m_raw;
    QList<Figure> m_figures;
    QStringList m_notes;
};

} // namespace hemu::bench
