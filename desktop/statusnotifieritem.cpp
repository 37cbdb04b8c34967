// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/statusnotifieritem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>

// Written as the protocol's (iiay) structure, so the order width, height, argb must match the
// reading operator below.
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
// Written as (sa(iiay)ss). The pixmap list goes through the SniPixmap operator above, so both
// types are registered with the D-Bus meta-type system in the constructor.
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

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");

// The result is false on any error, an empty reply or the 5000 ms timeout, so the tray then counts
// as absent until the service watcher reports an owner.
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

/// The item on the bus as org.kde.StatusNotifierItem: Qt builds the introspection from these
/// properties, slots and signals, and answers the calls and the properties. The names are the
/// protocol's. All properties are read-only.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<SniPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<SniPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    // The item is the parent, so the adaptor is deleted with it. It is exported with the item when
    // show() registers the object with ExportAdaptors.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem& item)
        : QDBusAbstractAdaptor(&item)
        , m_item(item)
    {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_item.m_id; }
    QString title() const { return m_item.m_title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return m_item.m_iconName; }
    // The pictures are made on the tray's first read through the item's cache, not when the icon
    // is set.
    QList<SniPixmap> iconPixmap() const { return m_item.pixmaps(); }
    // The tooltip text is sent in the title field; the icon name, pictures and body text stay
    // empty.
    SniToolTip toolTip() const { return {QString(), {}, m_item.m_toolTip, QString()}; }
    bool itemIsMenu() const { return false; }
    // This is the path where show() publishes the menu.
    QDBusObjectPath menu() const { return QDBusObjectPath(MenuPath); }
    QString noName() const { return {}; }
    QList<SniPixmap> noPixmaps() const { return {}; }

    // NOLINTBEGIN(readability-identifier-naming): the protocol's names
public slots:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    // NOLINTEND(readability-identifier-naming)

private:
    StatusNotifierItem& m_item;
};

// Because the item is the timer's context, the lambda is dropped if the item is destroyed before
// the event loop runs it.
void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    // Answered first: showing the window must not keep the tray waiting.
    QTimer::singleShot(0, &m_item, [item = &m_item, position = QPoint(x, y)] { emit item->activated(position); });
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    QTimer::singleShot(0, &m_item,
                       [item = &m_item, position = QPoint(x, y)] { emit item->contextMenuRequested(position); });
}

// Nothing to do on a middle press or the wheel; the host gets its answer.
void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {}
void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, const QString& id, const QString& title,
                                       QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_adaptor(new StatusNotifierItemAdaptor(*this))
    , m_id(id)
    , m_title(title)
{
    // Before Qt first describes or answers the item.
    qDBusRegisterMetaType<SniPixmap>();
    // The list needs its own registration because the IconPixmap properties are typed as the list.
    qDBusRegisterMetaType<QList<SniPixmap>>();
    qDBusRegisterMetaType<SniToolTip>();
    // Without a connection the item stays inert: it has no watcher, m_trayPresent stays false and
    // show() returns at once.
    if (!m_bus.isConnected()) {
        return;
    }
    // Owner changes cover a watcher appearing, vanishing or being replaced by another process.
    m_watcher = new QDBusServiceWatcher(WatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { onWatcherOwnerChanged(newOwner); });
    // The starting state is set directly, so trayPresenceChanged is not emitted for it; callers
    // read trayPresent().
    m_trayPresent = nameHasOwner(m_bus, WatcherService);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Does nothing if the item was never shown.
    hide();
}

void StatusNotifierItem::setIcon(const QString& themeName, const QList<SniPixmap>& pixmaps)
{
    m_iconName = themeName;
    m_pixmaps = pixmaps;
    // Dropping any earlier source leaves only the given pictures; pixmaps() returns m_pixmaps
    // directly because it is set.
    m_pixmapSource = {};
    // Tells the host to read IconName and IconPixmap again.
    emit m_adaptor->NewIcon();
}

