/*
 * Owns the connection to one account set. A SQLite file is opened through Qt's QSQLITE driver
 * after it is vetted, and its raw handle is wrapped in a SqliteConnection. A server set gets a
 * backend connection that QtSql reaches through a BackendSqlDriver. Prepared statements are cached
 * and lent to one caller at a time, and transaction control runs through them. Write transactions
 * nest as savepoints, each level with its own rollback handlers, and some work is held until the
 * outermost level ends. Transaction and ReadTransaction are scoped guards over these calls.
 */
#include "core/db/database.h"

#include "core/db/accountsetformat.h"
#include "core/db/backenddriver.h"
#include "core/db/pg/serverset.h"
#include "core/db/refusals.h"
#include "core/db/serverlink.h"
#include "core/db/sqlite/sqliteconnection.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <utility>

namespace hemu {

namespace {
// Numbers the Qt connection names of unnamed Databases; atomic, so Databases built on different
// threads get distinct names.
QAtomicInt connectionCounter;

QString probeText(ProbeResult r)
{
    switch (r) {
    case ProbeResult::Ok: return {};
    case ProbeResult::Missing: return QStringLiteral("文件不存在。");
    case ProbeResult::Unreadable: return QStringLiteral("文件无法读取。");
    case ProbeResult::NotSqlite: return QStringLiteral("不是套帐文件。");
    case ProbeResult::ForeignSqlite: return QStringLiteral("不是本系统的套帐文件。");
    case ProbeResult::NewerSchema: return QStringLiteral("套帐文件版本高于本程序。");
    case ProbeResult::Truncated: return QStringLiteral("套帐文件不完整。");
    }
    return {};
}

// Tables every account set has and the login reads: a file with our marks but without them
// is some other file.
const char *const requiredTables[] = {"psd", "Employees", "UserRoles", "UserInfo", "Goods", "GoodsInCusts"};

enum class SchemaVerdict { Ours, Foreign, Unreadable };

// One query counts how many of the required tables exist in sqlite_master. Only a count equal to
// the list size (six) is Ours, and a failed prepare or step, as on a damaged file, is Unreadable.
SchemaVerdict readSchema(ConnectionBackend &backend)
{
    QByteArray names;
    for (const char *t : requiredTables)
        names += (names.isEmpty() ? "'" : ",'") + QByteArray(t) + "'";
    const QByteArray sql = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (" + names + ")";
    DbError error;
    std::unique_ptr<StatementBackend> st = backend.prepare(sql, &error);
    QVector<Cell> cells;
    if (!st || st->step(cells) != StatementBackend::Step::Row)
        return SchemaVerdict::Unreadable;
    return cells[0].toInteger() == qint64(std::size(requiredTables)) ? SchemaVerdict::Ours : SchemaVerdict::Foreign;
}
} // namespace

Database::Database(const QString &name)
    : m_name(name.isEmpty() ? QStringLiteral("hemu-%1").arg(connectionCounter.fetchAndAddRelaxed(1)) : name)
{
}

Database::~Database()
{
    close();
}

// Any set already open is closed first. refuse records the message and closes again, so a
// half-opened connection never lingers.
bool Database::open(const QString &path, QString *error)
{
    close();
    auto refuse = [&](const QString &text) {
        if (error)
            *error = text;
        close();
        return false;
    };
    if (ServerLink::isLink(path))
        return openServerSet(path, error);
    const ProbeResult probe = probeAccountSet(path);
    if (probe != ProbeResult::Ok)
        return refuse(probeText(probe));
    // SQLite replays a log or journal it finds beside the file as it opens it: judge them first.
    const QString leftover = foreignLeftover(path);
    if (!leftover.isEmpty())
        return refuse(QStringLiteral("套帐文件旁的 %1 不属于本套帐，请先将它移走。").arg(leftover));
    // SQLite opens a set whose shared-memory file it cannot use for reading only, and every
    // write then fails without a reason the user could act on.
    const QFileInfo shm(path + QStringLiteral("-shm"));
    if (shm.exists() && !(shm.isFile() && shm.isReadable() && shm.isWritable()))
        return refuse(SqliteConnection::unusableShmText(path));
    bool connected = false;
    QString connectError;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Waits up to 10000 ms (10 s) for another program's lock before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        connected = db.open();
        if (!connected)
            connectError = db.lastError().text();
    }
    sqlite3 *raw = nullptr;
    if (connected) {
        // The QSQLITE driver hands out its sqlite3 pointer under the type name "sqlite3*".
        // Anything else leaves raw null, and the open is refused.
        const QVariant v = sql().driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            raw = *static_cast<sqlite3 *const *>(v.constData());
    }
    if (!raw)
        return refuse(SqliteConnection::openFailureText(path, nullptr, connectError));
    // m_backend owns the wrapper, and m_sqlite keeps a typed pointer for SQLite-only calls such as
    // handle() and totalChanges().
    auto connection = std::make_unique<SqliteConnection>(raw);
    m_sqlite = connection.get();
    m_backend = std::move(connection);
    m_path = path;
    // Read the schema before changing anything: a damaged or foreign file fails here untouched.
    SchemaVerdict verdict = readSchema(*m_backend);
    if (verdict != SchemaVerdict::Ours)
        return refuse(verdict == SchemaVerdict::Foreign ? probeText(ProbeResult::ForeignSqlite)
                                                        : SqliteConnection::openFailureText(path, raw));
    // These run only after the schema is confirmed, because switching to WAL writes to the file.
    const char *pragmas[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "PRAGMA foreign_keys=OFF",
    };
    for (const char *p : pragmas) {
        if (!m_backend->execute(p, nullptr))
            return refuse(SqliteConnection::openFailureText(path, raw));
    }
    return true;
}

