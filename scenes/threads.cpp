#include "scenes/threads.h"

#include "scenes/recording.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace wireplot::scenes {

namespace {

std::atomic<int> Chosen{1};

// A worker asked to give up: the view it draws will not be put on the canvas.
struct TGivenUp {};

using TApart = std::unique_ptr<kernel::TFigureCanvas>;

// Runs a hook once WaitingEveryMs have passed since it last ran.
class TPace {
public:
    explicit TPace(const THook& Hook) : Hook_(Hook) {}
    void operator()() {
        if (!Hook_) return;
        const auto Now = std::chrono::steady_clock::now();
        if (Now - Last_ < std::chrono::milliseconds(WaitingEveryMs)) return;
        Hook_();
        Last_ = std::chrono::steady_clock::now();
    }

private:
    const THook& Hook_;
    std::chrono::steady_clock::time_point Last_ = std::chrono::steady_clock::now();
};

// The views of one drawing whose turn has not come, drawn apart by workers and by the calling
// thread while it would wait: on the layers given, or else as recordings. Only a few views
// ahead of the one going onto the canvas are drawn, so that few are held at once.
class TViewWorkers {
public:
    TViewWorkers(kernel::TRect Clip, double TextScale, std::size_t Count, int Workers,
                 std::vector<TApart> Layers, const TViewDrawing& Draw)
        : Clip_(Clip), TextScale_(TextScale), Count_(Count), Ahead_(std::size_t(Workers) + 1),
          Layered_(!Layers.empty()), Draw_(Draw), Apart_(std::move(Layers)), Ready_(Count, 0) {
        Apart_.resize(Count);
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

    bool Layered() const { return Layered_; }

    /// Whether view k, whose turn has come, is the calling thread's to draw on the canvas
    /// itself: nobody has taken it yet.
    bool TakeTurn(std::size_t k) {
        const std::lock_guard Lock(Mutex_);
        Turn_ = k;
        Changed_.notify_all();
        if (Next_ != k) return false;
        Next_ = k + 1;
        return true;
    }

    /// View k drawn apart, once it is; meanwhile the calling thread draws apart a view nobody
    /// has taken, if any, and Waiting runs. Rethrows what a worker met.
    TApart Take(std::size_t k, const THook& Waiting) {
        TPace Pace(Waiting);
        std::unique_lock Lock(Mutex_);
        for (;;) {
            if (Failure_) std::rethrow_exception(Failure_);
            if (Ready_[k]) return std::move(Apart_[k]);
            if (const std::optional<std::size_t> j = Claim()) {
                kernel::TFigureCanvas& On = Prepare(*j);
                Lock.unlock();
                DrawApart(*j, On, [&Pace] { Pace(); });
                Lock.lock();
                continue;
            }
            Changed_.wait_for(Lock, std::chrono::milliseconds(WaitingEveryMs));
            Lock.unlock();
            Pace();
            Lock.lock();
        }
    }

    /// A recording's memory once played, for a view still to come.
    void GiveBack(TRecordedCanvas& Played) {
        std::vector<std::int8_t> Buffer = Played.Release();
        const std::lock_guard Lock(Mutex_);
        Spare_.push_back(std::move(Buffer));
    }

private:
    // The next view nobody has taken, if it is near enough its turn. Under the lock.
    std::optional<std::size_t> Claim() {
        if (Stop_ || Next_ >= Count_ || Next_ > Turn_ + Ahead_) return std::nullopt;
        return Next_++;
    }
    // The canvas view j is drawn apart on. Under the lock.
    kernel::TFigureCanvas& Prepare(std::size_t j) {
        if (!Layered_) {
            std::vector<std::int8_t> Buffer;
            if (!Spare_.empty()) {
                Buffer = std::move(Spare_.back());
                Spare_.pop_back();
            }
            Apart_[j] = std::make_unique<TRecordedCanvas>(Clip_, TextScale_, std::move(Buffer));
        }
        return *Apart_[j];
    }
    void DrawApart(std::size_t j, kernel::TFigureCanvas& On, const THook& LineDone) {
        if (Layered_) {
            Draw_(j, On, LineDone);
        } else {
            auto& Recording = static_cast<TRecordedCanvas&>(On);
            Draw_(j, On, [&] {
                Recording.MarkLineDone();
                LineDone();
            });
        }
        {
            const std::lock_guard Lock(Mutex_);
            Ready_[j] = 1;
        }
        Changed_.notify_all();
    }
    void Work() {
        for (;;) {
            std::optional<std::size_t> j;
            kernel::TFigureCanvas* On = nullptr;
            {
                std::unique_lock Lock(Mutex_);
                Changed_.wait(Lock, [&] { return Stop_ || Next_ >= Count_ || (j = Claim()); });
                if (!j) return;
                On = &Prepare(*j);
            }
            try {
                DrawApart(*j, *On, [this] {
                    if (Stop_) throw TGivenUp{};
                });
            } catch (const TGivenUp&) {
                return;
            } catch (...) {
                {
                    const std::lock_guard Lock(Mutex_);
                    if (!Failure_) Failure_ = std::current_exception();
                }
                Changed_.notify_all();
                return;
            }
        }
    }

    kernel::TRect Clip_;
    double TextScale_;
    std::size_t Count_, Ahead_;
    bool Layered_;
    const TViewDrawing& Draw_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::atomic<bool> Stop_ = false;
    std::size_t Next_ = 1, Turn_ = 0; // view 0 is the calling thread's
    std::vector<TApart> Apart_;
    std::vector<char> Ready_;
    std::vector<std::vector<std::int8_t>> Spare_;
    std::exception_ptr Failure_;
    std::vector<std::thread> Threads_;
};

// Layers of Canvas for views 1 to Count - 1, or none where it has none or is too large for
// them. Made here, on the
// calling thread: a layer is empty until drawn on, and the canvas is not to be asked from
// another thread while it is drawn on.
std::vector<TApart> LayersOf(const kernel::TFigureCanvas& Canvas, std::size_t Count) {
    const kernel::TRect Clip = Canvas.ClipRect();
    if ((static_cast<long long>(Clip.Right) - Clip.Left) *
            (static_cast<long long>(Clip.Bottom) - Clip.Top) >
        MaxLayeredPixels)
        return {};
    std::vector<TApart> Layers(1);
    for (std::size_t k = 1; k < Count; ++k) {
        Layers.push_back(Canvas.NewLayer());
        if (!Layers.back()) return {};
    }
    return Layers;
}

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

void DrawViews(kernel::TFigureCanvas& Canvas, std::size_t Count, std::size_t Points,
               const TViewDrawing& Draw, const TViewDone& Done, const THook& LineDone,
               const THook& Waiting) {
    const auto Finished = [&Done](std::size_t k) {
        if (Done) Done(k);
    };
    const int Workers =
        Count > 1 ? int(std::min<std::size_t>(std::size_t(Threads() - 1), Count - 1)) : 0;
    const bool Recordable = Points <= MaxRecordedPoints;
    // Lines watched as they grow come from recordings while those stay small.
    std::vector<TApart> Layers;
    if (Workers > 0 && (!LineDone || !Recordable)) Layers = LayersOf(Canvas, Count);
    if (Workers <= 0 || (Layers.empty() && !Recordable)) {
        for (std::size_t k = 0; k < Count; ++k) {
            Draw(k, Canvas, LineDone);
            Finished(k);
        }
        return;
    }
    TViewWorkers Pool(Canvas.ClipRect(), Canvas.TextScale(), Count, Workers, std::move(Layers),
                      Draw);
    Draw(0, Canvas, LineDone);
    Finished(0);
    for (std::size_t k = 1; k < Count; ++k) {
        if (Pool.TakeTurn(k)) {
            Draw(k, Canvas, LineDone);
        } else if (const TApart On = Pool.Take(k, Waiting); Pool.Layered()) {
            Canvas.Merge(*On);
            Canvas.Pen = On->Pen;
            Canvas.Brush = On->Brush;
            Call(LineDone);
        } else {
            auto& Recording = static_cast<TRecordedCanvas&>(*On);
            Recording.PlayOnto(Canvas, [&LineDone] { Call(LineDone); });
            Pool.GiveBack(Recording);
        }
        Finished(k);
    }
}

} // namespace wireplot::scenes
