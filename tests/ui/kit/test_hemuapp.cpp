// The frame every window stands on: the application object, the child-window base, the
// one message channel, and pictures of windows from the command line.
#include "core/data/basedata.h"
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/db/passwordhash.h"
#include "core/db/serverlink.h"
#include "core/shell/accountsetshell.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "ui/kit/childwindow.h"
#include "ui/kit/startoptions.h"
#include "ui/shell/tfrmmain.h"
#include "ui/shell/tfrmpassworddlg.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/navigator.h"

#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QVBoxLayout>
#include <QtTest>

using namespace hemu;

namespace {

/// A small child window over a units view whose unit name must be filled: enough to see
/// what the base gives every window.
class UnitsWindow : public ChildWindow
{
public:
    // The Unit field is required and captioned 单位. That caption is what the prompter messages in
    // widgetsFindTheProgramsPrompter quote.
    explicit UnitsWindow(AppContext &context)
        : ChildWindow(context, QStringLiteral("frmUnitsDemo"))
        , units(context.base.MyADOCnn(), QStringLiteral("tUnitsDemo"), QStringLiteral("Units"))
    {
        units.addDataFields({QStringLiteral("UnitID"), QStringLiteral("Unit")});
        units.fieldByName(QStringLiteral("Unit")).setRequired(true);
        units.fieldByName(QStringLiteral("Unit")).setCaption(QStringLiteral("单位"));
        // The dataset is opened before the navigator and grid are attached to it.
        units.open();
        auto *layout = new QVBoxLayout(this);
        grid = new DataGrid(this);
        grid->setObjectName(QStringLiteral("DBGridUnits"));
        nav = new Navigator(this);
        nav->setObjectName(QStringLiteral("nvUnits"));
        nav->setDataset(&units);
        grid->setDataset(&units);
        layout->addWidget(nav);
        layout->addWidget(grid);
        // The merged menu shows up in the menu bar as "单位", which childWindowBase expects between
        // 统计 and 报表.
        QMenu *menu = addMergedMenu(QStringLiteral("单位"), QStringLiteral("miUnits"));
        menu->addAction(QStringLiteral("保存"));
        resize(320, 200);
    }
    ~UnitsWindow() override { units.close(); }

    // Refuses to close while busy is set, warning through the program's prompter, so the test can
    // see both the refusal and its message.
    bool canClose() override
    {
        if (!busy)
            return true;
        prompter().warning(QStringLiteral("请先关闭检索表单。"));
        return false;
    }

    TableDataset units;
    DataGrid *grid = nullptr;
    Navigator *nav = nullptr;
    // Set by canCloseKeepsTheWindowAndTheProgram to make the window refuse to close.
    bool busy = false;
};

/// The program on a blank set with the units window registered and opened.
struct UnitsFixture : test::AppFixture
{
    test::TempAccountSet set;
    UnitsWindow *window = nullptr;

