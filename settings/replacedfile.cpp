// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/replacedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReplacedFile {

namespace {

// Part of the name of every new content this program writes beside a file: nobody names a file of
// their own like this, so what carries it can be removed without asking.
const QString NewContentMark = QStringLiteral(".pegelwart-neu.");
constexpr qsizetype UniquePartLength = 6;
constexpr int NameAttempts = 100;

QString newContentPrefix(const QFileInfo& file)
{
    return QLatin1Char('.') + file.fileName() + NewContentMark;
}

bool isLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

QString uniquePart()
{
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString part;
    for (qsizetype i = 0; i < UniquePartLength; ++i) {
        part += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
    }
    return part;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    const auto bits = uint(permissions.toInt());
    return mode_t(((bits >> 12) & 07) << 6 | ((bits >> 4) & 07) << 3 | (bits & 07));
}

bool writeAll(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A new file beside the target under a name that nothing else uses, opened for writing; -1 when
// none can be made.
int createNewContent(const QFileInfo& target, QByteArray& name)
{
    const QString prefix = target.absoluteDir().filePath(newContentPrefix(target));
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        name = QFile::encodeName(prefix + uniquePart());
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Each step is checked: a write, a sync or a close that fails (a full disk shows at any of them)
// means the content is not whole on the disk.
bool fillAndClose(int fd, const QByteArray& content, mode_t mode)
{
    const bool whole = ::fchmod(fd, mode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && whole;
}

// After the rename the new content is in place; syncing its folder makes the rename itself last a
// power cut. A folder that cannot be synced changes nothing about the outcome.
void syncFolder(const QFileInfo& target)
{
    const int fd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Outcome replace(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    const QFileInfo target(path);
    if (target.isSymLink()) {
        return Outcome::SymbolicLink;
    }
    removeLeftovers(path);
    QByteArray newContent;
    const int fd = createNewContent(target, newContent);
    if (fd < 0) {
        return Outcome::Failed;
    }
    if (!fillAndClose(fd, content, modeOf(permissions)) ||
        ::rename(newContent.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        ::unlink(newContent.constData());
        return Outcome::Failed;
    }
    syncFolder(target);
    return Outcome::Replaced;
}

QString keepAside(const QString& path)
{
    const QFileInfo target(path);
    const QByteArray source = QFile::encodeName(target.absoluteFilePath());
    const QString prefix = target.absoluteDir().filePath(newContentPrefix(target));
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString name = prefix + uniquePart();
        if (::link(source.constData(), QFile::encodeName(name).constData()) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray content = file.readAll();
    QByteArray name;
    const int fd = file.error() == QFileDevice::NoError ? createNewContent(target, name) : -1;
    if (fd < 0) {
        return {};
    }
    if (!fillAndClose(fd, content, modeOf(file.permissions()))) {
        ::unlink(name.constData());
        return {};
    }
    return QFile::decodeName(name);
}

bool putBack(const QString& kept, const QString& path)
{
    const bool back = ::rename(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData()) == 0;
    // A rename between two names of the same file changes nothing and leaves both.
    QFile::remove(kept);
    return back;
}

void removeLeftovers(const QString& path)
{
    const QFileInfo file(path);
    const QString prefix = newContentPrefix(file);
    const QDir folder = file.absoluteDir();
    // Only one instance of the program writes its files, so a name of this pattern is nobody's
    // write in progress.
    const QStringList candidates =
        folder.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : candidates) {
        const QStringView unique = QStringView(name).mid(prefix.size());
        if (name.startsWith(prefix) && unique.size() == UniquePartLength &&
            std::all_of(unique.begin(), unique.end(), isLetterOrDigit)) {
            QFile::remove(folder.filePath(name));
        }
    }
}

} // namespace ReplacedFile
