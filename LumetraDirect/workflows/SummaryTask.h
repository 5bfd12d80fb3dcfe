#pragma once

#include "LumetraCore/model/Summary.h"
#include "LumetraCore/table/DataTable.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace lumetra::app {

// The statistics and the frequency table of the selected variable, computed off the GUI thread
// in one pass. Each request carries the
// window's summary key; a new key stops the running computation (at its next 512-row check) and
// only the result for the current key is ever published. At most one computation runs: requests
// that come while one is stopping wait, and only the latest of them starts.
class SummaryTask : public QObject {
    Q_OBJECT
public:
    using Compute =
        std::function<VariableStatistics(const DataTable&, std::size_t column, std::stop_token)>;

    explicit SummaryTask(QObject* parent = nullptr);
    ~SummaryTask() override;

    // Starts the computation for key, or nothing when column is none. Stops the previous one.
    void refresh(const QString& key, std::shared_ptr<const DataTable> table,
                 std::optional<std::int64_t> column);
    // Stops whatever runs; its result is never published.
    void stop();

    // A test's stand-in for DataTable::statistics.
    void setCompute(Compute compute) { computeSummary = std::move(compute); }
    // Computations still running on a worker thread.
    int running() const { return runningCount->load(); }

signals:
    void computed(const QString& key, const lumetra::VariableStatistics& statistics);
    void failed(const QString& key, const QString& message);

private:
    struct Request {
        QString key;
        std::shared_ptr<const DataTable> table;
        std::int64_t column;
    };
    void startPending();

    QString currentKey;
    std::stop_source currentStop;
    std::optional<Request> pending;
    bool computing = false;
    Compute computeSummary;
    std::shared_ptr<std::atomic<int>> runningCount = std::make_shared<std::atomic<int>>(0);
};

} // namespace lumetra::app
