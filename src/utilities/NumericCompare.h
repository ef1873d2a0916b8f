#pragma once

#include <QString>

// Orders two texts as version strings are ordered: runs of digits compare by
// their numeric value ("1.10" after "1.9"), every other character by its code
// point, without case folding or locale; a text that is a prefix of the other
// orders first ("1.0" before "1.0.1"). Returns <0, 0 or >0.
int numericCompare(const QString &left, const QString &right);
