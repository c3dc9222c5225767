#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Quarn {

class DBFileUser;

/// One field of one record that the engine notifies when a job completes.
struct JobNotifier {
    uint64_t recordID{0};
    uint32_t tableOccurrenceID{0};
    uint32_t fieldID{0};
    int32_t repetition{1};
    bool operator==(const JobNotifier&) const = default;
};

/// Work the engine finishes later on a file's table, such as waiting for data
/// a host is still delivering; when it completes, the engine notifies the
/// fields listed in its notifiers. A job belongs to the session once scheduled.
class DeferredJob {
public:
    /// The file is not owned and must outlive the job.
    DeferredJob(DBFileUser* file, uint32_t baseTableID) : mFile(file), mBaseTableID(baseTableID) {}
    virtual ~DeferredJob() = default;
    DeferredJob(const DeferredJob&) = delete;
    DeferredJob& operator=(const DeferredJob&) = delete;

    /// The job's own work when it completes.
    virtual void Run() = 0;
    /// Whether the session may put the job off behind others.
    virtual bool IsDeferrable() const = 0;

    DBFileUser* GetFile() const { return mFile; }
    uint32_t GetBaseTableID() const { return mBaseTableID; }
    void AddNotifier(const JobNotifier& notifier) { mNotifiers.push_back(notifier); }
    const std::vector<JobNotifier>& GetNotifiers() const { return mNotifiers; }

private:
    DBFileUser* mFile;
    uint32_t mBaseTableID;
    std::vector<JobNotifier> mNotifiers;
};

} // namespace Quarn
