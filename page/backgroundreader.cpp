// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/backgroundreader.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

// What the reader's thread and the worker share. The reader itself is used by one worker at a
// time: a worker is started only while none works.
struct BackgroundPageReader::Shared
{
    explicit Shared(QByteArrayView contentType)
        : reader(contentType)
    {}

    QMutex mutex;
    /// The reporting object; null once it is gone. Reports are posted while the mutex is held,
    /// so that it cannot go in between.
    BackgroundPageReader* owner = nullptr;
    QList<QByteArray> pieces;
    qint64 waitingBytes = 0;
    bool ended = false;
    bool working = false;
    PageReader reader;
};

BackgroundPageReader::BackgroundPageReader(QByteArrayView contentType, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>(contentType))
{
    m_shared->owner = this;
}

BackgroundPageReader::~BackgroundPageReader()
{
    const QMutexLocker lock(&m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->pieces.clear();
}

void BackgroundPageReader::addPiece(const QByteArray& piece)
{
    const QMutexLocker lock(&m_shared->mutex);
    m_shared->pieces.append(piece);
    m_shared->waitingBytes += piece.size();
    startWorker();
}

void BackgroundPageReader::finish()
{
    const QMutexLocker lock(&m_shared->mutex);
    m_shared->ended = true;
    startWorker();
}

bool BackgroundPageReader::isBehind() const
{
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->waitingBytes > MaxWaitingBytes;
}

// Called with the mutex held.
void BackgroundPageReader::startWorker()
{
    if (!m_shared->working) {
        m_shared->working = true;
        QThreadPool::globalInstance()->start([shared = m_shared] { work(shared); });
    }
}

void BackgroundPageReader::work(const std::shared_ptr<Shared>& shared)
{
    QMutexLocker lock(&shared->mutex);
    while (!shared->pieces.isEmpty()) {
        const QByteArray piece = shared->pieces.takeFirst();
        lock.unlock();
        shared->reader.addBytes(piece);
        lock.relock();
        const bool wasBehind = shared->waitingBytes > MaxWaitingBytes;
        shared->waitingBytes -= piece.size();
        if (wasBehind && shared->waitingBytes <= MaxWaitingBytes && shared->owner) {
            QMetaObject::invokeMethod(shared->owner, &BackgroundPageReader::caughtUp, Qt::QueuedConnection);
        }
    }
    if (shared->ended && shared->owner) {
        lock.unlock();
        std::optional<TrafficMonths> months = shared->reader.finish();
        lock.relock();
        if (shared->owner) {
            BackgroundPageReader* const owner = shared->owner;
            QMetaObject::invokeMethod(
                owner, [owner, months = std::move(months)] { emit owner->finished(months); }, Qt::QueuedConnection);
        }
    }
    shared->working = false;
}
