// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "net/pagetransfer.h"

#include <functional>
#include <memory>
#include <optional>

/// A PageTransfer that makes the one doing the work only when the first transfer starts, so that
/// a window that never checks never loads the network stack. Until then it keeps the settings
/// and hands them on once the transfer exists; from then on it passes every call and signal
/// through. When the transfer cannot be made, every start fails with Failure::ClientMissing.
class DeferredPageTransfer : public PageTransfer
{
    Q_OBJECT
public:
    /// Makes the transfer; nullptr when it cannot be made.
    using Factory = std::function<std::unique_ptr<PageTransfer>()>;

    explicit DeferredPageTransfer(Factory makeTransfer, QObject* parent = nullptr);
    ~DeferredPageTransfer() override;

    /// True once the transfer has been made.
    bool isMade() const { return m_transfer != nullptr; }

    void start(const QUrl& url) override;
    bool isRunning() const override;
    State state() const override;
    QByteArray contentType() const override;
    void cancel() override;
    void useHttpProxy(const QString& host, quint16 port) override;
    void useSystemProxy() override;
    void setTimeout(int milliseconds) override;
    void setTransferLimit(int milliseconds) override;
    void setMaxBodyBytes(qint64 bytes) override;
    void setPaused(bool paused) override;

private:
    struct HttpProxy
    {
        QString host;
        quint16 port = 0;
    };

    bool makeTransfer();
    void failWithoutClient();

    Factory m_makeTransfer;
    std::unique_ptr<PageTransfer> m_transfer;
    /// The factory has been asked and could not make the transfer.
    bool m_clientMissing = false;
    /// What the settings say until the transfer exists.
    std::optional<HttpProxy> m_httpProxy;
    std::optional<int> m_timeout;
    std::optional<int> m_transferLimit;
    std::optional<qint64> m_maxBodyBytes;
    /// The state of the starts that failed for want of a client.
    State m_stateWithoutClient = State::Idle;
    quint64 m_startsWithoutClient = 0;
};
