#include "LumetraDirect/session/TableSession.h"

#include "LumetraCore/codebook/Codebook.h"
#include "LumetraCore/compare/RowComparison.h"
#include "LumetraCore/export/BatchConversion.h"
#include "LumetraCore/export/TableExport.h"
#include "LumetraCore/model/DamagedFileError.h"
#include "LumetraCore/model/FailureSentence.h"
#include "LumetraCore/model/OperationCancelled.h"
#include "LumetraCore/table/ValueSearch.h"
#include "LumetraDirect/session/SessionTexts.h"
#include "OrvoKit/Utf8.h"

#include <QCoreApplication>
#include <QLocale>

namespace lumetra::app {

TableSession::TableSession(QObject* parent) : QObject(parent) {
    connect(&statisticsTask, &SummaryTask::computed, this,
            [this](const QString& key, const VariableStatistics& computed) {
                if (key == summaryKey(current)) {
                    current.summary = computed.summary;
                    current.frequencies = computed.frequencies;
                    current.distribution = computed.distribution;
                    publish();
                }
            });
    connect(&statisticsTask, &SummaryTask::failed, this,
            [this](const QString& key, const std::exception_ptr& failure) {
                if (key == summaryKey(current)) {
                    fail(failureMessage(failure));
                }
            });
}

TableSession::~TableSession() {
    gate->close();
    work.requestStop(); // a window closed while reading stops its reader
}

void TableSession::beginJob(JobKind kind, QString told) {
    work = WorkProgress();
    job = kind;
    subject = std::move(told);
    emit jobStarted();
    publish();
}

void TableSession::endJob(const std::exception_ptr& failure,
                          const std::function<QString(const std::exception_ptr&)>& failed) {
    job.reset();
    if (current.firstRowsOnly && shownBefore) {
        // The open that showed its first rows did not finish: show what was there before, and
        // whatever is being said now.
        QString message = std::move(current.message);
        const std::uint64_t messageNumber = current.messageNumber;
        current = std::move(*shownBefore);
        current.message = std::move(message);
        current.messageNumber = messageNumber;
    }
    shownBefore.reset();
    current.firstRowsOnly = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const OperationCancelled&) {
            // the user asked for it: nothing to say
        } catch (const std::exception&) {
            say(failed(failure));
        }
    }
    publish();
    emit jobEnded();
    if (closing) {
        emit readyToClose();
        return;
    }
    if (pendingRows) {
        auto [condition, keys] = std::move(*pendingRows);
        pendingRows.reset();
        chooseRows(condition, std::move(keys));
    }
}

void TableSession::cancel() {
    work.requestStop();
}

bool TableSession::asksBeforeStopping() const {
    return !closing && (job == JobKind::exporting || job == JobKind::batch);
}

bool TableSession::closeWhenIdle() {
    if (!job) {
        return true;
    }
    closing = true;
    cancel();
    return false;
}

void TableSession::publish() {
    current.busy = job.has_value();
    restartStatistics();
    emit changed();
}

void TableSession::restartStatistics() {
    const QString key = summaryKey(current);
    if (key == statisticsKey) {
        return;
    }
    statisticsKey = key;
    current.summary.reset();
    current.frequencies.reset();
    current.distribution.reset();
    // Every variable has a frequency table; only a numeric one has statistics besides.
    // First rows are no ground for statistics: those wait for the whole table.
    const bool valid = hasValidSelection(current) && !current.firstRowsOnly;
    statisticsTask.refresh(
        key, valid ? current.table : nullptr, valid ? current.selected : std::nullopt,
        current.view.condition.empty() ? nullptr : current.viewRows, current.view.weight);
}

bool TableSession::open(const std::filesystem::path& file, const QString& encoding,
                        const std::filesystem::path& catalog, bool partial) {
    HelperOptions reader = readerOptions;
    reader.encoding = encoding.toStdString();
    reader.catalog = catalog;
    reader.partial = partial;
    return openWith(file, encoding, catalog,
                    [file, reader](const ProgressObserver& progress, std::stop_token stop,
                                   const DataTable::FirstRowsObserver& firstRows) {
                        return DataTable::open(file, progress, std::move(stop), reader, firstRows);
                    });
}

