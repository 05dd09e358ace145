// Program entry of the game.
#include "framework/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand)
{
    theApp.init(instance, prevInstance, commandLine, showCommand);
    theApp.run();
    return theApp.exitCode;
}
