#include "bench/plainread.h"

#include "bench/rawpg.h"
#include "bench/rawstatement.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/db/pg/placeholders.h"

#include <algorithm>

namespace hemu::bench {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// What the open datasets hold, as plain queries: every column of every row each shows.
QList<PlainRead> plainReadsOf(const QList<Dataset *> &datasets)
{
    QList<PlainRead> reads;
    for (Dataset *ds : datasets) {
        if (!ds->isOpen())
            continue;
        PlainRead read;
        if (ds->kind() == Dataset::Kind::Query) {
            // The query's own statement, its parameters the master row's keys as the view
            // binds them (a query here has no others).
            read.sql = ds->sql().toUtf8();
            if (Dataset *master = ds->master()) {
                for (const QString &field : ds->masterFields()) {
                    const QVariant key = master->value(field);
                    read.params << (key.isNull() ? std::nullopt : std::optional<qint64>(key.toLongLong()));
                }
            }
        } else if (ds->kind() == Dataset::Kind::Command) {
            read.sql = ds->sql().toUtf8();
            // The command's parameters are unset at open: NULL, as the dataset binds them.
        } else {
            // Names quoted as the set's engine spells them; rows in the order of their identity.
            const Database &db = ds->database();
            QStringList columns{ds->rowKey()};
            for (Field *f : ds->fields()) {
                if (f->isData())
                    columns << db.quoteIdentifier(f->name());
            }
            QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), db.quoteIdentifier(ds->tableName()));
            if (Dataset *master = ds->master()) {
                QStringList where;
                for (int i = 0; i < ds->detailFields().size(); ++i) {
                    where << db.quoteIdentifier(ds->detailFields()[i]) + QStringLiteral(" = ?");
                    const QVariant key = master->value(ds->masterFields().value(i));
                    read.params << (key.isNull() ? std::nullopt : std::optional<qint64>(key.toLongLong()));
                }
                sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
            }
            read.sql = (sql + QStringLiteral(" ORDER BY ") + ds->rowKey()).toUtf8();
        }
        reads << read;
    }
    return reads;
}

/// Runs the plain queries, reading every column of every row; returns a checksum.
double runPlainReads(sqlite3 *h, const QList<PlainRead> &reads)
{
    double sum = 0;
    for (const PlainRead &read : reads) {
        RawStatement st(h, read.sql.constData());
        const int parameters = sqlite3_bind_parameter_count(st.handle());
        for (int i = 1; i <= parameters; ++i) {
            const auto value = read.params.value(i - 1);
            if (value)
                st.bind(i, *value);
        }
        while (st.next())
            sum += st.touchRow();
    }
    return sum;
}

QList<PlainRead> forServer(QList<PlainRead> reads)
{
    for (PlainRead &read : reads)
        read.sql = pg::numberPlaceholders(read.sql).sql;
    return reads;
}

double runPlainReads(RawPgConnection &connection, const QList<PlainRead> &reads)
{
    double sum = 0;
    for (const PlainRead &read : reads) {
        QList<QByteArray> texts;
        QList<const char *> values;
        for (const auto &p : read.params)
            texts << (p ? QByteArray::number(*p) : QByteArray());
        for (const QByteArray &t : texts)
            values << (t.isNull() ? nullptr : t.constData());
        // One round trip, as a program runs a query once: parse, bind and execute together.
        PGresult *result = PQexecParams(connection.handle(), read.sql.constData(), int(values.size()), nullptr,
                                        values.data(), nullptr, nullptr, 1);
        sum += touchRows(result);
        PQclear(result);
    }
    return sum;
}

} // namespace hemu::bench
