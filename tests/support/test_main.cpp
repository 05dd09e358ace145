// Entry of every test program: the application object is initialised as the
// program entry would, then the tests run.
#include "framework/app.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    theApp.init(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
