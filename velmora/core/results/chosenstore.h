// The store a finished run goes to: the server or this computer's file.
#pragma once

#include "resultsdb.h"
#include "resultsstore.h"

#include <memory>

class ResultsServer;

// The store the settings choose, asked afresh for every record: the server
// when a connection is set, else this computer's file. The program's runs go
// here.
class ChosenResultsStore : public ResultsStore
{
public:
    ChosenResultsStore();
    ~ChosenResultsStore() override;

    [[nodiscard]] QString append(const ResultRecord &record) override;
    bool keptPending() const override;

    // Sends what waits on this computer to the chosen server, on the server
    // store's sending thread, so that an unreachable server never holds up the start.
    void sendPendingInBackground();

private:
    ResultsServer &server(const QString &connection);

    ResultsDatabase m_local;
    std::unique_ptr<ResultsServer> m_server;
    bool m_kept = false;
};
