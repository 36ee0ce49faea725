// Copies and maintenance of the open set on either engine: the automatic backup and "New" are
// consistent account-set files, compaction runs through the one command, a server set is never
// overwritten by a restore, and a lost server connection closes the set with nothing committed lost.
#include "core/backup/backupstore.h"
#include "core/data/basedata.h"
#include "core/data/billguard.h"
#include "core/db/database.h"
#include "core/db/dberror.h"
#include "core/db/pg/pgconnection.h"
#include "core/db/serverlink.h"
#include "core/db/sqlite/sqlitefiles.h"
#include "core/db/sqlstatement.h"
#include "core/filechooser.h"
#include "core/prompter.h"
#include "core/shell/accountsetshell.h"
#include "support/books.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

using namespace hemu;
using test::TempAccountSet;

namespace {

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
}

bool addGoods(Database &db, int id)
{
    return db.exec(QStringLiteral("INSERT INTO Goods(GoodID, Description, UnitID, CataID) VALUES (?, ?, 1, 1)"),
                   {id, QStringLiteral("货品%1").arg(id)});
}

/// Goods rows in the account-set file at `path`, read without changing a byte of it.
int goodsInFile(const QString &path)
{
    return int(SqliteFiles::readInteger(path, "SELECT count(*) FROM Goods"));
}

/// Goods rows in the account set at `path` (a file or a link), read through a connection of its own.
int goodsIn(const QString &path)
{
    Database db;
    if (!db.open(path))
        return -1;
    const QVariant n = db.scalar(QStringLiteral("SELECT count(*) FROM Goods"));
    return n.isValid() ? n.toInt() : -1;
}

/// A second connection to the server set behind `link`, for what the program itself never does.
std::unique_ptr<pg::PgConnection> adminConnection(const QString &link)
{
    const std::optional<ServerLink> l = ServerLink::read(link);
    DbError error;
    auto connection = l ? pg::PgConnection::open(l->conninfo(), &error) : nullptr;
    if (!connection)
        qWarning("cannot connect: %s", qPrintable(error.text));
    return connection;
}

/// Ends, from `admin`, every other connection to its database (the program's own); true when
/// it ended at least one.
bool terminateOthers(pg::PgConnection &admin)
{
    DbError error;
    auto st = admin.prepare("SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity "
                            "WHERE datname = current_database() AND pid <> pg_backend_pid()",
                            &error);
    QVector<Cell> cells;
    return st && st->step(cells) == StatementBackend::Step::Row && cells[0].toInteger() >= 1;
}

/// The program's modules on one set, with the shell's commands, as after a login.
struct Shell
{
    explicit Shell(const QString &path)
    {
        QString error;
        if (!base.MyADOCnn().open(path, &error))
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error));
        base.user() = CurrentUser{1, 0, QStringLiteral("管理员"), QStringLiteral("系统管理员")};
        shell.AccSetFileName = path;
        shell.AccSetOpen = true;
    }
    Database &db() { return base.MyADOCnn(); }

    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    NullProgress busy;
    BaseData base{prompter};
    AccountSetShell shell{base, prompter, files, busy};
};

} // namespace

class TestSetCopies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void backupsAreCheckedSnapshotsKeptOnlyWhenChanged();
    void newWritesTheOpenSetAsAFile();
    void compactRunsThroughTheOneCommand();
    void compactByARoleThatDoesNotOwnTheSetIsRefused();
    void restoreNeverOverwritesAServerSet();
    void lostConnectionClosesTheSetAndKeepsWhatWasCommitted_data();
    void lostConnectionClosesTheSetAndKeepsWhatWasCommitted();
    void lostConnectionWhilePostingABillLineWritesNothingOfIt();
    void serverStoppedUnderTheOpenSetClosesIt();

private:
    QTemporaryDir m_settings;
};

