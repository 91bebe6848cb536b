#pragma once

// Opens the help file of the working directory with the desktop's viewer for
// it; an error box says when there is none.
void openHelp();
