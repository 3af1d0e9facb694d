#pragma once

// A few threads that run a job split into slices (the bands of a frame) at once. Any number of
// threads may hand jobs to one pool at the same time; each also works on its own job's slices
// while it waits for them, so a pool of n threads runs a job on up to n + 1 at once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrel {

class SlicePool {
  public:
    explicit SlicePool(int threads);
    ~SlicePool();
    SlicePool(const SlicePool &) = delete;
    SlicePool &operator=(const SlicePool &) = delete;

    // How many slices a job should have to keep every thread busy.
    int slices() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls slice(k) for k from 0 to count - 1, on the pool's threads and this one; returns
    // when all are done.
    void run(int count, const std::function<void(int)> &slice);

  private:
    struct Job {
        const std::function<void(int)> *slice;
        int remaining;
        std::condition_variable done;
    };
    struct Slice {
        Job *job;
        int index;
    };

    bool runOne(std::unique_lock<std::mutex> &lock, const Job *only);

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Slice> slices_;
    bool ending_ = false;
    std::vector<std::thread> workers_;
};

} // namespace tavrel
