#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace core {

/// Work done on a second thread, its results taken back in the order the work was handed in.
/// The database stays with the thread that opened it (it reads the input and writes the
/// results); the computing in between runs beside it on the machine's other core.
///
/// At most `ahead` pieces of work wait to be done: `submit` waits while that many do. A
/// failure of the work is thrown by the `take` that would have returned its result; the work
/// after it is not done. The destructor stops the thread after the piece it is on and waits
/// for it, so everything the work touches must outlive the worker (declare it after them).
template <class In, class Out>
class OrderedWorker {
public:
    explicit OrderedWorker(std::function<Out(In&)> work, std::size_t ahead = 64)
        : work_(std::move(work)), ahead_(ahead == 0 ? 1 : ahead), thread_([this] { loop(); })
    {}

    ~OrderedWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    void submit(In in)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return inbox_.size() < ahead_ || failure_; });
        if (failure_)
            return; // the failure is thrown by the take that meets it
        inbox_.push_back(std::move(in));
        ++pending_;
        wake_.notify_all();
    }

    /// Pieces handed in whose results are not taken yet.
    std::size_t pending() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_;
    }

    /// The next result when it is done; nothing while it is not (or nothing is pending).
    std::optional<Out> tryTake()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return takeLocked();
    }

    /// The next result, waiting for it.
    Out take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (pending_ == 0 && !failure_)
            throw std::logic_error("OrderedWorker::take with no work handed in");
        wake_.wait(lock, [this] { return !outbox_.empty() || failure_; });
        return std::move(*takeLocked());
    }

private:
    std::optional<Out> takeLocked()
    {
        if (!outbox_.empty()) {
            Out out = std::move(outbox_.front());
            outbox_.pop_front();
            --pending_;
            return out;
        }
        if (failure_)
            std::rethrow_exception(failure_);
        return std::nullopt;
    }

    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !inbox_.empty(); });
            if (stop_)
                return;
            In in = std::move(inbox_.front());
            inbox_.pop_front();
            wake_.notify_all(); // room for the next submit
            lock.unlock();
            std::optional<Out> out;
            std::exception_ptr failure;
            try {
                out.emplace(work_(in));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure) {
                failure_ = failure;
                inbox_.clear();
                wake_.notify_all();
                return;
            }
            outbox_.push_back(std::move(*out));
            wake_.notify_all();
        }
    }

    std::function<Out(In&)> work_;
    std::size_t ahead_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<In> inbox_;
    std::deque<Out> outbox_;
    std::size_t pending_ = 0;
    std::exception_ptr failure_;
    bool stop_ = false;
    std::thread thread_; ///< last: started once everything above is made
};

} // namespace core