    UnitsFixture()
    {
        // Registered before start so openWindow can find the window by name. If start fails,
        // `window` stays null and the tests' QVERIFY catches it.
        main().registerChild("frmUnitsDemo", [this] { return new UnitsWindow(app->context()); });
        if (start(set.path()))
            window = dynamic_cast<UnitsWindow *>(openWindow("frmUnitsDemo"));
    }
};

QString hemuProgram()
{
    // The program path comes from HEMU_GUI. If it is unset, the path is empty and runHemu ends
    // with code -1.
    return QString::fromLocal8Bit(qgetenv("HEMU_GUI"));
}

struct Run
{
    int code = -1;
    QString err;
};

// Declared here so grabbed can call it before its definition.
Run runHemu(const QStringList &arguments);

/// The picture `hemu ... --grab` saves with `arguments`; null (and a failed check) when the
/// program did not end with 0.
QImage grabbed(const test::TempAccountSet &set, const QStringList &arguments)
{
    const QString png = set.file("grab.png");
    // The options come first, then --grab and the picture file, and last the account set path as
    // the single positional argument.
    const Run run = runHemu(arguments + QStringList{"--grab", png, set.path()});
    if (run.code != 0) {
        qWarning("hemu ended with %d: %s", run.code, qPrintable(run.err));
        return {};
    }
    // QImage gives a null picture if the program wrote no file.
    return QImage(png);
}

Run runHemu(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(hemuProgram(), arguments);
    Run run;
    // Waits up to 120 s. On timeout the process is killed and waited for again, and `code` stays
    // -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = "hemu did not end";
        return run;
    }
    // A crash gives -2, kept apart from -1 for a timeout and from the program's own exit codes.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestHemuApp : public QObject
{
    Q_OBJECT
private slots:
    void childWindowBase();
    void widgetsFindTheProgramsPrompter();
    void canCloseKeepsTheWindowAndTheProgram();
    void startOptions_data();
    void startOptions();
    void headlessLogin_data();
    void headlessLogin();
    void headlessLoginSaysWhyServerSetIsNotReached();
    void grabMainWindow();
    void grabModalWindowByName();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void missingControlStopsTheRun_data();
    void missingControlStopsTheRun();
    void lookForMissingControl();
};

void TestHemuApp::childWindowBase()
{
    UnitsFixture f;
    QWidget *window = f.window;
    QVERIFY(window);
    QCOMPARE(window->objectName(), QString("frmUnitsDemo"));
    auto *units = qobject_cast<ChildWindow *>(window);
    QVERIFY(units);
    QCOMPARE(&units->base(), &f.base());
    QCOMPARE(&units->mainWindow(), &f.main());
    // The base window hands out the fixture's scripted prompter, not one of its own.
    QCOMPARE(&units->prompter(), static_cast<Prompter *>(&f.prompter));
    test::control<DataGrid>(window, "DBGridUnits");

    // Its menu stands in the menu bar while it is active.
    QStringList top;
    // Only visible actions are listed, so the list shows just the menus that currently stand in
    // the bar.
    for (QAction *a : f.main().menuBar()->actions()) {
        if (a->isVisible())
            top << a->text();
    }
    QCOMPARE(top, QStringList({"文件", "业务", "统计", "单位", "报表", "设置", "帮助"}));

    // Centred in the work area.
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QVERIFY(frame);
    f.main().resize(1000, 700);
    // Lets pending events, such as the resize, run before centring. The 1 px tolerance allows for
    // integer halving of sizes.
    QTest::qWait(0);
    units->centreOnMainWindow();
    const QPoint centre = f.main().mdiArea()->viewport()->rect().center();
    QVERIFY(qAbs(frame->geometry().center().x() - centre.x()) <= 1);
    QVERIFY(qAbs(frame->geometry().center().y() - centre.y()) <= 1);
}

void TestHemuApp::widgetsFindTheProgramsPrompter()
{
    UnitsFixture f;
    UnitsWindow *window = f.window;
    QVERIFY(window);

    // No widget was given a prompter, yet the failures of a grid and a navigator reach the
    // program's (here: the test's scripted one) instead of a message box nobody answers.
    QVERIFY(window->units.append().ok());
    QVERIFY(window->units.setValue("UnitID", 7).ok());
    QVERIFY(!window->grid->postRow());
    QCOMPARE(f.prompter.texts(), QStringList{"字段“单位”必须有值。"});
    // The navigator's Post fails the same way and adds a second message.
    window->nav->doAction(Navigator::Post);
    QCOMPARE(f.prompter.texts().size(), 2);
    QCOMPARE(f.prompter.lastText(), QString("字段“单位”必须有值。"));

    // A widget outside every window gets the program's prompter too.
    DataGrid loose;
    loose.setDataset(&window->units);
    QVERIFY(!loose.postRow());
    QCOMPARE(f.prompter.texts().size(), 3);
    // Cancels the unposted row so the dataset is left out of inserting before the window closes
    // it.
    window->units.cancel();
}

void TestHemuApp::canCloseKeepsTheWindowAndTheProgram()
{
    UnitsFixture f;
    UnitsWindow *window = f.window;
    QVERIFY(window);
    window->busy = true;

    // Closing the sub-window asks canClose. With busy set it refuses, and one child stays.
    f.main().mdiArea()->currentSubWindow()->close();
    QCOMPARE(f.prompter.texts(), QStringList{"请先关闭检索表单。"});
    QCOMPARE(f.childCount(), 1);

    // Exit: the child refuses, so the program goes on with its set open.
    f.prompter.clear();
    f.main().close();
    // Closing the main window first asks for confirmation, then meets the child's refusal, so the
    // program keeps running with its set open.
    QCOMPARE(f.prompter.texts(), QStringList({"确实要结束工作吗?", "请先关闭检索表单。"}));
    QVERIFY(f.main().isVisible());
    QVERIFY(f.shell().AccSetOpen);

    window->busy = false;
    f.main().mdiArea()->currentSubWindow()->close();
    // QTRY_COMPARE polls, so the child count has time to reach zero.
    QTRY_COMPARE(f.childCount(), 0);
}

void TestHemuApp::startOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("grab");
    // Rows: a password needs a user, --open needs a set, --page needs --open, only one set is
    // allowed, and an unknown option is refused.
    QTest::newRow("set only") << QStringList{"books.xb"} << true << "" << "" << "";
    QTest::newRow("everything") << QStringList{"--user", "管理员", "--password", "pw", "--open", "frmMain", "--page", "供方",
                                               "--grab", "a.png", "books.xb"}
                                << true << "管理员" << "frmMain" << "a.png";
    QTest::newRow("empty password") << QStringList{"--user", "管理员", "books.xb"} << true << "管理员" << "" << "";
    QTest::newRow("password without user") << QStringList{"--password", "pw", "books.xb"} << false << "" << "" << "";
    QTest::newRow("open without set") << QStringList{"--open", "frmMain"} << false << "" << "" << "";
    QTest::newRow("page without open") << QStringList{"--page", "供方", "books.xb"} << false << "" << "" << "";
    QTest::newRow("two sets") << QStringList{"a.xb", "b.xb"} << false << "" << "" << "";
    QTest::newRow("unknown option") << QStringList{"--colour", "red", "a.xb"} << false << "" << "" << "";
}

