// Program entry of the weapon encyclopedia.
#include "framework/app.h"
#include "weaponbook/frame.h"

void ktCApp::run() { weaponBookRun(*this); }

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand)
{
    // init receives the instance handle before run, whose windows and icons are made with
    // theApp.instance.
    theApp.init(instance, prevInstance, commandLine, showCommand);
    theApp.run();
    return theApp.exitCode;
}
