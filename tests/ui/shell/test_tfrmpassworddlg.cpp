// The login dialog on its own: shown non-modally, driven by its widgets.
#include "core/data/basedata.h"
#include "core/db/database.h"
#include "core/db/passwordhash.h"
#include "core/db/serverlink.h"
#include "core/prompter.h"
#include "support/appfixture.h"
#include "support/pgtestdatabase.h"
#include "support/testsupport.h"
#include "ui/shell/tfrmmain.h"
#include "ui/shell/tfrmpassworddlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace hemu;

namespace {

// One account to add: the same id keys both its employee row and its psd row, so the dialog can
// pair a listed name with its stored password.
struct User
{
    int id;
    QString name;
    // Stored as RoleID in psd; the tests expect CurRoleID to come back equal to it after a login.
    int role;
    // Plain text that the tests type into the dialog; it is stored only through hashPassword.
    QString password;
};

/// Adds employees who are users; the blank set already has 1 管理员 (role 0, empty password).
void addUsers(const QString &path, const QList<User> &users, const QString &extraSql = {})
{
    // QVERIFY returns only from this helper, so a failed open or insert skips the remaining rows
    // while the calling test keeps running on a partly filled set.
    Database db;
    QVERIFY(db.open(path));
    for (const User &u : users) {
        QVERIFY(db.exec("INSERT INTO Employees(EmpID, Employee) VALUES (?, ?)", {u.id, u.name}));
        QVERIFY(db.exec("INSERT INTO psd(UserID, Password, RoleID) VALUES (?, ?, ?)", {u.id, hashPassword(u.password), u.role}));
    }
    // Runs after the inserts, so it can also remove rows; "DELETE FROM psd" clears even the
    // built-in administrator.
    if (!extraSql.isEmpty())
        QVERIFY(db.exec(extraSql));
}

/// The program's resident login dialog, shown on its own.
struct LoginFixture : test::AppFixture
{
    BaseData &base = AppFixture::base();
    // The main window's resident dialog rather than a fresh one, which is why showFor resets its
    // result before each showing.
    TfrmPasswordDlg &dlg = *main().passwordDlg();

    // Widgets are found by object name; a renamed widget makes these return null and the tests
    // crash when they dereference it.
    QComboBox *users() { return dlg.findChild<QComboBox *>("ComboBox1"); }
    QLineEdit *password() { return dlg.findChild<QLineEdit *>("edPassword"); }
    QPushButton *ok() { return dlg.findChild<QPushButton *>("BitBtn1"); }
    QPushButton *cancel() { return dlg.findChild<QPushButton *>("BitBtn2"); }

    // The file name is set before show, because showing is what opens the connection and fills the
    // user list. Resetting the result to 0 keeps an earlier accept or reject from leaking into
    // this showing's checks.
    void showFor(const QString &path)
    {
        dlg.setFileName(path);
        dlg.setResult(0);
        dlg.show();
    }
    // A row of -1 leaves no user selected. Typing goes through key events, so the field's length
    // limit applies just as it does for a person.
    void attempt(int row, const QString &typed)
    {
        users()->setCurrentIndex(row);
        // Cleared first because a refused attempt leaves its typed text in the field.
        password()->clear();
        QTest::keyClicks(password(), typed);
        QTest::mouseClick(ok(), Qt::LeftButton);
    }
    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < users()->count(); ++i)
            out << users()->itemText(i);
        return out;
    }
};

} // namespace

class TestTfrmPasswordDlg : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void showingConnectsAndListsUsers();
    void passwords_data();
    void passwords();
    void keyboard_data();
    void keyboard();
    void emptyUserTableRefusesEveryTime();
    void roleWithoutNameLogsInWithEmptyRole();
    void sameNamesLogInAsDifferentUsers();
    void notAnAccountSet();
    void serverSetThatCannotBeOpened_data();
    void serverSetThatCannotBeOpened();
};

