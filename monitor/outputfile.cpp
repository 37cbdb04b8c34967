// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/outputfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name beside path that nobody can guess ahead, so nobody can take it first.
QString temporaryName(const QString& path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 12; ++i) {
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    }
    return name;
}

// NewOnly opens with O_CREAT | O_EXCL: it fails on any name that exists, a link included, and
// never follows one.
bool createBeside(const QString& path, QFile& file)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        file.setFileName(temporaryName(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return true;
        }
    }
    return false;
}

// mode: the permissions to give the new file instead of those it was created with. fchmod works on
// the open file, so no link put in its place meanwhile could turn it elsewhere.
bool writeWhole(QFile& file, const QByteArray& contents, std::optional<mode_t> mode)
{
    if (mode && ::fchmod(file.handle(), *mode) != 0) {
        return false;
    }
    return file.write(contents) == contents.size() && file.flush() && ::fsync(file.handle()) == 0;
}

} // namespace

OutputFileWrite replaceOutputFile(const QString& path, const QByteArray& contents)
{
    const QByteArray name = QFile::encodeName(path);
    // lstat() sees a link itself, not what it points to.
    struct stat old = {};
    const bool exists = ::lstat(name.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return OutputFileWrite::NotRegularFile;
    }
    if (exists && ::access(name.constData(), W_OK) != 0) {
        return OutputFileWrite::Failed;
    }
    QFile file;
    if (!createBeside(path, file)) {
        return OutputFileWrite::Failed;
    }
    const bool written = writeWhole(file, contents, exists ? std::optional<mode_t>(old.st_mode & 07777) : std::nullopt);
    file.close();
    // rename() replaces the name itself: whatever stands at path by then, even a link put there
    // meanwhile, is replaced, never written through.
    if (!written || std::rename(QFile::encodeName(file.fileName()).constData(), name.constData()) != 0) {
        QFile::remove(file.fileName());
        return OutputFileWrite::Failed;
    }
    return OutputFileWrite::Written;
}
