// Fields: declared ones, the default ones of a table, and their columns as the file declares them.

#include "core/dataset/dataset.h"

#include "core/dataset/datasetrows.h"
#include "core/db/sqlstatement.h"
#include "core/db/database.h"

#include <QRegularExpression>
#include <algorithm>

namespace hemu {

using namespace datasetrows;

// One column as the source reports it: its name, its declared type text (possibly empty) and, for
// a table, whether it belongs to the key.
struct Dataset::TableColumn
{
    QString name;
    QString type;
    bool primaryKey = false;
};

namespace {

// Substring tests run in this order and the first hit wins. "BIGINT" gives Integer, "VARCHAR(20)"
// Text, "DATETIME" Date and "DOUBLE PRECISION" Float. BOOL is tested before INT, and any
// declaration holding INT anywhere becomes Integer even if it also names another type. An empty or
// unknown declaration falls through to Text.
DataType typeFromDeclaration(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BOOL")))
        return DataType::Boolean;
    if (t.contains(QLatin1String("INT")))
        return DataType::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return DataType::Text;
    if (t.contains(QLatin1String("BLOB")))
        return DataType::Blob;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return DataType::Date;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")))
        return DataType::Float;
    return DataType::Text;
}

// Takes the first parenthesised lone integer, so "VARCHAR(40)" gives 40. "DECIMAL(10,2)" and a
// declaration without parentheses give 0, meaning no length. The expression is compiled once and
// shared by every call.
int lengthFromDeclaration(const QString &declared)
{
    static const QRegularExpression re(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    const QRegularExpressionMatch m = re.match(declared);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

// Fields are held through unique_ptr, so the returned reference stays valid when later fields are
// pushed. Every creation reindexes, so name lookups see the new field at once.
Field &Dataset::createField(FieldKind kind, const QString &name)
{
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, kind, name)));
    reindexFields();
    return *m_fields.back();
}

// Both maps are rebuilt from scratch. On a case-insensitive name clash the first field keeps the
// lower-case key.
void Dataset::reindexFields()
{
    m_fieldByName.clear();
    m_fieldByExactName.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[i]->m_index = i;
        const QString key = m_fields[i]->name().toLower();
        if (!m_fieldByName.contains(key))
            m_fieldByName.insert(key, i);
    }
    // Names as the fields spell them find the same field as any other spelling, without
    // lower-casing on every call (calculated fields ask once per row and operand).
    for (const auto &f : m_fields)
        m_fieldByExactName.insert(f->name(), m_fieldByName.value(f->name().toLower()));
    // Cached lookup indexes are dropped and sort and filter are rebound each time, because any
    // reindex may have moved field positions.
    m_lookupIndexes->clear();
    rebindViewKeys();
}

void Dataset::rebindViewKeys()
{
    // Sort keys and the filter tree hold field positions, which change when fields are
    // created, reordered or re-read from a new statement. Names that no longer resolve
    // leave the sort or filter inactive (their text is kept) instead of pointing elsewhere.
    if (m_fields.empty()) {
        // With no fields nothing can resolve: sort keys are emptied, while the filter tree is left
        // as it is.
        m_sortKeys->clear();
        return;
    }
    QVector<SortKey> keys;
    // Whatever keys resolved are installed even on failure, and the error goes to m_lastError
    // rather than to the caller.
    DatasetError e = resolveSort(m_sortText, &keys);
    *m_sortKeys = keys;
    if (e.failed())
        m_lastError = e;
    if (m_filterExpr) {
        e = bindFilter(m_filterExpr.get());
        if (e.failed())
            m_lastError = e;
    }
}

// Listeners hear nothing while notifications are disabled (m_disableCount above zero).
void Dataset::fieldPropertiesChanged()
{
    if (m_disableCount == 0)
        emit fieldsChanged();
}

// Marks a column as declared. Once any data field is declared, initFields reads only the declared
// columns instead of every column.
Field &Dataset::addDataField(const QString &column)
{
    if (isOpen())
        qWarning("Dataset %s: data field %s added while open has no values until reopened", qPrintable(m_name),
                 qPrintable(column));
    // findField matches case-insensitively and ignores brackets, so "[Price]" reuses a field named
    // "price". Only a data field is reused; reuse emits no signal.
    if (Field *existing = findField(column); existing && existing->isData()) {
        existing->m_declared = true;
        return *existing;
    }
    Field &f = createField(FieldKind::Data, column);
    f.m_declared = true;
    emit fieldsChanged();
    return f;
}

void Dataset::addDataFields(const QStringList &columns)
{
    for (const QString &c : columns)
        addDataField(c);
}

// The lookup dataset is kept as a raw pointer.
Field &Dataset::addLookupField(const QString &name, Dataset *lookupDataset, const QStringList &lookupKeyFields,
                               const QString &lookupResultField, const QStringList &keyFields)
{
    Field &f = createField(FieldKind::Lookup, name);
    f.m_declared = true;
    f.m_lookupDataset = lookupDataset;
    f.m_lookupKeyFields = lookupKeyFields;
    f.m_lookupResultField = lookupResultField;
    f.m_keyFields = keyFields;
    // The type is copied only if the lookup dataset already has the result field; otherwise
    // initFields assigns it later.
    if (lookupDataset) {
        if (Field *result = lookupDataset->findField(lookupResultField))
            f.m_dataType = result->dataType();
    }
    emit fieldsChanged();
    return f;
}

