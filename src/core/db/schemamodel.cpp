/*
 * Reads the program's SQL schema text into a model of tables, columns and indexes, and answers
 * lookups on it that ignore letter case. parse splits the text into statements without comments,
 * matches each against a CREATE TABLE or CREATE INDEX pattern, and breaks a table's body into
 * column definitions at top-level commas. The lookup methods return the schema's own spelling of a
 * name, or the name as given when the schema does not know it.
 */
#include "core/db/schemamodel.h"

#include <QRegularExpression>

namespace hemu {

namespace {

// schema.sql without its "--" comments, cut into statements at the semicolons. Quotes are kept
// whole: a comment marker or a semicolon inside one is text.
QStringList statementsOf(const QString &sql)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            current += c;
            // A quote ends at the next same character; a doubled quote inside closes and reopens
            // it, so the text is kept either way.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            // The scan stops on the newline itself, which the loop's ++i then skips, so one
            // newline is put back to keep the words on either side of the comment apart.
            while (i < sql.size() && sql[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements.append(current.simplified());
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.simplified());
    return statements;
}

// The parts of a list separated by commas outside parentheses and quotes.
QStringList topLevelParts(const QString &list)
{
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Depth keeps commas inside parentheses, as in a CHECK over two columns, within one
            // part.
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts.append(current.trimmed());
    return parts;
}

SchemaModel::Column columnOf(const QString &definition)
{
    static const QRegularExpression typeWord(QStringLiteral(R"(^(INTEGER|REAL|TEXT|BLOB)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression primaryKey(QStringLiteral(R"(\bPRIMARY\s+KEY\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression autoIncrement(QStringLiteral(R"(\bAUTOINCREMENT\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    SchemaModel::Column column;
    // The name is everything before the first space, and a type word must follow directly; for
    // example "ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL" gives name ID, type INTEGER, both
    // flags set and constraints "NOT NULL".
    const qsizetype space = definition.indexOf(QLatin1Char(' '));
    column.name = space < 0 ? definition : definition.left(space);
    QString rest = space < 0 ? QString() : definition.mid(space + 1).trimmed();
    const QRegularExpressionMatch type = typeWord.match(rest);
    if (type.hasMatch()) {
        column.type = type.captured(1).toUpper();
        rest = rest.mid(type.capturedLength()).trimmed();
    }
    column.primaryKey = rest.contains(primaryKey);
    column.autoIncrement = rest.contains(autoIncrement);
    // Both markers are taken out so constraints holds only the rest of the definition, with the
    // gaps they leave closed by simplified().
    rest.remove(primaryKey);
    rest.remove(autoIncrement);
    column.constraints = rest.simplified();
    return column;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const SchemaModel::Column *SchemaModel::Table::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (sameName(c.name, name))
            return &c;
    }
    return nullptr;
}

SchemaModel SchemaModel::parse(const QByteArray &sql, QString *error)
{
    static const QRegularExpression createTable(QStringLiteral(R"(^CREATE TABLE (\S+) ?\((.*)\)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral(R"(^CREATE (UNIQUE )?INDEX (\S+) ON ([^\s(]+) ?\(([^)]*)\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    SchemaModel model;
    for (const QString &statement : statementsOf(QString::fromUtf8(sql))) {
        if (const QRegularExpressionMatch t = createTable.match(statement); t.hasMatch()) {
            Table table;
            table.name = t.captured(1);
            for (const QString &definition : topLevelParts(t.captured(2))) {
                table.columns.append(columnOf(definition));
                const Column &c = table.columns.last();
                // Only a PRIMARY KEY declared with the INTEGER type sets integerKey, to that
                // column's position in columns.
                if (c.primaryKey && c.type == QLatin1String("INTEGER"))
                    table.integerKey = int(table.columns.size() - 1);
            }
            model.m_tables.append(table);
        } else if (const QRegularExpressionMatch i = createIndex.match(statement); i.hasMatch()) {
            Index index;
            index.unique = !i.captured(1).isEmpty();
            index.name = i.captured(2);
            index.table = i.captured(3);
            // Index columns are split at every comma and trimmed; the list is whatever lies before
            // the first closing parenthesis.
            for (const QString &c : i.captured(4).split(QLatin1Char(',')))
                index.columns.append(c.trimmed());
            model.m_indexes.append(index);
        } else if (error && error->isEmpty()) {
            *error = QStringLiteral("unread statement: %1").arg(statement.left(80));
        }
    }
    return model;
}

const SchemaModel::Table *SchemaModel::table(const QString &name) const
{
    for (const Table &t : m_tables) {
        if (sameName(t.name, name))
            return &t;
    }
    return nullptr;
}

const SchemaModel::Index *SchemaModel::index(const QString &name) const
{
    for (const Index &i : m_indexes) {
        if (sameName(i.name, name))
            return &i;
    }
    return nullptr;
}

QString SchemaModel::tableSpelling(const QString &name) const
{
    const Table *t = table(name);
    return t ? t->name : name;
}

QString SchemaModel::columnSpelling(const QString &tableName, const QString &column) const
{
    const Table *t = table(tableName);
    const Column *c = t ? t->column(column) : nullptr;
    return c ? c->name : column;
}

QString SchemaModel::columnSpelling(const QString &column) const
{
    QString spelling;
    for (const Table &t : m_tables) {
        const Column *c = t.column(column);
        if (!c)
            continue;
        // A column name spelled differently in two tables has no single spelling, so the name
        // comes back as given; for example "goodid" found as GoodID in one table and GoodId in
        // another returns "goodid".
        if (!spelling.isEmpty() && spelling != c->name)
            return column;
        spelling = c->name;
    }
    return spelling.isEmpty() ? column : spelling;
}

QString SchemaModel::constraintSpelling(const QString &name) const
{
    // An index name is looked up first, then names declared with CONSTRAINT inside each column's
    // remaining constraint text.
    if (const Index *i = index(name))
        return i->name;
    // A CHECK's name: "CONSTRAINT <name> CHECK".
    static const QRegularExpression named(QStringLiteral(R"(\bCONSTRAINT\s+(\S+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const Table &t : m_tables) {
        for (const Column &c : t.columns) {
            auto it = named.globalMatch(c.constraints);
            while (it.hasNext()) {
                const QString n = it.next().captured(1);
                if (sameName(n, name))
                    return n;
            }
        }
    }
    return name;
}

} // namespace hemu
