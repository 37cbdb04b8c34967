#pragma once

#include <QString>
#include <QStringList>
#include <functional>

/// Splits html into tags and the texts between them (mode 0), or joins tags and texts back into
/// html (mode 1). Both lists are re-created with one entry per "<" plus one. yieldEvents, when
/// given, is called after entries 0, 32, 64, ... Returns false for an unknown mode.
bool SplitUnsplitHtmlString(QString& html, QStringList& tags, QStringList& texts, int mode,
                            const std::function<void()>& yieldEvents = {});