void TestTfrmPasswordDlg::layout()
{
    LoginFixture f;
    QCOMPARE(f.dlg.objectName(), QString("frmPasswordDlg"));
    QCOMPARE(f.dlg.windowTitle(), QString("用户登录"));
    // Without a close button the dialog can be left only through OK, Cancel, Enter or Esc.
    QVERIFY(!(f.dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QStringList labels;
    for (QLabel *label : f.dlg.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY(labels.contains("登录"));
    QVERIFY(labels.contains("用户名:"));
    QVERIFY(labels.contains("密码:"));
    QCOMPARE(f.ok()->text(), QString("确定"));
    QCOMPARE(f.cancel()->text(), QString("取消"));
    QVERIFY(f.ok()->isDefault());
    QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    // Stored passwords are at most ten characters: longer ones cannot be typed.
    QTest::keyClicks(f.password(), "abcdefghijkl");
    // Twelve characters are typed and only the first ten are kept.
    QCOMPARE(f.password()->text(), QString("abcdefghij"));
}

void TestTfrmPasswordDlg::showingConnectsAndListsUsers()
{
    test::TempAccountSet set;
    addUsers(set.path(), {{2, "王经理", 1, "jl123"}, {3, "李业务", 2, "yw123"}});
    LoginFixture f;
    // Leftover text shows that showing the dialog empties the password field.
    f.password()->setText("left over");
    f.showFor(set.path());
    QVERIFY(f.base.MyADOCnn().isOpen());
    QCOMPARE(f.base.MyADOCnn().path(), set.path());
    // The built-in administrator is listed first, followed by the added users in the order of
    // their ids.
    QCOMPARE(f.listed(), QStringList({"管理员", "王经理", "李业务"}));
    QCOMPARE(f.users()->currentIndex(), 0);
    QVERIFY(f.password()->text().isEmpty());
    // Focus starts in the password field, so typing needs no click first.
    QCOMPARE(f.dlg.focusWidget(), f.password());
    QVERIFY(f.prompter.entries().isEmpty());
}

void TestTfrmPasswordDlg::passwords_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // Each row gives the list row to pick, the text to type and the expected prompt; an empty
    // prompt means the login succeeds.
    QTest::newRow("administrator, empty password") << 0 << "" << "";
    QTest::newRow("manager") << 1 << "jl123" << "";
    QTest::newRow("letter case counts") << 1 << "JL123" << "口令有误，请再试一次。";
    QTest::newRow("no trimming") << 1 << "jl123 " << "口令有误，请再试一次。";
    QTest::newRow("another user's password") << 2 << "jl123" << "口令有误，请再试一次。";
    QTest::newRow("administrator refuses text") << 0 << "x" << "口令有误，请再试一次。";
    // With nothing selected the refusal has its own text, and it is a Warning instead of a Plain
    // prompt (see the kind check below).
    QTest::newRow("no user selected") << -1 << "" << "对不起，用户名无效。";
}

void TestTfrmPasswordDlg::passwords()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    test::TempAccountSet set;
    addUsers(set.path(), {{2, "王经理", 1, "jl123"}, {3, "李业务", 2, "yw123"}});
    LoginFixture f;
    f.showFor(set.path());
    f.attempt(row, typed);
    if (refusal.isEmpty()) {
        QVERIFY(!f.dlg.isVisible());
        QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
        QVERIFY(f.prompter.entries().isEmpty());
        // Row + 1 holds because rows 0 to 2 hold ids 1 to 3 and roles 0 to 2; the manager in row 1
        // gives id 2 and role 1.
        QCOMPARE(f.base.CurUserID(), row + 1);
        QCOMPARE(f.base.CurRoleID(), row);
        QCOMPARE(f.base.CurUserName(), QStringList({"管理员", "王经理", "李业务"}).at(row));
        // The connection stays open for the open command that continues on it.
        QVERIFY(f.base.MyADOCnn().isOpen());
        // A hidden resident dialog keeps neither the list nor the typed password.
        QCOMPARE(f.users()->count(), 0);
        QVERIFY(f.password()->text().isEmpty());
        return;
    }
    QVERIFY(f.dlg.isVisible());
    QCOMPARE(f.prompter.texts(), QStringList{refusal});
    // A missing user is a Warning; a wrong password is Plain.
    QCOMPARE(f.prompter.entries().first().kind,
             row < 0 ? Prompter::Kind::Warning : Prompter::Kind::Plain);
    // The typed text stays; nobody is logged in.
    QCOMPARE(f.password()->text(), typed);
    QCOMPARE(f.base.CurUserName(), QString());
    // Corrected, the same dialog admits the user.
    f.prompter.clear();
    // A row of -1 retries as the manager with "jl123". Any other row retypes that row's correct
    // password; row 2, for example, gives "yw123".
    f.attempt(row < 0 ? 1 : row, QStringList({"", "jl123", "yw123"}).at(row < 0 ? 1 : row));
    QVERIFY(f.prompter.entries().isEmpty());
    QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
}

void TestTfrmPasswordDlg::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc is Cancel") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestTfrmPasswordDlg::keyboard()
{
    QFETCH(int, key);
    QFETCH(int, result);
    test::TempAccountSet set;
    addUsers(set.path(), {{2, "王经理", 1, "jl123"}});
    LoginFixture f;
    f.showFor(set.path());
    f.users()->setCurrentIndex(1);
    QTest::keyClicks(f.password(), "jl123");
    // Return triggers OK because it is the default button, as layout checks; Escape rejects.
    QTest::keyClick(f.password(), Qt::Key(key));
    QVERIFY(!f.dlg.isVisible());
    QCOMPARE(f.dlg.result(), result);
    // After Esc nobody is logged in, so the user id stays 0.
    QCOMPARE(f.base.CurUserID(), result == QDialog::Accepted ? 2 : 0);
}

void TestTfrmPasswordDlg::emptyUserTableRefusesEveryTime()
{
    test::TempAccountSet set;
    // With psd emptied there is no user to list at all, not even the administrator.
    addUsers(set.path(), {}, "DELETE FROM psd");
    LoginFixture f;
    f.showFor(set.path());
    QCOMPARE(f.users()->count(), 0);
    QVERIFY(f.prompter.entries().isEmpty());
    // The first click has an empty password and the second has text; both get the invalid-user
    // refusal, because no row can be selected.
    QTest::mouseClick(f.ok(), Qt::LeftButton);
    QTest::keyClicks(f.password(), "anything");
    QTest::mouseClick(f.ok(), Qt::LeftButton);
    QCOMPARE(f.prompter.texts(), QStringList({"对不起，用户名无效。", "对不起，用户名无效。"}));
    QVERIFY(f.dlg.isVisible());
    QTest::mouseClick(f.cancel(), Qt::LeftButton);
    QCOMPARE(f.dlg.result(), int(QDialog::Rejected));
}

void TestTfrmPasswordDlg::roleWithoutNameLogsInWithEmptyRole()
{
    test::TempAccountSet set;
    // Role 7 has no name in the blank set, as the empty CurRole below shows; the login still
    // succeeds.
    addUsers(set.path(), {{9, "钱临时", 7, "t7"}});
    LoginFixture f;
    f.showFor(set.path());
    f.attempt(1, "t7");
    QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
    QCOMPARE(f.base.CurUserID(), 9);
    QCOMPARE(f.base.CurRoleID(), 7);
    QCOMPARE(f.base.CurRole(), QString());
    // The status text is only prefix-checked, because a time follows the role part.
    QVERIFY(f.base.LoginStatusText().startsWith("登录:钱临时 | 权限: | 时间:"));
}

void TestTfrmPasswordDlg::sameNamesLogInAsDifferentUsers()
{
    test::TempAccountSet set;
    addUsers(set.path(), {{5, "张三", 1, "a"}, {6, "张三", 2, "b"}});
    // Each pass builds a new fixture and shows the set again, so the second login does not start
    // from the first one's state.
    for (int row : {1, 2}) {
        LoginFixture f;
        f.showFor(set.path());
        QCOMPARE(f.listed(), QStringList({"管理员", "张三", "张三"}));
        // Each item has its own password: the other one's is refused.
        f.attempt(row, row == 1 ? "b" : "a");
        QCOMPARE(f.prompter.texts(), QStringList{"口令有误，请再试一次。"});
        f.attempt(row, row == 1 ? "a" : "b");
        QCOMPARE(f.dlg.result(), int(QDialog::Accepted));
        // The login goes by list position, not by name: row 1 is id 5 and row 2 is id 6, whose
        // roles 1 and 2 match the row.
        QCOMPARE(f.base.CurUserID(), row == 1 ? 5 : 6);
        QCOMPARE(f.base.CurRoleID(), row);
    }
}

void TestTfrmPasswordDlg::notAnAccountSet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.xb");
    test::writeBytes(path, "plain text, not a database\n");
    LoginFixture f;
    f.showFor(path);
    // Exactly one Plain prompt with the connection-failure text; the dialog still shows.
    QCOMPARE(f.prompter.entries().size(), 1);
    QCOMPARE(f.prompter.entries().first().kind, Prompter::Kind::Plain);
    QCOMPARE(f.prompter.lastText(), QString("数据库连接失败！"));
    QCOMPARE(f.users()->count(), 0);
    // A failed open leaves the connection closed, so the empty list below follows.
    QVERIFY(!f.base.MyADOCnn().isOpen());
    // OK with an empty list gives the same refusal as having no user selected.
    QTest::mouseClick(f.ok(), Qt::LeftButton);
    QCOMPARE(f.prompter.lastText(), QString("对不起，用户名无效。"));
    QVERIFY(f.dlg.isVisible());
    // The file was only looked at.
    QCOMPARE(test::fileBytes(path), QByteArray("plain text, not a database\n"));
}

