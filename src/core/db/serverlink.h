#pragma once

#include <QString>
#include <optional>

namespace hemu {

/**
 * The small file that stands for an account set kept on a PostgreSQL server. It is opened
 * like any account-set file (same extension, same dialogs); its first line marks it and its
 * second line is the libpq connection string. The password never goes into it: libpq reads
 * it from the user's ~/.pgpass, so the file can be copied to every PC of the company.
 */
class ServerLink
{
public:
    /// First line of every link file.
    static QString marker() { return QStringLiteral("hemu-server-set 1"); }
    /// Larger files are not links (and are not read whole to find out).
    static constexpr qint64 MaxSize = 4096;

    ServerLink() = default;
    explicit ServerLink(QString conninfo) : m_conninfo(std::move(conninfo)) {}

    QString conninfo() const { return m_conninfo; }

    /// Whether the file at `path` starts with the marker line (its other contents unjudged).
    static bool isLink(const QString &path);
    /// Reads the link at `path`; nothing, with `error` in the user's words, when the file is
    /// not a link or its connection string is unusable.
    static std::optional<ServerLink> read(const QString &path, QString *error = nullptr);
    /// Writes the link to `path` (replacing it whole or not at all).
    bool write(const QString &path, QString *error = nullptr) const;

    /// Why `conninfo` cannot be kept in a link file (it does not parse, names a password,
    /// names no database), or an empty text when it can.
    static QString checkConninfo(const QString &conninfo);
    /// The database `conninfo` names (its dbname), empty when it names none or does not parse.
    static QString databaseOf(const QString &conninfo);
    /// `conninfo` with its dbname replaced by `database`, every other option kept, written in
    /// the keyword form (a URI is rewritten); empty when `conninfo` does not parse.
    static QString withDatabase(const QString &conninfo, const QString &database);
    /// "数据库 @ 服务器" for titles and messages.
    QString displayName() const;

private:
    QString m_conninfo;
};

} // namespace hemu
