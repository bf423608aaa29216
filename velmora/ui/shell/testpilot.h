// TestPilot: drives a whole run through the real windows, for the tests that
// kill the program in the middle of a run. Off unless the tests set it.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class frmMain;

// Read from VELMORA_TEST_PILOT, "slots;ms" (for example "2,1,3;40"): every
// ms milliseconds the pilot signs in, answers the question at position k
// with shown slot k of the list, closes the result window, and ends the
// program once a run is over. Message boxes take their default answers.
class TestPilot : public QObject
{
public:
    // nullptr when the variable is not set.
    static TestPilot *fromEnvironment(QObject *parent);
    // The main window, once it is made: the pilot begins the selected test there.
    void setWindow(frmMain *window) { m_window = window; }

private:
    explicit TestPilot(QList<int> answers, int ms, QObject *parent);
    void step();

    QList<int> m_answers;
    QTimer m_timer;
    frmMain *m_window = nullptr;
    bool m_begun = false;
};