void TestHemuApp::startOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, user);
    QFETCH(QString, open);
    QFETCH(QString, grab);
    StartOptions options;
    QString error;
    // "hemu" is put first as the program name. The error text is filled exactly when parse fails.
    QCOMPARE(StartOptions::parse(QStringList{"hemu"} + arguments, &options, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
    if (!ok)
        return;
    // A relative set name is made absolute.
    QVERIFY(options.accountSet.endsWith("books.xb") && QFileInfo(options.accountSet).isAbsolute());
    QCOMPARE(options.user, user);
    QCOMPARE(options.openWindow, open);
    QCOMPARE(options.grabFile, grab);
    // openPage should be the value that follows --page, or empty when there is no --page.
    QCOMPARE(options.openPage, arguments.contains("--page") ? arguments.at(arguments.indexOf("--page") + 1) : QString());
}

void TestHemuApp::headlessLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("right password") << "会计" << "s3cret" << "";
    QTest::newRow("administrator, empty password") << "管理员" << "" << "";
    QTest::newRow("wrong password") << "会计" << "S3cret" << "口令有误，请再试一次。";
    QTest::newRow("unknown user") << "出纳" << "" << "对不起，用户名无效。";
}

void TestHemuApp::headlessLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, error);
    test::TempAccountSet set;
    {
        // The block ends db's life before the fixture logs in to the same set.
        Database db;
        QVERIFY(db.open(set.path()));
        QVERIFY(db.exec("INSERT INTO Employees(EmpID, Employee) VALUES (5, '会计')"));
        // The stored password is a hash of "s3cret", with role 2 for user 5.
        QVERIFY(db.exec("INSERT INTO psd(UserID, Password, RoleID) VALUES (5, ?, 2)", {hashPassword("s3cret")}));
    }
    test::AppFixture f;
    QString said;
    // logIn succeeds only when no error is expected, and `said` must then be empty.
    QCOMPARE(f.app->logIn(set.path(), user, password, &said), error.isEmpty());
    QCOMPARE(said, error);
    if (error.isEmpty())
        QCOMPARE(f.base().CurUserName(), user);
}

void TestHemuApp::headlessLoginSaysWhyServerSetIsNotReached()
{
    // No server listens in a socket folder that does not exist.
    QTemporaryDir dir;
    const QString path = dir.filePath("company.xb");
    // The link file points at a socket folder that does not exist, so connecting must fail.
    QVERIFY(ServerLink("host=/nonexistent-hemu-server dbname=company").write(path));
    test::AppFixture f;
    QString said;
    QVERIFY(!f.app->logIn(path, "管理员", QString(), &said));
    QVERIFY2(said.startsWith("数据库连接失败！\n无法连接到服务器套帐 company @ 本机，"), qPrintable(said));
}