bool Database::openServerSet(const QString &path, QString *error)
{
    std::unique_ptr<pg::PgConnection> connection = pg::openServerSet(path, error);
    if (!connection)
        return false;
    m_backend = std::move(connection);
    m_path = path;
    // QtSql's queries run on the same connection, through a driver over it; the Qt
    // connection owns the driver, the connection stays ours.
    auto driver = new BackendSqlDriver(m_backend.get());
    // The driver is built here so that QtSql queries run on m_backend. Its failure handler sends
    // their failures to noticeFailure, as the Database's own statements do.
    driver->setFailureHandler([this] { noticeFailure(); });
    m_driver = driver;
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        close();
        return false;
    }
    // A false return, on an engine without the setting, is ignored.
    setBusyTimeout(10000);
    return true;
}

// Nothing happens when the name was never registered, so repeated closes and the destructor do no
// harm. Statements and driver queries end before the backend is destroyed, and the backend goes
// before the Qt connection closes the handle beneath it. All transaction and integrity state is
// reset last.
void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    finalizeStatements(); // SQLite does not close a connection with a live statement
    if (m_driver)
        m_driver->detach(); // its queries end before the connection under them
    m_driver = nullptr;
    m_backend.reset();
    m_sqlite = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_path.clear();
    m_depth = 0;
    m_reading = false;
    m_soundness = Soundness::Unchecked;
    m_integrityDetail.clear();
    m_rollbackHandlers.clear();
    m_afterTransaction.clear();
    m_lossNoticed = false;
}

// Reports a lost connection at most once per open: m_lossNoticed is set before the handler runs,
// and only close() clears it.
void Database::noticeFailure() const
{
    if (m_lossNoticed || !connectionLost())
        return;
    m_lossNoticed = true;
    if (m_connectionLostHandler)
        m_connectionLostHandler();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_name, false);
}

sqlite3 *Database::handle() const
{
    return m_sqlite ? m_sqlite->handle() : nullptr;
}

DbError Database::closedError()
{
    DbError error;
    error.kind = DbError::Kind::Other;
    error.text = QStringLiteral("数据库没有打开。");
    return error;
}

QString Database::quoteIdentifier(const QString &name) const
{
    return m_backend ? m_backend->quoteIdentifier(name) : quotedIdentifier(name);
}

// Lends the cached statement for this SQL text to one caller at a time, who must hand it back
// through returnStatement. nullptr tells the caller to prepare its own, as happens when the set is
// closed, the cache already holds 512, preparing fails, or the same text is already lent.
StatementBackend *Database::leaseStatement(const QByteArray &sql)
{
    StatementBackend *kept = m_statements.value(sql, nullptr);
    if (!kept) {
        // Statements built at run time must not pile up; none is ever dropped before the close,
        // since a caller may still hold one.
        if (!m_backend || m_statements.size() >= 512)
            return nullptr;
        // No error wanted: the caller then prepares its own and reports that one's error.
        kept = m_backend->prepareKept(sql, nullptr).release();
        if (!kept)
            return nullptr;
        m_statements.insert(sql, kept);
    } else if (m_lent.contains(kept)) {
        // A rule running a statement while another reads with the same text.
        return nullptr;
    }
    m_lent.insert(kept);
    return kept;
}

void Database::returnStatement(StatementBackend *statement)
{
    // One lent before the connection closed is gone with it.
    if (!m_lent.remove(statement))
        return;
    // The reset and cleared bindings leave the statement ready for its next lease. A statement not
    // in m_lent is left untouched.
    statement->reset();
    statement->clearBindings();
}

