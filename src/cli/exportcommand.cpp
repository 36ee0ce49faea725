/*
 * Writes one table of an account set to stdout as CSV or indented JSON, rows in a fixed key order.
 * The requested name is matched case-insensitively and turned into the table's own spelling, from
 * sqlite_master for a local file or from the built-in schema for a server set. The order comes
 * from the primary or integer key, else unique keys, with rowid last in every case. All rows are
 * read inside one read transaction and gathered into text before anything is printed, so a read
 * error gives a failure code and no partial output.
 */
#include "cli/commands.h"

#include "core/db/database.h"
#include "core/db/schemamodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlRecord>
#include <QTextStream>
#include <cstdio>

namespace hemu::cli {

namespace {

bool onServer(const Database &db)
{
    return db.backend()->engine() != DbError::Engine::Sqlite;
}

/// The table's own spelling, or empty when there is no such table (names are case-insensitive).
/// A server set holds the tables of the schema.
QString tableName(Database &db, const QString &name)
{
    if (onServer(db)) {
        const SchemaModel::Table *t = SchemaModel::builtin().table(name);
        return t ? t->name : QString();
    }
    // Names starting with sqlite_ are SQLite's own tables and are left out; the underscore is
    // escaped because in LIKE it would match any single character.
    return db.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE "
                                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
                     {name})
        .toString();
}

/// The server's key order, the same as the file's: the table's integer key, else its unique
/// keys in the order they were made and then the hidden row identity (entry order).
QString serverKeyOrder(Database &db, const QString &table)
{
    const SchemaModel &schema = SchemaModel::builtin();
    const SchemaModel::Table *t = schema.table(table);
    const ConnectionBackend &engine = *db.backend();
    // A table with an integer key orders by that column alone; otherwise the columns of every
    // unique index on the table are listed in schema order, and rowid ends the list.
    if (t && t->integerKey >= 0)
        return engine.quoteIdentifier(t->columns[t->integerKey].name);
    QStringList key;
    for (const SchemaModel::Index &index : schema.indexes()) {
        if (index.unique && index.table.compare(table, Qt::CaseInsensitive) == 0) {
            for (const QString &column : index.columns)
                key << engine.quoteIdentifier(column);
        }
    }
    key << QStringLiteral("rowid");
    return key.join(QStringLiteral(", "));
}

/// Key order: the primary key where there is one, else the unique key, else entry order.
QString keyOrder(Database &db, const QString &table)
{
    if (onServer(db))
        return serverKeyOrder(db, table);
    QStringList pk;
    // pk > 0 picks the primary-key columns, and ORDER BY pk keeps their order within the key.
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
    if (q.exec())
        while (q.next())
            pk << QLatin1Char('"') + q.value(0).toString() + QLatin1Char('"');
    if (pk.isEmpty()) {
        // Reached only without a primary key; only unique indexes made by a UNIQUE constraint
        // (origin 'c') count, each index's columns kept in their key order.
        QSqlQuery u = db.query(QStringLiteral("SELECT ii.name FROM pragma_index_list(?) il, pragma_index_info(il.name) ii "
                                              "WHERE il.\"unique\" = 1 AND il.origin = 'c' ORDER BY il.seq DESC, ii.seqno"),
                               {table});
        if (u.exec())
            while (u.next())
                pk << QLatin1Char('"') + u.value(0).toString() + QLatin1Char('"');
    }
    // rowid is appended in every case, so rows with equal key values still come out in a fixed
    // order.
    pk << QStringLiteral("rowid");
    return pk.join(QStringLiteral(", "));
}

QString exactText(const QVariant &v)
{
    // Doubles get the shortest text that reads back as the same value and blobs become base64, so
    // the values survive the round trip through text.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toBase64());
    return v.toString();
}

QString csvField(const QVariant &v)
{
    if (v.isNull())
        return {};
    QString text = exactText(v);
    // A field with a comma, quote or line break is quoted and its quotes doubled: a"b becomes
    // "a""b".
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QJsonValue jsonValue(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    // Integers stay JSON numbers; other non-null values go through exactText as strings, so a blob
    // becomes a base64 string.
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    default:
        return QJsonValue(exactText(v));
    }
}

} // namespace

int exportTable(const QString &file, const QString &table, const QString &format)
{
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return fail(QStringLiteral("unknown format %1 (csv or json)").arg(format));
    Database db;
    QString error;
    if (!db.open(file, &error))
        return fail(QStringLiteral("cannot open %1: %2").arg(file, error));
    const QString name = tableName(db, table);
    if (name.isEmpty())
        return fail(QStringLiteral("no table %1 in %2").arg(table, file));
    // One snapshot, written out only once it has been read to its end: a scan that stops at
    // a damaged page is an error, never a shorter table.
    ReadTransaction snapshot(db);
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(db.quoteIdentifier(name), keyOrder(db, name)));
    if (!snapshot.isActive() || !q.exec())
        return fail(QStringLiteral("cannot read %1: %2").arg(name, q.lastError().text()));
    const QSqlRecord record = q.record();
    QString text;
    if (format == QLatin1String("csv")) {
        QStringList header;
        // The header goes through csvField too, so a column name with a comma is quoted like a
        // value.
        for (int c = 0; c < record.count(); ++c)
            header << csvField(record.fieldName(c));
        text += header.join(QLatin1Char(',')) + QLatin1Char('\n');
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < record.count(); ++c)
                row << csvField(q.value(c));
            text += row.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
    } else {
        QJsonArray rows;
        while (q.next()) {
            QJsonObject row;
            for (int c = 0; c < record.count(); ++c)
                row.insert(record.fieldName(c), jsonValue(q.value(c)));
            rows.append(row);
        }
        text = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented));
    }
    // The loops stop at a failed fetch as well as after the last row; checking lastError here
    // tells the two apart, so a damaged table fails instead of printing fewer rows.
    if (q.lastError().isValid())
        return fail(QStringLiteral("cannot read %1: %2").arg(name, q.lastError().text()));
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << text;
    out.flush();
    return 0;
}

} // namespace hemu::cli
