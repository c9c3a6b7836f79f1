#pragma once
// Items made on a thread of their own and taken on the caller's in batches,
// so that a register reads the year while it writes what it read. The
// producer calls put(item, weight) for each item; a batch is handed over once
// its weights reach the batch size, and at most `batches` full ones wait.
// A fault of the producer reaches the consumer from next(), which then drops
// what still waits; a feed that goes (or is stopped) ends its producer at the
// producer's next put and joins its thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace reports {

template <typename T> class ThreadFeed {
public:
    using Batch = std::vector<T>;
    using Put = std::function<void(T&& item, std::size_t weight)>;

    explicit ThreadFeed(std::function<void(const Put&)> produce, std::size_t batchSize = 512,
                        std::size_t batches = 8)
        : m_batchSize(batchSize), m_batches(batches),
          m_thread([this, produce = std::move(produce)] { run(produce); }) {}
    ~ThreadFeed() {
        stop();
        m_thread.join();
    }
    ThreadFeed(const ThreadFeed&) = delete;
    ThreadFeed& operator=(const ThreadFeed&) = delete;

    // The next batch (valid until the next call), or null at the end.
    // Rethrows the producer's fault.
    Batch* next() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_current.empty()) {
            m_current.clear();
            m_free.push_back(std::move(m_current));
            m_current = Batch();
        }
        m_changed.wait(lock, [this] { return !m_full.empty() || m_ended; });
        if (m_fault) {
            m_full.clear();
            std::rethrow_exception(m_fault);
        }
        if (m_full.empty()) return nullptr;
        m_current = std::move(m_full.front());
        m_full.pop_front();
        m_changed.notify_all();
        return &m_current;
    }

    // Ends the producer at its next put; what waits is dropped.
    void stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_full.clear();
        m_changed.notify_all();
    }

private:
    struct Stopped {};

    void run(const std::function<void(const Put&)>& produce) {
        std::exception_ptr fault;
        try {
            Batch batch;
            std::size_t weight = 0;
            auto handOver = [&] {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopped || m_full.size() < m_batches; });
                if (m_stopped) throw Stopped();
                m_full.push_back(std::move(batch));
                m_changed.notify_all();
                batch = Batch();
                if (!m_free.empty()) {
                    batch = std::move(m_free.back());
                    m_free.pop_back();
                }
                weight = 0;
            };
            produce([&](T&& item, std::size_t w) {
                batch.push_back(std::move(item));
                weight += w;
                if (weight >= m_batchSize) handOver();
            });
            if (!batch.empty()) handOver();
        } catch (const Stopped&) {
        } catch (...) {
            fault = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fault = fault;
        m_ended = true;
        m_changed.notify_all();
    }

    const std::size_t m_batchSize, m_batches;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_full;
    std::vector<Batch> m_free;
    Batch m_current;
    bool m_stopped = false, m_ended = false;
    std::exception_ptr m_fault;
    std::thread m_thread; // last: starts once the rest is ready
};

} // namespace reports
