#pragma once

#include "LumetraDirect/dictionary/VariableListModel.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class QListView;

namespace lumetra::app {

// The search field "Find a variable" and the list under "Variable dictionary".
class DictionarySidebar : public QWidget {
    Q_OBJECT
public:
    explicit DictionarySidebar(QWidget* parent = nullptr);

    // Lists table's variables that match query and marks selected (when listed); texts are the
    // table's search texts, made here when not given. The variables not among shownColumns (when
    // it is not empty) look hidden.
    void display(std::shared_ptr<const DataTable> table, std::shared_ptr<const SearchTexts> texts,
                 const QString& query, std::optional<std::int64_t> selected,
                 const std::vector<std::size_t>& shownColumns = {});

    QLineEdit& searchField() { return *search; }
    QListView& list() { return *view; }
    VariableListModel& listModel() { return model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

signals:
    void queryEdited(const QString& query);
    // A row chosen, or none when the selection was cleared.
    void variableChosen(std::optional<std::int64_t> variable);

private:
    void applyPlaceholderColour();

    VariableListModel model;
    QLineEdit* search;
    QListView* view;
    std::shared_ptr<const DataTable> shownTable;
    QString shownQuery;
    std::shared_ptr<const DataTable> hiddenOfTable;
    std::vector<std::size_t> hiddenFrom;
    bool updating = false;
};

} // namespace lumetra::app
