// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Where a check stands. Exactly one check runs at a time: a new one starts only from Idle.
enum class CheckStage {
    Idle,           ///< nothing under way
    Fetching,       ///< the request is out, the answer has not come
    Reading,        ///< the page has arrived and is being read off the window's thread
    ShowingRefusal, ///< the refusal is open; the check ends when it is closed
    ShowingWarning, ///< the limit warning is open; the check succeeds when it is closed
    Stopped,        ///< the program is ending: nothing starts or shows any more
};

/// What happens to a check.
enum class CheckEvent {
    CheckRequested,         ///< "&Prüfen", or the automatic check once online
    PageArrived,            ///< the transfer delivered the whole page
    FetchFailed,            ///< the transfer failed
    PageRefused,            ///< the page is no readable statistics page
    PageAccepted,           ///< the page was read and the month is within the warning threshold
    PageAcceptedAboveLimit, ///< the page was read and the limit warning is due
    BoxClosed,              ///< the user closed the check's message box
    Unloading,              ///< the program ends
};

/// What the check does on an event.
enum class CheckAction {
    None,             ///< the event changes nothing in this stage
    StartFetch,       ///< "Starte Anfrage an Server...", then the request
    ReadPage,         ///< "Erhalte Daten ...", then the page is read off the window's thread
    Refuse,           ///< "Daten können nicht ausgewertet werden" and the refusal box
    ShowChart,        ///< the chart, and the check has succeeded
    ShowChartAndWarn, ///< the chart, and the limit warning
    Succeed,          ///< the check has succeeded (automatic mode ends, Autostop may close)
    Stop,             ///< the transfer is dropped and nothing more is shown
};

struct CheckTransition
{
    CheckStage next;
    CheckAction action;
    bool operator==(const CheckTransition&) const = default;
};

/// The rule for each event in each stage, in one place.
CheckTransition nextCheckStep(CheckStage stage, CheckEvent event);
