// A test's second thread, and the test's waits on it, each with an end. A
// test that stops at a failed ASSERT leaves its thread running; a plain
// std::thread would answer that with std::terminate, ending every test in
// the program. A BoundedThread, when it goes or is joined, lets the thread
// finish (release: the test's own way to unblock it, a pipe's write end
// closed, say, tried again until the thread ends) and waits at most
// waitLimit for it. A thread still running then fails its test and is left
// behind, detached, so that the other tests go on: its work must own what
// it touches, or touch only what outlives the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

inline constexpr std::chrono::seconds waitLimit{10};

// Calls done until it returns true: true then, or a failure of the test
// and false once waitLimit has passed.
inline bool waitUntil(const std::function<bool()>& done, const char* what)
{
    const auto end = std::chrono::steady_clock::now() + waitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "waited " << waitLimit.count() << " s for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

struct BoundedThread {
    std::function<void()> release;
    std::future<void> finished;
    std::thread thread;

    BoundedThread(std::function<void()> work, std::function<void()> releaseIt) : release(std::move(releaseIt))
    {
        std::packaged_task<void()> task(std::move(work));
        finished = task.get_future();
        thread = std::thread(std::move(task));
    }
    ~BoundedThread() { join(); }
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

    // Releases the thread until it ends, within waitLimit; true when it
    // ended (and is joined), false and a failure of the test when not.
    bool join()
    {
        if (!thread.joinable())
            return true;
        const auto end = std::chrono::steady_clock::now() + waitLimit;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < end) {
            release();
            ended = finished.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
        }
        if (!ended) {
            ADD_FAILURE() << "the test's thread did not end within " << waitLimit.count() << " s";
            thread.detach();
            return false;
        }
        thread.join();
        return true;
    }
};
