// The setting of the results server: its text and where it was found. Read
// and checked by ResultsServer::setting() (serversetting.cpp).
#pragma once

#include <QString>

// Where the connection to the results server comes from.
struct ResultsServerSetting
{
    enum class Origin { None, Environment, User, System };
    QString connection; // empty: no server, results stay on this computer
    Origin origin = Origin::None;
    QString refused; // why the connection is not used (a password in it), else ""
};
