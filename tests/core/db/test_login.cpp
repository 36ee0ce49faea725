// Admitting a user: list, password check, current-user texts.
#include "core/db/database.h"
#include "core/db/passwordhash.h"
#include "core/shell/login.h"
#include "support/testsupport.h"

#include <QtTest>

using namespace hemu;

// Every slot makes its own files and Database locally and no fields are kept, so nothing carries
// from one slot to the next and slots can run in any order.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void blankSetAdmitsAdministratorWithEmptyPassword();
    void passwords_data();
    void passwords();
    void hashesBeyondOwnCostsAreRefused_data();
    void hashesBeyondOwnCostsAreRefused();
    void sameNamesAreDifferentUsers();
    void roleWithoutNameStillCounts();
    void emptyUserTable();
    void unreadableFiles();
    void texts();
};

void TestLogin::blankSetAdmitsAdministratorWithEmptyPassword()
{
    test::TempAccountSet set;
    Database db;
    QList<LoginUser> users;
    // Login::connect opens the file itself, as the Database is never opened first, and fills the
    // user list; a fresh set holds the one administrator, whose stored password is empty.
    QVERIFY(Login::connect(db, set.path(), &users));
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].UserName, QString("管理员"));
    CurrentUser user;
    QCOMPARE(Login::check(db, users[0].UserID, QString(), &user), Login::Verdict::Admitted);
    QCOMPARE(user.CurUserID, 1);
    QCOMPARE(user.CurRoleID, 0);
    QCOMPARE(user.CurRole, QString("系统管理员"));
    // A single space is not the empty password, so typed text is compared without trimming.
    QCOMPARE(Login::check(db, users[0].UserID, " ", &user), Login::Verdict::WrongPassword);
}

void TestLogin::passwords_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("verdict");
    // Verdicts travel as int because the data columns are int; the slot casts Login::check back to
    // int to compare.
    const int ok = int(Login::Verdict::Admitted), wrong = int(Login::Verdict::WrongPassword);
    QTest::newRow("exact") << "Abc123" << "Abc123" << ok;
    QTest::newRow("letter case counts") << "Abc123" << "abc123" << wrong;
    QTest::newRow("no trimming") << "Abc123" << "Abc123 " << wrong;
    QTest::newRow("leading blank is part of it") << " x" << " x" << ok;
    QTest::newRow("empty is a password") << "" << "" << ok;
    QTest::newRow("empty refuses text") << "" << "a" << wrong;
    QTest::newRow("chinese") << "口令一二" << "口令一二" << ok;
}

void TestLogin::passwords()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, verdict);
    test::TempAccountSet set;
    Database db;
    QVERIFY(db.open(set.path()));
    // The row's password is stored as its hash, so check must hash-verify the typed text: "Abc123"
    // against "Abc123 " differs by the trailing space and gives WrongPassword.
    QVERIFY(db.exec("UPDATE psd SET Password = ? WHERE UserID = 1", {hashPassword(stored)}));
    CurrentUser user;
    QCOMPARE(int(Login::check(db, 1, typed, &user)), verdict);
    // After a refusal the same user can try again.
    QCOMPARE(int(Login::check(db, 1, stored, &user)), int(Login::Verdict::Admitted));
}

void TestLogin::hashesBeyondOwnCostsAreRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("verdict");
    const int ok = int(Login::Verdict::Admitted), wrong = int(Login::Verdict::WrongPassword);
    // The hash of the right password, with its cost fields changed: verifying the crafted ones
    // would run for minutes or take gigabytes.
    QTest::newRow("own costs") << "" << "" << ok;
    // Each row replaces one substring of a fresh hash; ",t=2," becoming ",t=4294967295," raises
    // the passes to the 32-bit maximum, and the right password is then answered WrongPassword.
    QTest::newRow("passes beyond own") << ",t=2," << ",t=4294967295," << wrong;
    QTest::newRow("memory beyond own") << "$m=65536," << "$m=4194304," << wrong;
    QTest::newRow("lanes beyond own") << ",p=1$" << ",p=255$" << wrong;
    QTest::newRow("huge number") << ",t=2," << ",t=99999999999999999999," << wrong;
    QTest::newRow("other algorithm") << "$argon2id$" << "$argon2i$" << wrong;
    QTest::newRow("no cost fields") << "$v=19$m=65536,t=2,p=1$" << "$v=19$" << wrong;
}

