// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/dbusmenu.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QTimer>

/// One item's properties, as GetGroupProperties and ItemsPropertiesUpdated carry them: (ia{sv}).
struct DBusMenuItemProperties
{
    int id = 0;
    QVariantMap properties;
};

/// One item's dropped properties, as ItemsPropertiesUpdated carries them: (ias).
struct DBusMenuRemovedProperties
{
    int id = 0;
    QStringList names;
};

/// An item with its children, as GetLayout answers: (ia{sv}av), each child a variant of the same.
struct DBusMenuLayout
{
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

/// One event of EventGroup: (isvu), the item, what happened, its data and when.
struct DBusMenuEvent
{
    // The data and timestamp are read from the bus, but Event and EventGroup do not use them.
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

// Each pair of operators streams the fields inside one structure, in the order of the signature.
// Reading and writing must keep the same order, or the two sides disagree.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuRemovedProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuRemovedProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& item)
{
    argument.beginStructure();
    // The children go out as variants, each holding a whole DBusMenuLayout, so the recursive tree
    // fits the fixed signature (ia{sv}av).
    argument << item.id << item.properties << item.children;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties >> item.children;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// These declarations let QVariant carry the structs; the constructor of DBusMenu adds the D-Bus
// registration.
Q_DECLARE_METATYPE(DBusMenuItemProperties)
Q_DECLARE_METATYPE(DBusMenuRemovedProperties)
Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuEvent)

/// The menu on the bus as com.canonical.dbusmenu: Qt builds the introspection from these
/// properties, slots and signals, and answers the calls and the properties. The names are the
/// protocol's; a call about an item the menu does not have is answered with an error by the menu.
class DBusMenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit DBusMenuAdaptor(DBusMenu& menu)
        : QDBusAbstractAdaptor(&menu)
        , m_menu(menu)
    {}

    // The protocol version is 3, and the text direction, status and the empty icon theme path are
    // fixed answers.
    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // NOLINTBEGIN(readability-identifier-naming): the protocol's names
public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updatedProps,
                                const QList<DBusMenuRemovedProperties>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);
    // NOLINTEND(readability-identifier-naming)

private:
    DBusMenu& m_menu;
};

// For an unknown parent the error reply has already been sent and layout stays default. The
// revision is returned either way. DBusMenu builds the tree as a QVariant, which is cast back
// here.
uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayout& layout)
{
    if (m_menu.acceptItem(parentId)) {
        layout = qvariant_cast<DBusMenuLayout>(m_menu.layout(parentId, recursionDepth, propertyNames));
    }
    return m_menu.m_revision;
}

// Unknown ids are left out of the answer without an error; the call still succeeds for the rest.
QList<DBusMenuItemProperties> DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                                  const QStringList& propertyNames)
{
    QList<DBusMenuItemProperties> items;
    for (int id : ids) {
        if (m_menu.knows(id)) {
            items.append({id, m_menu.properties(id, propertyNames)});
        }
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name)
{
    // An unknown id, or a name the item has no value for, both end in an InvalidArgs error that
    // names the property.
    const QVariant value = m_menu.knows(id) ? m_menu.property(id, name) : QVariant();
    if (!value.isValid()) {
        m_menu.sendErrorReply(QDBusError::InvalidArgs, name);
    }
    return QDBusVariant(value);
}

// An unknown id gets an error reply. A known one goes to chosen, which acts only on a click.
void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    if (m_menu.acceptItem(id)) {
        m_menu.chosen(id, eventId);
    }
}

// Unlike Event, an unknown id does not fail the call: it is collected and returned, and every
// known event still runs.
QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events)
{
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (m_menu.knows(event.id)) {
            m_menu.chosen(event.id, event.eventId);
        } else {
            unknown.append(event.id);
        }
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int)
{
    // The entries never change as the menu opens.
    return false;
}

// No entry is refreshed before the menu opens, so the list of items to update is always empty;
// only unknown ids are reported through idErrors.
QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    for (int id : ids) {
        if (!m_menu.knows(id)) {
            idErrors.append(id);
        }
    }
    return {};
}

// Example: "Save && &Quit_now" becomes "Save & _Quit__now". A lone "&" at the very end is dropped,
// and "&_" becomes "___": the marker followed by a doubled underscore.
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

