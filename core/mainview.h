#pragma once

#include <QString>

class IChart;

/// The check boxes of the settings panel.
enum class OptionBox { UsingLAN, Proxy, AutoStart, AutoUnload, Do3DChart };

/// What the core needs of the main window: its texts, boxes, chart, message boxes and
/// visibility. The real window implements it; tests may drive the core through a small fake.
class MainView
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~MainView() = default;

    /// The status bar's text, exactly as given.
    virtual void setStatusText(const QString& text) = 0;
    /// The text of account box index (0 domain, 1 limit, 2 login, 3 password).
    virtual QString accountText(int index) const = 0;
    virtual void setAccountText(int index, const QString& text) = 0;
    /// Enables the "&Prüfen" button.
    virtual void setCheckButtonEnabled(bool enabled) = 0;
    /// State of a box: 0 clear, 1 ticked, 2 grayed.
    virtual int optionState(OptionBox box) const = 0;
    /// Sets a box's state; a change raises the box's handler like a click does.
    virtual void setOptionState(OptionBox box, int state) = 0;
    virtual void setOptionEnabled(OptionBox box, bool enabled) = 0;
    virtual IChart& chart() = 0;
    /// A modal message box titled with the program's name; detail is an optional text the user
    /// can unfold. Events go on while it is open.
    virtual Answer messageBox(const QString& text, Icon icon, Buttons buttons = Buttons::Ok,
                              Answer defaultAnswer = Answer::Ok, const QString& detail = {}) = 0;
    /// A modal input box; returns false when the user cancelled.
    virtual bool inputBox(const QString& title, const QString& prompt, const QString& preset, QString& answer) = 0;
    /// Makes the window visible and brings it to the front.
    virtual void showWindow() = 0;
    /// Closes the program the way "&Ende" does.
    virtual void unloadWindow() = 0;
    /// Lets pending events run (timer ticks, clicks) during a long piece of work.
    virtual void processEvents() = 0;
};
