// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QStringView>

/// The pictures the window shows as it starts (the program's icon and the banners), decoded when
/// the program was built, so that drawing them reads no file and asks none of Qt's image plugins.
/// name is the picture's resource path, e.g. ":/banner-maker.png"; a null image for any other.
QImage builtInPicture(QStringView name);

class QIcon;
class QSize;
class QString;

/// Adds the picture at file to icon, built in where it is one of the built-in pictures, else read
/// from the file.
void addPictureTo(QIcon& icon, const QString& file);
/// The size of the picture at file, without decoding it.
QSize pictureSize(const QString& file);
