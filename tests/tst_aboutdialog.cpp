// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/maker.h"
#include "recordingopener.h"
#include "resources/builtinpictures.h"
#include "window/aboutdialog.h"
#include "window/aboutinfo.h"
#include "window/linkpicture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace TestSupport;

// The About window as a user meets it: its texts, its two buttons and its picture, and where it
// opens on a small screen.
class TestAboutDialog : public QObject
{
    Q_OBJECT
private slots:
    void textsAsShown();
    void webButtonAndPictureOpenTheMakersSite();
    void closeButtonDeletesTheWindow();
    void keysCloseTheWindowWithoutOpeningAnything_data();
    void keysCloseTheWindowWithoutOpeningAnything();
    void smallScreenPutsItTopLeft();
    void pictureIsSharpAtTwiceTheScale();
    void builtInPicturesAreTheirFiles();
};

void TestAboutDialog::textsAsShown()
{
    // The recording opener stands in for the desktop, so this test and the ones below can count
    // what would have been opened.
    RecordingOpener opener;
    AboutDialog dialog(opener, QDate(2031, 6, 15), QSize(1920, 1080));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pegelwart - Info"));
    // A non-modal dialog without a parent lets the rest of the program stay usable while it is
    // open.
    QVERIFY(!dialog.isModal());
    QVERIFY(!dialog.parent());
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("aboutTextLabel"));
    QVERIFY(text);
    // The label must take its text only from aboutText() with the program's own version and the
    // date passed in, not the clock.
    QCOMPARE(text->text(), aboutText(programVersion(), QDate(2031, 6, 15)));
    QVERIFY(text->text().startsWith(
        QStringLiteral("Pegelwart (V1.1) \u2013 kontrolliert den Traffic auf Ihrer Site bei 1&1\n\n")));
    QVERIFY(text->text().contains(QStringLiteral("2004\u20132031 Korvex Software")));
    // Plain text: the ampersand is shown, not taken as an access key.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->font().family(), QStringLiteral("Arial"));

    auto* web = dialog.findChild<QPushButton*>(QStringLiteral("webButton"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(web && close);
    QCOMPARE(web->text(), QStringLiteral("Korvex besuchen"));
    QCOMPARE(web->toolTip(), QStringLiteral("... startet Ihren Internet-Browser mit dem Ziel www.korvex.example"));
    // The "&" marks S as the button's access key.
    QCOMPARE(close->text(), QStringLiteral("&Schliessen"));
    QCOMPARE(close->toolTip(), QStringLiteral("... bringt Sie zurück zum Programm"));
    auto* picture = dialog.findChild<LinkPicture*>(QStringLiteral("aboutPicture"));
    QVERIFY(picture);
    QCOMPARE(picture->toolTip(),
             QStringLiteral("Klicken Sie hier, um noch mehr interessante Korvex-Programme kennenzulernen ..."));
    QCOMPARE(picture->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!picture->pixmap().isNull());
}

void TestAboutDialog::webButtonAndPictureOpenTheMakersSite()
{
    RecordingOpener opener;
    AboutDialog dialog(opener, QDate(2031, 6, 15), QSize(1920, 1080));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // One click on the button and one left click on the picture each open the site. The right
    // click opens nothing, which is why exactly two are recorded.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("webButton")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<LinkPicture*>(QStringLiteral("aboutPicture")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<LinkPicture*>(QStringLiteral("aboutPicture")), Qt::RightButton);
    QCOMPARE(opener.opened.size(), 2);
    for (const auto& opened : std::as_const(opener.opened)) {
        QCOMPARE(opened.target, QUrl(QString::fromLatin1(Maker::HomePage)));
        QCOMPARE(opened.mode, ShowMode::Maximized);
    }
    // Opening the site leaves the dialog open.
    QVERIFY(dialog.isVisible());
}

void TestAboutDialog::closeButtonDeletesTheWindow()
{
    RecordingOpener opener;
    // The dialog is made on the heap and watched through a QPointer, because closing deletes it
    // and the QPointer then reads null.
    QPointer<AboutDialog> dialog = new AboutDialog(opener, QDate(2031, 6, 15), QSize(1920, 1080));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    // QTRY_VERIFY keeps the event loop running while it polls, since the deletion may only happen
    // on a later turn of that loop.
    QTRY_VERIFY(!dialog);
    QVERIFY(opener.opened.isEmpty());
}

// Return and keypad Enter press the default button; Escape closes the dialog by itself.
void TestAboutDialog::keysCloseTheWindowWithoutOpeningAnything_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestAboutDialog::keysCloseTheWindowWithoutOpeningAnything()
{
    QFETCH(int, key);
    RecordingOpener opener;
    QPointer<AboutDialog> dialog = new AboutDialog(opener, QDate(2031, 6, 15), QSize(1920, 1080));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
    // Because Close is both the default and the focused button, Enter presses Close and never the
    // web button.
    QVERIFY(close->isDefault());
    QCOMPARE(QApplication::focusWidget(), close);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!dialog);
    QVERIFY(opener.opened.isEmpty());
}

