// How deep the operations of button clicks nest while the window handles messages inside them.
#pragma once

#include <QAbstractButton>

#include <functional>

namespace platform {

/// What a click beyond the nesting bound does when an operation of its button is under way.
enum class TRepeat {
    Drop, // the operation under way gives the same result: the click is dropped
    Wait, // it waits like any other click beyond the bound
};

/// Runs Operation, the handler of a click on Button. An operation that handles pending
/// messages while it runs lets one click run its whole operation inside it. A click handled
/// inside that one nests no deeper: it is dropped when Repeat is Drop and an operation of
/// Button is under way; otherwise it waits, once however often it is repeated, and Button is
/// clicked again when every operation has ended. Errors of Operation reach the caller.
void RunNested(QAbstractButton* Button, TRepeat Repeat, const std::function<void()>& Operation);

/// The operations under way, the one running included.
int NestingDepth();

} // namespace platform
