/*
 * Builds the root widget and fills it with the page of the start route. The constructor sets the
 * look on itself, and Qt passes palette, font and locale down to child widgets. It then looks up
 * the page builder in routes and calls it with the stored bootstrap.
 */
#include "app/CorvaneBoardApp.h"

#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>

#include "time/Instant.h"
#include "toolkit/async/Executor.h"
#include "ui/BoardShellPage.h"

namespace corvane {

namespace {

QWidget* buildBoardShellPage(const std::shared_ptr<const AppBootstrap>& bootstrap,
                             QWidget* parent) {
    // The page gets its clock as a function, so it can ask for the current time whenever it needs
    // it.
    return new BoardShellPage(
        bootstrap, toolkit::Executor::requireCurrent(),
        [] { return instantFromSystemTime(std::chrono::system_clock::now()); }, parent);
}

QPalette lightPalette() {
    const QColor seed = QColor::fromRgba(CorvaneBoardTheme::kSeedColor);
    const QColor background = QColor::fromRgba(CorvaneBoardTheme::kPageBackground);
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::Highlight, seed);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, seed);
    // The three text roles share one dark colour so that text stays readable on the light
    // backgrounds whatever the desktop theme is.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, QColor(0x19, 0x1C, 0x1B));
    }
    return palette;
}

}  // namespace

std::map<std::string, CorvaneBoardApp::PageBuilder> CorvaneBoardApp::routes() {
    return {{kStartRoute, buildBoardShellPage}};
}

CorvaneBoardApp::CorvaneBoardApp(std::shared_ptr<const AppBootstrap> bootstrap, QWidget* parent)
    : QWidget(parent), bootstrap_(std::move(bootstrap)) {
    setObjectName(QStringLiteral("corvaneRootView"));
    setWindowTitle(QString::fromUtf8(kTitle));
    // A fixed locale keeps number and date formatting in the widgets independent of the system's
    // language.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setPalette(lightPalette());
    setFont(QFont(QStringLiteral("DejaVu Sans")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is created with this widget as parent, so Qt deletes it along with the root. A
    // start route absent from the map would make at() throw.
    layout->addWidget(routes().at(kStartRoute)(bootstrap_, this));
}

}  // namespace corvane
