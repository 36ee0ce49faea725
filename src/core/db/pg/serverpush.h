#pragma once

#include <QString>

namespace hemu {
class ProgressSink;
}

namespace hemu::pg {

/**
 * Makes a server account set from an account-set file: creates the database a connection
 * string names on its server, gives it the server form of the schema, copies every table of the
 * file into it in one transaction (keys kept, AutoNumber numbering carried on past them) and
 * writes the link file that names it. It never overwrites: a database that already exists is
 * refused untouched, and a push that fails part-way drops the database it made.
 */
class ServerPush
{
public:
    struct Summary
    {
        int tables = 0;
        qint64 rows = 0;
    };

    /// Progress lines (one per table, more for a large one) go to `progress`.
    explicit ServerPush(ProgressSink &progress);

    /// Copies the account set `file` into the new database `conninfo` names and writes the
    /// link file `linkPath` (which must not be an existing file other than a link). False,
    /// with `error` in the user's words, when anything stops it; the server is then as before.
    bool push(const QString &file, const QString &conninfo, const QString &linkPath, QString *error);

    /// What the last successful push copied.
    const Summary &summary() const { return m_summary; }

private:
    ProgressSink &m_progress;
    Summary m_summary;
};

} // namespace hemu::pg
