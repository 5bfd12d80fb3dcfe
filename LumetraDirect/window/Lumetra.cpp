#include "LumetraDirect/window/Lumetra.h"

#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraDirect/dictionary/DictionarySidebar.h"
#include "LumetraDirect/window/BusyOverlay.h"
#include "LumetraDirect/window/DataArea.h"
#include "LumetraDirect/window/EmptyState.h"
#include "LumetraDirect/workflows/Background.h"
#include "LumetraDirect/workflows/EncodingChoices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>

namespace lumetra::app {

namespace {

QString sentenceOf(const std::exception_ptr& failure, const std::filesystem::path& file,
                   const char* whatFailed) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(fileFailureSentence(file, error, whatFailed));
    }
}

} // namespace

Lumetra::Lumetra(std::filesystem::path sampleFile, std::unique_ptr<Panels> panels, QWidget* parent)
    : QMainWindow(parent), sampleFile(std::move(sampleFile)), panels(std::move(panels)) {
    setWindowTitle(tr("Lumetra"));
    setMinimumSize(900, 550);
    resize(1280, 800);

    auto* central = new QWidget(this);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    dictionary = new DictionarySidebar(splitter);
    dictionary->setMinimumWidth(170);
    dictionary->setMaximumWidth(260);
    detailColumn = new QStackedWidget(splitter);
    data = new DataArea(detailColumn);
    empty = new EmptyState(detailColumn);
    detailColumn->addWidget(data);
    detailColumn->addWidget(empty);
    splitter->addWidget(dictionary);
    splitter->addWidget(detailColumn);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setSizes({198, 1082});
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    setCentralWidget(central);
    overlay = new BusyOverlay(central);

    presentAlert = [this](const QString& text) {
        auto* alert =
            new QMessageBox(QMessageBox::NoIcon, tr("Lumetra"), text, QMessageBox::Ok, this);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        connect(alert, &QMessageBox::finished, this, [this] { dismissMessage(); });
        alert->open();
    };

    buildMenusAndToolbar();
    setAcceptDrops(true);

    connect(dictionary, &DictionarySidebar::queryEdited, this, &Lumetra::setQuery);
    connect(dictionary, &DictionarySidebar::variableChosen, this, &Lumetra::select);
    connect(&data->grid(), &DataGrid::variableClicked, this,
            [this](std::int64_t variable) { select(variable); });
    connect(data, &DataArea::pageRequested, this, &Lumetra::turnPage);
    connect(empty, &EmptyState::loadSampleRequested, this, &Lumetra::loadSample);
    connect(overlay, &BusyOverlay::cancelRequested, this, &Lumetra::cancelWork);
    connect(&statistics, &SummaryTask::computed, this,
            [this](const QString& key, const VariableStatistics& computed) {
                if (key == summaryKey(current)) {
                    current.summary = computed.summary;
                    current.frequencies = computed.frequencies;
                    update();
                }
            });
    connect(&data->grid(), &DataGrid::copyRequested, this, &Lumetra::copySelection);
    connect(&statistics, &SummaryTask::failed, this,
            [this](const QString& key, const QString& message) {
                if (key == summaryKey(current)) {
                    fail(message);
                }
            });
    update();
}

Lumetra::~Lumetra() {
    work.requestStop(); // a window closed while reading stops its reader
}

WorkProgress Lumetra::startWork() {
    work = WorkProgress();
    current.busy = true;
    overlay->follow(work);
    update();
    return work;
}

void Lumetra::finishWork(const std::exception_ptr& failure,
                         const std::function<QString()>& sentence) {
    current.busy = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const OperationCancelled&) {
            // the user asked for it: nothing to say
        } catch (const std::exception&) {
            current.message = sentence();
        }
    }
    update();
}

void Lumetra::cancelWork() {
    work.requestStop();
}

void Lumetra::update() {
    restartStatistics();
    dictionary->display(current.table, current.query, current.selected);
    if (hasValidSelection(current)) {
        data->display(current);
        detailColumn->setCurrentWidget(data);
    } else {
        detailColumn->setCurrentWidget(empty);
    }
    // The button and the File menu's Export entry share the menu: both are off while busy.
    exportMenuButton->setEnabled(!current.busy);
    exportMenuButton->menu()->menuAction()->setEnabled(!current.busy);
    overlay->setVisible(current.busy);
    if (current.busy) {
        overlay->raise();
    }
    if (!current.message.isEmpty() && !alertShown) {
        alertShown = true;
        presentAlert(current.message);
    }
    emit updated();
}

void Lumetra::restartStatistics() {
    const QString key = summaryKey(current);
    if (key == statisticsKey) {
        return;
    }
    statisticsKey = key;
    current.summary.reset();
    current.frequencies.reset();
    // Every variable has a frequency table; only a numeric one has statistics besides.
    const bool valid = hasValidSelection(current);
    statistics.refresh(key, valid ? current.table : nullptr,
                       valid ? current.selected : std::nullopt);
}

