// How deep the operations of button clicks nest while the window handles messages inside them.
#pragma once

#include <QObject>

#include <functional>

namespace wireplot::platform {

/// What a click beyond the nesting bound does when an operation of its button is under way.
enum class TRepeat {
    Drop, // the operation under way gives the same result: the click is dropped
    Wait, // it waits like any other click beyond the bound
};

/// Operations that never run inside one another.
enum class TKind {
    Any,
    Printing, // one page at a time: a printer takes one job at a time
};

/// Runs Operation, the handler of a click on Source (a button, or an action of a menu or a
/// key). An operation that handles pending messages while it runs lets one click run its
/// whole operation inside it. A click handled inside that one nests no deeper, nor does one
/// of a Kind other than Any while an operation of its kind is under way: it is dropped when
/// Repeat is Drop and an operation of Source is under way; otherwise it waits, once however
/// often it is repeated, and Source is clicked (or triggered) again when every operation has
/// ended. Errors of Operation reach the caller.
void RunNested(QObject* Source, TRepeat Repeat, const std::function<void()>& Operation,
               TKind Kind = TKind::Any);

/// The operations under way, the one running included.
int NestingDepth();

} // namespace wireplot::platform
