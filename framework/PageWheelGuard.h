#pragma once

// The mouse wheel over a page scrolls the page. A list box, spin box or slider takes the wheel only
// while it has the keyboard focus: a user scrolling a long settings page with the pointer passing over
// one must not choose another value without a word, which the next Update Device would send.
// One guard per page host covers every widget put into it, also those a page adds later.

class QWidget;

namespace PageWheelGuard {
// Guards `host` and everything it holds now or later.
void Install(QWidget* host);
} // namespace PageWheelGuard
