// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/checkstages.h"

CheckTransition nextCheckStep(CheckStage stage, CheckEvent event)
{
    using S = CheckStage;
    using E = CheckEvent;
    using A = CheckAction;
    // Unloading is handled before the stage is looked at, so it ends every stage; only a check
    // already Stopped gets no Stop, so a second Unloading does nothing.
    if (event == E::Unloading) {
        return {S::Stopped, stage == S::Stopped ? A::None : A::Stop};
    }
    switch (stage) {
    case S::Idle:
        if (event == E::CheckRequested) {
            return {S::Fetching, A::StartFetch};
        }
        break;
    case S::Fetching:
        if (event == E::PageArrived) {
            return {S::Reading, A::ReadPage};
        }
        if (event == E::FetchFailed) {
            // A failed transfer ends like an unreadable page: the refusal box is shown and the
            // check ends when it closes.
            return {S::ShowingRefusal, A::Refuse};
        }
        break;
    case S::Reading:
        if (event == E::PageRefused) {
            return {S::ShowingRefusal, A::Refuse};
        }
        if (event == E::PageAccepted) {
            // A page within the threshold ends the check at once; above it, success waits until
            // the warning box is closed.
            return {S::Idle, A::ShowChart};
        }
        if (event == E::PageAcceptedAboveLimit) {
            return {S::ShowingWarning, A::ShowChartAndWarn};
        }
        break;
    case S::ShowingRefusal:
        if (event == E::BoxClosed) {
            return {S::Idle, A::None};
        }
        break;
    case S::ShowingWarning:
        if (event == E::BoxClosed) {
            return {S::Idle, A::Succeed};
        }
        break;
    // Stopped has no way out: besides Unloading, which gives None here, every event falls through
    // and keeps the stage.
    case S::Stopped:
        break;
    }
    // Anything else, a second "&Prüfen" during a check among it, changes nothing.
    return {stage, A::None};
}