void TestSetCopies::initTestCase()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestSetCopies::backupsAreCheckedSnapshotsKeptOnlyWhenChanged()
{
    TempAccountSet set;
    Database db;
    QVERIFY(db.open(set.path()));
    QVERIFY(addGoods(db, 1));
    BackupStore store(set.path());
    const BackupStore::Result first = store.backUp(db, at("2026-12-01 08:00"));
    QCOMPARE(first.outcome, BackupStore::Outcome::Made);
    // Whatever the set is kept in, its backup is a sound account-set file of its own.
    QVERIFY(!ServerLink::isLink(first.path));
    QVERIFY(BackupStore::isSound(first.path));
    QCOMPARE(goodsInFile(first.path), 1);

    // Nothing written since: the new snapshot holds what the newest backup holds.
    QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Goods")).isValid());
    QCOMPARE(store.backUp(db, at("2026-12-01 09:00")).outcome, BackupStore::Outcome::Unchanged);
    // A row another program wrote is a change.
    {
        Database other;
        QVERIFY(other.open(set.path()));
        QVERIFY(addGoods(other, 2));
    }
    const BackupStore::Result second = store.backUp(db, at("2026-12-01 10:00"));
    QCOMPARE(second.outcome, BackupStore::Outcome::Made);
    QCOMPARE(goodsInFile(second.path), 2);
    QCOMPARE(store.list().size(), 2);
    QCOMPARE(goodsInFile(first.path), 1);
}

void TestSetCopies::newWritesTheOpenSetAsAFile()
{
    TempAccountSet set;
    Shell s(set.path());
    QVERIFY(addGoods(s.db(), 7));
    const QString dest = set.file(QStringLiteral("新套帐.xb"));
    s.files.queue(dest);
    s.shell.newAccountSet();
    QCOMPARE(s.prompter.texts(), QStringList({"完成新建套帐数据文件。"}));
    QVERIFY(!ServerLink::isLink(dest));
    QVERIFY(BackupStore::isSound(dest));
    QCOMPARE(goodsInFile(dest), 1);
    // The set itself is still the one open.
    QVERIFY(s.db().isOpen());
    QCOMPARE(s.db().path(), set.path());
}

void TestSetCopies::compactRunsThroughTheOneCommand()
{
    TempAccountSet set;
    {
        Shell s(set.path());
        QVERIFY(addGoods(s.db(), 1));
        QVERIFY(addGoods(s.db(), 2));
        QVERIFY(s.db().exec(QStringLiteral("DELETE FROM Goods WHERE GoodID = 1")));
        s.files.queue(set.path());
        s.shell.compactAccountSet();
        QVERIFY(!s.shell.AccSetOpen);
        QCOMPARE(s.prompter.entries().size(), 1);
        const ScriptedPrompter::Entry said = s.prompter.entries().first();
        QCOMPARE(said.kind, Prompter::Kind::Information);
        if (test::onServer())
            QVERIFY2(said.text.startsWith("服务器套帐整理完毕") && said.text.contains("不需要做"), qPrintable(said.text));
        else
            QCOMPARE(said.text, QString("套帐的压缩修复完毕。"));
    }
    QCOMPARE(goodsIn(set.path()), 1);
    if (test::onServer()) {
        // The link file is as it was, and the server's tables were vacuumed and analysed.
        QVERIFY(ServerLink::isLink(set.path()));
        auto admin = adminConnection(set.path());
        QVERIFY(admin);
        DbError error;
        auto st = admin->prepare("SELECT count(*) FROM pg_stat_user_tables WHERE relname = 'goods' "
                                 "AND last_vacuum IS NOT NULL AND last_analyze IS NOT NULL",
                                 &error);
        QVector<Cell> cells;
        QVERIFY(st && st->step(cells) == StatementBackend::Step::Row);
        QCOMPARE(cells[0].toInteger(), 1);
    }
}

void TestSetCopies::compactByARoleThatDoesNotOwnTheSetIsRefused()
{
    if (!test::onServer())
        QSKIP("a file has no owner on a server");
    TempAccountSet set;
    auto admin = adminConnection(set.path());
    QVERIFY(admin);
    // A clerk's role may read and write the set but does not own it: the server would skip
    // every table with a mere notice.
    const QString role = QStringLiteral("hemu_clerk_%1").arg(QCoreApplication::applicationPid());
    const QByteArray quoted = role.toUtf8();
    DbError error;
    QVERIFY2(admin->execute("CREATE ROLE " + quoted + " LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + quoted,
                            &error),
             qPrintable(error.text));
    const QString clerkLink = set.file(QStringLiteral("clerk.xb"));
    QVERIFY(ServerLink(ServerLink::read(set.path())->conninfo() + QStringLiteral(" user=") + role).write(clerkLink));

    Shell s(set.path());
    s.db().close();
    s.shell.AccSetOpen = false;
    s.files.queue(clerkLink);
    s.shell.compactAccountSet();
    QCOMPARE(s.prompter.entries().size(), 1);
    QCOMPARE(s.prompter.entries().first().kind, Prompter::Kind::Warning);
    QCOMPARE(s.prompter.lastText(), QString("整理服务器套帐失败：只有拥有这个套帐数据库的服务器用户才能整理它。"));

    QVERIFY2(admin->execute("DROP OWNED BY " + quoted + "; DROP ROLE " + quoted, &error), qPrintable(error.text));
}

