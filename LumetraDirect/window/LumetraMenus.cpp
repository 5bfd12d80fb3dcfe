// The window's toolbar and menus, and the shortcuts that have no menu entry.
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/widgets/Icons.h"
#include "LumetraDirect/window/Lumetra.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace lumetra::app {

void Lumetra::buildMenusAndToolbar() {
    auto* openAction = new QAction(themedIcon("document-open", "folder.svg"), tr("Open"), this);
    openAction->setShortcut(QKeySequence::Open);
    connect(openAction, &QAction::triggered, this, &Lumetra::chooseAndOpen);
    auto* sampleAction = new QAction(themedIcon(nullptr, "sample.svg"), tr("Load Sample"), this);
    connect(sampleAction, &QAction::triggered, this, &Lumetra::loadSample);

    auto* exportMenu = new QMenu(tr("Export"), this);
    for (TableFormat format : allTableFormats) {
        const QString name = QString::fromStdString(upperCaseName(format));
        exportMenu->addAction(tr("Export ") + name + "\u2026", this,
                              [this, format] { exportTable(format); });
    }
    exportMenu->addSeparator();
    auto* batchMenu = exportMenu->addMenu(tr("Batch Export"));
    for (TableFormat format : allTableFormats) {
        batchMenu->addAction(QString::fromStdString(upperCaseName(format)) + "\u2026", this,
                             [this, format] { batchExport(format); });
    }

    auto* toolbar = addToolBar(tr("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addAction(openAction);
    toolbar->addAction(sampleAction);
    exportMenuButton = new QToolButton(toolbar);
    exportMenuButton->setText(tr("Export"));
    exportMenuButton->setIcon(themedIcon("document-send", "export.svg"));
    exportMenuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportMenuButton->setPopupMode(QToolButton::InstantPopup);
    exportMenuButton->setMenu(exportMenu);
    toolbar->addWidget(exportMenuButton);

    valueLabelsToggle = new QAction(tr("Show value labels"), this);
    valueLabelsToggle->setCheckable(true);
    valueLabelsToggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    valueLabelsToggle->setToolTip(tr("Show value labels instead of codes (Ctrl+L)"));
    connect(valueLabelsToggle, &QAction::toggled, this, &Lumetra::showValueLabels);
    datesToggle = new QAction(tr("Show dates"), this);
    datesToggle->setCheckable(true);
    datesToggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    datesToggle->setToolTip(
        tr("Show date and time variables as dates instead of numbers (Ctrl+Shift+D)"));
    connect(datesToggle, &QAction::toggled, this, &Lumetra::showDates);
    variableLabelsToggle = new QAction(tr("Show variable labels"), this);
    variableLabelsToggle->setCheckable(true);
    connect(variableLabelsToggle, &QAction::toggled, this, &Lumetra::showVariableLabels);
    toolbar->addSeparator();
    toolbar->addAction(valueLabelsToggle);
    toolbar->addAction(datesToggle);

    auto* fileMenu = menuBar()->addMenu(tr("&File"));
    auto* newWindow = fileMenu->addAction(tr("New Window"), this, &Lumetra::newWindowRequested);
    newWindow->setShortcut(QKeySequence::New);
    fileMenu->addAction(openAction);
    fileMenu->addAction(sampleAction);
    fileMenu->addAction(tr("Reopen with Encoding\u2026"), this, &Lumetra::reopenWithEncoding);
    fileMenu->addMenu(exportMenu);
    fileMenu->addSeparator();
    auto* close = fileMenu->addAction(tr("Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    auto* quit = fileMenu->addAction(tr("Quit"), qApp, &QApplication::closeAllWindows);
    quit->setShortcut(QKeySequence::Quit);

    auto* editMenu = menuBar()->addMenu(tr("&Edit"));
    // The grid takes Ctrl+C itself while it has the focus, so that a search field keeps its own.
    editMenu->addAction(tr("Copy"), this, [this] { copySelection(false); });
    editMenu->addAction(tr("Copy with Labels"), this, [this] { copySelection(true); });
    editMenu->addSeparator();
    auto* goTo = editMenu->addAction(tr("Go to Row\u2026"), this, qOverload<>(&Lumetra::goToRow));
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    auto* findAction =
        editMenu->addAction(tr("Find Value\u2026"), this, qOverload<>(&Lumetra::findValue));
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    auto* viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->addAction(valueLabelsToggle);
    viewMenu->addAction(datesToggle);
    viewMenu->addAction(variableLabelsToggle);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        dictionary->searchField().setFocus(Qt::ShortcutFocusReason);
        dictionary->searchField().selectAll();
    });
}

} // namespace lumetra::app