namespace {

/// The one integer a PRAGMA returns; -1 when it cannot be read.
qint64 pragmaValue(Database &db, const QByteArray &sql)
{
    // This also gives -1 when no statement could be leased.
    StatementBackend *st = db.leaseStatement(sql);
    if (!st)
        return -1;
    QVector<Cell> cells;
    const qint64 value = st->step(cells) == StatementBackend::Step::Row ? cells[0].toInteger() : -1;
    db.returnStatement(st);
    return value;
}

} // namespace

Database::ContentStamp Database::contentStamp()
{
    if (!m_sqlite || m_depth > 0 || m_reading)
        return {};
    ContentStamp stamp;
    stamp.dataVersion = pragmaValue(*this, QByteArrayLiteral("PRAGMA data_version"));
    stamp.schemaVersion = pragmaValue(*this, QByteArrayLiteral("PRAGMA schema_version"));
    stamp.ownChanges = stamp.dataVersion < 0 || stamp.schemaVersion < 0 ? -1 : m_sqlite->totalChanges();
    return stamp;
}

void Database::finalizeStatements()
{
    qDeleteAll(m_statements);
    m_statements.clear();
    m_lent.clear();
}

QSqlQuery Database::query(const QString &text, const QVariantList &params) const
{
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    // A failed prepare returns the query with lastError set, which exec and scalar check before
    // running. Parameters bind by position from 0.
    if (!q.prepare(text))
        return q;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    return q;
}

bool Database::exec(const QString &text, const QVariantList &params, QSqlError *error) const
{
    QSqlQuery q = query(text, params);
    if (q.lastError().isValid() || !q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    return true;
}

QVariant Database::scalar(const QString &text, const QVariantList &params) const
{
    QSqlQuery q = query(text, params);
    if (q.lastError().isValid() || !q.exec() || !q.next())
        return {};
    return q.value(0);
}

bool Database::setBusyTimeout(int milliseconds)
{
    return m_backend && m_backend->setBusyTimeout(milliseconds);
}

bool Database::control(const QString &text)
{
    // Every user action begins and ends a transaction: these few texts stay prepared.
    const QByteArray utf8 = text.toUtf8();
    // Leasing keeps transaction texts prepared once. When no statement can be leased, a one-off
    // execute runs instead, or closedError is used when there is no backend.
    StatementBackend *st = leaseStatement(utf8);
    if (!st) {
        DbError error = m_backend ? DbError() : closedError();
        const bool ok = m_backend && m_backend->execute(utf8, &error);
        if (!ok) {
            setLastError(error);
            noticeFailure();
        }
        return ok;
    }
    QVector<Cell> cells;
    StatementBackend::Step step;
    // Steps on to Done, discarding any rows; anything else counts as failure and is recorded
    // before noticeFailure checks for a lost connection.
    while ((step = st->step(cells)) == StatementBackend::Step::Row) {
    }
    const bool ok = step == StatementBackend::Step::Done;
    if (!ok)
        setLastError(st->error());
    returnStatement(st);
    if (!ok)
        noticeFailure();
    return ok;
}

QSqlError Database::lastError() const
{
    // An error this class recorded wins over the Qt connection's; begin() clears it.
    return m_lastError.isValid() ? m_lastError : sql().lastError();
}

// The result is cached until close(). Only a SQLite file is checked; a server set counts as sound.
// A check that failed for another reason leaves Unchecked, so the next call tries again.
Database::Soundness Database::checkIntegrity()
{
    if (m_soundness == Soundness::Unchecked) {
        if (m_sqlite)
            checkFileStructure();
        else if (m_backend)
            m_soundness = Soundness::Sound; // a server keeps its own storage sound
    }
    return m_soundness;
}

void Database::checkFileStructure()
{
    DbError error;
    // quick_check(1) stops at the first problem, so the first row is either "ok" or that problem's
    // text.
    std::unique_ptr<StatementBackend> st = m_backend->prepare("PRAGMA quick_check(1)", &error);
    QVector<Cell> cells;
    const StatementBackend::Step step = st ? st->step(cells) : StatementBackend::Step::Error;
    if (step == StatementBackend::Step::Row) {
        const QByteArrayView first = cells[0].bytes();
        m_soundness = first == "ok" ? Soundness::Sound : Soundness::Damaged;
        if (m_soundness == Soundness::Damaged)
            m_integrityDetail = QString::fromUtf8(first);
        return;
    }
    if (st)
        error = st->error();
    if (error.kind == DbError::Kind::Damaged) {
        m_soundness = Soundness::Damaged;
        m_integrityDetail = error.text;
    } else {
        setLastError(error);
    }
}

bool Database::soundForWriting()
{
    if (checkIntegrity() == Soundness::Damaged)
    {
        DbError damaged;
        damaged.kind = DbError::Kind::Damaged;
        damaged.engine = m_backend ? m_backend->engine() : DbError::Engine::None;
        damaged.text = damagedText();
        setLastError(damaged);
    }
    // Unchecked also refuses writing, with the failed check's error left as the last error.
    return m_soundness == Soundness::Sound;
}

bool Database::begin()
{
    m_lastError = QSqlError();
    // Only the outermost level checks soundness and opens the engine's write transaction. Deeper
    // levels open savepoints named by depth: at depth 1 this opens sp1, at depth 2 sp2.
    if (m_depth == 0 && !soundForWriting())
        return false;
    const QString text = m_depth == 0 ? QString::fromUtf8(m_backend->beginWriteText())
                                      : QStringLiteral("SAVEPOINT sp%1").arg(m_depth);
    if (!control(text))
        return false;
    ++m_depth;
    m_rollbackHandlers.append(QList<std::function<void()>>());
    return true;
}

bool Database::commit()
{
    if (m_depth <= 0)
        return false;
    // At depth 2, this releases sp1. If it fails, depth is unchanged and the caller must roll
    // back.
    const QString text = m_depth == 1 ? QStringLiteral("COMMIT")
                                      : QStringLiteral("RELEASE sp%1").arg(m_depth - 1);
    if (!control(text))
        return false;
    --m_depth;
    // A released savepoint's changes now belong to the enclosing transaction.
    QList<std::function<void()>> handlers = m_rollbackHandlers.takeLast();
    // A released savepoint's handlers move into the enclosing level, so a later rollback of the
    // outer transaction still runs them.
    if (!m_rollbackHandlers.isEmpty())
        m_rollbackHandlers.last().append(handlers);
    if (m_depth == 0)
        transactionEnded();
    return true;
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1) {
        control(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO leaves the savepoint open, so RELEASE follows to drop it.
        control(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth - 1));
        control(QStringLiteral("RELEASE sp%1").arg(m_depth - 1));
    }
    // Depth drops and the handlers run newest first even if the SQL failed, since control's
    // results are not checked.
    --m_depth;
    const QList<std::function<void()>> handlers = m_rollbackHandlers.takeLast();
    for (auto it = handlers.crbegin(); it != handlers.crend(); ++it)
        (*it)();
    if (m_depth == 0)
        transactionEnded();
}

