// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class DBusMenuAdaptor;

/// A label as the D-Bus menu protocol writes it: the mnemonic marked by "_" where Qt marks it by
/// "&"; "&&" becomes a plain "&" and a plain "_" is doubled.
QString dbusMenuLabel(const QString& label);

/// A flat menu of plain entries, served on the session bus in the form tray hosts read
/// (com.canonical.dbusmenu), so that a host shows it on a right press of the icon. The entries
/// carry the ids 1, 2, ... in the order they were added; 0 is the menu itself.
class DBusMenu : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    explicit DBusMenu(QObject* parent = nullptr);
    ~DBusMenu() override;

    /// Adds an entry with a label in Qt's form ("&Ende") and returns its id.
    int addEntry(const QString& label);
    /// An entry that is not enabled is shown greyed and cannot be chosen.
    void setEnabled(int id, bool enabled);
    bool isEnabled(int id) const;
    int entryCount() const { return int(m_entries.size()); }

    /// Serves the menu at path on connection until withdraw() or the end of the menu.
    bool publish(const QDBusConnection& connection, const QString& path);
    void withdraw();

signals:
    /// The user chose the entry; emitted once the host has had its answer.
    void triggered(int id);

private:
    friend class DBusMenuAdaptor;

    struct Entry
    {
        QString label;
        bool enabled = true;
    };

    QVariantMap properties(int id, const QStringList& names) const;
    QVariant layout(int id, int depth, const QStringList& names) const;
    QVariant property(int id, const QString& name) const;
    bool knows(int id) const { return id >= 0 && id <= entryCount(); }
    /// True for an item of the menu; otherwise answers the call with an error and returns false.
    bool acceptItem(int id);
    void chosen(int id, const QString& eventId);

    QList<Entry> m_entries;
    uint m_revision = 1;
    DBusMenuAdaptor* m_adaptor = nullptr;
    std::optional<QDBusConnection> m_connection;
    QString m_path;
};
