// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

/// The address of the statistics page: the host (and optional port) from the domain field, the
/// login and password as the URL's user info and the path /logs/traffic.html. The parts are set
/// one by one, so no character of a login or password can change the host, port or path.
/// A domain that starts with "https://" is fetched over HTTPS ("http://" may be written too);
/// blanks around the domain are left out.
/// Returns an invalid QUrl when the domain field holds no usable host.
QUrl buildRequestUrl(const QString& domain, const QString& login, const QString& password);
