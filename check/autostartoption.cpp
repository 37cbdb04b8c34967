// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/autostartoption.h"

#include "check/mainview.h"
#include "check/settingspanel.h"
#include "desktop/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString AutostartOption::EntryName = QStringLiteral("Pegelwart");

AutostartOption::AutostartOption(MainView& view, AutostartService& service, QString programPath)
    : m_view(view)
    , m_service(service)
    , m_programPath(std::move(programPath))
{}

// When a legacy shortcut is found, replaceLegacyShortcut has already ticked and armed the box,
// even if the shortcut could not be deleted; only otherwise is the box set from the registration.
void AutostartOption::loadAutostartState()
{
    if (!replaceLegacyShortcut()) {
        showRegistration();
    }
}

void AutostartOption::showRegistration()
{
    // Not armed meanwhile: showing the registration must not write it back.
    m_armed = false;
    m_view.setOptionState(OptionBox::AutoStart,
                          m_service.isAutostartRegistered(EntryName) ? BoxState::Ticked : BoxState::Clear);
    // From here on, every change of the box is written to the registration by
    // applyAutostartCheckBox.
    m_armed = true;
}

bool AutostartOption::replaceLegacyShortcut()
{
    const QString folder = m_service.legacyStartupFolder();
    if (folder.isEmpty()) {
        return false;
    }
    // The shortcut is looked for by file name only: EntryName with ".lnk", directly in the legacy
    // folder.
    const QString shortcut = QDir(folder).filePath(EntryName + QStringLiteral(".lnk"));
    const QFileInfo found(shortcut);
    if (!found.isFile()) {
        return false;
    }
    const QString path = QDir::toNativeSeparators(found.absoluteFilePath());
    // The owner gets read and write permission before the removal, so that a read-only shortcut
    // can be deleted; a failure here is reported, and the removal is still tried.
    if (!QFile::setPermissions(shortcut, QFile::ReadOwner | QFile::WriteOwner)) {
        m_view.messageBox(QStringLiteral("Attribute nicht löschbar: ") + path, MainView::Icon::Information,
                          MainView::Buttons::Ok, MainView::Answer::Ok, {}, {});
    }
    if (!QFile::remove(shortcut)) {
        m_view.messageBox(QStringLiteral("Datei nicht löschbar: ") + path, MainView::Icon::Information,
                          MainView::Buttons::Ok, MainView::Answer::Ok, {}, {});
    }
    // Armed first, so that ticking the box writes the registration that replaces the shortcut;
    // written even when the shortcut stayed.
    m_armed = true;
    m_view.setOptionState(OptionBox::AutoStart, BoxState::Ticked);
    // True tells loadAutostartState that the box is already set, so the registration is not read
    // into it.
    return true;
}

void AutostartOption::applyAutostartCheckBox()
{
    if (!m_armed) {
        return;
    }
    // Any state other than Clear counts as ticked and registers the program with "/AUTOSTART" as
    // its argument.
    const bool done = m_view.optionState(OptionBox::AutoStart) != BoxState::Clear
                          ? m_service.registerAutostart(EntryName, m_programPath, {QStringLiteral("/AUTOSTART")})
                          : m_service.unregisterAutostart(EntryName);
    if (!done) {
        m_view.messageBox(SettingsPanel::writeFailureText(m_service.entryPath(EntryName)), MainView::Icon::Warning);
        // The box is set back from the registration as it now stands, so it does not keep showing
        // a state that was not written.
        showRegistration();
    }
}
