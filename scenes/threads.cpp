#include "scenes/threads.h"

#include "scenes/recording.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scenes {

namespace {

std::atomic<int> Chosen{1};

// A worker asked to give up: the drawing it records will not be played.
struct TGivenUp {};

// The views after the first, each recorded on a worker while the calling thread draws or
// plays the one before. A view waits for its turn to come near, so that few recordings are
// held at once.
class TViewWorkers {
public:
    TViewWorkers(kernel::TRect Clip, std::size_t Count, int Workers, const TViewDrawing& Draw)
        : Clip_(Clip), Count_(Count), Window_(std::size_t(Workers)), Draw_(Draw), Records_(Count),
          Done_(Count, 0) {
        for (int k = 0; k < Workers; ++k)
            Threads_.emplace_back([this] { Work(); });
    }
    ~TViewWorkers() {
        {
            const std::lock_guard Lock(Mutex_);
            Stop_ = true;
        }
        Changed_.notify_all();
        for (std::thread& T : Threads_)
            T.join();
    }
    TViewWorkers(const TViewWorkers&) = delete;
    TViewWorkers& operator=(const TViewWorkers&) = delete;

    /// View k's recording, once made, Waiting run meanwhile; rethrows what its worker met.
    std::unique_ptr<TRecordedCanvas> Take(std::size_t k, const THook& Waiting) {
        std::unique_lock Lock(Mutex_);
        Playing_ = k;
        Changed_.notify_all();
        const auto Ready = [&] { return Done_[k] || Failure_; };
        while (!Changed_.wait_for(Lock, std::chrono::milliseconds(WaitingEveryMs), Ready)) {
            if (!Waiting) continue;
            Lock.unlock();
            Waiting();
            Lock.lock();
        }
        if (Failure_) std::rethrow_exception(Failure_);
        return std::move(Records_[k]);
    }
    /// A played recording's memory, for a view still to come.
    void GiveBack(TRecordedCanvas& Played) {
        std::vector<std::int8_t> Buffer = Played.Release();
        const std::lock_guard Lock(Mutex_);
        Spare_.push_back(std::move(Buffer));
    }

private:
    void Work() {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock Lock(Mutex_);
                Changed_.wait(
                    Lock, [&] { return Stop_ || Next_ >= Count_ || Next_ <= Playing_ + Window_; });
                if (Stop_ || Next_ >= Count_) return;
                k = Next_++;
            }
            std::vector<std::int8_t> Buffer;
            {
                const std::lock_guard Lock(Mutex_);
                if (!Spare_.empty()) {
                    Buffer = std::move(Spare_.back());
                    Spare_.pop_back();
                }
            }
            try {
                auto Record = std::make_unique<TRecordedCanvas>(Clip_, std::move(Buffer));
                TRecordedCanvas& On = *Record;
                Draw_(k, On, [this, &On] {
                    On.MarkLineDone();
                    if (Stop_) throw TGivenUp{};
                });
                const std::lock_guard Lock(Mutex_);
                Records_[k] = std::move(Record);
                Done_[k] = 1;
            } catch (const TGivenUp&) {
                return;
            } catch (...) {
                const std::lock_guard Lock(Mutex_);
                if (!Failure_) Failure_ = std::current_exception();
            }
            Changed_.notify_all();
        }
    }

    kernel::TRect Clip_;
    std::size_t Count_, Window_;
    const TViewDrawing& Draw_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::atomic<bool> Stop_ = false;
    std::size_t Next_ = 1, Playing_ = 0;
    std::vector<std::unique_ptr<TRecordedCanvas>> Records_;
    std::vector<char> Done_;
    std::vector<std::vector<std::int8_t>> Spare_;
    std::exception_ptr Failure_;
    std::vector<std::thread> Threads_;
};

} // namespace

void SetThreads(int Count) {
    Chosen = Count;
}

int Threads() {
    const int Count = Chosen;
    if (Count > 0) return Count;
    const unsigned Cores = std::thread::hardware_concurrency();
    return Cores > 0 ? int(Cores) : 1;
}

void DrawViews(kernel::TFigureCanvas& Canvas, std::size_t Count, const TViewDrawing& Draw,
               const TViewDone& Done, const THook& LineDone, const THook& Waiting) {
    const auto Finished = [&Done](std::size_t k) {
        if (Done) Done(k);
    };
    const int Workers = int(std::min<std::size_t>(std::size_t(Threads() - 1), Count - 1));
    if (Count <= 1 || Workers <= 0) {
        for (std::size_t k = 0; k < Count; ++k) {
            Draw(k, Canvas, LineDone);
            Finished(k);
        }
        return;
    }
    TViewWorkers Pool(Canvas.ClipRect(), Count, Workers, Draw);
    Draw(0, Canvas, LineDone);
    Finished(0);
    for (std::size_t k = 1; k < Count; ++k) {
        const std::unique_ptr<TRecordedCanvas> Record = Pool.Take(k, Waiting);
        Record->PlayOnto(Canvas, [&LineDone] { Call(LineDone); });
        Pool.GiveBack(*Record);
        Finished(k);
    }
}

} // namespace scenes
