#pragma once

#include <QObject>
#include <QSystemTrayIcon>

/// Whether an activation of the tray icon brings the window back: a press of the left or the right
/// button does; a double click does not, as its first press has already done it.
bool activationShowsWindow(QSystemTrayIcon::ActivationReason reason);

/// The program's icon in the notification area.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);

    /// Shows the icon with its tip (cut to what a notification area takes).
    void add(const QIcon& icon, const QString& tip);
    void remove();
    /// True while the icon is added, whether or not a notification area shows it right now.
    bool added() const { return m_icon.isVisible(); }
    /// True when a notification area is there to show the icon.
    static bool trayAvailable();
    QSystemTrayIcon& systemTrayIcon() { return m_icon; }

signals:
    /// The user pressed the icon in a way that brings the window back.
    void showWindowRequested();
    /// A notification area has appeared or gone away (where the platform tells).
    void trayAvailabilityChanged(bool available);

private slots:
    void onTrayHostChanged();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon m_icon;
};