void TestSetCopies::restoreNeverOverwritesAServerSet()
{
    if (!test::onServer())
        QSKIP("the restore of a file set is test_backups' case");
    TempAccountSet set;
    Shell s(set.path());
    QVERIFY(addGoods(s.db(), 1));
    BackupStore store(set.path());
    const BackupStore::Result backup = store.backUp(s.db(), at("2026-12-01 08:00"));
    QCOMPARE(backup.outcome, BackupStore::Outcome::Made);
    QVERIFY(addGoods(s.db(), 2));
    const QByteArray link = test::fileBytes(set.path());

    // Through the command: refused before anything is closed or asked.
    QVERIFY(!s.shell.restoreBackup(backup.path));
    QCOMPARE(s.prompter.texts(), QStringList({BackupStore::serverRestoreText()}));
    QVERIFY(BackupStore::serverRestoreText().contains("hemu-cli push"));
    QVERIFY(s.shell.AccSetOpen);
    QVERIFY(s.db().isOpen());
    // And by the store itself, with the set closed.
    s.db().close();
    QString error;
    QVERIFY(!store.restore(backup.path, &error, at("2026-12-02 08:00")));
    QCOMPARE(error, BackupStore::serverRestoreText());
    QCOMPARE(test::fileBytes(set.path()), link);
    QCOMPARE(store.list().size(), 1);
    QCOMPARE(goodsIn(set.path()), 2);
}

void TestSetCopies::lostConnectionClosesTheSetAndKeepsWhatWasCommitted_data()
{
    QTest::addColumn<QString>("metBy");
    QTest::newRow("met by the commit of a write") << "commit";
    QTest::newRow("met by a statement's read") << "statement";
    QTest::newRow("met by a query's read") << "query";
}

void TestSetCopies::lostConnectionClosesTheSetAndKeepsWhatWasCommitted()
{
    QFETCH(QString, metBy);
    if (!test::onServer())
        QSKIP("a file set has no connection to lose");
    TempAccountSet set;
    Shell s(set.path());
    {
        Transaction t(s.db());
        QVERIFY(addGoods(s.db(), 1));
        QVERIFY(t.commit());
    }
    auto admin = adminConnection(set.path());
    QVERIFY(admin);
    auto terminate = [&] { return terminateOthers(*admin); };

    if (metBy == "commit") {
        Transaction t(s.db());
        QVERIFY(t.isActive());
        QVERIFY(addGoods(s.db(), 2));
        QVERIFY(terminate());
        QVERIFY(!t.commit());
        QCOMPARE(DbError::of(s.db().lastError()).kind, DbError::Kind::ConnectionLost);
    } else if (metBy == "statement") {
        QVERIFY(terminate());
        SqlStatement read(s.db(), QStringLiteral("SELECT count(*) FROM Goods"));
        QVERIFY(!read.next());
        QCOMPARE(read.dbError().kind, DbError::Kind::ConnectionLost);
    } else {
        QVERIFY(terminate());
        QVERIFY(!s.db().scalar(QStringLiteral("SELECT count(*) FROM Customers")).isValid());
    }
    QVERIFY(s.db().connectionLost());
    QCOMPARE(s.db().transactionDepth(), 0);
    // The set closes once the action that met the loss is over, with one message and no
    // backup attempted from a server that is away.
    QVERIFY(s.shell.AccSetOpen);
    QTRY_VERIFY(!s.shell.AccSetOpen);
    QVERIFY(!s.db().isOpen());
    QCOMPARE(s.prompter.texts(), QStringList({AccountSetShell::connectionLostText()}));
    QVERIFY(!QFileInfo::exists(BackupStore::defaultFolder(set.path())));
    // What was committed is on the server; the write that met the loss is not.
    QCOMPARE(goodsIn(set.path()), 1);
    // The set opens again on the same connection object.
    QVERIFY(s.db().open(set.path()));
    QVERIFY(!s.db().connectionLost());
    QVERIFY(addGoods(s.db(), 3));
}