// Single-key form, wrapping each key in a one-element list.
Field &Dataset::addLookupField(const QString &name, Dataset *lookupDataset, const QString &lookupKeyField,
                               const QString &lookupResultField, const QString &keyField)
{
    return addLookupField(name, lookupDataset, QStringList{lookupKeyField}, lookupResultField, QStringList{keyField});
}

// The caller chooses the type, and it is kept as given.
Field &Dataset::addCalcField(const QString &name, CalcFunction function, DataType type)
{
    Field &f = createField(FieldKind::Calculated, name);
    f.m_declared = true;
    f.m_calc = std::move(function);
    f.m_dataType = type;
    emit fieldsChanged();
    return f;
}

// Besides the fields, every per-column cache is reset, so the next initFields rebuilds the column
// mapping from nothing.
void Dataset::clearFields()
{
    if (isOpen()) {
        qWarning("Dataset %s: fields cannot be cleared while open", qPrintable(m_name));
        return;
    }
    m_fields.clear();
    m_columnNames.clear();
    m_columnList.clear();
    m_quotedColumns.clear();
    m_sourceColumn.clear();
    m_inferType.clear();
    m_columnCount = 0;
    m_defaultFields = false;
    reindexFields();
    emit fieldsChanged();
}

// An out-of-range index yields the placeholder field, named for example "#7" for field(7) with
// three fields, unless a field really bears that name.
Field &Dataset::field(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        return fieldByName(QStringLiteral("#%1").arg(index));
    return *m_fields[index];
}

Field *Dataset::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[i].get();
}

// Misses all share one lazily made field with no dataset. Its name is overwritten on each miss, so
// a reference kept from an earlier miss shows the latest missed name.
Field &Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    if (!m_invalidField)
        m_invalidField.reset(new Field(nullptr, FieldKind::Data, QString()));
    m_invalidField->m_name = name;
    return *m_invalidField;
}

// The exact spelling is tried first. Otherwise " [Amount] " is trimmed, unbracketed and
// lower-cased to "amount". Returns -1 when nothing matches.
int Dataset::fieldIndex(const QString &name) const
{
    const auto exact = m_fieldByExactName.constFind(name);
    if (exact != m_fieldByExactName.cend())
        return *exact;
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')))
        key = key.mid(1, key.size() - 2).trimmed();
    return m_fieldByName.value(key.toLower(), -1);
}

// The pointers stay owned by the dataset.
QList<Field *> Dataset::fields() const
{
    QList<Field *> list;
    list.reserve(int(m_fields.size()));
    for (const auto &f : m_fields)
        list.append(f.get());
    return list;
}

QList<Field *> Dataset::visibleFields() const
{
    QList<Field *> list;
    for (const auto &f : m_fields) {
        if (f->isVisible())
            list.append(f.get());
    }
    return list;
}

// Listed names come first in the given order, and unknown or repeated names are skipped. The rest
// keep their relative order, so fields A,B,C,D with names ["c","x","a","C"] become C,A,B,D.
void Dataset::setFieldOrder(const QStringList &names)
{
    std::vector<int> order;
    for (const QString &name : names) {
        const int i = fieldIndex(name);
        if (i >= 0 && std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    }
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    }
    std::vector<std::unique_ptr<Field>> ordered;
    for (int i : order)
        ordered.push_back(std::move(m_fields[i]));
    m_fields = std::move(ordered);
    reindexFields();
    emit fieldsChanged();
}