bool TableSession::open(std::shared_ptr<EarlyOpen> early) {
    const std::filesystem::path file = early->file();
    return openWith(file, {}, {},
                    [early = std::move(early)](const ProgressObserver& progress,
                                               std::stop_token stop,
                                               const DataTable::FirstRowsObserver& firstRows) {
                        return early->take(progress, std::move(stop), firstRows);
                    });
}

void TableSession::showFirstRows(std::uint64_t serial, std::shared_ptr<const DataTable> table,
                                 std::shared_ptr<const SearchTexts> texts) {
    if (job != JobKind::open || serial != openSerial || current.firstRowsOnly ||
        table->variables().empty()) {
        return;
    }
    shownBefore = current;
    current.table = std::move(table);
    current.searchTexts = std::move(texts);
    current.firstRowsOnly = true;
    current.page = 0;
    current.query.clear();
    current.selected = initialSelection(*current.table);
    // Another file's first rows: the rows, variables and sort chosen were the table's before,
    // which a failed or cancelled open puts back with it.
    current.view = View::of(*current.table);
    current.viewRows.reset();
    current.conditionMistake.clear();
    current.generation = QUuid::createUuid();
    publish();
}

bool TableSession::openWith(const std::filesystem::path& file, const QString& encoding,
                            const std::filesystem::path& catalog, TableRead read, QString told) {
    // What the window needs of a table beyond the table is made here too, off its thread: the
    // search texts of 100,000 variables would hold it for a tenth of a second.
    struct Opened {
        std::shared_ptr<const DataTable> table;
        std::shared_ptr<const SearchTexts> searchTexts;
    };
    // The file shown read again (in another encoding, with a catalog) keeps the place the user
    // is at; another file shows its first rows as soon as they are read.
    if (job) {
        return false;
    }
    // The first rows' search texts serve the whole table too when its names and labels are
    // the same (they nearly always are): a second copy would be the largest thing made for a
    // wide file. Both are made on the reading thread, one after the other.
    auto firstShown = std::make_shared<Opened>();
    DataTable::FirstRowsObserver firstRows;
    if (file != current.file && !file.empty()) {
        firstRows = [gate = gate, serial = openSerial + 1, firstShown,
                     this](std::shared_ptr<const DataTable> first) {
            auto texts = std::make_shared<const SearchTexts>(searchTexts(*first));
            *firstShown = {first, texts};
            gate->post([this, serial, first = std::move(first), texts = std::move(texts)] {
                showFirstRows(serial, first, texts);
            });
        };
    }
    ++openSerial;
    return run<Opened>(
        JobKind::open,
        told.isEmpty() ? translated("Reading \u201C%1\u201D\u2026").arg(fileNameText(file)) : told,
        [read = std::move(read), firstRows = std::move(firstRows),
         firstShown](const ProgressObserver& progress, std::stop_token stop) {
            auto table = read(progress, std::move(stop), firstRows);
            const Opened first = std::exchange(*firstShown, {});
            auto texts = first.table && sameSearchTexts(*first.table, *table)
                             ? first.searchTexts
                             : std::make_shared<const SearchTexts>(searchTexts(*table));
            return Opened{std::move(table), std::move(texts)};
        },
        [this, file, encoding, catalog](Opened opened) {
            auto& table = opened.table;
            // Nothing to show: the window says so and keeps what it showed (the command line
            // describes such a file as the empty table it is).
            if (table->variables().empty()) {
                say(translated("\u201C%1\u201D holds no variables (and %2 rows): there is "
                               "nothing to show.")
                        .arg(QString::fromStdString(table->source()),
                             QLocale().toString(table->rowCount())));
                return;
            }
            // The same file read again keeps the place the user was at, as does the whole table
            // after its first rows.
            const bool sameFile =
                ((!file.empty() && file == current.file) || current.firstRowsOnly) &&
                current.table && table->variables().size() == current.table->variables().size();
            current.table = std::move(table);
            current.searchTexts = std::move(opened.searchTexts);
            current.firstRowsOnly = false;
            current.refusedForItsEncoding.clear();
            shownBefore.reset();
            current.file = file;
            current.encoding = encoding;
            current.catalog = catalog;
            // A catalog found beside the file stays a word in the status line; one the user
            // chose and cannot have is told outright.
            if (!catalog.empty() && !current.table->labelCatalog().warning.empty()) {
                say(QString::fromStdString(current.table->labelCatalog().warning));
            }
            if (!sameFile) {
                current.page = 0;
                current.query.clear();
                current.selected = initialSelection(*current.table);
            }
            // A weight chosen stays for the same file; another file brings its own.
            if (!sameFile || !current.view.weight ||
                *current.view.weight >= current.table->variables().size()) {
                current.view.weight = current.table->fileWeight();
            }
            // The rows and variables chosen were those of the table shown before.
            current.viewRows.reset();
            current.view.condition.clear();
            current.view.sortKeys.clear();
            current.conditionMistake.clear();
            current.view.columns.clear();
            current.generation = QUuid::createUuid();
        },
        [this, file, said = namingFile(file, "Cannot read")](const std::exception_ptr& failure) {
            // Reopen with Encoding… is then for this file, which the sentence says it reads.
            try {
                std::rethrow_exception(failure);
            } catch (const EncodingError&) {
                current.refusedForItsEncoding = file;
            } catch (...) {
            }
            return said(failure);
        });
}

