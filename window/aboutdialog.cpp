// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/aboutdialog.h"

#include "desktop/helplinks.h"
#include "desktop/maker.h"
#include "util/twips.h"
#include "window/aboutinfo.h"
#include "window/linkpicture.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

// Client area as designed, in twips.
constexpr int DesignWidth = 9390;
constexpr int DesignHeight = 4875;

} // namespace

// Every position below is given in twips and turned into pixels with m_dpi. m_dpi is the dialog's
// horizontal logical DPI, read once here, so both axes scale by the same factor.
AboutDialog::AboutDialog(DocumentOpener& opener, const QDate& today, const QSize& screenSize, QWidget* parent)
    : QDialog(parent)
    , m_opener(opener)
    , m_dpi(logicalDpiX())
{
    setObjectName(QStringLiteral("AboutDialog"));
    // Closing deletes the dialog, so whoever keeps it must hold a guarded pointer, as LinkActions
    // does with QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pegelwart - Info"));
    // At 96 DPI the client area is 9390 / 15 = 626 by 4875 / 15 = 325 pixels, and the user cannot
    // resize it.
    setFixedSize(int(std::lround(Twips::toPixels(DesignWidth, m_dpi))),
                 int(std::lround(Twips::toPixels(DesignHeight, m_dpi))));

    auto* picture = new LinkPicture(this);
    picture->setObjectName(QStringLiteral("aboutPicture"));
    picture->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Korvex-Programme kennenzulernen ..."));
    setTwipsGeometry(picture, 60, 120, 975, 4635);
    picture->setPictureFile(QStringLiteral(":/about.png"));
    // The picture and the web button both lead to the same slot.
    connect(picture, &LinkPicture::clicked, this, &AboutDialog::openMakerSite);

    auto* text = new QLabel(aboutText(programVersion(), today), this);
    text->setObjectName(QStringLiteral("aboutTextLabel"));
    // As plain text, the about text is shown as it stands and never read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    text->setFont(font);
    setTwipsGeometry(text, 1140, 120, 8115, 3975);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The rule runs from the text's left edge at 1140 twips to 9300 twips, so it is 8160 twips
    // long.
    setTwipsGeometry(line, 1140, 4200, 9300 - 1140, 30);

    auto* webButton = new QPushButton(QStringLiteral("Korvex besuchen"), this);
    webButton->setObjectName(QStringLiteral("webButton"));
    webButton->setToolTip(QStringLiteral("... startet Ihren Internet-Browser mit dem Ziel ") +
                          QString::fromLatin1(Maker::ShownAddress));
    setTwipsGeometry(webButton, 1140, 4320, 1875, 435);
    connect(webButton, &QPushButton::clicked, this, &AboutDialog::openMakerSite);

    auto* closeButton = new QPushButton(QStringLiteral("&Schliessen"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setToolTip(QStringLiteral("... bringt Sie zurück zum Programm"));
    setTwipsGeometry(closeButton, 7500, 4320, 1845, 435);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    setTabOrder(webButton, closeButton);
    // Enter closes the window; the browser opens only when asked for by name.
    closeButton->setDefault(true);
    closeButton->setFocus();

    // The dialog is placed once, from the frame size it has at this point; an empty screenSize
    // puts it at the top left.
    move(aboutDialogPosition(screenSize, frameGeometry().size()));
}

void AboutDialog::setTwipsGeometry(QWidget* widget, int left, int top, int width, int height)
{
    // lround rounds halves away from zero: 975 twips are 65 pixels at 96 DPI, and 97.5 pixels,
    // hence 98, at 144 DPI.
    auto px = [this](int twips) { return int(std::lround(Twips::toPixels(twips, m_dpi))); };
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

void AboutDialog::openMakerSite()
{
    // The opener is the reference taken at construction, so it must outlive the dialog.
    HelpLinks::openMakerSite(m_opener);
}
