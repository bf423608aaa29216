#include "windowhelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initAccessResource()
{
    Q_INIT_RESOURCE(access);
}

namespace windowhelpers {

void CentreOnScreen(QWidget *window, const QWidget *opener)
{
    if (const QScreen *screen = opener ? opener->screen() : window->screen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

WaitCursor::WaitCursor(QWidget *window) : m_window(window)
{
    if (m_window) {
        m_window->setCursor(Qt::WaitCursor);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (m_on) {
        m_on = false;
        if (m_window) {
            m_window->unsetCursor();
        } else {
            QApplication::restoreOverrideCursor();
        }
    }
}

QFont BoldItalic(double points, bool underline)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(underline);
    return font;
}

void LoadAccessPictures()
{
    static const bool loaded = [] {
        initAccessResource();
        return true;
    }();
    Q_UNUSED(loaded);
}

bool SwallowEscape(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return false;
}

} // namespace windowhelpers
