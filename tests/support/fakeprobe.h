// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "net/connectionprobe.h"

namespace TestSupport {

/// A connection probe whose answers the test sets.
class FakeProbe : public ConnectionProbe
{
public:
    ConnectionApi level = ConnectionApi::NamedConnection;
    QString name = QStringLiteral("Testnetz");
    int asked = 0;

    ConnectionApi detectConnectionApi() override { return level; }
    QString getConnectionName(bool lanAllowed) override
    {
        ++asked;
        if (!lanAllowed && name.startsWith(QStringLiteral("LAN-"), Qt::CaseInsensitive)) {
            return {};
        }
        return name;
    }
};

} // namespace TestSupport
