// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <optional>

/// Windows-1252, the code page of the INI file and of the stored-text coder. Every byte has a
/// character (the five bytes Windows-1252 leaves undefined stand for the control characters of the
/// same value), so bytes survive a round trip; characters outside the code page are reported,
/// never replaced.
namespace Cp1252 {

/// The character of byte.
QChar toUnicode(quint8 byte);
/// The byte of c, or -1 when Windows-1252 has no byte for it.
int fromUnicode(QChar c);
/// bytes as text.
QString decode(QByteArrayView bytes);
/// text as bytes, or std::nullopt when a character has no Windows-1252 byte.
std::optional<QByteArray> encode(const QString& text);

} // namespace Cp1252
