// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/trafficparser.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <optional>

/// A PageReader on a worker thread: the pieces of a body handed in are read there, in order, while
/// the caller's thread goes on answering. Belongs to the caller's thread, where it reports.
class BackgroundPageReader : public QObject
{
    Q_OBJECT
public:
    /// Bytes that may wait for the worker before isBehind() turns true.
    static constexpr qint64 MaxWaitingBytes = 8 * 1024 * 1024;

    explicit BackgroundPageReader(QByteArrayView contentType, QObject* parent = nullptr);
    /// Pieces not yet read are dropped, and so is a result not yet reported.
    ~BackgroundPageReader() override;

    /// Hands the next piece of the body to the worker.
    void addPiece(const QByteArray& piece);
    /// The body has ended: finished() follows once the worker has read it all.
    void finish();
    /// More than MaxWaitingBytes wait for the worker: the caller holds back the next pieces until
    /// caughtUp().
    bool isBehind() const;

signals:
    /// isBehind() has turned false.
    void caughtUp();
    /// The months of the page, or std::nullopt when it is no readable statistics page.
    void finished(const std::optional<TrafficMonths>& months);

private:
    struct Shared;
    void startWorker();
    static void work(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
};
