// Helpers every window uses: centring, wait cursor, fonts, pictures, Esc.
#pragma once

// Small helpers every window uses: centring, the wait cursor, the bold italic
// font, the access pictures and Esc handling.

#include <QFont>

class QKeyEvent;
class QWidget;

namespace windowhelpers {

// Centres the window on the screen of the window that opened it (or on its
// own screen), not over that window.
void CentreOnScreen(QWidget *window, const QWidget *opener = nullptr);

// Hourglass pointer while a step runs; restored on release or at scope end.
// Over the whole program, or only over one window, so that a message box the
// step shows meanwhile keeps the arrow.
class WaitCursor
{
public:
    explicit WaitCursor(QWidget *window = nullptr);
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    QWidget *m_window;
    bool m_on = true;
};

// Bold italic Arial of the given size (points), underlined on request.
QFont BoldItalic(double points, bool underline = false);

// The pictures of the access windows are compiled into a static library:
// registers them once before a window shows them.
void LoadAccessPictures();

// Makes a screen reader announce a combo box that has an accessible name by
// that name, with its current item as the value (on Linux the stock
// interface gives the current item as the name). Installed once; every
// window with such combo boxes calls it before it shows them.
void NameComboBoxes();

// Accepts an Esc press so it cannot close the window; true when it did.
// Windows without a cancel button call it first in keyPressEvent.
bool SwallowEscape(QKeyEvent *event);

} // namespace windowhelpers
