/*
 * Keeps a search field and a variable list in step with a state that is held elsewhere. Typing,
 * clearing and choosing only send signals out; display() brings the resulting table, query and
 * selection back in and writes them into the widgets. While display() runs, the updating flag
 * silences the selection handlers, so a state being shown is not reported as a choice of the user.
 * The table, query and columns last shown are remembered, so a repeated call rebuilds only what
 * changed.
 */
#include "LumetraDirect/dictionary/DictionarySidebar.h"

#include "LumetraDirect/dictionary/VariableRowDelegate.h"
#include "LumetraDirect/widgets/Icons.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace lumetra::app {

DictionarySidebar::DictionarySidebar(QWidget* parent)
    : QWidget(parent),
      model({themedIcon(nullptr, "text-variable.svg"), themedIcon(nullptr, "number-variable.svg"),
             themedIcon(nullptr, "measure-scale.svg"), themedIcon(nullptr, "measure-ordinal.svg"),
             themedIcon(nullptr, "measure-nominal.svg")}) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    search = new QLineEdit(this);
    search->setPlaceholderText(QCoreApplication::translate("Lumetra", "Find a variable"));
    search->setClearButtonEnabled(true);
    search->installEventFilter(this);
    applyPlaceholderColour();
    auto* searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(10, 10, 10, 10);
    searchBox->addWidget(search);
    layout->addLayout(searchBox);

    auto* header = new QLabel(QCoreApplication::translate("Lumetra", "Variable dictionary"), this);
    header->setFont(scaledFont(header->font(), captionScale, QFont::DemiBold));
    header->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(header);

    view = new QListView(this);
    view->setModel(&model);
    view->setItemDelegate(new VariableRowDelegate(view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setUniformItemSizes(true); // a list of 100,000 variables lays out at once
    view->setFrameShape(QFrame::NoFrame);
    view->setTabKeyNavigation(false);
    layout->addWidget(view, 1);

    // textEdited fires for typing alone, not for setText() or clear(). display() can therefore
    // write the query into the field without sending it out again.
    connect(search, &QLineEdit::textEdited, this, &DictionarySidebar::queryEdited);
    // Setting the model gives the view a new selection model, so both connections have to come
    // after setModel().
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (updating) {
                    return;
                }
                emit variableChosen(
                    current.isValid() ? std::optional<std::int64_t>(model.variableAt(current.row()))
                                      : std::nullopt);
            });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (updating || view->selectionModel()->hasSelection()) {
            return;
        }
        // A click on the empty space below the variables clears the list's selection; the
        // variable shown stays chosen, as it stays shown.
        const QModelIndex current = view->selectionModel()->currentIndex();
        if (current.isValid()) {
            // Selecting again re-enters this handler, which then returns at its first test because
            // there is a selection.
            view->selectionModel()->select(current, QItemSelectionModel::Select);
            return;
        }
        emit variableChosen(std::nullopt);
    });
}

bool DictionarySidebar::eventFilter(QObject* watched, QEvent* event) {
    // Down or Enter in the search field goes on to the variables it found.
    if (watched == search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool intoList = key->key() == Qt::Key_Down || key->key() == Qt::Key_Return ||
                              key->key() == Qt::Key_Enter;
        // Escape clears what was typed, as in any search field; an empty field lets it pass on.
        if (key->key() == Qt::Key_Escape && !search->text().isEmpty()) {
            search->clear();
            // clear() does not emit textEdited, so the empty query has to be sent by hand.
            emit queryEdited(QString());
            return true;
        }
        if (intoList && model.rowCount() > 0) {
            view->setFocus(Qt::TabFocusReason);
            // Enter prefers the variable whose name was typed. Down gives -1 and so keeps the row
            // already current; either key falls back to the first row when nothing is current.
            const int named = key->key() == Qt::Key_Down ? -1 : model.rowNamed(search->text());
            if (named >= 0) {
                view->setCurrentIndex(model.index(named));
            } else if (!view->currentIndex().isValid()) {
                view->setCurrentIndex(model.index(0));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DictionarySidebar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // A placeholder colour set explicitly does not follow a new palette, so it is derived
        // again from the new text colour.
        applyPlaceholderColour();
    }
    QWidget::changeEvent(event);
}

void DictionarySidebar::applyPlaceholderColour() {
    // Some palettes (dark ones among them) give a placeholder colour close to the base; derive it
    // from the text colour instead, as the secondary texts are.
    QPalette colours = search->palette();
    QColor placeholder = colours.color(QPalette::Text);
    placeholder.setAlphaF(0.55f);
    if (colours.color(QPalette::PlaceholderText) != placeholder) {
        colours.setColor(QPalette::PlaceholderText, placeholder);
        search->setPalette(colours);
    }
}

void DictionarySidebar::display(std::shared_ptr<const DataTable> table,
                                std::shared_ptr<const SearchTexts> texts, const QString& query,
                                std::optional<std::int64_t> selected,
                                const std::vector<std::size_t>& shownColumns) {
    // Clearing and setting the selection below emits the same signals as a click; both handlers
    // return at once while this is set.
    updating = true;
    // Tables are compared by pointer, so a changed table has to arrive as a new object to be
    // listed again.
    if (table != shownTable || query != shownQuery) {
        shownTable = table;
        shownQuery = query;
        model.list(table, std::move(texts), query);
    }
    // The mask is made again only when the columns shown change, not at every state.
    if (table != hiddenOfTable || shownColumns != hiddenFrom) {
        hiddenOfTable = table;
        hiddenFrom = shownColumns;
        // With four variables and shownColumns {0, 2} the mask is {false, true, false, true}. It
        // stays empty, hiding nothing, without a table or without shown columns; indexes past the
        // last variable are skipped.
        std::vector<bool> hidden;
        if (table && !shownColumns.empty()) {
            hidden.assign(table->variables().size(), true);
            for (const std::size_t column : shownColumns) {
                if (column < hidden.size()) {
                    hidden[column] = false;
                }
            }
        }
        model.setHidden(std::move(hidden));
    }
    if (search->text() != query) {
        search->setText(query);
    }
    // -1 stands both for no selection and for a variable the query has filtered out; the list then
    // shows no row as chosen.
    const int row = selected ? model.rowOfVariable(*selected) : -1;
    if (row < 0) {
        view->selectionModel()->clear();
    } else if (view->currentIndex().row() != row ||
               !view->selectionModel()->isSelected(model.index(row))) {
        view->selectionModel()->setCurrentIndex(model.index(row),
                                                QItemSelectionModel::ClearAndSelect);
        // Scrolls only when the row was not already current and selected, so a repeated state
        // leaves the user's scroll position alone.
        view->scrollTo(model.index(row));
    }
    updating = false;
}

} // namespace lumetra::app
