#include "app/Startup.h"
#include "platform/toolkit/Application.h"

int main(int argc, char** argv)
{
    platform::Application::prepareEnvironment(argc, argv);
    platform::Application app(argc, argv);
    return runProgram();
}
