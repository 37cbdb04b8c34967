// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>
#include <optional>

class TrafficChart;

/// The check boxes of the settings panel.
enum class OptionBox { UsingLAN, Proxy, AutoStart, AutoStop, Chart3D };

/// A check box's state. The numbers are what the settings store keeps for a box.
enum class BoxState { Clear = 0, Ticked = 1, Grayed = 2 };

/// The four account boxes. The numbers are the keys the account file keeps them under.
enum class AccountField { Domain = 0, Limit = 1, Login = 2, Password = 3 };
inline constexpr AccountField AllAccountFields[] = {AccountField::Domain, AccountField::Limit, AccountField::Login,
                                                    AccountField::Password};

/// What the core needs of the main window: its texts, boxes, chart, message boxes and
/// visibility. The real window implements it; tests may drive the core through a small fake.
///
/// Message and input boxes never wait: they open and return at once, and the answer arrives
/// later through the given function (never when the window is gone by then).
class MainView
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    using AnswerHandler = std::function<void(Answer)>;
    /// The text entered, or nothing when the user cancelled.
    using TextHandler = std::function<void(std::optional<QString>)>;

    virtual ~MainView() = default;

    /// The status bar's text, exactly as given.
    virtual void setStatusText(const QString& text) = 0;
    virtual QString accountText(AccountField field) const = 0;
    virtual void setAccountText(AccountField field, const QString& text) = 0;
    /// Shows hint beside the account box, without taking the focus, until the box's text changes;
    /// an empty hint takes it away.
    virtual void setEntryHint(AccountField field, const QString& hint) = 0;
    /// Enables the "&Prüfen" button.
    virtual void setCheckButtonEnabled(bool enabled) = 0;
    virtual BoxState optionState(OptionBox box) const = 0;
    /// Sets a box's state; a change raises the box's handler like a click does.
    virtual void setOptionState(OptionBox box, BoxState state) = 0;
    virtual void setOptionEnabled(OptionBox box, bool enabled) = 0;
    virtual TrafficChart& chart() = 0;
    /// Opens a message box titled with the program's name, modal for the user while events go on;
    /// detail is an optional text the user can unfold.
    virtual void messageBox(const QString& text, Icon icon, Buttons buttons = Buttons::Ok,
                            Answer defaultAnswer = Answer::Ok, const QString& detail = {},
                            AnswerHandler onAnswer = {}) = 0;
    /// Opens an input box with the given title, prompt and preset text.
    virtual void inputBox(const QString& title, const QString& prompt, const QString& preset, TextHandler onAnswer) = 0;
    /// Makes the window visible and brings it to the front.
    virtual void showWindow() = 0;
    /// Closes the program the way "&Ende" does.
    virtual void unloadWindow() = 0;
};

/// True when domain, login and password each hold at least one character (blanks count); the
/// limit plays no part. A check needs no more to start.
inline bool accountDataComplete(const MainView& view)
{
    return !view.accountText(AccountField::Domain).isEmpty() && !view.accountText(AccountField::Login).isEmpty() &&
           !view.accountText(AccountField::Password).isEmpty();
}
