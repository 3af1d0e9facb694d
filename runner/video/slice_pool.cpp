/*
 * Runs jobs from one queue of slices guarded by one mutex. run queues its slices, wakes the
 * workers, helps with its own job, then waits for slices still under way. The job lives on run's
 * stack, so run may return only when its count reaches zero.
 */
#include "runner/video/slice_pool.h"

namespace tavrel {

SlicePool::SlicePool(int threads) {
    for (int k = 0; k < threads; ++k)
        workers_.emplace_back([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                work_.wait(lock, [this] { return ending_ || !slices_.empty(); });
                // Awake with an empty queue means the pool is ending; slices still queued are run
                // first.
                if (slices_.empty())
                    return;
                runOne(lock, nullptr);
            }
        });
}

SlicePool::~SlicePool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread &worker : workers_)
        worker.join();
}

// Takes the next slice (of job, when given) and runs it with the lock released.
bool SlicePool::runOne(std::unique_lock<std::mutex> &lock, const Job *only) {
    auto next = slices_.begin();
    while (next != slices_.end() && only && next->job != only)
        ++next;
    if (next == slices_.end())
        return false;
    const Slice slice = *next;
    slices_.erase(next);
    lock.unlock();
    (*slice.job->slice)(slice.index);
    lock.lock();
    // Counted and signalled under the lock, since run may destroy the job as soon as it sees zero.
    if (--slice.job->remaining == 0)
        slice.job->done.notify_all();
    return true;
}

void SlicePool::run(int count, const std::function<void(int)> &slice) {
    Job job{&slice, count, {}};
    std::unique_lock<std::mutex> lock(mutex_);
    for (int k = 0; k < count; ++k)
        slices_.push_back({&job, k});
    work_.notify_all();
    while (job.remaining > 0)
        if (!runOne(lock, &job)) // the rest are under way on the pool's threads
            job.done.wait(lock, [&] { return job.remaining == 0; });
}

} // namespace tavrel
