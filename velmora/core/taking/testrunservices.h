#pragma once

#include <QString>

#include <functional>

class QRandomGenerator;
class ResultsStore;

// What a test run needs from the program around it.
struct TestRunServices
{
    ResultsStore *store = nullptr;     // receives the record when the result window closes
    std::function<void()> openWebPage; // the product label of the test window runs it
    // Where runs keep their journals; empty keeps none.
    QString journalFolder;
    QRandomGenerator *random = nullptr; // the shuffled orders; nullptr: the system's
};
