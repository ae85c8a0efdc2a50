#include "platform/nesting.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// One operation and one inside it: what a click handled by a pump needs. Each level holds a
// whole operation on the stack, so clicks arriving faster than operations end must not add
// levels.
constexpr int MaxDepth = 2;

std::vector<const QAbstractButton*> UnderWay;
std::vector<QPointer<QAbstractButton>> Waiting;

// The waiting clicks, as clicks again, in the order they came, once control is back in the
// event loop.
void ReleaseWaiting() noexcept {
    std::vector<QPointer<QAbstractButton>> Clicks;
    Clicks.swap(Waiting);
    try {
        for (const QPointer<QAbstractButton>& Button : Clicks)
            if (Button) QTimer::singleShot(0, Button.data(), &QAbstractButton::click);
    } catch (...) {
        // Out of memory: the clicks are lost, the program goes on.
    }
}

class TLevel {
public:
    explicit TLevel(const QAbstractButton* Button) { UnderWay.push_back(Button); }
    ~TLevel() {
        UnderWay.pop_back();
        if (UnderWay.empty()) ReleaseWaiting();
    }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;
};

} // namespace

void RunNested(QAbstractButton* Button, TRepeat Repeat, const std::function<void()>& Operation) {
    if (int(UnderWay.size()) >= MaxDepth) {
        const auto Is = [Button](const auto& Other) { return Other == Button; };
        if (Repeat == TRepeat::Drop && std::any_of(UnderWay.begin(), UnderWay.end(), Is)) return;
        if (std::none_of(Waiting.begin(), Waiting.end(), Is)) Waiting.emplace_back(Button);
        return;
    }
    UnderWay.reserve(MaxDepth);
    const TLevel Level(Button);
    Operation();
}

int NestingDepth() {
    return int(UnderWay.size());
}

} // namespace platform