// The adaptor takes the menu as its parent object, so it ends with the menu and is what publish
// exports.
DBusMenu::DBusMenu(QObject* parent)
    : QObject(parent)
    , m_adaptor(new DBusMenuAdaptor(*this))
{
    // Before Qt first describes or answers the menu.
    qDBusRegisterMetaType<DBusMenuEvent>();
    // The list types are registered as well, because EventGroup and ItemsPropertiesUpdated carry
    // arrays of these structs.
    qDBusRegisterMetaType<QList<DBusMenuEvent>>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
    qDBusRegisterMetaType<DBusMenuRemovedProperties>();
    qDBusRegisterMetaType<QList<DBusMenuRemovedProperties>>();
    qDBusRegisterMetaType<DBusMenuLayout>();
}

DBusMenu::~DBusMenu()
{
    // Takes the object off the bus before it goes, so no later call reaches a destroyed menu.
    withdraw();
}

// The new id is the new count, so ids run 1, 2, ... in order. Each addition raises the revision
// and tells hosts that the layout under the root (0) changed.
int DBusMenu::addEntry(const QString& label)
{
    m_entries.append({label, true});
    ++m_revision;
    emit m_adaptor->LayoutUpdated(m_revision, 0);
    return entryCount();
}

void DBusMenu::setEnabled(int id, bool enabled)
{
    // Out-of-range ids and calls that change nothing return at once, with no revision step and no
    // signal.
    if (id < 1 || id > entryCount() || m_entries[id - 1].enabled == enabled) {
        return;
    }
    m_entries[id - 1].enabled = enabled;
    ++m_revision;
    // Only the changed enabled property of that one item is announced, with nothing removed.
    emit m_adaptor->ItemsPropertiesUpdated({{id, {{QStringLiteral("enabled"), enabled}}}}, {});
}

bool DBusMenu::isEnabled(int id) const
{
    return id >= 1 && id <= entryCount() && m_entries[id - 1].enabled;
}

bool DBusMenu::publish(const QDBusConnection& connection, const QString& path)
{
    // An earlier publication is withdrawn first, so the menu is served at one path at most.
    withdraw();
    QDBusConnection bus = connection;
    // ExportAdaptors exports the DBusMenuAdaptor child rather than the menu's own slots. The
    // connection and path are kept only when registration succeeds.
    if (!bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
        return false;
    }
    m_connection = bus;
    m_path = path;
    return true;
}

void DBusMenu::withdraw()
{
    // Without a publication this does nothing, so the destructor may call it after an explicit
    // withdraw.
    if (m_connection) {
        m_connection->unregisterObject(m_path);
        m_connection.reset();
    }
}

QVariant DBusMenu::property(int id, const QString& name) const
{
    // Callers check the id with knows first. The root has only children-display; any name without
    // a value gives an invalid variant.
    if (id == 0) {
        return name == QLatin1String("children-display") ? QVariant(QStringLiteral("submenu")) : QVariant();
    }
    // Reached only for ids 1 to entryCount, which the callers' check guarantees.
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
    // An empty name list means every property. Names without a value are left out, so the root
    // yields only children-display and an entry yields the other four.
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
    DBusMenuLayout item{id, properties(id, names), {}};
    // Only the root has children. Any nonzero depth, -1 included, lists the entries, each built
    // with depth - 1. The entries never recurse, because their id is not 0.
    if (id == 0 && depth != 0) {
        for (int child = 1; child <= entryCount(); ++child) {
            item.children.append(QDBusVariant(layout(child, depth - 1, names)));
        }
    }
    return QVariant::fromValue(item);
}

void DBusMenu::chosen(int id, const QString& eventId)
{
    // Only a click chooses; hovering, opening and closing change nothing. The choice runs once the
    // host has its answer: it may end the program and take this menu away.
    if (eventId == QLatin1String("clicked") && id >= 1 && isEnabled(id)) {
        // The root and disabled entries never emit. The lambda is bound to this, so Qt drops the
        // queued emission if the menu is destroyed first.
        QTimer::singleShot(0, this, [this, id] { emit triggered(id); });
    }
}

bool DBusMenu::acceptItem(int id)
{
    if (knows(id)) {
        return true;
    }
    // sendErrorReply uses the D-Bus context of the call being handled, so this is meant only for
    // slots reached over the bus.
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such item"));
    return false;
}

#include "dbusmenu.moc"
