/*
 * Computes one variable's statistics through a KeyedTask, so that each refresh displaces the one
 * before, and turns the outcome that comes back into computed, failed, or silence when the work
 * was cancelled.
 */
#include "LumetraDirect/tasks/SummaryTask.h"

#include "LumetraCore/model/OperationCancelled.h"

namespace lumetra::app {

SummaryTask::SummaryTask(QObject* parent)
    : QObject(parent),
      computeSummary([](const DataTable& table, std::size_t column, std::stop_token stop,
                        const std::vector<std::int64_t>* rows, std::optional<std::size_t> weight) {
          const std::size_t columns[] = {column};
          return table.statistics(columns, std::move(stop), rows, weight).front();
      }) {}

SummaryTask::~SummaryTask() {
    stop();
}

void SummaryTask::stop() {
    task.stop();
}

void SummaryTask::refresh(const QString& key, std::shared_ptr<const DataTable> table,
                          std::optional<std::int64_t> column,
                          std::shared_ptr<const std::vector<std::int64_t>> rows,
                          std::optional<std::size_t> weight) {
    if (!table || !column) {
        // This clears the task's key as well, so a result already on its way no longer matches and
        // is dropped.
        stop();
        return;
    }
    task.start<VariableStatistics>(
        key,
        [compute = computeSummary, table = std::move(table),
         column = static_cast<std::size_t>(*column), rows = std::move(rows),
         weight](std::stop_token stop) {
            // The lambda holds its own shared references to the table and the rows, so the raw
            // rows pointer stays valid on the worker thread even after the caller has let go of
            // both.
            return compute(*table, column, std::move(stop), rows.get(), weight);
        },
        [this, key](Outcome<VariableStatistics> outcome) {
            if (outcome.value) {
                emit computed(key, *outcome.value);
                return;
            }
            try {
                std::rethrow_exception(outcome.failure);
            } catch (const OperationCancelled&) {
                // stopped without a new key: nothing to publish
            } catch (...) {
                emit failed(key, outcome.failure);
            }
        });
}

} // namespace lumetra::app
