#pragma once

class QWidget;

// Opens and closes the body of a collapsible section by sliding its height
// over 0.2 s (ease in and out): opening shows it at once and grows it to its
// natural height, closing shrinks it to nothing and then hides it. The first
// call for a body sets it without sliding, and a call that asks for the state
// the body is already heading to changes nothing.
namespace SectionDisclosure {

constexpr int durationMs = 200;

void setOpen(QWidget *body, bool open);

} // namespace SectionDisclosure
