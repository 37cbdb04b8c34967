// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A small file system of the test's own (a 64 KiB tmpfs) on a folder, to fill up: writes there fail
// with ENOSPC as on a full disk. It is mounted in a mount namespace of the test process's own, so
// it vanishes with the process whatever happens. Needs root, as the tests have in CI; a test that
// uses it skips where mounting is not allowed. Header-only.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace TestSupport {

class FullDisk
{
public:
    static constexpr qint64 PageSize = 4096;

    /// Mounts the small file system on folder, which must exist.
    explicit FullDisk(const QString& folder)
        : m_folder(folder)
    {
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        m_mounted = ownNamespace &&
                    ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString filePath(const QString& name) const { return QDir(m_folder).filePath(name); }

    /// Fills the file system up but for freeBytes (whole pages), with a file named ".fill".
    bool fill(qint64 freeBytes)
    {
        const QByteArray path = QFile::encodeName(filePath(QStringLiteral(".fill")));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const QByteArray page(PageSize, 'x');
        while (::write(fd, page.constData(), size_t(page.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const bool freed = ::ftruncate(fd, size - std::min<off_t>(size, off_t(freeBytes))) == 0;
        ::close(fd);
        return full && freed && freeSpace() == freeBytes;
    }

    /// What the file system has left, in bytes.
    qint64 freeSpace() const
    {
        struct statvfs status = {};
        if (::statvfs(QFile::encodeName(m_folder).constData(), &status) != 0) {
            return -1;
        }
        return qint64(status.f_bavail) * qint64(status.f_frsize);
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace TestSupport
