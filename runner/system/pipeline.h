#pragma once

// What the runner's threaded pipelines are built from: a bounded queue between two stages, so
// that a fast stage waits for a slow one instead of filling memory, and the record of the first
// failure, which is the one the user is told.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace tavrel {

// close() ends the queue: pushes fail from then on, pops return what is left and then fail.
template <class T> class BoundedQueue {
  public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

    bool push(T item) {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    bool pop(T &item) {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty())
            return false;
        item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }

    // Without waiting: false when the queue is empty.
    bool tryPop(T &item) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (items_.empty())
            return false;
        item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return true;
    }

    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

  private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<T> items_;
    bool closed_ = false;
};

class FirstFailure {
  public:
    // Keeps message if it is the first; true then.
    bool record(const std::string &message) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_)
            return false;
        failed_ = true;
        message_ = message;
        return true;
    }
    bool failed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_;
    }
    std::string message() {
        std::lock_guard<std::mutex> lock(mutex_);
        return message_;
    }

  private:
    std::mutex mutex_;
    bool failed_ = false;
    std::string message_;
};

} // namespace tavrel
