// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/dbusmenu.h"

#include "desktop/dbusobject.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaObject>

namespace DBusMenuTypes {

/// One item's properties, as GetGroupProperties and ItemsPropertiesUpdated carry them: (ia{sv}).
struct ItemProperties
{
    int id = 0;
    QVariantMap properties;
};

/// One item's dropped properties, as ItemsPropertiesUpdated carries them: (ias).
struct RemovedProperties
{
    int id = 0;
    QStringList names;
};

/// An item with its children, as GetLayout answers: (ia{sv}av), each child a variant of the same.
struct Layout
{
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, ItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const RemovedProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, RemovedProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Layout& item)
{
    argument.beginStructure();
    argument << item.id << item.properties << item.children;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Layout& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties >> item.children;
    argument.endStructure();
    return argument;
}

} // namespace DBusMenuTypes

Q_DECLARE_METATYPE(DBusMenuTypes::ItemProperties)
Q_DECLARE_METATYPE(DBusMenuTypes::RemovedProperties)
Q_DECLARE_METATYPE(DBusMenuTypes::Layout)

using namespace DBusMenuTypes;

namespace {

const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
const char* const RootPropertyNames[] = {"Version", "TextDirection", "Status", "IconThemePath"};

const char* const IntrospectionXml = R"xml(  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})" direction="out"/>
      <arg name="removedProps" type="a(ias)" direction="out"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u" direction="out"/>
      <arg name="parent" type="i" direction="out"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i" direction="out"/>
      <arg name="timestamp" type="u" direction="out"/>
    </signal>
  </interface>
)xml";

QList<int> intList(const QVariant& value)
{
    return qdbus_cast<QList<int>>(value);
}

} // namespace

QString dbusMenuLabel(const QString& label)
{
    QString result;
    result.reserve(label.size() + 1);
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < label.size()) {
                ++i;
                // "&&" is a plain ampersand; "&x" marks x.
                if (label.at(i) != QLatin1Char('&')) {
                    result += QLatin1Char('_');
                }
                result += label.at(i) == QLatin1Char('_') ? QStringLiteral("__") : QString(label.at(i));
            }
        } else if (c == QLatin1Char('_')) {
            result += QStringLiteral("__");
        } else {
            result += c;
        }
    }
    return result;
}

DBusMenu::DBusMenu(QObject* parent)
    : QDBusVirtualObject(parent)
{
    qDBusRegisterMetaType<ItemProperties>();
    qDBusRegisterMetaType<QList<ItemProperties>>();
    qDBusRegisterMetaType<RemovedProperties>();
    qDBusRegisterMetaType<QList<RemovedProperties>>();
    qDBusRegisterMetaType<Layout>();
}

DBusMenu::~DBusMenu()
{
    withdraw();
}

int DBusMenu::addEntry(const QString& label)
{
    m_entries.append({label, true});
    ++m_revision;
    emitSignal(QStringLiteral("LayoutUpdated"), {QVariant::fromValue(m_revision), QVariant::fromValue(0)});
    return entryCount();
}

void DBusMenu::setEnabled(int id, bool enabled)
{
    if (id < 1 || id > entryCount() || m_entries[id - 1].enabled == enabled) {
        return;
    }
    m_entries[id - 1].enabled = enabled;
    ++m_revision;
    const QList<ItemProperties> updated{{id, {{QStringLiteral("enabled"), enabled}}}};
    emitSignal(QStringLiteral("ItemsPropertiesUpdated"),
               {QVariant::fromValue(updated), QVariant::fromValue(QList<RemovedProperties>())});
}

bool DBusMenu::isEnabled(int id) const
{
    return id >= 1 && id <= entryCount() && m_entries[id - 1].enabled;
}

bool DBusMenu::publish(const QDBusConnection& connection, const QString& path)
{
    withdraw();
    QDBusConnection bus = connection;
    if (!bus.registerVirtualObject(path, this, QDBusConnection::SingleNode)) {
        return false;
    }
    m_connection = bus;
    m_path = path;
    return true;
}

void DBusMenu::withdraw()
{
    if (m_connection) {
        m_connection->unregisterObject(m_path);
        m_connection.reset();
    }
}

QString DBusMenu::introspect(const QString& /*path*/) const
{
    return QString::fromLatin1(IntrospectionXml);
}

QVariant DBusMenu::property(int id, const QString& name) const
{
    if (id == 0) {
        return name == QLatin1String("children-display") ? QVariant(QStringLiteral("submenu")) : QVariant();
    }
    const Entry& entry = m_entries[id - 1];
    if (name == QLatin1String("type")) {
        return QStringLiteral("standard");
    }
    if (name == QLatin1String("label")) {
        return dbusMenuLabel(entry.label);
    }
    if (name == QLatin1String("enabled")) {
        return entry.enabled;
    }
    if (name == QLatin1String("visible")) {
        return true;
    }
    return {};
}

