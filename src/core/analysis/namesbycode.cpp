/*
 * Looks up display texts for numeric codes and adds them as columns to result rows. A NamesByCode
 * holds an SQL template and a column count: two for goods (description and unit), one for
 * customers (name). read runs the template in batches over the sorted, distinct codes. It stores
 * each code's texts one after another in a vector, with the index of the first kept per code in a
 * map. addTo then appends one code's texts to a row. read must come before addTo, and each read
 * replaces the previous results.
 */
#include "core/analysis/namesbycode.h"

#include "core/db/database.h"
#include "core/db/sqlstatement.h"

#include <algorithm>

namespace hemu {

namespace {

/// Codes bound to one statement: the list is padded with its last code, so that every read
/// runs the same statement text, parsed once per connection.
constexpr int kCodesPerRead = 500;

QString codeList()
{
    QString list = QStringLiteral("?");
    // Builds kCodesPerRead placeholders, one per bound code, for the IN list.
    for (int i = 1; i < kCodesPerRead; ++i)
        list += QStringLiteral(",?");
    return list;
}

} // namespace

NamesByCode::NamesByCode(const char *sql, int columns)
    : m_sql(sql)
    , m_columns(columns)
{
}

NamesByCode NamesByCode::goods()
{
    return NamesByCode("SELECT g.GoodID, g.Description, u.Unit FROM Goods g LEFT JOIN Units u ON u.UnitID = g.UnitID "
                       "WHERE g.GoodID IN (%1)",
                       2);
}

NamesByCode NamesByCode::customers()
{
    return NamesByCode("SELECT CustID, CustName FROM Customers WHERE CustID IN (%1)", 1);
}

DatasetError NamesByCode::read(Database &db, std::vector<qint64> codes)
{
    m_first.clear();
    m_texts.clear();
    // Sorting and dropping duplicates makes each code fetched once and each batch a contiguous run
    // of codes.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    m_first.reserve(qsizetype(codes.size()));
    const QString sql = QString::fromLatin1(m_sql).arg(codeList());
    // With 1203 codes, the batches start at 0, 500 and 1000. The last one binds codes 1000 to 1202
    // and repeats code 1202 in its remaining 297 slots. With no codes the loop never runs, so no
    // query is made.
    for (size_t from = 0; from < codes.size(); from += kCodesPerRead) {
        SqlStatement st(db, sql);
        for (int i = 0; i < kCodesPerRead; ++i)
            st.bind(i + 1, codes[std::min(from + size_t(i), codes.size() - 1)]);
        // A statement that failed to prepare is handled as a failed step and reported below.
        SqlStatement::Step step = st.ok() ? st.step() : SqlStatement::Step::Error;
        for (; step == SqlStatement::Step::Row; step = st.step()) {
            // Column 0 is the code. The map keeps where this row's texts begin in m_texts.
            m_first.insert(st.integer(0), qsizetype(m_texts.size()));
            for (int c = 1; c <= m_columns; ++c) {
                const Cell &cell = st.cell(c);
                m_texts.push_back(cell.isNull() ? Text{} : Text{cell.toUtf8(), false});
            }
        }
        // An error ends read with the texts of earlier batches still stored.
        if (step != SqlStatement::Step::Done)
            return DatasetError(DatasetError::Code::Database, QStringLiteral("读取名称失败：%1").arg(st.error().databaseText()),
                                st.error());
    }
    return {};
}

void NamesByCode::addTo(RowValues::Builder &row, qint64 code) const
{
    const auto found = m_first.constFind(code);
    for (int c = 0; c < m_columns; ++c) {
        // A code whose texts begin at index 6 has its description at 6 and its unit at 7. Codes
        // not found get a null for each column.
        const Text *text = found == m_first.cend() ? nullptr : &m_texts[size_t(*found + c)];
        if (!text || text->isNull)
            row.addNull();
        else
            row.addText(text->bytes.constData(), int(text->bytes.size()));
    }
}

} // namespace hemu
