#include "net/connectionprobe.h"

#include <QFile>
#include <QList>

namespace {
constexpr unsigned RouteFlagUp = 0x1;
}

DefaultRouteProbe::DefaultRouteProbe(QString routeTable)
    : m_routeTable(std::move(routeTable))
{}

ConnectionApi DefaultRouteProbe::DetectConnectionApi()
{
    return QFile::exists(m_routeTable) ? ConnectionApi::OnlineOnly : ConnectionApi::None;
}

QString DefaultRouteProbe::GetConnectionName(bool)
{
    QFile file(m_routeTable);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return hasDefaultRoute(file.readAll()) ? QStringLiteral("Standard-Verbindung") : QString();
}

bool DefaultRouteProbe::hasDefaultRoute(const QByteArray& table)
{
    // Columns: Iface Destination Gateway Flags ... Mask; a default route has destination and mask 0.
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8) {
            continue;
        }
        bool ok = false;
        const unsigned flags = fields[3].toUInt(&ok, 16);
        if (ok && fields[1] == "00000000" && fields[7] == "00000000" && (flags & RouteFlagUp)) {
            return true;
        }
    }
    return false;
}

QString CutAtNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