QVariantMap DBusMenu::properties(int id, const QStringList& names) const
{
    static const QStringList All{QStringLiteral("type"), QStringLiteral("label"), QStringLiteral("enabled"),
                                 QStringLiteral("visible"), QStringLiteral("children-display")};
    QVariantMap result;
    for (const QString& name : names.isEmpty() ? All : names) {
        const QVariant value = property(id, name);
        if (value.isValid()) {
            result.insert(name, value);
        }
    }
    return result;
}

QVariant DBusMenu::layout(int id, int depth, const QStringList& names) const
{
    Layout item{id, properties(id, names), {}};
    if (id == 0 && depth != 0) {
        for (int child = 1; child <= entryCount(); ++child) {
            item.children.append(QDBusVariant(layout(child, depth - 1, names)));
        }
    }
    return QVariant::fromValue(item);
}

QVariant DBusMenu::menuProperty(const QString& name) const
{
    if (name == QLatin1String("Version")) {
        return QVariant::fromValue(3U);
    }
    if (name == QLatin1String("TextDirection")) {
        return QStringLiteral("ltr");
    }
    if (name == QLatin1String("Status")) {
        return QStringLiteral("normal");
    }
    if (name == QLatin1String("IconThemePath")) {
        return QStringList();
    }
    return {};
}

void DBusMenu::chosen(int id, const QString& eventId)
{
    // Only a click chooses; hovering, opening and closing change nothing. The choice runs once the
    // host has its answer: it may end the program and take this menu away.
    if (eventId == QLatin1String("clicked") && id >= 1 && isEnabled(id)) {
        QMetaObject::invokeMethod(
            this, [this, id] { emit triggered(id); }, Qt::QueuedConnection);
    }
}

QDBusMessage DBusMenu::answer(const QDBusMessage& message)
{
    const QVariantList in = message.arguments();
    const QString member = message.member();
    if (const std::optional<QDBusMessage> reply = DBusObject::answerProperties(
            message, RootPropertyNames, [this](const QString& name) { return menuProperty(name); })) {
        return *reply;
    }
    if (member == QLatin1String("GetLayout") && in.size() == 3) {
        const int id = in.at(0).toInt();
        if (!knows(id)) {
            return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such item"));
        }
        return message.createReply(
            {QVariant::fromValue(m_revision), layout(id, in.at(1).toInt(), in.at(2).toStringList())});
    }
    if (member == QLatin1String("GetGroupProperties") && in.size() == 2) {
        QList<ItemProperties> items;
        for (int id : intList(in.at(0))) {
            if (knows(id)) {
                items.append({id, properties(id, in.at(1).toStringList())});
            }
        }
        return message.createReply(QVariant::fromValue(items));
    }
    if (member == QLatin1String("GetProperty") && in.size() == 2) {
        const int id = in.at(0).toInt();
        const QVariant value = knows(id) ? property(id, in.at(1).toString()) : QVariant();
        return value.isValid() ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                               : message.createErrorReply(QDBusError::InvalidArgs, in.at(1).toString());
    }
    if (member == QLatin1String("Event") && in.size() == 4) {
        const int id = in.at(0).toInt();
        if (!knows(id)) {
            return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such item"));
        }
        chosen(id, in.at(1).toString());
        return message.createReply();
    }
    if (member == QLatin1String("EventGroup") && in.size() == 1) {
        QList<int> unknown;
        const QDBusArgument events = in.at(0).value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString eventId;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            events >> id >> eventId >> data >> timestamp;
            events.endStructure();
            if (knows(id)) {
                chosen(id, eventId);
            } else {
                unknown.append(id);
            }
        }
        events.endArray();
        return message.createReply(QVariant::fromValue(unknown));
    }
    if (member == QLatin1String("AboutToShow") && in.size() == 1) {
        return message.createReply(false);
    }
    if (member == QLatin1String("AboutToShowGroup") && in.size() == 1) {
        QList<int> unknown;
        for (int id : intList(in.at(0))) {
            if (!knows(id)) {
                unknown.append(id);
            }
        }
        return message.createReply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
    }
    return message.createErrorReply(QDBusError::UnknownMethod, member);
}

bool DBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    return DBusObject::sendAnswer(message, connection, MenuInterface,
                                  [this](const QDBusMessage& call) { return answer(call); });
}

void DBusMenu::emitSignal(const QString& name, const QVariantList& arguments)
{
    if (!m_connection) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(m_path, MenuInterface, name);
    signal.setArguments(arguments);
    m_connection->send(signal);
}
