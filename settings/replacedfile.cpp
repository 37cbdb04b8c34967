#include "settings/replacedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ReplacedFile {

namespace {

constexpr qsizetype UniquePartLength = 6;

bool isLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

} // namespace

void removeLeftovers(const QString& path)
{
    const QFileInfo file(path);
    const QString prefix = file.fileName() + QLatin1Char('.');
    const QDir folder = file.absoluteDir();
    // Only one instance of the program writes its files, so a name of this pattern is nobody's
    // write in progress.
    const QStringList candidates =
        folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : candidates) {
        const QStringView unique = QStringView(name).mid(prefix.size());
        if (name.startsWith(prefix) && unique.size() == UniquePartLength &&
            std::all_of(unique.begin(), unique.end(), isLetterOrDigit)) {
            QFile::remove(folder.filePath(name));
        }
    }
}

} // namespace ReplacedFile
