// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/deferredpagetransfer.h"

#include <QTimer>

DeferredPageTransfer::DeferredPageTransfer(Factory makeTransfer, QObject* parent)
    : PageTransfer(parent)
    , m_makeTransfer(std::move(makeTransfer))
{}

DeferredPageTransfer::~DeferredPageTransfer() = default;

// Makes the transfer at most once. Once it exists, the result is true; once the factory is empty
// or has returned nullptr, the result is false and the factory is never asked again. A new
// transfer gets the stored settings before its signals are forwarded, so it starts with whatever
// the caller set while it did not exist.
bool DeferredPageTransfer::makeTransfer()
{
    if (m_transfer) {
        return true;
    }
    if (m_clientMissing) {
        return false;
    }
    m_transfer = m_makeTransfer ? m_makeTransfer() : nullptr;
    if (!m_transfer) {
        m_clientMissing = true;
        return false;
    }
    if (m_httpProxy) {
        m_transfer->useHttpProxy(m_httpProxy->host, m_httpProxy->port);
    }
    if (m_timeout) {
        m_transfer->setTimeout(*m_timeout);
    }
    if (m_transferLimit) {
        m_transfer->setTransferLimit(*m_transferLimit);
    }
    if (m_maxBodyBytes) {
        m_transfer->setMaxBodyBytes(*m_maxBodyBytes);
    }
    // Re-emits the inner transfer's signals as this object's own, so listeners connect only to
    // this object.
    connect(m_transfer.get(), &PageTransfer::received, this, &PageTransfer::received);
    connect(m_transfer.get(), &PageTransfer::finished, this, &PageTransfer::finished);
    connect(m_transfer.get(), &PageTransfer::failed, this, &PageTransfer::failed);
    return true;
}

void DeferredPageTransfer::start(const QUrl& url)
{
    if (makeTransfer()) {
        m_transfer->start(url);
        return;
    }
    failWithoutClient();
}

void DeferredPageTransfer::failWithoutClient()
{
    // Like every other failure, it comes from the event loop, never from inside start, and a
    // later start or cancel drops it.
    m_stateWithoutClient = State::Running;
    // Each start without a client raises the counter, so a queued failure from an earlier start
    // sees a newer number and is dropped.
    const quint64 attempt = ++m_startsWithoutClient;
    // Queued with this object as context, so it never runs after the object is gone.
    QTimer::singleShot(0, this, [this, attempt] {
        if (attempt != m_startsWithoutClient || m_stateWithoutClient != State::Running) {
            return;
        }
        m_stateWithoutClient = State::Failed;
        emit failed(int(Failure::ClientMissing), QStringLiteral("Übertragungsteil fehlt"));
    });
}

bool DeferredPageTransfer::isRunning() const
{
    return state() == State::Running;
}

PageTransfer::State DeferredPageTransfer::state() const
{
    // Until a transfer exists, the state is the one kept for failed starts. It is Running between
    // a start and its queued failure, then Failed, or Idle after cancel.
    return m_transfer ? m_transfer->state() : m_stateWithoutClient;
}

QByteArray DeferredPageTransfer::contentType() const
{
    return m_transfer ? m_transfer->contentType() : QByteArray();
}

void DeferredPageTransfer::cancel()
{
    if (m_transfer) {
        m_transfer->cancel();
    } else {
        // Cancel before any transfer only resets the state, which stops a queued failure from
        // being emitted.
        m_stateWithoutClient = State::Idle;
    }
}

void DeferredPageTransfer::useHttpProxy(const QString& host, quint16 port)
{
    if (m_transfer) {
        m_transfer->useHttpProxy(host, port);
    } else {
        // Stored until makeTransfer hands it on; a later call replaces it.
        m_httpProxy = HttpProxy{host, port};
    }
}

void DeferredPageTransfer::useSystemProxy()
{
    if (m_transfer) {
        m_transfer->useSystemProxy();
    } else {
        // Forgets a stored HTTP proxy, so none is handed on when the transfer is made.
        m_httpProxy.reset();
    }
}

void DeferredPageTransfer::setTimeout(int milliseconds)
{
    if (m_transfer) {
        m_transfer->setTimeout(milliseconds);
    } else {
        // Kept until makeTransfer hands it on, like the other settings below.
        m_timeout = milliseconds;
    }
}

void DeferredPageTransfer::setTransferLimit(int milliseconds)
{
    if (m_transfer) {
        m_transfer->setTransferLimit(milliseconds);
    } else {
        m_transferLimit = milliseconds;
    }
}

void DeferredPageTransfer::setMaxBodyBytes(qint64 bytes)
{
    if (m_transfer) {
        m_transfer->setMaxBodyBytes(bytes);
    } else {
        m_maxBodyBytes = bytes;
    }
}

void DeferredPageTransfer::setPaused(bool paused)
{
    // Nothing runs before the transfer exists, so there is nothing to hold back.
    if (m_transfer) {
        m_transfer->setPaused(paused);
    }
}