bool TableSession::exportCodebook(const std::filesystem::path& destination) {
    if (!admits(Intent::exportTable)) {
        return false;
    }
    ExportOptions options;
    options.rows = current.viewRows;
    options.view = current.view;
    CodebookSource source;
    source.file = current.file;
    source.maker = QCoreApplication::applicationName().isEmpty()
                       ? "Lumetra"
                       : (QStringLiteral("Lumetra ") + QCoreApplication::applicationVersion())
                             .trimmed()
                             .toStdString();
    source.condition = current.view.condition;
    return run<bool>(
        JobKind::exporting,
        translated("Writing the codebook \u201C%1\u201D\u2026").arg(fileNameText(destination)),
        [table = current.table, destination, options, source](const ProgressObserver& progress,
                                                              std::stop_token stop) {
            Codebook::write(*table, destination, options, source, progress, std::move(stop));
            return true;
        },
        [this, destination](bool) {
            std::error_code sizeError;
            const auto bytes = std::filesystem::file_size(destination, sizeError);
            emit exported(
                translated("The codebook \u201C%1\u201D is written: %2, in \u201C%3\u201D.")
                    .arg(fileNameText(destination),
                         sizeError ? translated("size unknown")
                                   : QLocale().formattedDataSize(static_cast<qint64>(bytes)),
                         QString::fromStdString(orvo::printableText(
                             std::filesystem::absolute(destination).parent_path().string()))));
        },
        namingFile(destination, "Cannot write"));
}

bool TableSession::exportTable(TableFormat format, const std::filesystem::path& destination) {
    if (!admits(Intent::exportTable)) {
        return false;
    }
    // What is shown is what is written: the rows in their order, the variables shown, and for
    // a text format the labels and dates as the cells show them (an SPSS, Stata or SAS transport
    // file keeps its values, with the labels and formats as its own).
    ExportOptions options;
    options.rows = current.viewRows;
    options.view = current.view;
    if (isStatisticalFile(format)) {
        options.view->presentation = {};
    }
    // Display formats round and group for reading; what is written stays exact.
    options.view->presentation.displayFormats = false;
    options.tagUserMissing = userMissingAsTagged;
    QString told = translated("Writing \u201C%1\u201D\u2026").arg(fileNameText(destination));
    if (const QString count = viewCountText(current); !count.isEmpty()) {
        told = translated("Writing \u201C%1\u201D: %2\u2026").arg(fileNameText(destination), count);
    }
    return run<ConversionReport>(
        JobKind::exporting, told,
        [table = current.table, format, destination, options](const ProgressObserver& progress,
                                                              std::stop_token stop) {
            return TableExport::write(*table, format, destination, progress, std::move(stop),
                                      options);
        },
        [this, format, destination,
         rows = current.viewRows ? static_cast<qlonglong>(current.viewRows->size())
                                 : static_cast<qlonglong>(current.table->rowCount())](
            const ConversionReport& report) {
            emit exported(writtenSentence(destination, rows));
            reportConversion(format, destination, report);
        },
        namingFile(destination, "Cannot write"));
}

