// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// The reading of an answer to the proxy dialog ("name:port").
struct ProxyAnswer
{
    enum class Kind { Empty, Accepted, Refused };
    Kind kind = Kind::Empty;
    QString name;
    int port = 0;
};

/// Reads an answer of the proxy dialog: blanks around it are removed; an empty answer leaves
/// everything as it was; "name:port" splits at the first ":" and is accepted for a name that is
/// not empty and ports 2 to 65535 (the port is the leading number of the rest, its fraction cut off).
ProxyAnswer parseProxyAnswer(const QString& answer);
