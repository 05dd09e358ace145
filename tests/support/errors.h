// Catching the framework's thrown error pointers in tests.
#pragma once

#include "framework/error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

struct CaughtError {
    int code = -1;  // -1: nothing was thrown
    std::string caption;
};

// Runs body and answers the code and caption of the error it throws,
// freeing it; an error of another class than Expected fails the test.
template <typename Expected, typename Body>
CaughtError errorOf(Body&& body)
{
    try {
        body();
    } catch (ktCError* e) {
        std::unique_ptr<ktCError> owned(e);
        EXPECT_NE(dynamic_cast<Expected*>(e), nullptr) << "caption " << e->caption();
        return {e->code(), e->caption()};
    }
    return {};
}