void Database::afterTransaction(std::function<void()> work)
{
    // Outside a transaction the work runs at once; otherwise it waits for the outermost commit or
    // rollback.
    if (m_depth == 0)
        work();
    else
        m_afterTransaction.append(std::move(work));
}

void Database::transactionEnded()
{
    // Taken first: the work may open a transaction of its own.
    const QList<std::function<void()>> pending = std::exchange(m_afterTransaction, {});
    for (const auto &work : pending)
        work();
}

void Database::onRollback(std::function<void()> undo)
{
    // Ignored outside a transaction, where there is nothing to undo.
    if (m_depth > 0 && !m_rollbackHandlers.isEmpty())
        m_rollbackHandlers.last().append(std::move(undo));
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    // m_active records whether begin succeeded; the destructor rolls back any level not committed.
    m_active = m_db.begin();
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // A failed commit leaves the level open, so it is rolled back here at once.
    if (!m_db.commit()) {
        m_db.rollback();
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (m_active)
        m_db.rollback();
    m_active = false;
}

ReadTransaction::ReadTransaction(Database &db)
    : m_db(db)
{
    // Inside a write or read transaction nothing new begins, and m_ok only reports whether the set
    // is open. Only the guard that began the read ends it.
    if (m_db.m_depth > 0 || m_db.m_reading) {
        m_ok = m_db.isOpen();
        return;
    }
    // A deferred transaction takes its snapshot at the first read and no lock beyond it.
    m_began = m_ok = m_db.m_backend && m_db.control(QString::fromUtf8(m_db.m_backend->beginReadText()));
    m_db.m_reading = m_began;
}

ReadTransaction::~ReadTransaction()
{
    if (!m_began)
        return;
    // If COMMIT fails, ROLLBACK ends the read instead. m_reading is cleared either way.
    if (!m_db.control(QStringLiteral("COMMIT")))
        m_db.control(QStringLiteral("ROLLBACK"));
    m_db.m_reading = false;
}

} // namespace hemu
