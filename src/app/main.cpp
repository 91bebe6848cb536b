#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/DisplayServer.h"

int main(int argc, char** argv)
{
    platform::choosePlatform(argc, argv);
    platform::Application::prepareEnvironment();
    platform::Application app(argc, argv);
    return runProgram();
}
