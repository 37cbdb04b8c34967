// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>

/// UTF-8 bytes that arrive in pieces cut anywhere, made valid UTF-8 of the same text: whatever Qt's
/// UTF-8 decoder reads as a replacement character is written as one, everything else stays as it
/// came. Decoding the pieces repair() gives, one after the other, gives the text QStringDecoder gives
/// of the whole body (with its byte-order mark kept as a character), and every piece ends with a
/// whole character. A page in valid UTF-8 passes through without a copy.
class Utf8Repair
{
public:
    /// The bytes of the whole characters that bytes complete, valid UTF-8. The view stays valid until
    /// the next call. last: the body ends with these bytes.
    QByteArrayView repair(QByteArrayView bytes, bool last);

private:
    void replaceInvalid(QByteArrayView bytes, qsizetype from, qsizetype end);
    void keepUpTo(QByteArrayView bytes, qsizetype end);

    /// The start of a character cut off at the end of the last bytes, or of bytes that are no UTF-8
    /// and may read otherwise with the next: never more than three.
    QByteArray m_cut;
    QByteArray m_joined;
    QByteArray m_repaired;
    qsizetype m_kept = 0;
    bool m_replaced = false;
};
