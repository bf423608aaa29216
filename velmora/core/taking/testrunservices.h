#pragma once

#include <functional>

class ResultsStore;

// What a test run needs from the program around it.
struct TestRunServices
{
    ResultsStore *store = nullptr;     // receives the record when the result window closes
    std::function<void()> openWebPage; // the product label of the test window runs it
};