void StatusNotifierItem::setIcon(const QString& themeName, PixmapSource pixmaps)
{
    m_iconName = themeName;
    // Clearing the cache makes the next pixmaps() call ask the new source rather than return
    // pictures of the earlier icon.
    m_pixmaps.reset();
    m_pixmapSource = std::move(pixmaps);
    emit m_adaptor->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    m_toolTip = text;
    emit m_adaptor->NewToolTip();
}

void StatusNotifierItem::show()
{
    if (m_shown || !m_bus.isConnected()) {
        return;
    }
    // One name per item, as the protocol suggests: the tray tells two programs' icons apart by it.
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    // On failure nothing is published and m_shown stays false, so a later show() tries again.
    if (!m_bus.registerObject(ItemPath, this, QDBusConnection::ExportAdaptors)) {
        qWarning("Pegelwart: Das Tray-Symbol ließ sich nicht am Session-Bus anbieten: %s",
                 qPrintable(m_bus.lastError().message()));
        return;
    }
    // The menu is published before the item is registered with the watcher, so the Menu path
    // exists when a tray first looks.
    m_menu.publish(m_bus, MenuPath);
    // If the well-known name cannot be had, the connection's unique name serves as the item's
    // service name instead.
    if (!m_bus.registerService(m_serviceName)) {
        m_serviceName = m_bus.baseService();
    }
    // Set before registerWithWatcher, which returns early while the item is not shown.
    m_shown = true;
    registerWithWatcher();
}

void StatusNotifierItem::hide()
{
    if (!m_shown) {
        return;
    }
    m_shown = false;
    // The unique name belongs to the connection itself and is not released here.
    if (m_serviceName != m_bus.baseService()) {
        m_bus.unregisterService(m_serviceName);
    }
    m_menu.withdraw();
    m_bus.unregisterObject(ItemPath);
}

void StatusNotifierItem::onWatcherOwnerChanged(const QString& newOwner)
{
    // An empty new owner means the watcher left the bus. Refusal is cleared too, so the next
    // watcher starts unrefused.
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
    // Without auto-start, the call does not launch a watcher through bus activation when no tray
    // runs.
    call.setAutoStartService(false);
    // The call is asynchronous so the event loop keeps running. The call watcher is a child of the
    // item, so it goes with it.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        // Deferred deletion, because the watcher is still emitting its own finished signal.
        done->deleteLater();
        const QDBusPendingReply<> reply = *done;
        if (reply.isError()) {
            // Gone meanwhile: its successor registers the item anew. Refused: no icon to hide in.
            if (reply.error().type() != QDBusError::ServiceUnknown) {
                qWarning("Pegelwart: Der Tray hat das Symbol nicht angenommen: %s",
                         qPrintable(reply.error().message()));
                // Keeps the watcher's presence but marks the item refused, so trayPresent() turns
                // false and the change is signalled if it was true.
                setTrayPresent(m_trayPresent, true);
            }
            return;
        }
        // Emitted on every successful registration, including after a tray restarts.
        emit registered();
    });
}

void StatusNotifierItem::setTrayPresent(bool present, bool refused)
{
    // Only a change of the combined state is signalled. For example, if the watcher refused the
    // item and then vanishes, the state goes from false to false and nothing is emitted.
    const bool before = trayPresent();
    m_trayPresent = present;
    m_refused = refused;
    if (trayPresent() != before) {
        emit trayPresenceChanged(trayPresent());
    }
}

QList<SniPixmap> StatusNotifierItem::pixmaps() const
{
    // Made once and cached in the mutable optional. Without a source the empty list is cached, so
    // later reads return it without calling anything.
    if (!m_pixmaps) {
        m_pixmaps = m_pixmapSource ? m_pixmapSource() : QList<SniPixmap>();
    }
    return *m_pixmaps;
}

#include "statusnotifieritem.moc"