void TestHemuApp::grabMainWindow()
{
    test::TempAccountSet set;
    const QImage picture = grabbed(set, {"--user", "管理员", "--password", ""});
    QVERIFY(!picture.isNull());
    // The main window's picture is 1024 × 720.
    QCOMPARE(picture.size(), QSize(1024, 720));
    // The program closed the set on its way out: nothing is left to be checkpointed.
    QVERIFY(!QFile::exists(set.path() + "-wal") || QFileInfo(set.path() + "-wal").size() == 0);
    Database db;
    QVERIFY(db.open(set.path()));
}

void TestHemuApp::grabModalWindowByName()
{
    test::TempAccountSet set;
    const QImage picture = grabbed(set, {"--user", "管理员", "--open", "frmSplash"});
    QVERIFY(!picture.isNull());
    // The modal welcome window, not the main window behind it.
    QVERIFY(picture.width() < 1024 && picture.height() < 720);
    // A resident non-modal window shown by name is the one pictured too.
    const QImage busy = grabbed(set, {"--user", "管理员", "--open", "frmAnimate"});
    QVERIFY(!busy.isNull());
    QVERIFY(busy.width() < 1024 && busy.height() < 720);
}

void TestHemuApp::commandLineRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("wrong password") << QStringList{"--user", "管理员", "--password", "x"} << "口令有误，请再试一次。";
    QTest::newRow("unknown user") << QStringList{"--user", "nobody"} << "对不起，用户名无效。";
    QTest::newRow("unknown window") << QStringList{"--user", "管理员", "--open", "frmNoSuchWindow"} << "frmNoSuchWindow";
    QTest::newRow("operation is no window") << QStringList{"--user", "管理员", "--open", "N20"} << "N20";
    QTest::newRow("unknown page") << QStringList{"--user", "管理员", "--open", "frmBaseInfo", "--page", "仓库"}
                                  << "frmBaseInfo has no page 仓库; its pages: 产品 (tsCatalogs)";
}

void TestHemuApp::commandLineRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    test::TempAccountSet set;
    const QString png = set.file("never.png");
    const Run run = runHemu(arguments + QStringList{"--grab", png, set.path()});
    // Each refusal ends with code 1, puts its reason on standard error and writes no picture.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY(!QFile::exists(png));
}

void TestHemuApp::missingControlStopsTheRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    // The second row names a control that exists but is not a QLineEdit.
    QTest::newRow("no such control") << "edNoSuchBox" << "window frmMain has no QLineEdit called edNoSuchBox";
    QTest::newRow("another type") << "ToolBar1" << "window frmMain has no QLineEdit called ToolBar1 (one of another type)";
}

void TestHemuApp::missingControlStopsTheRun()
{
    // A renamed control ends a window test with a message naming it, not with a crash on a
    // null pointer: this test runs lookForMissingControl in a process of its own.
    QFETCH(QString, name);
    QFETCH(QString, said);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HEMU_MISSING_CONTROL", name);
    process.setProcessEnvironment(env);
    // Runs this test binary again with only lookForMissingControl, passing the control name
    // through the environment.
    process.start(QCoreApplication::applicationFilePath(), {"lookForMissingControl"});
    QVERIFY(process.waitForFinished(60000));
    // Either a crash or a nonzero exit counts as a stopped run. Only the message text is checked.
    QVERIFY(process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0);
    const QString output = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    QVERIFY2(output.contains(said), qPrintable(output));
}

void TestHemuApp::lookForMissingControl()
{
    const QString name = qEnvironmentVariable("HEMU_MISSING_CONTROL");
    // Skipped in a normal run, where HEMU_MISSING_CONTROL is not set.
    if (name.isEmpty())
        QSKIP("run by missingControlStopsTheRun in a process of its own");
    test::AppFixture f;
    // The control is expected to be missing, so this lookup should stop the run with a message
    // naming it.
    test::control<QLineEdit>(&f.main(), name);
}

QTEST_MAIN(TestHemuApp)
#include "test_hemuapp.moc"
