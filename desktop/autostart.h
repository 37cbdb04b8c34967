// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

/// The desktop session's list of programs started at logon, for the current user.
class AutostartService
{
public:
    virtual ~AutostartService() = default;
    /// Starts program with arguments at every logon from now on, under name (replacing an entry of
    /// that name). Returns false, with the entry as it was, when it could not be written.
    virtual bool registerAutostart(const QString& name, const QString& program, const QStringList& arguments) = 0;
    /// Removes the entry of that name; a missing entry is no error. Returns false when the entry
    /// stays.
    virtual bool unregisterAutostart(const QString& name) = 0;
    /// Whether an entry of that name exists, whatever it starts.
    virtual bool isAutostartRegistered(const QString& name) const = 0;
    /// Where the entry of that name is kept, for messages.
    virtual QString entryPath(const QString& name) const = 0;
    /// The folder of the older way to start with the session, where a start-up shortcut of the
    /// program may be left over; empty where there is none.
    virtual QString legacyStartupFolder() const = 0;
};

/// Autostart through an XDG autostart entry: <folder>/<name>.desktop exists exactly while the
/// program is registered.
class XdgAutostart : public AutostartService
{
public:
    /// folder: where the entries live; by default $XDG_CONFIG_HOME/autostart. legacyFolder: the
    /// start-up folder to look for a left-over shortcut in (none on this platform).
    explicit XdgAutostart(QString folder = defaultFolder(), QString legacyFolder = {});

    bool registerAutostart(const QString& name, const QString& program, const QStringList& arguments) override;
    bool unregisterAutostart(const QString& name) override;
    bool isAutostartRegistered(const QString& name) const override;
    QString entryPath(const QString& name) const override;
    QString legacyStartupFolder() const override { return m_legacyFolder; }

    /// The user's autostart folder: $XDG_CONFIG_HOME/autostart, ~/.config/autostart without it.
    static QString defaultFolder();

private:
    QString m_folder;
    QString m_legacyFolder;
};

namespace DesktopEntry {

/// The value of an Exec key that runs program with arguments: each word quoted where the Desktop
/// Entry rules require it, "%" doubled, and the whole escaped as a string value.
QString execValue(const QString& program, const QStringList& arguments);
/// A whole desktop entry of type Application that starts program with arguments under name.
QByteArray applicationEntry(const QString& name, const QString& program, const QStringList& arguments);

} // namespace DesktopEntry
