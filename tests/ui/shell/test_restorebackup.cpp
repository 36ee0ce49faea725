// The restore window: the backups of the open set, and one of them put in its place.
#include "core/backup/backupstore.h"
#include "core/data/basedata.h"
#include "core/db/database.h"
#include "core/shell/accountsetshell.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "ui/shell/mainactions.h"
#include "ui/shell/tfrmmain.h"
#include "ui/shell/tfrmpassworddlg.h"
#include "ui/shell/tfrmrestorebackup.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace hemu;
using test::control;

// Each slot builds its own account set and application fixture, so no slot depends on what another
// left behind; only the settings folder is shared across slots.
class TestRestoreBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsAndRestores();
    void onlyForAdministrators();
    void folderAndCountPerSet();

private:
    // Lives as long as the test object, so the INI-format user settings redirected into it in
    // initTestCase stay in one temporary place for every slot and are removed afterwards.
    QTemporaryDir m_settings;
};

void TestRestoreBackup::initTestCase()
{
    // Runs once before any slot, so every QSettings object created later in INI format with user
    // scope reads and writes under the temporary folder instead of the real user profile.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestRestoreBackup::listsAndRestores()
{
    // Declared before the fixture, so by C++ rules the fixture is destroyed first and the set's
    // files are still there while it shuts down.
    test::TempAccountSet set;
    test::AppFixture f;
    QVERIFY(f.start(set.path()));
    Database &db = f.base().MyADOCnn();
    BackupStore store(set.path());
    // The first backup holds only bill A (one RuKuDan row); the second, made after B, holds two.
    // Bill C in DiaoBoDan is added after both, so the live set has three bills that no backup
    // holds.
    QVERIFY(db.exec("INSERT INTO RuKuDan(BookID, CustID) VALUES ('A', 1)"));
    QCOMPARE(store.backUp(db, QDateTime(QDate(2026, 11, 30), QTime(18, 0))).outcome, BackupStore::Outcome::Made);
    QVERIFY(db.exec("INSERT INTO RuKuDan(BookID, CustID) VALUES ('B', 1)"));
    QCOMPARE(store.backUp(db, QDateTime(QDate(2026, 12, 1), QTime(9, 30))).outcome, BackupStore::Outcome::Made);
    QVERIFY(db.exec("INSERT INTO DiaoBoDan(BookID, CustID) VALUES ('C', 1)"));
    QVERIFY(f.action("miRestore")->isVisible());
    QVERIFY(f.action("miRestore")->isEnabled());

    // A server set lists its backups (copies made as files) but is never replaced by one: the
    // other PCs go on working on the server.
    const bool server = test::onServer();
    QStringList listed;
    bool stayedOpen = false;
    // Only a local set reaches the replace question; on a server set the refusal comes before any
    // question, so queueing an answer there would leave it unused.
    if (!server)
        f.prompter.queueAnswer(true); // replace the set
    // The handler is set up before the menu action is triggered, because the window runs modally
    // and the test can only reach it from inside this callback.
    test::whenModal<TfrmRestoreBackup>([&](TfrmRestoreBackup *w) {
        auto *grid = control<QTableWidget>(w, "lvBackups");
        // Each row yields "time count" from columns 0 and 2; the expected list below shows the
        // newest backup in row 0.
        for (int row = 0; row < grid->rowCount(); ++row)
            listed << grid->item(row, 0)->text() + " " + grid->item(row, 2)->text();
        // Row 1 is the older backup with just bill A, which is why a local restore leaves one
        // RuKuDan row and no DiaoBoDan row.
        grid->selectRow(1);
        if (!server)
            test::answerLogin<TfrmPasswordDlg>(0, QString()); // the restored set opens through the login
        QTest::mouseClick(control<QPushButton>(w, "btnRestore"), Qt::LeftButton);
        // A finished local restore has already closed the window; a refused server restore leaves
        // it open, so it is closed by hand to let the modal loop end.
        stayedOpen = w->isVisible();
        if (stayedOpen)
            QTest::mouseClick(control<QPushButton>(w, "btnClose"), Qt::LeftButton);
    });
    f.action("miRestore")->trigger();
    // Column 2 is the bill count: 2 for the later backup, 1 for the earlier one.
    QCOMPARE(listed, QStringList({"2026-12-01 09:30:00 2", "2026-11-30 18:00:00 1"}));
    QVERIFY(f.shell().AccSetOpen);
    QCOMPARE(stayedOpen, server);
    if (server) {
        // Refused before anything was closed or copied: the set keeps its three bills.
        QCOMPARE(f.prompter.texts(), QStringList{BackupStore::serverRestoreText()});
        // Two RuKuDan rows plus one DiaoBoDan row: the three bills added above, untouched.
        QCOMPARE(f.base().MyADOCnn().scalar("SELECT count(*) FROM RuKuDan").toInt(), 2);
        QCOMPARE(f.base().MyADOCnn().scalar("SELECT count(*) FROM DiaoBoDan").toInt(), 1);
        // Still exactly the two backups made above, with none taken before a restore.
        QCOMPARE(store.list().size(), 2);
        QVERIFY(!store.list().first().beforeRestore);
        return;
    }
    QCOMPARE(f.base().MyADOCnn().scalar("SELECT count(*) FROM RuKuDan").toInt(), 1);
    QCOMPARE(f.base().MyADOCnn().scalar("SELECT count(*) FROM DiaoBoDan").toInt(), 0);
    QVERIFY(f.prompter.texts().contains("套帐已从备份恢复，请重新登录。"));
    // The set as it was, with its three bills, heads the list now.
    const BackupEntry first = store.list().first();
    QVERIFY(first.beforeRestore);
    QCOMPARE(BackupStore::billCount(first.path), 3);
}

void TestRestoreBackup::onlyForAdministrators()
{
    test::TempAccountSet set;
    test::AppFixture f;
    QVERIFY(f.start(set.path()));
    // Roles 1 to 3 each switch the menu item off; the role number is the failure message, so a
    // failing role is named.
    for (const int role : {1, 2, 3}) {
        f.main().actions()->applyRoles(role);
        QVERIFY2(!f.action("miRestore")->isEnabled(), qPrintable(QString::number(role)));
    }
    // Not by its window name either.
    f.base().user().CurRoleID = 1;
    f.prompter.clear();
    QVERIFY(f.main().openWindow("frmRestoreBackup"));
    QCOMPARE(f.prompter.texts(), QStringList({"只有系统管理员才能恢复备份。"}));
}

void TestRestoreBackup::folderAndCountPerSet()
{
    test::TempAccountSet set;
    test::TempAccountSet other;
    test::AppFixture f;
    QVERIFY(f.start(set.path()));
    // The chosen folder lies inside the set's temporary area, so it is removed together with the
    // set.
    const QString folder = set.file("elsewhere");
    QString shown;
    test::whenModal<TfrmRestoreBackup>([&](TfrmRestoreBackup *w) {
        QVERIFY(control<QLineEdit>(w, "edFolder")->text().isEmpty()); // beside the set
        // 20 is the default number of backups kept when the set has no saved setting.
        QCOMPARE(control<QSpinBox>(w, "spKeep")->value(), 20);
        control<QLineEdit>(w, "edFolder")->setText(folder);
        control<QSpinBox>(w, "spKeep")->setValue(5);
        // Saved before the label is read, so the label shows the folder that was just stored.
        QTest::mouseClick(control<QPushButton>(w, "btnSaveSettings"), Qt::LeftButton);
        shown = control<QLabel>(w, "lblFolder")->text();
        QTest::mouseClick(control<QPushButton>(w, "btnClose"), Qt::LeftButton);
    });
    f.action("miRestore")->trigger();
    QCOMPARE(shown, "备份文件夹：" + folder);
    // Settings are loaded by set path; the other set, loaded the same way below, still has the
    // default count.
    const BackupSettings saved = BackupSettings::load(set.path());
    QCOMPARE(saved.folder, folder);
    QCOMPARE(saved.keepLast, 5);
    // Another set keeps its own.
    QCOMPARE(BackupSettings::load(other.path()).keepLast, 20);
    QVERIFY(f.base().MyADOCnn().exec("INSERT INTO RuKuDan(BookID, CustID) VALUES ('A', 1)"));
    // Closing the set after a change writes exactly one .xb into the chosen folder, and the
    // default folder beside the set is never created.
    f.shell().CloseAccSet();
    QCOMPARE(QDir(folder).entryList({"*.xb"}, QDir::Files).size(), 1);
    QVERIFY(!QFileInfo::exists(BackupStore::defaultFolder(set.path())));
}

QTEST_MAIN(TestRestoreBackup)
#include "test_restorebackup.moc"
