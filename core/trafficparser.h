#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

/// One month of the statistics table.
struct TrafficRow
{
    QString Label;
    float TrafficMB = 0.0f;
    bool operator==(const TrafficRow&) const = default;
};

/// Reads a statistics page into its monthly figures, oldest month first (the current month is the
/// last entry). Returns std::nullopt when the text is not a readable statistics page.
/// yieldEvents, when given, is called regularly so a caller can keep its window responsive.
std::optional<QList<TrafficRow>> ParseTrafficPage(QStringView page, const std::function<void()>& yieldEvents = {});