void TableSession::reportConversion(TableFormat format, const std::filesystem::path& destination,
                                    const ConversionReport& report) {
    if (report.empty()) {
        return;
    }
    // A package's file names the package ("Stata"), another target itself ("Parquet").
    const std::optional<StatisticalFormat> package = statisticalFormatOf(format);
    const std::string_view target = package ? packageName(*package) : displayName(format);
    emit conversionReported(
        translated("\u201C%1\u201D is written. What %2 could not hold as the table has it:")
            .arg(QString::fromStdString(destination.filename().string()),
                 QString::fromUtf8(target.data(), static_cast<qsizetype>(target.size()))),
        QString::fromStdString(conversionReportText(report)));
}

bool TableSession::batchExport(const std::vector<std::filesystem::path>& sources,
                               const std::filesystem::path& folder, TableFormat format) {
    struct Converted {
        std::filesystem::path folder;
        std::string told; // warnings and conversion changes, one a line
    };
    if (!admits(Intent::batchExport)) {
        return false;
    }
    ExportOptions options;
    options.tagUserMissing = userMissingAsTagged;
    return run<Converted>(
        JobKind::batch,
        sources.size() == 1
            ? translated("Converting \u201C%1\u201D\u2026").arg(fileNameText(sources.front()))
            : translated("Converting %1 files\u2026").arg(sources.size()),
        [sources, folder, format, reader = readerOptions, options](const ProgressObserver& progress,
                                                                   std::stop_token stop) {
            Converted converted;
            converted.folder = convertBatch(
                sources, folder, format, progress, std::move(stop), reader, options,
                [&converted](const std::string& line) { converted.told += line + "\n"; });
            return converted;
        },
        [this, count = sources.size(), format](const Converted& made) {
            // The folder's name is new each time: say it, so the files can be found.
            const QString done =
                QString::fromStdString(batchSuccessMessage(count, format)) + u' ' +
                (count == 1 ? QCoreApplication::translate("Lumetra", "It is in \u201C%1\u201D.")
                            : QCoreApplication::translate("Lumetra", "They are in \u201C%1\u201D."))
                    .arg(QString::fromStdString(made.folder.filename().string()));
            if (made.told.empty()) {
                say(done);
                return;
            }
            // One window, not an alert and the report on top of each other.
            emit conversionReported(
                done + u' ' +
                    QCoreApplication::translate("Lumetra",
                                                "What was not converted as the sources have it:"),
                QString::fromStdString(made.told));
        },
        // A batch's failures already name the source they concern.
        failureMessage);
}

bool TableSession::goToRow(std::int64_t row, bool wholeRow) {
    if (!admits(Intent::goToRow) || !hasValidSelection(current) || row < 0) {
        return false;
    }
    // Rows keep their numbers in the file: one the condition left out is not shown to go to.
    const std::optional<std::int64_t> position = positionOf(current, row);
    if (!position) {
        if (current.viewRows && row < current.table->rowCount()) {
            fail(translated("Row %1 does not meet the condition \u201C%2\u201D, so it is not "
                            "shown.")
                     .arg(QLocale().toString(static_cast<qlonglong>(row + 1)),
                          conditionText(current)));
        }
        return false;
    }
    reveal(*position, wholeRow);
    return true;
}

void TableSession::reveal(std::int64_t row, bool wholeRow) {
    // The page is shown before the row on it is chosen.
    current.page = row / rowsPerPage;
    publish();
    emit rowRevealed(row, wholeRow);
}

bool TableSession::findValue(const QString& query, std::int64_t from) {
    if (!admits(Intent::findValue)) {
        return false;
    }
    lastFind = query;
    const auto column = static_cast<std::size_t>(*current.selected);
    return run<std::optional<std::int64_t>>(
        JobKind::find,
        translated("Finding \u201C%1\u201D in \u201C%2\u201D\u2026")
            .arg(query, QString::fromStdString(selectedVariable(current).name)),
        [table = current.table, column, text = query.toStdString(),
         presentation = current.view.presentation, from,
         rows = current.viewRows](const ProgressObserver&, std::stop_token stop) {
            return lumetra::findValue(*table, column, text, presentation, from, std::move(stop),
                                      rows.get());
        },
        [this, query, name = selectedVariable(current).name](std::optional<std::int64_t> row) {
            if (row) {
                reveal(*row, false);
            } else {
                say(QCoreApplication::translate("Lumetra",
                                                "No row of \u201C%1\u201D shows \u201C%2\u201D.")
                        .arg(QString::fromStdString(name), query));
            }
        },
        failureMessage);
}

