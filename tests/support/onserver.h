#pragma once

#include "datacontext.h"

#include <QString>

// While it lives, every context made opens its tables on the server given (a connection URI or
// libpq key=value string), as the stations of an installation whose halvane.INI names the
// server; afterwards new contexts work on the files again.
class OnServer
{
public:
    explicit OnServer(const QString &server) { DataContext::setServer(server); }
    ~OnServer() { DataContext::setServer(QString()); }
    OnServer(const OnServer &) = delete;
    OnServer &operator=(const OnServer &) = delete;
};