void TestLogin::hashesBeyondOwnCostsAreRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, verdict);
    QString hash = hashPassword("pw");
    // The prefix pins the costs m=65536, t=2, p=1 that the rows' "from" strings are looked up in;
    // if hashPassword's parameters change, the contains check below fails before any verdict is
    // compared.
    QVERIFY(hash.startsWith("$argon2id$v=19$m=65536,t=2,p=1$"));
    // An empty "from" leaves the hash as made, the row that shows the right password is admitted
    // at its own costs.
    if (!from.isEmpty()) {
        QVERIFY(hash.contains(from));
        hash.replace(from, to);
    }
    test::TempAccountSet set;
    Database db;
    QVERIFY(db.open(set.path()));
    QVERIFY(db.exec("UPDATE psd SET Password = ? WHERE UserID = 1", {hash}));
    CurrentUser user;
    QCOMPARE(int(Login::check(db, 1, "pw", &user)), verdict);
    // The empty password is refused on every row, so an admission never comes from a changed hash
    // accepting any input.
    QCOMPARE(int(Login::check(db, 1, "", &user)), int(Login::Verdict::WrongPassword));
}

void TestLogin::sameNamesAreDifferentUsers()
{
    test::TempAccountSet set;
    Database db;
    QVERIFY(db.open(set.path()));
    // Both employees share one name; users are told apart by UserID alone, and the test expects
    // the list in UserID order 1, 5, 6.
    QVERIFY(db.exec("INSERT INTO Employees(EmpID, Employee) VALUES (5, '张三'), (6, '张三')"));
    QVERIFY(db.exec("INSERT INTO psd(UserID, Password, RoleID) VALUES (5, ?, 1), (6, ?, 2)", {hashPassword("a"), hashPassword("b")}));
    QList<LoginUser> users;
    QVERIFY(Login::connect(db, set.path(), &users));
    QCOMPARE(users.size(), 3);
    QCOMPARE(users[1].UserName, users[2].UserName);
    CurrentUser user;
    QCOMPARE(Login::check(db, users[2].UserID, "b", &user), Login::Verdict::Admitted);
    QCOMPARE(user.CurUserID, 6);
    QCOMPARE(user.CurRoleID, 2);
    // User 5's password is "a", so "b" fails even though the shown name is the same.
    QCOMPARE(Login::check(db, users[1].UserID, "b", &user), Login::Verdict::WrongPassword);
}

void TestLogin::roleWithoutNameStillCounts()
{
    test::TempAccountSet set;
    Database db;
    QVERIFY(db.open(set.path()));
    // Role 7 has no role name, yet the user is admitted with the role id kept and an empty role
    // text.
    QVERIFY(db.exec("UPDATE psd SET RoleID = 7"));
    CurrentUser user;
    QCOMPARE(Login::check(db, 1, "", &user), Login::Verdict::Admitted);
    QCOMPARE(user.CurRoleID, 7);
    QCOMPARE(user.CurRole, QString());
}

void TestLogin::emptyUserTable()
{
    test::TempAccountSet set;
    {
        Database db;
        QVERIFY(db.open(set.path()));
        QVERIFY(db.exec("DELETE FROM psd"));
    }
    Database db;
    QList<LoginUser> users;
    QVERIFY(Login::connect(db, set.path(), &users));
    QVERIFY(users.isEmpty());
    CurrentUser user;
    // With no users left, both -1 and the former administrator id 1 are InvalidUser, not
    // WrongPassword.
    QCOMPARE(Login::check(db, -1, "", &user), Login::Verdict::InvalidUser);
    QCOMPARE(Login::check(db, 1, "", &user), Login::Verdict::InvalidUser);
}

void TestLogin::unreadableFiles()
{
    QTemporaryDir dir;
    Database db;
    QList<LoginUser> users;
    test::writeBytes(dir.filePath("x.xb"), "not a database");
    QString reason;
    // The file holds plain text, so connect fails and the reason is filled.
    QVERIFY(!Login::connect(db, dir.filePath("x.xb"), &users, &reason));
    QVERIFY(!reason.isEmpty());
    // A file's login keeps its own words alone.
    QCOMPARE(Login::connectFailedText(dir.filePath("x.xb"), reason), QString("数据库连接失败！"));
    // Connecting to a missing file fails without creating it, and the user list stays empty.
    QVERIFY(!Login::connect(db, dir.filePath("missing.xb"), &users));
    QVERIFY(!QFile::exists(dir.filePath("missing.xb")));
    QVERIFY(users.isEmpty());
    CurrentUser user;
    // After only failed connects, check on the never-opened Database answers InvalidUser.
    QCOMPARE(Login::check(db, 1, "", &user), Login::Verdict::InvalidUser);
}

void TestLogin::texts()
{
    CurrentUser user{2, 1, "王经理", "经理"};
    // Both texts end with the current time, so only their fixed starts and the closing bracket are
    // compared.
    QVERIFY(user.LoginStatusText().startsWith("登录:王经理 | 权限:经理 | 时间:"));
    QVERIFY(user.PrintStampText().startsWith("[制表:王经理,权限:经理,时间:"));
    QVERIFY(user.PrintStampText().endsWith("]"));
}

QTEST_GUILESS_MAIN(TestLogin)
#include "test_login.moc"
