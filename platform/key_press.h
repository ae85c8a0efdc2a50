// One command per press of a key. A key held down repeats its press, and the window system
// does not always say so: on a busy machine or a remote display a repeat can come as a fresh
// press, with or without a release before it.
#pragma once

namespace wireplot::platform {

/// From now on, in the whole program: a shortcut or action that does not repeat (autoRepeat
/// false), and a button that does not repeat clicked with Space or Enter, act once per press
/// of the key, however its repeats come. A press counts when the key was up, and was not let
/// go less than the keyboard's input interval before in the same window with the same
/// modifiers (as for the same shortcut), except for a switch (a checkable action), which two
/// quick presses turn twice; a press while the key is down, flagged as a repeat or not, never
/// counts. Each window calls it; once is enough.
void OneCommandPerPress();

/// The longest time between letting a key go and pressing it again in which the press is
/// taken as the key's repeat, in milliseconds: the keyboard's input interval, at least two
/// repeats long and at most half a second, so that presses a second apart both count.
int RepeatGap();

} // namespace wireplot::platform
