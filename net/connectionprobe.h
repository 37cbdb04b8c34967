#pragma once

#include <QString>

/// Tells whether the machine is online, and by which named connection.
class ConnectionProbe
{
public:
    virtual ~ConnectionProbe() = default;
    /// How much the probe can tell: 5 names the connection, 4 only knows online or not,
    /// 0 can ask nothing (the program cannot run then).
    virtual int DetectConnectionApi() = 0;
    /// The current connection's name, or an empty text when offline. A connection named
    /// "LAN-..." counts only when lanAllowed.
    virtual QString GetConnectionName(bool lanAllowed) = 0;
};

/// Online when the kernel's routing table has a default route; the connection is then called
/// "Standard-Verbindung".
class DefaultRouteProbe : public ConnectionProbe
{
public:
    explicit DefaultRouteProbe(QString routeTable = QStringLiteral("/proc/net/route"));
    int DetectConnectionApi() override;
    QString GetConnectionName(bool lanAllowed) override;

    /// True when table (the text of /proc/net/route) holds a default route on an interface that is up.
    static bool hasDefaultRoute(const QByteArray& table);

private:
    QString m_routeTable;
};

/// The part of text before its first NUL character.
QString CutAtNul(const QString& text);