bool TableSession::compareWith(const std::filesystem::path& other) {
    if (!admits(Intent::compare)) {
        return false;
    }
    return run<std::shared_ptr<const TableComparison>>(
        JobKind::count,
        translated("Comparing \u201C%1\u201D with \u201C%2\u201D\u2026")
            .arg(QString::fromStdString(current.table->source()), fileNameText(other)),
        [table = current.table, other, reader = readerOptions](const ProgressObserver& progress,
                                                               std::stop_token stop) {
            const auto theirs = DataTable::open(other, progress, stop, reader);
            ComparisonOptions options;
            // The window marks the differing cells it lists: more of them than a summary shows.
            options.limit = 1000;
            return std::make_shared<const TableComparison>(
                compareTables(*table, *theirs, options, {}, std::move(stop)));
        },
        [this](std::shared_ptr<const TableComparison> comparison) {
            emit compared(std::move(comparison));
        },
        namingFile(other, "Cannot compare with"));
}

bool TableSession::countResponseSet(const QString& name) {
    if (!admits(Intent::countResponseSet)) {
        return false;
    }
    const ResponseSet* found = responseSetNamed(*current.table, name.toStdString());
    if (found == nullptr) {
        return false;
    }
    return run<ResponseSetTable>(
        JobKind::count, translated("Counting the answers of \u201C%1\u201D\u2026").arg(name),
        [table = current.table, set = *found, rows = current.viewRows,
         weight = current.view.weight](const ProgressObserver&, std::stop_token stop) {
            return responseSetTable(*table, set, std::move(stop), rows.get(), weight);
        },
        [this, set = *found, rows = countedRowsText(current)](ResponseSetTable counts) {
            emit responseSetCounted(set, counts, rows);
        },
        failureMessage);
}

void TableSession::select(std::optional<std::int64_t> variable) {
    if (variable == current.selected) {
        return;
    }
    current.selected = variable;
    publish();
}

void TableSession::setQuery(const QString& query) {
    if (query == current.query) {
        return;
    }
    current.query = query;
    publish();
}

void TableSession::turnPage(int direction) {
    setPage(current.page + direction);
}

void TableSession::setPage(std::int64_t page) {
    page = std::clamp<std::int64_t>(page, 0, lastPage(rowCount(current)));
    if (page == current.page) {
        return;
    }
    current.page = page;
    publish();
}

void TableSession::setPresentation(Presentation presentation) {
    if (presentation == current.view.presentation) {
        return;
    }
    const bool labelsTurned = presentation.valueLabels != current.view.presentation.valueLabels;
    current.view.presentation = presentation;
    publish();
    // A labelled variable sorts by its labels while they show: the rows follow the toggle.
    const auto labelled = [&](const SortKey& key) {
        return !current.table->variables()[key.column].labels.empty();
    };
    if (labelsTurned && current.table &&
        std::any_of(current.view.sortKeys.begin(), current.view.sortKeys.end(), labelled)) {
        chooseRows(conditionText(current), current.view.sortKeys);
    }
}

void TableSession::setVariableLabelHeaders(bool on) {
    if (on == current.variableLabelHeaders) {
        return;
    }
    current.variableLabelHeaders = on;
    publish();
}

void TableSession::fail(const QString& sentence) {
    say(sentence);
    publish();
}

void TableSession::say(const QString& sentence) {
    if (current.message.isEmpty()) {
        current.message = sentence;
        ++current.messageNumber;
    } else {
        laterMessages.push_back(sentence);
    }
}

void TableSession::dismissMessage() {
    current.message.clear();
    if (!laterMessages.empty()) {
        current.message = std::move(laterMessages.front());
        laterMessages.pop_front();
        ++current.messageNumber;
    }
    publish();
}

void TableSession::setWeight(std::optional<std::size_t> variable) {
    if (!admits(Intent::weigh) ||
        (variable && (*variable >= current.table->variables().size() ||
                      !current.table->variables()[*variable].isNumeric()))) {
        return;
    }
    current.view.weight = variable;
    publish();
}

} // namespace lumetra::app
