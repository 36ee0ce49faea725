#pragma once

#include <QString>
#include <QVariant>

namespace hemu {
class Database;
}

namespace hemu::test {

/**
 * The rows of `sql` as one text, for comparing what a set holds before and after: columns
 * joined by ':', rows by ','; NULL reads as empty. Read through the connection's statements,
 * so a file and a server set give the same text for the same rows.
 */
QString rowsText(Database &db, const QString &sql, const QVariantList &params = {});

/**
 * A trigger that refuses a write with `message` (a stand-in for a write that fails half-way,
 * such as a full disk), made the way the set's engine makes triggers; dropped with the object.
 * `event` is what it watches ("INSERT", "UPDATE OF PrevOnHand", "DELETE"), `when` an optional
 * condition on NEW/OLD.
 */
class RefusingTrigger
{
public:
    RefusingTrigger(Database &db, const QString &name, const QString &event, const QString &table, const QString &when = {},
                    const QString &message = QStringLiteral("disk full"));
    ~RefusingTrigger();
    RefusingTrigger(const RefusingTrigger &) = delete;
    RefusingTrigger &operator=(const RefusingTrigger &) = delete;

    /// The trigger was made (the error of the statement that failed otherwise).
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    /// Drops the trigger now; false when that failed.
    bool drop();

private:
    Database &m_db;
    QString m_name;
    QString m_table;
    QString m_error;
    bool m_made = false;
};

} // namespace hemu::test