// Columns come from one of three sources: a row source (when the dataset is not a table), the
// table's schema, or a prepared query statement.
DatasetError Dataset::initFields()
{
    ConnectionBackend *backend = m_db.backend();
    if (!backend)
        return DatasetError(DatasetError::Code::State, QStringLiteral("数据库没有打开，不能读取“%1”的字段。").arg(m_name));

    QList<TableColumn> columns;
    if (m_rowSource && m_kind != Kind::Table) {
        for (const SourceColumn &c : std::as_const(m_sourceColumns))
            columns.append({c.name, c.type, false});
    } else if (m_kind == Kind::Table) {
        if (m_table.isEmpty())
            return DatasetError(DatasetError::Code::Definition, QStringLiteral("数据集“%1”没有指定数据表。").arg(m_name));
        DbError error;
        const QList<ConnectionBackend::Column> info = backend->tableInfo(m_table, &error);
        if (error.failed())
            return DatasetError(DatasetError::Code::Database, error.text, error.toSqlError());
        for (const ConnectionBackend::Column &c : info)
            columns.append({c.name, c.declaredType, c.inKey});
        // An empty schema answer is taken as a missing table.
        if (columns.isEmpty())
            return DatasetError(DatasetError::Code::Definition, QStringLiteral("数据表“%1”不存在。").arg(m_table));
    } else {
        if (m_sql.trimmed().isEmpty())
            return DatasetError(DatasetError::Code::Definition, QStringLiteral("数据集“%1”没有查询语句。").arg(m_name));
        // The statement is only prepared here, for its column names and declared types; it is not
        // stepped.
        SqlStatement st(m_db, m_sql);
        if (!st.ok())
            return DatasetError(DatasetError::Code::Database,
                                QStringLiteral("查询“%1”有误：%2").arg(m_name, st.error().databaseText()), st.error());
        for (int i = 0; i < st.columnCount(); ++i)
            columns.append({st.columnName(i), st.declaredType(i), false});
    }
    // Case-insensitive match; the first column with that name wins.
    auto columnIndex = [&columns](const QString &name) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };

    bool anyDeclared = false;
    for (const auto &f : m_fields)
        anyDeclared = anyDeclared || (f->isData() && f->m_declared);

    // Declared data fields decide the column set. Lookup and calculated fields are always kept.
    if (anyDeclared) {
        // Only the named columns are read: drop default fields left from an earlier open.
        std::vector<std::unique_ptr<Field>> kept;
        for (auto &f : m_fields) {
            if (!f->isData() || f->m_declared)
                kept.push_back(std::move(f));
        }
        m_fields = std::move(kept);
        m_defaultFields = false;
    } else {
        // Every column (but the excluded ones) becomes a field ahead of the declared lookups
        // and calculations; fields of an earlier open keep their settings.
        std::vector<std::unique_ptr<Field>> defaults;
        // Columns are visited in source order. A data field of the same name from an earlier open
        // is moved into place, leaving a null slot behind; hence the null checks at the reuse and
        // lookup/calculated passes.
        for (const TableColumn &c : columns) {
            if (m_excluded.contains(c.name, Qt::CaseInsensitive))
                continue;
            std::unique_ptr<Field> f;
            for (auto &existing : m_fields) {
                if (existing && existing->isData() && existing->name().compare(c.name, Qt::CaseInsensitive) == 0) {
                    f = std::move(existing);
                    break;
                }
            }
            if (!f)
                f.reset(new Field(this, FieldKind::Data, c.name));
            defaults.push_back(std::move(f));
        }
        // Lookup and calculated fields go after the data fields. Leftover data fields matching no
        // column are destroyed when m_fields is replaced.
        for (auto &f : m_fields) {
            if (f && !f->isData())
                defaults.push_back(std::move(f));
        }
        m_fields = std::move(defaults);
        m_defaultFields = true;
    }

    m_columnNames.clear();
    m_sourceColumn.clear();
    m_inferType.clear();

    // m_column is the field's position among the stored columns, and m_sourceColumn maps it back
    // to the source column. Declaring "price","id" over columns id,name,price stores price at 0
    // (from source 2) and id at 1 (from source 0).
    for (auto &f : m_fields) {
        if (!f->isData())
            continue;
        const int ci = columnIndex(f->name());
        // A declared column the source lacks ends the call with an error after the field list has
        // already been rebuilt.
        if (ci < 0) {
            return DatasetError(DatasetError::Code::Definition,
                                QStringLiteral("“%1”没有字段“%2”。").arg(m_kind == Kind::Table ? m_table : m_name, f->name()));
        }
        const TableColumn &c = columns[ci];
        f->m_column = int(m_columnNames.size());
        f->m_declaredType = c.type;
        // An explicitly set type is kept, and so is any non-zero maximum length.
        if (!f->m_typeExplicit)
            f->m_dataType = typeFromDeclaration(c.type);
        if (f->m_maxLength == 0)
            f->m_maxLength = lengthFromDeclaration(c.type);
        m_columnNames.append(c.name);
        m_sourceColumn.append(ci);
        // Query columns without a declared type (expressions, for example) are flagged here, and
        // load types them from their first non-null value.
        m_inferType.append(c.type.isEmpty() && !f->m_typeExplicit && m_kind != Kind::Table);
    }
    m_columnCount = int(m_columnNames.size());
    // Names are quoted as the connection's engine reads them: the set may be another now.
    m_columnList.clear();
    // These caches are cleared so columnList, quotedColumns, quotedTable and rowKey rebuild them
    // lazily from the new columns.
    m_quotedColumns.clear();
    m_quotedTable.clear();
    m_rowKey.clear();
    // A lookup shows its result field's type (a float lookup takes the number format).
    for (auto &f : m_fields) {
        if (!f->isLookup() || f->m_typeExplicit || !f->m_lookupDataset)
            continue;
        Dataset *source = f->m_lookupDataset;
        // A lookup dataset not yet initialised is initialised here so its result field has a type;
        // a self-lookup uses the types set just above.
        if (source != this && source->m_columnNames.isEmpty()) // its fields are not typed yet
            source->initFields();
        if (Field *result = source->findField(f->m_lookupResultField))
            f->m_dataType = result->dataType();
    }
    // Reindexing after all the moves also rebinds sort keys and the filter to the new positions.
    reindexFields();

    emit fieldsChanged();
    return {};
}

} // namespace hemu
