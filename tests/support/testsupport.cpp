/*
 * Decides once per process, from HEMU_TEST_BACKEND, whether tests keep their sets in files or on
 * the PostgreSQL test server. TempAccountSet and SetOfThisRun then build a set the chosen way. On
 * a server run, each first checks through requireServer that a server is reachable, and returns a
 * link file path in place of the set file. The byte helpers read and replace whole files.
 */
#include "support/testsupport.h"

#include "core/db/accountsetfiles.h"
#include "core/db/pg/serverpush.h"
#include "core/db/serverlink.h"
#include "core/filechooser.h"
#include "support/pgtestdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <cstdlib>

namespace hemu::test {

bool onServer()
{
    // Read once and cached, so later changes to the environment have no effect.
    static const bool server = qEnvironmentVariable("HEMU_TEST_BACKEND") == QLatin1String("pg");
    return server;
}

namespace {

// A server run without a server cannot test anything: it ends the process with ctest's skip
// code (a failure under CI=true) before the first test makes a set.
void requireServer()
{
    // The check runs at most once per process. With no server, the process exits with the code
    // cannotRun gives.
    static const bool checked = [] {
        QString why;
        if (!PgTestServer::available(&why))
            std::exit(PgTestServer::cannotRun(why));
        return true;
    }();
    Q_UNUSED(checked);
}

} // namespace

TempAccountSet::TempAccountSet()
{
    // The path is the same in both modes. On a server run a link file is written there instead of
    // a set.
    m_path = m_dir.filePath(QStringLiteral("books.xb"));
    QString error;
    if (onServer()) {
        requireServer();
        // m_server keeps the test database alive exactly as long as this object.
        m_server = std::make_unique<PgTestDatabase>();
        if (!m_server->isValid())
            qFatal("cannot create test database: %s", qPrintable(m_server->error()));
        if (!ServerLink(m_server->conninfo()).write(m_path, &error))
            qFatal("cannot write test link file: %s", qPrintable(error));
        return;
    }
    if (!AccountSetFiles::createBlank(m_path, &error))
        qFatal("cannot create test account set: %s", qPrintable(error));
}

TempAccountSet::~TempAccountSet() = default;

SetOfThisRun::SetOfThisRun(const QString &file)
    : m_path(file)
{
    if (!onServer())
        return;
    requireServer();
    m_server = std::make_unique<PgScratchDatabase>();
    const QFileInfo info(file);
    // The link goes beside the source file, for example "dir/demo.xb" becomes
    // "dir/demo-server.xb". completeBaseName keeps inner dots, so "a.b.xb" becomes
    // "a.b-server.xb".
    m_path = info.dir().filePath(info.completeBaseName() + QStringLiteral("-server.xb"));
    NullProgress quiet;
    pg::ServerPush push(quiet);
    // A failure without a message still gets one, since isValid() only tests whether m_error is
    // empty.
    if (!push.push(file, m_server->conninfo(), m_path, &m_error) && m_error.isEmpty())
        m_error = QStringLiteral("the push failed");
}

SetOfThisRun::~SetOfThisRun() = default;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unopenable file gives an empty array, the same result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate replaces any old content, so a shorter write leaves no trailing bytes.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

} // namespace hemu::test
