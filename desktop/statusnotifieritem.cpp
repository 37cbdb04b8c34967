// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/statusnotifieritem.h"

#include "desktop/dbusobject.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

/// The tooltip as the protocol carries it: (sa(iiay)ss), icon name, pictures, title, text.
struct SniToolTip
{
    QString iconName;
    QList<SniPixmap> pixmaps;
    QString title;
    QString text;
};

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip)
{
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip)
{
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)

namespace {

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");

const char* const PropertyNames[] = {"Category",
                                     "Id",
                                     "Title",
                                     "Status",
                                     "WindowId",
                                     "IconThemePath",
                                     "IconName",
                                     "IconPixmap",
                                     "OverlayIconName",
                                     "OverlayIconPixmap",
                                     "AttentionIconName",
                                     "AttentionIconPixmap",
                                     "AttentionMovieName",
                                     "ToolTip",
                                     "ItemIsMenu",
                                     "Menu"};

const char* const IntrospectionXml = R"xml(  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
)xml";

bool nameHasOwner(const QDBusConnection& bus, const QString& name)
{
    // A question to the bus itself, answered at once without running events meanwhile; the tray's
    // own process is not involved.
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << name;
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, const QString& id, const QString& title,
                                       QObject* parent)
    : QDBusVirtualObject(parent)
    , m_bus(bus)
    , m_id(id)
    , m_title(title)
{
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<QList<SniPixmap>>();
    qDBusRegisterMetaType<SniToolTip>();
    if (!m_bus.isConnected()) {
        return;
    }
    m_watcher = new QDBusServiceWatcher(WatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { onWatcherOwnerChanged(newOwner); });
    m_trayPresent = nameHasOwner(m_bus, WatcherService);
}

StatusNotifierItem::~StatusNotifierItem()
{
    hide();
}

void StatusNotifierItem::setIcon(const QString& themeName, const QList<SniPixmap>& pixmaps)
{
    m_iconName = themeName;
    m_pixmaps = pixmaps;
    m_pixmapSource = {};
    emitSignal(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setIcon(const QString& themeName, PixmapSource pixmaps)
{
    m_iconName = themeName;
    m_pixmaps.reset();
    m_pixmapSource = std::move(pixmaps);
    emitSignal(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    emitSignal(QStringLiteral("NewToolTip"));
}

void StatusNotifierItem::show()
{
    if (m_shown || !m_bus.isConnected()) {
        return;
    }
    // One name per item, as the protocol suggests: the tray tells two programs' icons apart by it.
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    if (!m_bus.registerVirtualObject(ItemPath, this, QDBusConnection::SingleNode)) {
        qWarning("Pegelwart: Das Tray-Symbol ließ sich nicht am Session-Bus anbieten: %s",
                 qPrintable(m_bus.lastError().message()));
        return;
    }
    m_menu.publish(m_bus, MenuPath);
    if (!m_bus.registerService(m_serviceName)) {
        m_serviceName = m_bus.baseService();
    }
    m_shown = true;
    registerWithWatcher();
}

void StatusNotifierItem::hide()
{
    if (!m_shown) {
        return;
    }
    m_shown = false;
    if (m_serviceName != m_bus.baseService()) {
        m_bus.unregisterService(m_serviceName);
    }
    m_menu.withdraw();
    m_bus.unregisterObject(ItemPath);
}

void StatusNotifierItem::onWatcherOwnerChanged(const QString& newOwner)
{
    if (newOwner.isEmpty()) {
        setTrayPresent(false, false);
        return;
    }
    // A new tray (a panel started late or restarted) knows nothing of the item: register again.
    setTrayPresent(true, false);
    registerWithWatcher();
}

void StatusNotifierItem::registerWithWatcher()
{
    if (!m_shown || !m_trayPresent) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, WatcherPath, WatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<> reply = *done;
        if (reply.isError()) {
            // Gone meanwhile: its successor registers the item anew. Refused: no icon to hide in.
            if (reply.error().type() != QDBusError::ServiceUnknown) {
                qWarning("Pegelwart: Der Tray hat das Symbol nicht angenommen: %s",
                         qPrintable(reply.error().message()));
                setTrayPresent(m_trayPresent, true);
            }
            return;
        }
        emit registered();
    });
}

void StatusNotifierItem::setTrayPresent(bool present, bool refused)
{
    const bool before = trayPresent();
    m_trayPresent = present;
    m_refused = refused;
    if (trayPresent() != before) {
        emit trayPresenceChanged(trayPresent());
    }
}

QVariant StatusNotifierItem::itemProperty(const QString& name) const
{
    if (name == QLatin1String("Category")) {
        return QStringLiteral("ApplicationStatus");
    }
    if (name == QLatin1String("Id")) {
        return m_id;
    }
    if (name == QLatin1String("Title")) {
        return m_title;
    }
    if (name == QLatin1String("Status")) {
        return QStringLiteral("Active");
    }
    if (name == QLatin1String("WindowId")) {
        return 0;
    }
    if (name == QLatin1String("IconName")) {
        return m_iconName;
    }
    if (name == QLatin1String("IconPixmap")) {
        if (!m_pixmaps) {
            m_pixmaps = m_pixmapSource ? m_pixmapSource() : QList<SniPixmap>();
        }
        return QVariant::fromValue(*m_pixmaps);
    }
    if (name == QLatin1String("OverlayIconPixmap") || name == QLatin1String("AttentionIconPixmap")) {
        return QVariant::fromValue(QList<SniPixmap>());
    }
    if (name == QLatin1String("IconThemePath") || name == QLatin1String("OverlayIconName") ||
        name == QLatin1String("AttentionIconName") || name == QLatin1String("AttentionMovieName")) {
        return QString();
    }
    if (name == QLatin1String("ToolTip")) {
        return QVariant::fromValue(SniToolTip{QString(), {}, m_toolTip, QString()});
    }
    if (name == QLatin1String("ItemIsMenu")) {
        return false;
    }
    if (name == QLatin1String("Menu")) {
        return QVariant::fromValue(QDBusObjectPath(MenuPath));
    }
    return {};
}

QString StatusNotifierItem::introspect(const QString& /*path*/) const
{
    return QString::fromLatin1(IntrospectionXml);
}

QDBusMessage StatusNotifierItem::answer(const QDBusMessage& message)
{
    const QVariantList in = message.arguments();
    const QString member = message.member();
    if (const std::optional<QDBusMessage> reply = DBusObject::answerProperties(
            message, PropertyNames, [this](const QString& name) { return itemProperty(name); })) {
        return *reply;
    }
    const QPoint position = in.size() == 2 ? QPoint(in.at(0).toInt(), in.at(1).toInt()) : QPoint();
    if (member == QLatin1String("Activate")) {
        // Answered first: showing the window must not keep the tray waiting.
        QMetaObject::invokeMethod(
            this, [this, position] { emit activated(position); }, Qt::QueuedConnection);
        return message.createReply();
    }
    if (member == QLatin1String("ContextMenu")) {
        QMetaObject::invokeMethod(
            this, [this, position] { emit contextMenuRequested(position); }, Qt::QueuedConnection);
        return message.createReply();
    }
    if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll")) {
        return message.createReply();
    }
    return message.createErrorReply(QDBusError::UnknownMethod, member);
}

bool StatusNotifierItem::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    return DBusObject::sendAnswer(message, connection, ItemInterface,
                                  [this](const QDBusMessage& call) { return answer(call); });
}

void StatusNotifierItem::emitSignal(const QString& name, const QVariantList& arguments)
{
    if (!m_shown) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(ItemPath, ItemInterface, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}