void TestAboutDialog::smallScreenPutsItTopLeft()
{
    RecordingOpener opener;
    AboutDialog small(opener, QDate(2031, 6, 15), QSize(640, 480));
    // A 640x480 screen gives the same (0, 0) as the position table in tst_aboutinfo.
    QCOMPARE(small.pos(), QPoint(0, 0));
    AboutDialog large(opener, QDate(2031, 6, 15), QSize(1600, 1200));
    // The position is computed from the frame's size, border included, so the expected value must
    // use frameGeometry() too.
    QCOMPARE(large.pos(), aboutDialogPosition(QSize(1600, 1200), large.frameGeometry().size()));
    QVERIFY(large.pos().x() > 0 && large.pos().y() > 0);
}

void TestAboutDialog::pictureIsSharpAtTwiceTheScale()
{
    // Drawn from the @2x file on a screen at twice the scale, not scaled up from the plain one.
    for (const QString& name :
         {QStringLiteral("about"), QStringLiteral("banner-maker"), QStringLiteral("banner-magazine")}) {
        const QImage plain(QStringLiteral(":/%1.png").arg(name));
        const QImage twiceFile(QStringLiteral(":/%1@2x.png").arg(name));
        QVERIFY(!plain.isNull());
        QCOMPARE(twiceFile.size(), plain.size() * 2);
        // A device pixel ratio of 2.0 asks for twice the pixels of the plain size. The result can
        // only match the @2x file if pictureIcon() includes that file.
        const QPixmap twice = LinkPicture::pictureIcon(QStringLiteral(":/%1.png").arg(name)).pixmap(plain.size(), 2.0);
        QCOMPARE(twice.size(), plain.size() * 2);
        // Both images are converted to one format, so only the pixels are compared and not how
        // each was stored.
        QCOMPARE(twice.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 twiceFile.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

void TestAboutDialog::builtInPicturesAreTheirFiles()
{
    // The pictures shown at start are decoded when the program is built: they must be exactly
    // what Qt reads from their files.
    for (const char* name : {"pegelwart-16", "pegelwart-32", "pegelwart-64", "pegelwart", "banner-maker",
                             "banner-maker@2x", "banner-magazine", "banner-magazine@2x"}) {
        const QString path = QStringLiteral(":/%1.png").arg(QLatin1String(name));
        const QImage builtIn = builtInPicture(path);
        // The file is converted to ARGB32, the format the built-in picture must already have, so
        // the two can be compared byte for byte.
        const QImage file = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!builtIn.isNull() && !file.isNull(), name);
        QCOMPARE(builtIn.size(), file.size());
        QCOMPARE(builtIn.format(), QImage::Format_ARGB32);
        // width * 4 is the pixel bytes of one ARGB32 line, so any padding at the end of a line is
        // left out of the comparison.
        for (int y = 0; y < file.height(); ++y) {
            QVERIFY2(
                std::equal(file.constScanLine(y), file.constScanLine(y) + file.width() * 4, builtIn.constScanLine(y)),
                qPrintable(QStringLiteral("%1, line %2").arg(QLatin1String(name)).arg(y)));
        }
        QCOMPARE(pictureSize(path), file.size());
    }
    // Other pictures come from their files.
    QVERIFY(builtInPicture(u":/about.png").isNull());
    QCOMPARE(pictureSize(QStringLiteral(":/about.png")), QSize(65, 309));
    QIcon about;
    addPictureTo(about, QStringLiteral(":/about.png"));
    // The icon reports one logical size only, even though the about picture also has an @2x file.
    QCOMPARE(about.availableSizes(), QList<QSize>{QSize(65, 309)});
}

// QTEST_MAIN makes a QApplication, which the widgets need.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
