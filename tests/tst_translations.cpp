// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstring>

// Qt's own texts in the program's dialogs are German, whatever the locale the program starts in.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtons_data();
    void standardButtons();
    void detailsButton();
};

void TestTranslations::initTestCase()
{
    // Every test reads Qt's texts after this load, and a failure here skips all of them.
    QVERIFY(Startup::loadQtTranslations(*qApp));
}

void TestTranslations::standardButtons_data()
{
    QTest::addColumn<QDialogButtonBox::StandardButton>("button");
    QTest::addColumn<QString>("text");

    // The "&" marks the mnemonic letter and is part of the button's text, so the expected text
    // keeps it.
    QTest::newRow("Yes") << QDialogButtonBox::Yes << "&Ja";
    QTest::newRow("No") << QDialogButtonBox::No << "&Nein";
    QTest::newRow("Cancel") << QDialogButtonBox::Cancel << "Abbrechen";
}

void TestTranslations::standardButtons()
{
    QFETCH(QDialogButtonBox::StandardButton, button);
    // The box holds only the fetched button, and button(button) returns the push button made for
    // it.
    QDialogButtonBox buttons(button);
    QTEST(buttons.button(button)->text(), "text");
}

void TestTranslations::detailsButton()
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pegelwart"), QStringLiteral("Text"), QMessageBox::Ok);
    box.setDetailedText(QStringLiteral("Fehlerbericht: 404: Not Found"));
    box.show();
    QStringList texts;
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    // The failure message lists every button text joined by "|", so a wrong label shows what was
    // there instead.
    QVERIFY2(!texts.filter(QStringLiteral("Details")).isEmpty(), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.filter(QStringLiteral("Show")).isEmpty(), qPrintable(texts.join(u'|')));
}

// "--c-locale" runs the same tests in the C locale instead of the German one the runner sets.
int main(int argc, char* argv[])
{
    QList<char*> args(argv, argv + argc);
    // Walks backward so removeAt shifts no entry still to visit; index 0, the program name, is
    // never tested.
    for (qsizetype i = args.size() - 1; i > 0; --i) {
        if (std::strcmp(args[i], "--c-locale") == 0) {
            args.removeAt(i);
            // Set before QApplication is built, so Qt reads the C locale at startup.
            qputenv("LC_ALL", "C");
            qputenv("LANG", "C");
            qunsetenv("LANGUAGE");
        }
    }
    // Both QApplication and qExec get the shortened list, so QTest never parses "--c-locale".
    int count = int(args.size());
    QApplication app(count, args.data());
    TestTranslations test;
    return QTest::qExec(&test, count, args.data());
}

#include "tst_translations.moc"
