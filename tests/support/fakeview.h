// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A small stand-in for the main window, for tests of the core's rules without widgets: it
// records what the core shows and keeps its boxes open until the test answers them.

#include "check/mainview.h"
#include "check/trafficchart.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

namespace TestSupport {

/// A chart that records what it was told.
class RecordingChart : public TrafficChart
{
public:
    ChartKind kind = ChartKind::TwoD;
    bool visible = false;
    bool legend = false;
    QList<ChartRow> rows;
    int shown = 0;

    void setChartKind(ChartKind k) override { kind = k; }
    ChartKind chartKind() const override { return kind; }
    void setChartVisible(bool v) override { visible = v; }
    bool isChartVisible() const override { return visible; }
    void setShowLegend(bool show) override { legend = show; }
    void showRows(const QList<ChartRow>& r) override
    {
        rows = r;
        ++shown;
    }
};

class FakeView : public MainView
{
public:
    struct Box
    {
        QString text;
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        QString detail;
        AnswerHandler onAnswer;
    };
    struct Input
    {
        QString title;
        QString preset;
        TextHandler onAnswer;
    };

    QStringList statusTexts;
    QHash<AccountField, QString> account;
    bool checkButtonEnabled = false;
    QHash<OptionBox, BoxState> options;
    QHash<OptionBox, bool> enabled;
    QHash<AccountField, QString> hints;
    RecordingChart recordingChart;
    /// The open message boxes and input boxes, oldest first.
    QList<Box> boxes;
    QList<Input> inputs;
    int shown = 0;
    int unloads = 0;
    /// Runs for a change of a box's state, as the window's handlers do.
    std::function<void(OptionBox)> onOptionChanged;

    void setStatusText(const QString& text) override { statusTexts << text; }
    QString accountText(AccountField field) const override { return account.value(field); }
    void setAccountText(AccountField field, const QString& text) override { account[field] = text; }
    void setCheckButtonEnabled(bool on) override { checkButtonEnabled = on; }
    BoxState optionState(OptionBox box) const override { return options.value(box, BoxState::Clear); }
    void setOptionState(OptionBox box, BoxState state) override
    {
        if (optionState(box) == state) {
            return;
        }
        options[box] = state;
        if (onOptionChanged) {
            onOptionChanged(box);
        }
    }
    void setOptionEnabled(OptionBox box, bool on) override { enabled[box] = on; }
    void setEntryHint(AccountField field, const QString& hint) override { hints[field] = hint; }
    TrafficChart& chart() override { return recordingChart; }
    void messageBox(const QString& text, Icon icon, Buttons buttons, Answer, const QString& detail,
                    AnswerHandler onAnswer) override
    {
        boxes.append({text, icon, buttons, detail, std::move(onAnswer)});
    }
    void inputBox(const QString& title, const QString&, const QString& preset, TextHandler onAnswer) override
    {
        inputs.append({title, preset, std::move(onAnswer)});
    }
    void showWindow() override { ++shown; }
    void unloadWindow() override { ++unloads; }

    /// Closes the oldest open message box with answer.
    void answerBox(Answer answer = Answer::Ok)
    {
        Box box = boxes.takeFirst();
        if (box.onAnswer) {
            box.onAnswer(answer);
        }
    }
    /// Closes the oldest open input box with text, or cancels it.
    void answerInput(std::optional<QString> text)
    {
        Input input = inputs.takeFirst();
        input.onAnswer(text);
    }
};

} // namespace TestSupport
