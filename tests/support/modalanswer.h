// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Answers the next modal dialog (message box or input box) of a widget test from a timer, since
// the code under test waits inside the dialog's own event loop. Header-only: needs QtWidgets.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace TestSupport {

/// What a test saw of an answered dialog.
struct SeenDialog
{
    QString title;
    QString text;
    QString detail;
    QString preset;
    int icon = 0;
    bool seen = false;
};

/// The parent of every waiting answer, so that a test can drop the answers it did not need.
inline QObject& pendingAnswers()
{
    static QObject* holder = new QObject(qApp);
    return *holder;
}

/// Drops every answer that is still waiting for its dialog; call it when a test ends, as the
/// answers refer to the test's own variables.
inline void cancelPendingAnswers()
{
    qDeleteAll(pendingAnswers().findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
}

/// Calls answer with the next modal dialog as soon as it is open (polling every 20 ms, for at most
/// timeoutMs), and records what it showed in seen.
inline void onNextModal(std::function<void(QDialog*)> answer, SeenDialog* seen = nullptr, int timeoutMs = 10000)
{
    auto* timer = new QTimer(&pendingAnswers());
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        *waited += 20;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog && *waited < timeoutMs) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            return;
        }
        if (seen) {
            seen->seen = true;
            seen->title = dialog->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                seen->text = box->text();
                seen->detail = box->detailedText();
                seen->icon = int(box->icon());
            } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
                seen->text = input->labelText();
                seen->preset = input->textValue();
            }
        }
        answer(dialog);
    });
    timer->start(20);
}

/// Presses the message box button of the given standard kind.
inline void pressButton(QDialog* dialog, QMessageBox::StandardButton button)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        box->button(button)->click();
    }
}

/// Answers the next message box with button.
inline void answerMessageBox(QMessageBox::StandardButton button, SeenDialog* seen = nullptr)
{
    onNextModal([button](QDialog* dialog) { pressButton(dialog, button); }, seen);
}

/// Answers the next input box with text (accepted), or cancels it when cancel is true.
inline void answerInputBox(const QString& text, bool cancel = false, SeenDialog* seen = nullptr)
{
    onNextModal(
        [text, cancel](QDialog* dialog) {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            if (!input) {
                dialog->reject();
                return;
            }
            if (cancel) {
                input->reject();
            } else {
                input->setTextValue(text);
                input->accept();
            }
        },
        seen);
}

} // namespace TestSupport
