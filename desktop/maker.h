// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Who makes Pegelwart and where the program points its users: the one place for these names
/// and addresses.
namespace Maker {

inline constexpr char Name[] = "Korvex Software";
/// The first year of the copyright range; the range ends with the current year.
inline constexpr int FirstCopyrightYear = 2004;
/// The maker's home page, opened by the maker's banner and the About dialog.
inline constexpr char HomePage[] = "https://www.korvex.example/";
/// The maker's address as the About dialog names it to the reader.
inline constexpr char ShownAddress[] = "www.korvex.example";
/// The web magazine's home page, opened by the magazine's banner.
inline constexpr char MagazinePage[] = "https://www.seitenblick.example/";
/// Where users send error reports.
inline constexpr char ErrorReportAddress[] = "fehler@korvex.example";

} // namespace Maker
