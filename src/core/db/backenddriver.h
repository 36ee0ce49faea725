#pragma once

#include <QSqlDriver>
#include <QSet>
#include <functional>

namespace hemu {

class ConnectionBackend;
class BackendSqlResult;

/**
 * Qt's SQL driver interface over our own connection to an account set, so that QSqlQuery
 * (the reports' and tools' multi-column reads) runs on the very connection, transaction and
 * kept statements the rest of the program uses, whichever engine holds the set. It opens
 * nothing itself: Database opens the connection, hands it in and closes it after the driver.
 * Placeholders reach the connection as `?`; Qt rewrites named ones before they get here.
 */
class BackendSqlDriver : public QSqlDriver
{
    Q_OBJECT
public:
    explicit BackendSqlDriver(ConnectionBackend *connection, QObject *parent = nullptr);
    ~BackendSqlDriver() override;

    ConnectionBackend *connection() const { return m_connection; }
    /// Lets go of the connection: every query still open ends, later ones fail.
    void detach();
    /// Called after a statement of a query failed to prepare or step (Database looks for a
    /// lost connection there, as it does for its own statements).
    void setFailureHandler(std::function<void()> handler) { m_failureHandler = std::move(handler); }

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QStringList tables(QSql::TableType type) const override;

private:
    friend class BackendSqlResult;
    void statementFailed() const
    {
        if (m_failureHandler)
            m_failureHandler();
    }

    ConnectionBackend *m_connection;
    std::function<void()> m_failureHandler;
    mutable QSet<BackendSqlResult *> m_results;
};

} // namespace hemu
