/*
 * Wraps one prepared SQLite statement: the constructor prepares it, bind() and step() run it, and
 * each failure records a result code and message that error() reports. A statement that failed to
 * prepare still exists as an object; each call on it then does nothing or reports Error. step()
 * fills cells with pointers into SQLite's buffers, so they must be read before the next step(),
 * reset() or destruction.
 */
#include "core/db/sqlite/sqlitestatement.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace hemu {

SqliteStatement::SqliteStatement(sqlite3 *db, const QByteArray &sql, bool persistent)
    : m_db(db)
{
    if (!db) {
        m_rc = SQLITE_MISUSE;
        m_message = QStringLiteral("no connection");
        return;
    }
    // The byte length spares SQLite a scan for a terminator; the persistent flag marks a statement
    // to be kept and reused.
    const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        // finalize accepts null; m_stmt is cleared so every later call sees an unprepared
        // statement.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::fail(int rc)
{
    m_rc = rc;
    // The extended code says more than the one step() returns (SQLITE_BUSY_SNAPSHOT...).
    if (m_db) {
        const int extended = sqlite3_extended_errcode(m_db);
        // The extended code replaces rc only when their primary codes match: step() returning
        // SQLITE_BUSY while the handle holds SQLITE_BUSY_SNAPSHOT keeps the latter.
        if ((extended & 0xff) == (rc & 0xff))
            m_rc = extended;
        m_message = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
}

bool SqliteStatement::bind(int index, const QVariant &v)
{
    if (!m_stmt)
        return false;
    int rc = SQLITE_OK;
    // An invalid or null QVariant binds SQL NULL whatever its type.
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            // Every integer type binds as a 64-bit integer; bool binds as 0 or 1.
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            // Dates bind as ISO text and date-times as "yyyy-MM-dd HH:mm:ss" text without a zone,
            // so both compare as text in time order.
            rc = bindText(index, v.toDate().toString(Qt::ISODate));
            break;
        case QMetaType::QDateTime:
            rc = bindText(index, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            break;
        default:
            // Any other type, QString included, binds as the UTF-8 text of toString().
            rc = bindText(index, v.toString());
            break;
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
    return rc == SQLITE_OK;
}

int SqliteStatement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed on return.
    return sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::parameterCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

QString SqliteStatement::parameterName(int index) const
{
    const char *name = m_stmt ? sqlite3_bind_parameter_name(m_stmt, index) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

StatementBackend::Step SqliteStatement::step(QVector<Cell> &cells)
{
    if (!m_stmt)
        return Step::Error;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) {
        m_rc = rc;
        return Step::Done;
    }
    if (rc != SQLITE_ROW) {
        fail(rc);
        return Step::Error;
    }
    m_rc = rc;
    const int count = sqlite3_data_count(m_stmt);
    // Resized only when the column count differs, so a vector reused across rows keeps its
    // storage.
    if (cells.size() != count)
        cells.resize(count);
    Cell *cell = cells.data();
    for (int i = 0; i < count; ++i, ++cell) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            cell->type = Cell::Type::Integer;
            cell->integer = sqlite3_column_int64(m_stmt, i);
            break;
        case SQLITE_FLOAT:
            cell->type = Cell::Type::Real;
            cell->real = sqlite3_column_double(m_stmt, i);
            break;
        case SQLITE_TEXT:
            cell->type = Cell::Type::Text;
            // The pointer is taken before the byte count, so the count is that of the UTF-8 text.
            cell->data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            cell->size = sqlite3_column_bytes(m_stmt, i);
            break;
        case SQLITE_BLOB:
            // A zero-length blob has no data pointer: it reads as a null byte array.
            cell->type = Cell::Type::Blob;
            cell->data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
            cell->size = sqlite3_column_bytes(m_stmt, i);
            break;
        default:
            cell->type = Cell::Type::Null;
            break;
        }
    }
    return Step::Row;
}

void SqliteStatement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void SqliteStatement::clearBindings()
{
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString SqliteStatement::columnName(int column) const
{
    const char *name = m_stmt ? sqlite3_column_name(m_stmt, column) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QString SqliteStatement::declaredType(int column) const
{
    const char *decl = m_stmt ? sqlite3_column_decltype(m_stmt, column) : nullptr;
    return decl ? QString::fromUtf8(decl) : QString();
}

DbError SqliteStatement::error() const
{
    // ROW and DONE are left in m_rc by successful steps, so they give an empty error.
    if (m_rc == SQLITE_OK || m_rc == SQLITE_ROW || m_rc == SQLITE_DONE)
        return {};
    return DbError::fromSqlite(m_rc, m_message);
}

} // namespace hemu
