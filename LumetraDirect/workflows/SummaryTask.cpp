/*
 * Runs one statistics computation at a time on Qt's thread pool and announces its result by
 * signal. refresh parks a request in pending, startPending hands it to a worker, and the finished
 * handler publishes or drops the result before starting whatever was parked meanwhile. The worker
 * touches no member: it holds its own copies of the function, table pointer, token and counter, so
 * it can outlive the task.
 */
#include "LumetraDirect/workflows/SummaryTask.h"

#include "LumetraCore/model/OperationCancelled.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace lumetra::app {

namespace {

struct Outcome {
    std::optional<VariableStatistics> statistics;
    QString error;
};

} // namespace

SummaryTask::SummaryTask(QObject* parent)
    : QObject(parent),
      computeSummary([](const DataTable& table, std::size_t column, std::stop_token stop) {
          const std::size_t columns[] = {column};
          return table.statistics(columns, std::move(stop)).front();
      }) {}

SummaryTask::~SummaryTask() {
    stop();
}

void SummaryTask::stop() {
    currentStop.request_stop();
    currentKey.clear();
    pending.reset();
}

void SummaryTask::refresh(const QString& key, std::shared_ptr<const DataTable> table,
                          std::optional<std::int64_t> column) {
    // This comes before the key is set because stop clears the key; it also discards a waiting
    // request, so the newest one replaces it.
    stop();
    currentKey = key;
    if (!table || !column) {
        return;
    }
    pending = Request{key, std::move(table), *column};
    if (!computing) {
        startPending();
    }
}

void SummaryTask::startPending() {
    Request request = std::move(*pending);
    pending.reset();
    // A stop request cannot be withdrawn, so every computation needs a fresh source.
    currentStop = std::stop_source();
    const std::stop_token token = currentStop.get_token();
    computing = true;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this,
            [this, watcher, key = request.key, token] {
                watcher->deleteLater();
                // Cleared before the signals so that a slot calling refresh can start the next
                // computation at once; pending is then empty again below.
                computing = false;
                if (!token.stop_requested() && key == currentKey) {
                    const Outcome outcome = watcher->result();
                    if (outcome.statistics) {
                        emit computed(key, *outcome.statistics);
                    } else {
                        emit failed(key, outcome.error);
                    }
                }
                if (pending) {
                    startPending();
                }
            });
    auto counter = runningCount;
    counter->fetch_add(1);
    // The future is set after connecting, so that even a computation that ends at once is noticed.
    watcher->setFuture(
        QtConcurrent::run([compute = computeSummary, table = std::move(request.table),
                           column = request.column, token, counter] {
            Outcome outcome;
            try {
                outcome.statistics = compute(*table, static_cast<std::size_t>(column), token);
            } catch (const OperationCancelled&) {
            } catch (const std::exception& error) {
                outcome.error = QString::fromStdString(error.what());
            }
            counter->fetch_sub(1);
            return outcome;
        }));
}

} // namespace lumetra::app