void TestTfrmPasswordDlg::serverSetThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("reason");
    // No server listens in a socket folder that does not exist: the same on both runs.
    QTest::newRow("server not reached") << "host=/nonexistent-hemu-server dbname=company"
                                        << "无法连接到服务器套帐 company @ 本机，请检查网络和服务器是否已启动。\n（";
    // This row runs only when a test server is available.
    if (test::onServer())
        QTest::newRow("no such database") << test::PgTestServer::conninfo("hemu_no_such_set") << "服务器上没有套帐 hemu_no_such_set @ 本机。";
}

void TestTfrmPasswordDlg::serverSetThatCannotBeOpened()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("company.xb");
    // Writes a link file that points the .xb path at the server set given by conninfo.
    QVERIFY(ServerLink(conninfo).write(path));
    // Captured so the test can show that the failed login leaves the link file unchanged.
    const QByteArray link = test::fileBytes(path);
    LoginFixture f;
    f.showFor(path);
    // The login's own words, then why: what is to be put right on this PC or on the server.
    QCOMPARE(f.prompter.entries().size(), 1);
    QCOMPARE(f.prompter.entries().first().kind, Prompter::Kind::Plain);
    // The message must start with the login's own failure text followed by the reason; QVERIFY2
    // prints the actual text when it does not.
    QVERIFY2(f.prompter.lastText().startsWith("数据库连接失败！\n" + reason), qPrintable(f.prompter.lastText()));
    QCOMPARE(f.users()->count(), 0);
    QVERIFY(!f.base.MyADOCnn().isOpen());
    QTest::mouseClick(f.ok(), Qt::LeftButton);
    QCOMPARE(f.prompter.lastText(), QString("对不起，用户名无效。"));
    QCOMPARE(test::fileBytes(path), link);
}

// Creates the application object and runs each private slot, with each _data slot feeding the slot
// of the same name.
QTEST_MAIN(TestTfrmPasswordDlg)
#include "test_tfrmpassworddlg.moc"
