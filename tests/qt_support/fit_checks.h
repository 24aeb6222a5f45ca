#pragma once

// What a person cannot read whole on a window: texts cut short by the widget
// that shows them, controls cut off or scrolled out of sight, a window that
// runs off its screen. Each check lists what it found, one line per widget
// ("what, name, 'text': needs N px, has M"), so a failure says where to look.

#include <string>
#include <vector>

#include <gtest/gtest.h>

class QWidget;

namespace pos::test {

// Texts on show under `window` that need more room than they have: labels,
// buttons and check boxes, tab bars, the hint of an empty entry, the current
// item of a drop-down, table headings and the cells of the table rows in
// sight (on one line). Also any of these cut off by the frame they sit in.
// What a scroll area keeps out of its view is not cut: it is scrolled.
std::vector<std::string> cut_texts(const QWidget* window);

// Controls a person fills in or presses (entries, drop-downs, buttons, check
// boxes, text boxes) under `form` that are not wholly in sight, either cut
// off by the window or lying outside the view of a scroll area. With
// `buttons_only`, the buttons alone: a form whose fields scroll keeps these
// in sight.
std::vector<std::string> controls_out_of_sight(const QWidget* form, bool buttons_only = false);

// `w` lies wholly in sight within `within` (one of its ancestors): neither cut
// off by a frame nor scrolled partly out of a view.
bool wholly_in_sight(const QWidget* w, const QWidget* within);

// The window lies wholly on the available area of its screen.
::testing::AssertionResult lies_on_screen(const QWidget* window);

// The found lines, one per line, for a failure message.
std::string listed(const std::vector<std::string>& lines);

}  // namespace pos::test
