// Fault injection and ordered, optionally delayed delivery of answer frames.
#include "sim/answer_pipe.h"

#include <algorithm>

namespace qrt::sim {

AnswerPipe::AnswerPipe(platform::Clock& clock, std::uint32_t seed) : clock_(clock), rng_(seed)
{
    // Started in the body, when every member run() uses has already been constructed.
    thread_ = std::thread([this] { run(); });
}

AnswerPipe::~AnswerPipe()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so run() cannot test stop_ and then miss the wake-up; frames still
        // queued are not delivered.
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void AnswerPipe::set_sink(Sink sink)
{
    // Taking sink_mutex_ waits out any sink call in progress, which is what set_sink's promise
    // rests on.
    std::lock_guard lock(sink_mutex_);
    sink_ = std::move(sink);
}

void AnswerPipe::set_latency_ms(std::uint32_t ms)
{
    std::lock_guard lock(mutex_);
    latency_ms_ = ms;
}

void AnswerPipe::set_drop_probability(double p)
{
    std::lock_guard lock(mutex_);
    // Clamped because bernoulli_distribution needs a probability within 0..1.
    drop_p_ = std::clamp(p, 0.0, 1.0);
}

void AnswerPipe::set_corrupt_probability(double p)
{
    std::lock_guard lock(mutex_);
    corrupt_p_ = std::clamp(p, 0.0, 1.0);
}

void AnswerPipe::set_silent_after(long long n)
{
    std::lock_guard lock(mutex_);
    silent_after_ = n;
}

void AnswerPipe::set_seed(std::uint32_t seed)
{
    std::lock_guard lock(mutex_);
    rng_.seed(seed);
}

PipeCounters AnswerPipe::counters() const
{
    std::lock_guard lock(mutex_);
    return counters_;
}

// Silence comes first, so a silenced frame draws no random numbers and is never counted as
// dropped. With n = 2, two frames pass (2→1→0) and the third is silenced.
bool AnswerPipe::apply_faults_locked(Frame& frame)
{
    if (silent_after_ == 0) {
        ++counters_.silenced;
        return false;
    }
    if (silent_after_ > 0)
        --silent_after_;  // a frame lost on the way below still counts as sent
    // The probability > 0 tests mean a switch that is off draws no numbers, leaving the sequence
    // for the other switch unchanged.
    if (drop_p_ > 0 && std::bernoulli_distribution(drop_p_)(rng_)) {
        ++counters_.dropped;
        return false;
    }
    if (corrupt_p_ > 0 && !frame.empty() && std::bernoulli_distribution(corrupt_p_)(rng_)) {
        const auto at = std::uniform_int_distribution<std::size_t>(0, frame.size() - 1)(rng_);
        const auto flip = std::uniform_int_distribution<int>(1, 255)(rng_);  // never 0: the byte must change
        frame[at] = static_cast<std::uint8_t>(frame[at] ^ flip);
        ++counters_.corrupted;
    }
    return true;
}

void AnswerPipe::push(Frame frame)
{
    std::unique_lock lock(mutex_);
    if (!apply_faults_locked(frame))
        return;
    // Counted once the frame has passed the faults, before the sink has actually run.
    ++counters_.delivered;
    // sink_mutex_ is taken before mutex_ is released, so a frame pushed next by another thread
    // cannot reach the sink first.
    if (latency_ms_ == 0 && queue_.empty() && !in_flight_) {
        // Nothing can overtake: the queue is empty and the thread holds no frame.
        std::lock_guard sink_lock(sink_mutex_);
        lock.unlock();
        if (sink_)
            sink_(std::move(frame));
        return;
    }
    auto due = std::chrono::steady_clock::now() + clock_.real_duration(latency_ms_);
    // Example: a frame with 100 ms latency is due at t+100; if latency then drops to 0, the next
    // frame's due time is raised to t+100 as well. Due times never fall along the queue, so its
    // front is always the earliest.
    if (!queue_.empty())
        due = std::max(due, queue_.back().due);  // a shorter latency must not reorder answers
    queue_.push_back(Delayed{due, std::move(frame)});
    lock.unlock();
    cv_.notify_all();
}

void AnswerPipe::deliver(Frame frame)
{
    std::lock_guard sink_lock(sink_mutex_);
    if (sink_)
        sink_(std::move(frame));
}

void AnswerPipe::run()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (queue_.empty()) {
            cv_.wait(lock);
            continue;
        }
        const auto due = queue_.front().due;
        if (std::chrono::steady_clock::now() < due) {
            cv_.wait_until(lock, due);
            continue;
        }
        Frame frame = std::move(queue_.front().frame);
        queue_.pop_front();
        // Marks a frame that has left the queue but not yet reached the sink, for push's direct
        // path and for wait_idle.
        in_flight_ = true;
        lock.unlock();
        deliver(std::move(frame));
        lock.lock();
        in_flight_ = false;
        // Wakes wait_idle once the sink has returned.
        cv_.notify_all();
    }
}

bool AnswerPipe::wait_idle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Returns at once when already idle; only frames that go through the queue are waited for.
    return cv_.wait_for(lock, timeout, [this] { return queue_.empty() && !in_flight_; });
}

}  // namespace qrt::sim
