// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/aboutinfo.h"

#include "desktop/maker.h"

#include <QStringList>

#include <cmath>

namespace {

const QString ProductName = QStringLiteral("Pegelwart");
constexpr int SmallScreenWidth = 640;
constexpr int SmallScreenHeight = 480;
// The low byte of the flags chooses the frame.
constexpr int FrameMask = 0xff;

// A missing part, or one that is no number, counts as 0, so a two-part version has revision 0.
int versionPart(const QStringList& parts, int index)
{
    return index < parts.size() ? parts[index].toInt() : 0;
}

// The letter's character code is revision / 100 + 96, rounded: 130 gives 97.3, so "a", and 199
// gives 97.99, so "b".
QString revisionLetter(int revision)
{
    if (revision <= 99) {
        return {};
    }
    // Rounded half to even, as the version letters always were: 150 is "b", 250 still "b".
    return QString(QChar(char16_t(std::nearbyint(revision / 100.0 + 96))));
}

} // namespace

ProgramVersion programVersion()
{
    // The version macro is split at each "."; only the first three parts are read, and any further
    // parts are ignored.
    const QStringList parts = QStringLiteral(PEGELWART_VERSION).split(QLatin1Char('.'));
    return {versionPart(parts, 0), versionPart(parts, 1), versionPart(parts, 2)};
}

QString getVersionText(int flags, const ProgramVersion& version)
{
    // For major 1, minor 1 and revision 5, Bare gives "1.1.5" and 0 gives " (V1.1.5)".
    // ShortRevision gives " (V1.1)", since 5 has no letter.
    const QString tail = (flags & ShortRevision) ? revisionLetter(version.revision)
                                                 : QLatin1Char('.') + QString::number(version.revision);
    const QString text = QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor) + tail;
    // Only the low byte decides the frame: any value there other than Bare frames the text in
    // parentheses.
    return (flags & FrameMask) == Bare ? text : QStringLiteral(" (V") + text + QLatin1Char(')');
}

QString aboutText(const ProgramVersion& version, const QDate& today)
{
    const QString paragraphBreak = QStringLiteral("\n\n");
    // The framed version's leading blank separates it from the product name.
    return ProductName + getVersionText(ShortRevision, version) + QStringLiteral(" –") + QLatin1Char(' ') +
           QStringLiteral("kontrolliert den Traffic auf Ihrer Site bei 1&1") + paragraphBreak +
           QStringLiteral("Copyright © %1–%2 ")
               .arg(Maker::FirstCopyrightYear)
               .arg(today.toString(QStringLiteral("yyyy"))) +
           QString::fromLatin1(Maker::Name) + paragraphBreak + ProductName +
           QStringLiteral(" gehört zu einer ganzen Serie von nützlichen, kleinen Helfern im PC-Alltag. Interesse? "
                          "Weitere Infos gibt es im Internet unter ") +
           QString::fromLatin1(Maker::ShownAddress).toUpper() +
           QStringLiteral(". Mit einem Klick auf den Taster links unten können Sie sich direkt verbinden lassen ...");
}

QPoint aboutDialogPosition(const QSize& screenSize, const QSize& dialogSize)
{
    // A screen counts as small when either side is at or below the limit. So 640 × 1024 is small,
    // and so is an empty QSize, whose width is -1.
    if (screenSize.width() <= SmallScreenWidth || screenSize.height() <= SmallScreenHeight) {
        return {0, 0};
    }
    // A 1920 × 1080 screen and a 640 × 360 dialog give (640, 360).
    return {(screenSize.width() - dialogSize.width()) / 2, (screenSize.height() - dialogSize.height()) / 2};
}
