// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "resources/builtinpictures.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

// Uses the picture decoded at build time when builtInPicture knows file; a null image means any
// other file, so the icon reads that file instead.
void addPictureTo(QIcon& icon, const QString& file)
{
    const QImage builtIn = builtInPicture(file);
    if (builtIn.isNull()) {
        icon.addFile(file);
    } else {
        icon.addPixmap(QPixmap::fromImage(builtIn));
    }
}

// Built-in pictures give their size without opening a file; any other file's size comes from the
// image reader, which gives an invalid size when it cannot read the file.
QSize pictureSize(const QString& file)
{
    const QImage builtIn = builtInPicture(file);
    // Only the header is read.
    return builtIn.isNull() ? QImageReader(file).size() : builtIn.size();
}
