#pragma once

class QDialog;
class QWidget;

// A sheet opened from another sheet (the template editor and the variable
// guide from the template manager, the apply sheet from its detail view).
// The sheet is window-modal and centred over the sheet it was opened from,
// not over the main window, kept inside that window.
namespace NestedSheet {

// Opens `sheet` (already sized to what it wants) over `owner`. With
// `coverOwner` the sheet is made at least as large as the owner, so none of
// the owner's controls show beside it while they cannot be used.
void open(QDialog *sheet, QWidget *owner, bool coverOwner);

} // namespace NestedSheet
