#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hemu {

/**
 * The tables, columns and indexes schema.sql declares, read from its text. Engines other than
 * SQLite are given their form of the schema from this, and names an engine reports in its own
 * spelling (PostgreSQL folds them to lower case) are spelled back as schema.sql spells them.
 */
class SchemaModel
{
public:
    struct Column
    {
        QString name;
        QString type;        // as declared: INTEGER, REAL, TEXT, BLOB (empty when none)
        QString constraints; // the rest of the definition, PRIMARY KEY and AUTOINCREMENT removed
        bool primaryKey = false;
        bool autoIncrement = false;
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
        /// The integer primary key (the row's identity in SQLite), -1 when the table has none.
        int integerKey = -1;
        bool autoNumber() const { return integerKey >= 0 && columns[integerKey].autoIncrement; }
        const Column *column(const QString &name) const; // case-insensitive
    };
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
        bool unique = false;
    };

    /// Reads schema.sql's text; statements other than CREATE TABLE and CREATE INDEX are kept
    /// nowhere. `error` tells the first statement that could not be read.
    static SchemaModel parse(const QByteArray &sql, QString *error = nullptr);
    /// schema.sql as embedded in the program, read once.
    static const SchemaModel &builtin();

    const QList<Table> &tables() const { return m_tables; }
    const QList<Index> &indexes() const { return m_indexes; }
    const Table *table(const QString &name) const; // case-insensitive
    const Index *index(const QString &name) const; // case-insensitive

    /// `name` of a table as schema.sql spells it; `name` itself when it is none of them.
    QString tableSpelling(const QString &name) const;
    /// `column` of `table` as schema.sql spells it; `column` itself when unknown.
    QString columnSpelling(const QString &table, const QString &column) const;
    /// A column name with no table to go by: its spelling when every table that has it spells
    /// it alike, else `column` itself.
    QString columnSpelling(const QString &column) const;
    /// A named constraint (an index, a CHECK's name) as schema.sql spells it.
    QString constraintSpelling(const QString &name) const;

private:
    QList<Table> m_tables;
    QList<Index> m_indexes;
};

} // namespace hemu
