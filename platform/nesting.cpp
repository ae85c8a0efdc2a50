#include "platform/nesting.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace wireplot::platform {

namespace {

// One operation and one inside it: what a click handled by a pump needs. Each level holds a
// whole operation on the stack, so clicks arriving faster than operations end must not add
// levels.
constexpr int MaxDepth = 2;

std::vector<std::pair<const QObject*, TKind>> UnderWay;
std::vector<QPointer<QObject>> Waiting;

// The waiting clicks, as clicks again, in the order they came, once control is back in the
// event loop.
void ReleaseWaiting() noexcept {
    std::vector<QPointer<QObject>> Clicks;
    Clicks.swap(Waiting);
    try {
        for (const QPointer<QObject>& Source : Clicks) {
            if (auto* Button = qobject_cast<QAbstractButton*>(Source.data()))
                QTimer::singleShot(0, Button, &QAbstractButton::click);
            else if (auto* Action = qobject_cast<QAction*>(Source.data()))
                QTimer::singleShot(0, Action, &QAction::trigger);
        }
    } catch (...) {
        // Out of memory: the clicks are lost, the program goes on.
    }
}

class TLevel {
public:
    TLevel(const QObject* Source, TKind Kind) { UnderWay.emplace_back(Source, Kind); }
    ~TLevel() {
        UnderWay.pop_back();
        if (UnderWay.empty()) ReleaseWaiting();
    }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;
};

} // namespace

void RunNested(QObject* Source, TRepeat Repeat, const std::function<void()>& Operation,
               TKind Kind) {
    const bool SameKind = Kind != TKind::Any &&
                          std::any_of(UnderWay.begin(), UnderWay.end(),
                                      [Kind](const auto& Level) { return Level.second == Kind; });
    if (int(UnderWay.size()) >= MaxDepth || SameKind) {
        const bool Running =
            std::any_of(UnderWay.begin(), UnderWay.end(),
                        [Source](const auto& Level) { return Level.first == Source; });
        if (Repeat == TRepeat::Drop && Running) return;
        if (std::none_of(Waiting.begin(), Waiting.end(),
                         [Source](const QPointer<QObject>& Other) { return Other == Source; }))
            Waiting.emplace_back(Source);
        return;
    }
    UnderWay.reserve(MaxDepth);
    const TLevel Level(Source, Kind);
    Operation();
}

int NestingDepth() {
    return int(UnderWay.size());
}

} // namespace wireplot::platform
