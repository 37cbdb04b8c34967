// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QSocketNotifier;

/// Turns SIGTERM, the request to end that a desktop without a session manager (or a service
/// manager) sends, into a signal on the event loop. One per program.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    /// False when the handler could not be installed; SIGTERM then ends the program at once.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    /// SIGTERM has arrived.
    void terminationRequested();

private:
    void onSignalled();

    QSocketNotifier* m_notifier = nullptr;
};
