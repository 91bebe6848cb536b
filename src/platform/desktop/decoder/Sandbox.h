#pragma once

namespace platform::decoder {

// From here on the process can only read the files it has open, write its
// standard output and error, manage its memory and end, within limits on its
// CPU time and memory: a sound file that takes over a codec gets no further.
// Any other system call kills the process. False when the sandbox could not
// be entered, and nothing should be decoded.
bool enterSandbox();

} // namespace platform::decoder
