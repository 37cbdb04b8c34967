// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/maker.h"
#include "fakeprobe.h"
#include "recordingopener.h"
#include "settings/paths.h"
#include "window/aboutdialog.h"
#include "window/linkpicture.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// The main window's "&Info" and "&Hilfe" buttons and its banners, with the desktop and the clock
// replaced so that no browser starts and the program file's age is pinned.
class TestMainWindowLinks : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test: a fresh temporary folder for the INI file, an empty record of opened
    // links, and cleared settings for this organisation and application, so nothing stored by an
    // earlier test reaches the next window.
    void init();
    void cleanup();
    void infoOpensOneAboutWindow();
    void helpMissingIsReported();
    void bannerByProgramAge_data();
    void bannerByProgramAge();

private:
    std::unique_ptr<MainWindow> makeForm(int daysSinceProgramBuilt);

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeProbe m_probe;
    RecordingOpener m_opener;
};

void TestMainWindowLinks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_opener.opened.clear();
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestMainWindowLinks::cleanup()
{
    m_dir.reset();
}

// Builds a shown window whose INI file lies in the temporary folder, with link opening redirected
// to m_opener and the clock pinned to the program file's modification time plus
// daysSinceProgramBuilt.
std::unique_ptr<MainWindow> TestMainWindowLinks::makeForm(int daysSinceProgramBuilt)
{
    auto form =
        std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_dir->filePath(QStringLiteral("Pegelwart.INI")));
    const QDateTime built = QFileInfo(Paths::getExePath()).lastModified();
    // The clock lambda captures the build time by value, so with daysSinceProgramBuilt of 61 the
    // window always sees the program as exactly 61 days old, however long the test runs.
    form->links().useDesktop(m_opener, [built, daysSinceProgramBuilt] { return built.addDays(daysSinceProgramBuilt); });
    form->load();
    form->show();
    return form;
}

void TestMainWindowLinks::infoOpensOneAboutWindow()
{
    auto form = makeForm(0);
    auto* info = form->findChild<QPushButton*>(QStringLiteral("infoButton"));
    QTest::mouseClick(info, Qt::LeftButton);
    // A QPointer turns null once the dialog is destroyed, which the later QTRY_VERIFY(!about) and
    // the check after form.reset() depend on.
    QPointer<AboutDialog> about = form->links().aboutDialog();
    QVERIFY(about);
    QTRY_VERIFY(about->isVisible());
    QVERIFY(!about->isModal());
    // A second click must bring back the same dialog, not create another.
    QTest::mouseClick(info, Qt::LeftButton);
    QCOMPARE(form->links().aboutDialog(), about.data());
    int open = 0;
    // Counting every top-level AboutDialog also catches a second one that links() would not
    // report.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        open += qobject_cast<AboutDialog*>(widget) ? 1 : 0;
    }
    QCOMPARE(open, 1);
    // The main window stays usable beside it.
    QVERIFY(form->isEnabled());

    about->close();
    QTRY_VERIFY(!about);
    // After the first dialog is gone, a click must create a new one.
    QTest::mouseClick(info, Qt::LeftButton);
    QVERIFY(form->links().aboutDialog());
    QTRY_VERIFY(form->links().aboutDialog()->isVisible());
    // The window goes with the program.
    QPointer<AboutDialog> second = form->links().aboutDialog();
    form.reset();
    QVERIFY(!second);
}

void TestMainWindowLinks::helpMissingIsReported()
{
    // Nothing named like the help lies beside the test program or in a data folder beside it.
    auto form = makeForm(0);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("helpButton")), Qt::LeftButton);
    QMessageBox* box = nullptr;
    // QTRY_VERIFY keeps retrying until the box exists, since it may only appear after events have
    // been processed; it is found by the object name "MessageBox".
    QTRY_VERIFY((box = form->findChild<QMessageBox*>(QStringLiteral("MessageBox"))));
    QCOMPARE(box->text(), QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->windowTitle(), QStringLiteral("Pegelwart"));
    // A missing help file must be reported without passing anything to the opener.
    QVERIFY(m_opener.opened.isEmpty());
    box->accept();
}

void TestMainWindowLinks::bannerByProgramAge_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("maker");
    // These rows mark the switch point: at 60 days the magazine banner shows, and from 61 days on
    // the maker banner shows.
    QTest::newRow("new") << 0 << false;
    QTest::newRow("60 days") << 60 << false;
    QTest::newRow("61 days") << 61 << true;
}

void TestMainWindowLinks::bannerByProgramAge()
{
    QFETCH(int, days);
    QFETCH(bool, maker);
    auto form = makeForm(days);
    auto* makerBanner = form->findChild<LinkPicture*>(QStringLiteral("makerBanner"));
    auto* magazineBanner = form->findChild<LinkPicture*>(QStringLiteral("magazineBanner"));
    QVERIFY(makerBanner && magazineBanner);
    QCOMPARE(makerBanner->isVisible(), maker);
    QCOMPARE(magazineBanner->isVisible(), !maker);
    LinkPicture* shown = maker ? makerBanner : magazineBanner;
    QVERIFY(!shown->pixmap().isNull());
    if (!maker) {
        // In the maker banner's place.
        QCOMPARE(magazineBanner->geometry(), makerBanner->geometry());
    }
    // A click on the visible banner must open exactly one link: the home page maximised for the
    // maker banner, the magazine page in normal size otherwise.
    QTest::mouseClick(shown, Qt::LeftButton);
    QCOMPARE(m_opener.opened.size(), 1);
    QCOMPARE(m_opener.opened[0].target, QUrl(QString::fromLatin1(maker ? Maker::HomePage : Maker::MagazinePage)));
    QCOMPARE(m_opener.opened[0].mode, maker ? ShowMode::Maximized : ShowMode::Normal);
}

QTEST_MAIN(TestMainWindowLinks)
#include "tst_mainwindowlinks.moc"
