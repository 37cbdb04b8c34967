#pragma once

#include <QString>

/// Files that are replaced as a whole: the new content is written beside the file and then renamed
/// over it (QSaveFile, and the settings store's own writes).
namespace ReplacedFile {

/// Removes what replacements of path that were cut short (the program killed or the machine off
/// between writing and renaming) left beside it: files named like path plus "." and six letters
/// or digits. Other files beside it stay.
void removeLeftovers(const QString& path);

} // namespace ReplacedFile
