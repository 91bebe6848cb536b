#pragma once

#include <QString>

namespace platform {

// Strict whole-number conversion: the whole text is one number in int range.
// Leading blanks (spaces) and one sign are allowed, then decimal digits or
// hexadecimal digits behind "$", "0x" or "0X". Anything else fails, including
// an empty text, a lone sign or prefix, a decimal separator and trailing
// blanks. On failure value is left as it was.
bool tryStrToInt(const QString& text, int& value);

} // namespace platform
