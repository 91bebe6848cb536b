#pragma once

#include <QString>

namespace platform {

// A modal entry box: the prompt above a one-line field of at most 255
// characters that starts with the default text, all selected, and the
// buttons "OK" (Enter) and "Cancel" (Escape). Returns the field's text on OK
// and the default text on Cancel or the box's close button.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);

} // namespace platform
