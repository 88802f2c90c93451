// Work done beside the database's thread: results in the order handed in, a failure thrown
// where its result would have been, a bound on the work waiting, and a stop that does not
// finish the queue.

#include "core/orderedworker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace core {
namespace {

using namespace std::chrono_literals;

TEST(OrderedWorker, ResultsComeBackInTheOrderHandedInFromAnotherThread)
{
    const auto caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    OrderedWorker<int, int> worker(
        [&](int& n) {
            if (std::this_thread::get_id() != caller)
                ++elsewhere;
            if (n % 7 == 0)
                std::this_thread::sleep_for(1ms); // some pieces take longer
            return n * n;
        },
        4);
    std::vector<int> got;
    for (int n = 0; n < 200; ++n) {
        worker.submit(n);
        while (const auto r = worker.tryTake())
            got.push_back(*r);
    }
    while (worker.pending() > 0)
        got.push_back(worker.take());
    ASSERT_EQ(got.size(), 200u);
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ(got[static_cast<std::size_t>(n)], n * n) << n;
    EXPECT_EQ(elsewhere.load(), 200);
    EXPECT_FALSE(worker.tryTake().has_value());
    EXPECT_THROW(worker.take(), std::logic_error) << "nothing handed in: no wait for ever";
}

TEST(OrderedWorker, AFailureIsThrownWhereItsResultWouldHaveBeen)
{
    std::atomic<int> done{0};
    OrderedWorker<int, std::string> worker([&](int& n) {
        if (n == 5)
            throw std::runtime_error("piece 5 failed");
        ++done;
        return std::to_string(n);
    });
    for (int n = 0; n < 10; ++n)
        worker.submit(n);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(worker.take(), std::to_string(n));
    try {
        worker.take();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "piece 5 failed");
    }
    EXPECT_THROW(worker.tryTake(), std::runtime_error) << "and again: the results after it never come";
    worker.submit(11); // does not wait for room that will never come
    EXPECT_EQ(done.load(), 5) << "the work after the failure is not done";
}

TEST(OrderedWorker, SubmitWaitsWhileTheBoundIsReached)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    OrderedWorker<int, int> worker(
        [&](int& n) {
            released.wait();
            return n;
        },
        2);
    worker.submit(1); // taken up by the thread, which waits
    std::this_thread::sleep_for(20ms);
    worker.submit(2);
    worker.submit(3); // two wait: the bound
    auto fourth = std::async(std::launch::async, [&] { worker.submit(4); });
    EXPECT_EQ(fourth.wait_for(100ms), std::future_status::timeout) << "a third piece waiting beyond the bound";
    release.set_value();
    fourth.get();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(worker.take(), n);
}

TEST(OrderedWorker, StoppingDoesNotFinishTheQueue)
{
    std::atomic<int> done{0};
    {
        OrderedWorker<int, int> worker(
            [&](int& n) {
                std::this_thread::sleep_for(2ms);
                ++done;
                return n;
            },
            1000);
        for (int n = 0; n < 1000; ++n)
            worker.submit(n);
    }
    EXPECT_LT(done.load(), 1000);
}

} // namespace
} // namespace core
