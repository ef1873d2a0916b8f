#pragma once

#include "services/ExifToolProcess.h"

#include <QString>
#include <QStringList>

#include <optional>

// Whether an exiftool write did what its command asked. exiftool exits with
// status 0 in cases where the file did not get the values asked for, and says
// so only in its text:
// - a warning that is not "[minor]" (an undefined tag, a value it could not
//   convert such as month 13, a tag it cannot write): the other tags of the
//   command were written, that one was not;
// - an IPTC value cut to the field's length limit (a "[minor]" warning), which
//   counts as written only when the same command writes the whole text to XMP
//   as well;
// - no file updated ("0 image files updated", "Nothing to do."), except when
//   every assignment clears a tag and the file simply had none of them.
// Other "[minor]" warnings (small repairs of the file's structure) do not
// fail a write.
namespace ExifToolWriteCheck {

// The failure text (exiftool's own words) of a run that exited with status 0,
// or absent when the write did what was asked. `arguments` is the command
// the run was given.
std::optional<QString> failure(const ProcessResult &result, const QStringList &arguments);

} // namespace ExifToolWriteCheck
