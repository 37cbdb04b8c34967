#include "window/traytip.h"

QString trayTipText(const QString& tip)
{
    constexpr qsizetype MaxTipLength = 63;
    return tip.left(MaxTipLength);
}