void Lumetra::reopenWithEncoding() {
    if (!current.table || current.busy || current.file.empty()) {
        return;
    }
    const QString now = QString::fromStdString(current.table->textDecoding().encoding);
    if (const auto encoding = panels->chooseEncoding(this, textEncodingChoices(), now)) {
        openTable(current.file, *encoding);
    }
}

void Lumetra::fail(const QString& sentence) {
    current.message = sentence;
    update();
}

void Lumetra::dismissMessage() {
    current.message.clear();
    alertShown = false;
    update();
}

void Lumetra::select(std::optional<std::int64_t> variable) {
    if (variable == current.selected) {
        return;
    }
    current.selected = variable;
    update();
}

void Lumetra::setQuery(const QString& query) {
    current.query = query;
    update();
}

void Lumetra::turnPage(int direction) {
    const std::int64_t page =
        std::clamp<std::int64_t>(current.page + direction, 0, lastPage(rowCount(current)));
    if (page == current.page) {
        return;
    }
    current.page = page;
    update();
}

void Lumetra::openTable(const std::filesystem::path& file, const QString& encoding) {
    if (current.busy) {
        return;
    }
    ReaderProcessOptions reader = readerOptions;
    reader.encoding = encoding.toStdString();
    WorkProgress progress = startWork();
    runInBackground<std::shared_ptr<const DataTable>>(
        this,
        [file, progress, reader]() mutable {
            return DataTable::open(file, progress.observer(), progress.stopToken(), reader);
        },
        [this, file](Outcome<std::shared_ptr<const DataTable>> outcome) {
            if (outcome.value) {
                // The same file read again keeps the place the user was at.
                const bool sameFile =
                    file == current.file && current.table &&
                    (*outcome.value)->variables().size() == current.table->variables().size();
                current.table = *outcome.value;
                current.file = file;
                if (!sameFile) {
                    current.page = 0;
                    current.query.clear();
                    current.selected = initialSelection(*current.table);
                }
                current.generation = QUuid::createUuid();
            }
            finishWork(outcome.failure,
                       [&] { return sentenceOf(outcome.failure, file, "Cannot read"); });
        });
}

void Lumetra::chooseAndOpen() {
    // The panel shows even while busy; openTable then drops the choice.
    const QStringList files = panels->openFiles(this, false);
    if (!files.isEmpty()) {
        openTable(files.front().toStdString());
    }
}

void Lumetra::loadSample() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(sampleFile, error)) {
        fail(tr("The sample is missing."));
        return;
    }
    openTable(sampleFile);
}

void Lumetra::exportTable(TableFormat format) {
    if (!current.table) {
        fail(tr("Open a table first."));
        return;
    }
    if (current.busy) {
        return;
    }
    const std::filesystem::path source = current.table->source();
    const QString suggested =
        QString::fromStdString(source.stem().string() + "." + std::string(rawValue(format)));
    const auto destination = panels->saveFile(this, suggested, format);
    if (!destination) {
        return;
    }
    const std::filesystem::path file = destination->toStdString();
    WorkProgress progress = startWork();
    runInBackground<bool>(
        this,
        [table = current.table, format, file, progress]() mutable {
            TableExport::write(*table, format, file, progress.observer(), progress.stopToken());
            return true;
        },
        [this, file](Outcome<bool> outcome) {
            finishWork(outcome.failure,
                       [&] { return sentenceOf(outcome.failure, file, "Cannot write"); });
        });
}

void Lumetra::batchExport(TableFormat format) {
    if (current.busy) {
        return;
    }
    const QStringList files = panels->openFiles(this, true);
    if (files.isEmpty()) {
        return;
    }
    const auto folder = panels->chooseFolder(this);
    if (!folder) {
        return;
    }
    std::vector<std::filesystem::path> sources;
    for (const QString& file : files) {
        sources.emplace_back(file.toStdString());
    }
    const std::filesystem::path destination = folder->toStdString();
    WorkProgress progress = startWork();
    runInBackground<std::size_t>(
        this,
        [sources, destination, format, progress]() mutable {
            convertBatch(sources, destination, format, progress.observer(), progress.stopToken());
            return sources.size();
        },
        [this, format](Outcome<std::size_t> outcome) {
            if (outcome.value) {
                current.message =
                    QString::fromStdString(batchSuccessMessage(*outcome.value, format));
            }
            // A batch's failures already name the source they concern.
            finishWork(outcome.failure, [&] { return failureMessage(outcome.failure); });
        });
}

void Lumetra::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void Lumetra::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        openTable(urls.front().toLocalFile().toStdString());
        event->acceptProposedAction();
    }
}

bool Lumetra::showsDataArea() const {
    return detailColumn->currentWidget() == data;
}

bool Lumetra::showsBusyOverlay() const {
    return overlay->isVisibleTo(this);
}

} // namespace lumetra::app