void TestSetCopies::lostConnectionWhilePostingABillLineWritesNothingOfIt()
{
    if (!test::onServer())
        QSKIP("a file set has no connection to lose");
    test::Books books;
    ScriptedFileChooser files;
    NullProgress busy;
    AccountSetShell shell(*books.base, books.prompter, files, busy);
    shell.AccSetFileName = books.set.path();
    shell.AccSetOpen = true;
    shell.closeDatasets = [&] { books.base->registry().closeAll(); };
    const int tabId = books.bill(BillKind::StockIn, 1, {{1, 10, 2}});
    QVERIFY(tabId > 0);
    Dataset *line = books.tab->detail(BillKind::StockIn);
    QVERIFY(line->append().ok());
    QVERIFY(line->setValue(QStringLiteral("GoodID"), 2).ok());
    QVERIFY(line->setValue(QStringLiteral("Qty"), 5).ok());
    QVERIFY(line->setValue(QStringLiteral("Price"), 3).ok());
    auto admin = adminConnection(books.set.path());
    QVERIFY(admin);
    QVERIFY(terminateOthers(*admin));

    // The line, its counters and the bill's total are one transaction: none of it is kept.
    books.prompter.clear();
    QVERIFY(line->post().failed());
    QTRY_VERIFY(!shell.AccSetOpen);
    QVERIFY(!books.db().isOpen());
    QCOMPARE(books.prompter.lastText(), AccountSetShell::connectionLostText());
    // The goods item that could not be looked up is not reported missing.
    QVERIFY2(!books.prompter.texts().contains(BillGuard::goodsMissingText(2)), qPrintable(books.prompter.texts().join('|')));

    Database db;
    QVERIFY(db.open(books.set.path()));
    QCOMPARE(db.scalar("SELECT count(*) FROM RuKuMx").toInt(), 1);
    QCOMPARE(db.scalar("SELECT HandInc FROM Goods WHERE GoodID = 1").toDouble(), 10.0);
    QCOMPARE(db.scalar("SELECT HandInc FROM Goods WHERE GoodID = 2").toDouble(), 0.0);
    QCOMPARE(db.scalar("SELECT SumMoney FROM RuKuDan WHERE TabID = ?", {tabId}).toDouble(), 20.0);
}

void TestSetCopies::serverStoppedUnderTheOpenSetClosesIt()
{
    if (!test::onServer())
        QSKIP("a file set has no server to stop");
    // A server of this test's own: the shared one serves the other tests meanwhile.
    const QString script = qEnvironmentVariable("HEMU_PGSERVER_SCRIPT");
    const QString blank = qEnvironmentVariable("HEMU_BLANK_PG");
    if (script.isEmpty() || blank.isEmpty())
        QSKIP("HEMU_PGSERVER_SCRIPT and HEMU_BLANK_PG are set by ctest");
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("pg.state"));
    auto server = [&](const QString &command) {
        return QProcess::execute(QStringLiteral("bash"), {script, command, state, blank}) == 0;
    };
    QVERIFY(server(QStringLiteral("start")));
    const auto stopAtTheEnd = qScopeGuard([&] { server(QStringLiteral("stop")); });
    if (QFileInfo::exists(state + QStringLiteral(".skip")))
        QSKIP(test::fileBytes(state + QStringLiteral(".skip")).constData());
    QSettings values(state, QSettings::IniFormat);
    const QString link = dir.filePath(QStringLiteral("server.xb"));
    QVERIFY(ServerLink(QStringLiteral("host=%1 user=%2 dbname=hemu_blank")
                           .arg(values.value("HEMU_PG_HOST").toString(), values.value("HEMU_PG_USER").toString()))
                .write(link));

    Shell s(link);
    QVERIFY(addGoods(s.db(), 1));
    QVERIFY(server(QStringLiteral("stop")));
    // The next write fails at once rather than waiting, and the set closes.
    // (libpq reports the write into the closed connection without the server's code.)
    QSqlError failed;
    QVERIFY(!s.db().exec(QStringLiteral("INSERT INTO Goods(GoodID, Description, UnitID, CataID) VALUES (2, 'x', 1, 1)"), {},
                         &failed));
    QCOMPARE(DbError::of(failed).kind, DbError::Kind::ConnectionLost);
    QVERIFY(s.db().connectionLost());
    QTRY_VERIFY(!s.shell.AccSetOpen);
    QCOMPARE(s.prompter.texts(), QStringList({AccountSetShell::connectionLostText()}));
    // Opening it again says that the server cannot be reached.
    QString error;
    QVERIFY(!s.db().open(link, &error));
    QVERIFY2(error.contains("无法连接到服务器套帐"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestSetCopies)
#include "test_setcopies.moc"
