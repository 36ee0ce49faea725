#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace hemu::test {

class PgTestDatabase;
class PgScratchDatabase;

/// Whether this run keeps its account sets on the throwaway PostgreSQL server
/// (HEMU_TEST_BACKEND=pg, set by the `_pg` twin of a test) instead of in files.
bool onServer();

/**
 * A temporary folder holding a blank account set, removed with the object. On a server run
 * the set is a database of its own on the throwaway server, and path() is the link file to it.
 */
class TempAccountSet
{
public:
    TempAccountSet();
    ~TempAccountSet();
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    /// A path in the same temporary folder.
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<PgTestDatabase> m_server; // on a server run
};

/**
 * The account set in the file `file` (one a command made: `hemu-cli demo`, a conversion...) kept
 * the way this run keeps its sets: on a file run the file itself; on a server run a copy of it
 * pushed into a database of its own on the throwaway server (dropped with the object), and
 * path() is the link file to it, written beside `file`. isValid() is false, with error(), when
 * the push failed.
 */
class SetOfThisRun
{
public:
    explicit SetOfThisRun(const QString &file);
    ~SetOfThisRun();
    SetOfThisRun(const SetOfThisRun &) = delete;
    SetOfThisRun &operator=(const SetOfThisRun &) = delete;

    QString path() const { return m_path; }
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<PgScratchDatabase> m_server; // on a server run
};

/// Whole content of a file, for byte-for-byte comparisons.
QByteArray fileBytes(const QString &path);
/// Writes `bytes` to `path`, replacing it.
void writeBytes(const QString &path, const QByteArray &bytes);

} // namespace hemu::test

namespace hemu::test {
/// Shortest text that reads back as exactly `v`: compares doubles to the last digit
/// (QCOMPARE on doubles is fuzzy).
inline QString exact(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace hemu::test

/// Skips the running test function on a server run, saying why (a case about the file itself).
#define HEMU_SKIP_ON_SERVER(why)                                                                                        \
    do {                                                                                                                \
        if (hemu::test::onServer())                                                                                     \
            QSKIP(why);                                                                                                 \
    } while (false)
