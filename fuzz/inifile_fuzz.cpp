// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The INI file: reads over a file whose bytes are the input, and a write followed by reads of the
// written key and of another one.
#include "fuzzcheck.h"

#include "settings/inifile.h"

#include <QDir>
#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// A read never gives a line break, so this default tells a missing key from any value.
const QString Missing = QStringLiteral("\n");

// The file lives in a folder of its own in memory (/dev/shm) where there is one.
QString iniPath()
{
    static const QString path = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString folder = base + QStringLiteral("/pw-inifile-fuzz-%1").arg(getpid());
        QDir().mkpath(folder);
        static const QString removed = folder;
        std::atexit([] { QDir(removed).removeRecursively(); });
        return folder + QStringLiteral("/pegelwart.ini");
    }();
    return path;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool exists = input.ConsumeIntegralInRange(0, 15) != 0;
    const QString section = Fuzz::text(input.ConsumeRandomLengthString(24));
    const QString key = Fuzz::text(input.ConsumeRandomLengthString(24));
    const QString value = Fuzz::text(input.ConsumeRandomLengthString(64));
    const QString otherSection = Fuzz::text(input.ConsumeRandomLengthString(24));
    const QString otherKey = Fuzz::text(input.ConsumeRandomLengthString(24));
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    const QString path = iniPath();
    QFile::remove(path);
    if (exists) {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()));
    }

    IniStore ini;
    const QString read = ini.readIniValue(section, key, Missing, path);
    FUZZ_CHECK(ini.currentIniFile() == path);
    FUZZ_CHECK(read == Missing || (!read.contains(u'\n') && read.size() <= IniStore::MaxValueLength));
    const QString other = ini.readIniValue(otherSection, otherKey, Missing, QString());

    const QByteArray before = fileBytes(path);
    if (!ini.writeIniValue(section, key, value, QString())) {
        FUZZ_CHECK(fileBytes(path) == before);
        return 0;
    }
    // Whatever is written reads back as it was given, and every other key keeps its value.
    FUZZ_CHECK(ini.readIniValue(section, key, Missing, path) == value);
    if (!sameName(section, otherSection) || !sameName(key, otherKey)) {
        FUZZ_CHECK(ini.readIniValue(otherSection, otherKey, Missing, path) == other);
    }
    return 0;
}
