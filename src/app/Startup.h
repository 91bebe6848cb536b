#pragma once

#include <memory>

class TForm1;
class TForm2;
class TFabout;

// The program's three windows, created in order and destroyed together.
class Forms {
public:
    Forms();
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TFabout> fabout_;
};

// Sets up the application object, creates the windows, shows the main window
// and runs the event loop. Returns the exit code.
int runProgram();
