#pragma once

#include "LumetraCore/model/Summary.h"
#include "LumetraCore/table/DataTable.h"
#include "LumetraDirect/tasks/KeyedTask.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace lumetra::app {

// The statistics and the frequency table of the selected variable, computed off the GUI thread
// in one pass, as a KeyedTask under the window's summary key: a new key stops the running
// computation (at its next 512-row check), only the result for the current key is ever
// published, and at most one computation runs.
class SummaryTask : public QObject {
    Q_OBJECT
public:
    // The rows are a view's, or null for every row; the weight a variable's, or none.
    using Compute = std::function<VariableStatistics(
        const DataTable&, std::size_t column, std::stop_token,
        const std::vector<std::int64_t>* rows, std::optional<std::size_t> weight)>;

    explicit SummaryTask(QObject* parent = nullptr);
    ~SummaryTask() override;

    // Starts the computation for key, or nothing when column is none. Stops the previous one.
    void refresh(const QString& key, std::shared_ptr<const DataTable> table,
                 std::optional<std::int64_t> column,
                 std::shared_ptr<const std::vector<std::int64_t>> rows = nullptr,
                 std::optional<std::size_t> weight = std::nullopt);
    // Stops whatever runs; its result is never published.
    void stop();

    // A test's stand-in for DataTable::statistics.
    void setCompute(Compute compute) { computeSummary = std::move(compute); }
    // Computations still running on a worker thread.
    int running() const { return task.running(); }

signals:
    void computed(const QString& key, const lumetra::VariableStatistics& statistics);
    void failed(const QString& key, const std::exception_ptr& failure);

private:
    KeyedTask task;
    Compute computeSummary;
};

} // namespace lumetra::app
