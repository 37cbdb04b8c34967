// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/terminationsignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler may only write a byte; the event loop reads it.
int signalPipe[2] = {-1, -1};

// The handler only writes one byte to the pair's other end. Because the socket is non-blocking, a
// full buffer drops the byte instead of blocking, while the bytes already waiting still wake the
// loop.
void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and isWatching() stays false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by SIGTERM resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::onSignalled);
}

TerminationSignal::~TerminationSignal()
{
    if (m_notifier) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    // SIGTERM's default action is restored first, so the handler never writes to a closed
    // descriptor.
    for (int& end : signalPipe) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void TerminationSignal::onSignalled()
{
    char bytes[16];
    // Reads until the non-blocking socket is empty, so several SIGTERMs that arrive before this
    // runs give a single terminationRequested.
    while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    emit terminationRequested();
}
