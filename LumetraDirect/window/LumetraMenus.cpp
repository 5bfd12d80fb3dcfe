// The window's toolbar and menus, built from its own workflows and the data area's actions, and
// the shortcuts that have no menu entry.
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/widgets/Icons.h"
#include "LumetraDirect/window/DataArea.h"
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

// Builds one set of actions and places the same objects in the toolbar and the menus, so that an
// action's enabled and checked state is the same wherever it appears. File entries lead to the
// window's own workflows; most of Edit, View and Rows comes from the data area, which must
// therefore exist before this runs. It is meant to run once per window, since a second call would
// add another toolbar and another set of menus.
void Lumetra::buildMenusAndToolbar() {
    auto* openAction =
        new QAction(themedIcon("document-open", "folder.svg"), tr("&Open\u2026"), this);
    // The toolbar shows the icon text, so the button reads "Open" without the menu's ellipsis and
    // mnemonic.
    openAction->setIconText(tr("Open"));
    openAction->setShortcut(QKeySequence::Open);
    connect(openAction, &QAction::triggered, this, &Lumetra::chooseAndOpen);
    auto* sampleAction = new QAction(themedIcon(nullptr, "sample.svg"), tr("Load &Sample"), this);
    sampleAction->setIconText(tr("Load Sample"));
    connect(sampleAction, &QAction::triggered, this, &Lumetra::loadSample);

    auto* exportMenu = new QMenu(tr("E&xport"), this);
    auto* batchMenu = new QMenu(tr("&Batch Export"), this);
    bool statisticalFiles = false;
    // The flag allows a single separator, so the grouping relies on allTableFormats listing the
    // statistical files last: a text format after them would land below the line.
    for (TableFormat format : allTableFormats) {
        // The statistical packages' own files come after the text formats and the workbook.
        if (isStatisticalFile(format) && !statisticalFiles) {
            statisticalFiles = true;
            exportMenu->addSeparator();
            batchMenu->addSeparator();
        }
        const QString name = QString::fromUtf8(menuName(format));
        // The format is captured by value, because the lambda runs long after the loop variable is
        // gone.
        exportMenu->addAction(tr("Export ") + name + "\u2026", this,
                              [this, format] { exportTable(format); });
        batchMenu->addAction(name + "\u2026", this, [this, format] { batchExport(format); });
    }
    exportMenu->addSeparator();
    exportMenu->addAction(tr("Cod&ebook\u2026"), this, &Lumetra::exportCodebook);
    exportMenu->addSeparator();
    // SPSS's user-missing codes in the files of packages that have none of their own.
    tagUserMissingAction = exportMenu->addAction(
        tr("&User-Missing Values as Tagged Missing (.a\u2013.z) in Stata and SAS Files"));
    tagUserMissingAction->setObjectName("userMissingAsTagged");
    tagUserMissingAction->setCheckable(true);
    // toggled also fires when code changes the check mark, not just on a click, so setChecked
    // reaches the session too; setting the state it already has emits nothing.
    connect(tagUserMissingAction, &QAction::toggled, this,
            [this](bool tagged) { tableSession.setUserMissingAsTagged(tagged); });
    exportMenu->addMenu(batchMenu);

    // A reference to the data area's own actions: they are only placed here, and what they do is
    // connected elsewhere.
    const DataAreaActions& shown = data->actions();
    toolbar = addToolBar(tr("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addAction(openAction);
    toolbar->addAction(sampleAction);
    exportMenuButton = new QToolButton(toolbar);
    exportMenuButton->setText(tr("Export"));
    exportMenuButton->setIcon(themedIcon("document-send", "export.svg"));
    exportMenuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own, so a click anywhere on it opens the menu at once.
    exportMenuButton->setPopupMode(QToolButton::InstantPopup);
    exportMenuButton->setMenu(exportMenu);
    // As the toolbar's other buttons: reached by its shortcut and menu, not by Tab.
    exportMenuButton->setFocusPolicy(Qt::NoFocus);
    toolbar->addWidget(exportMenuButton);
    toolbar->addSeparator();
    toolbar->addAction(shown.valueLabels);
    toolbar->addAction(shown.dates);

    // The mnemonics in this menu are all different: N, O, D, S, R, L, X, M, A, C and Q. Compare
    // takes M because C belongs to Close. A new entry needs a free letter, or the key only steps
    // between the two entries that share it.
    auto* fileMenu = menuBar()->addMenu(tr("&File"));
    auto* newWindow = fileMenu->addAction(tr("&New Window"), this, &Lumetra::newWindowRequested);
    newWindow->setShortcut(QKeySequence::New);
    fileMenu->addAction(openAction);
    fileMenu->addAction(tr("Open &Damaged File\u2026"), this, &Lumetra::chooseAndOpenDamaged);
    fileMenu->addAction(sampleAction);
    reopenAction =
        fileMenu->addAction(tr("&Reopen with Encoding\u2026"), this, &Lumetra::reopenWithEncoding);
    catalogAction = fileMenu->addAction(tr("Value &Labels from Catalog\u2026"), this,
                                        &Lumetra::chooseLabelCatalog);
    // The same menu object as the toolbar button's, so a format or option added to it shows in
    // both places, the batch submenu included.
    fileMenu->addMenu(exportMenu);
    fileMenu->addAction(tr("Co&mpare With\u2026"), this, &Lumetra::compareWith);
    appendAction = fileMenu->addAction(tr("&Append Files\u2026"), this, &Lumetra::appendFiles);
    fileMenu->addSeparator();
    // Goes through closeEvent like the frame's close button, so running work is still asked about.
    auto* close = fileMenu->addAction(tr("&Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    // Closes the windows one after another through their close events, and stops at the first that
    // refuses, so an export in one window can keep the application open.
    auto* quit = fileMenu->addAction(tr("&Quit"), qApp, &QApplication::closeAllWindows);
    quit->setShortcut(QKeySequence::Quit);

    auto* editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->addAction(shown.copy);
    editMenu->addAction(shown.copyWithLabels);
    editMenu->addAction(shown.copyChart);
    editMenu->addSeparator();
    editMenu->addAction(shown.goToRow);
    editMenu->addAction(shown.findValue);

    auto* viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->addAction(shown.valueLabels);
    viewMenu->addAction(shown.dates);
    viewMenu->addAction(shown.displayFormats);
    viewMenu->addAction(shown.variableLabels);
    viewMenu->addSeparator();
    viewMenu->addAction(shown.fitColumns);
    viewMenu->addAction(shown.hideVariables);
    viewMenu->addAction(shown.showAllVariables);
    viewMenu->addAction(shown.moveLeft);
    viewMenu->addAction(shown.moveRight);
    viewMenu->addSeparator();
    viewMenu->addAction(shown.details);
    viewMenu->addAction(shown.documents);

    auto* rowsMenu = menuBar()->addMenu(tr("&Rows"));
    rowsMenu->addAction(shown.filterRows);
    rowsMenu->addAction(shown.showAllRows);
    rowsMenu->addSeparator();
    rowsMenu->addAction(shown.sortAscending);
    rowsMenu->addAction(shown.sortDescending);
    rowsMenu->addAction(shown.thenBy);
    rowsMenu->addAction(shown.clearSort);
    rowsMenu->addSeparator();
    rowsMenu->addAction(shown.weightBySelected);
    rowsMenu->addAction(shown.noWeight);

    // The standard Find key belongs to the dictionary's search, not to finding a value in the
    // rows. An action given the same key in this window would make it ambiguous, and neither would
    // be activated.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        dictionary->searchField().setFocus(Qt::ShortcutFocusReason);
        // Selecting the old query lets the next typing replace it.
        dictionary->searchField().selectAll();
    });
}

} // namespace lumetra::app
