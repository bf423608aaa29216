/*
 * Passes each record to one of two stores and remembers whether that store kept it pending.
 */
#include "chosenstore.h"

#include "resultsserver.h"

ChosenResultsStore::ChosenResultsStore() = default;

// Defined here, where ResultsServer is a complete type, as unique_ptr needs to delete it.
ChosenResultsStore::~ChosenResultsStore() = default;

ResultsServer &ChosenResultsStore::server(const QString &connection)
{
    // One server object serves until the connection changes; replacing it invalidates references
    // returned earlier.
    if (!m_server || m_server->connection() != connection) {
        m_server = std::make_unique<ResultsServer>(connection);
    }
    return *m_server;
}

QString ChosenResultsStore::append(const ResultRecord &record)
{
    const QString connection = ResultsServer::setting().connection;
    ResultsStore *store = &m_local;
    if (!connection.isEmpty()) {
        store = &server(connection);
    }
    const QString message = store->append(record);
    m_kept = store->keptPending();
    return message;
}

bool ChosenResultsStore::keptPending() const
{
    return m_kept;
}

void ChosenResultsStore::sendPendingInBackground()
{
    const QString connection = ResultsServer::setting().connection;
    if (!connection.isEmpty()) {
        server(connection).sendInBackground();
    }
}
