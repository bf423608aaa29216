/*
 * Small services shared by the windows: placing them, showing a wait cursor, keeping Esc from
 * closing them and describing combo boxes to screen readers. The accessibility factory and the
 * picture resource belong to the whole process, so each is set up once, through a function-local
 * static that runs on the first call.
 */
#include "windowhelpers.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initAccessResource()
{
    Q_INIT_RESOURCE(access);
}

namespace {

// A combo box read by its name; the current item is its value.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        // The cast holds because namedComboBox() creates this interface only for an object that
        // passed qobject_cast to QComboBox.
        const auto *box = static_cast<const QComboBox *>(object());
        switch (t) {
        case QAccessible::Name:
            return box->accessibleName();
        case QAccessible::Value:
            return box->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The state of the popup list is read at each query, and collapsed is kept as its exact
        // opposite.
        s.expanded = static_cast<const QComboBox *>(object())->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override
    {
        // The action offered here must be the one doAction() handles itself; other names go to the
        // base class.
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == showMenuAction()) {
            static_cast<QComboBox *>(object())->showPopup();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

// Called by Qt for a class name and an object. Null means "not mine" and lets Qt go on to its
// other factories; a returned interface belongs to Qt.
QAccessibleInterface *namedComboBox(const QString &className, QObject *object)
{
    auto *box = qobject_cast<QComboBox *>(object);
    // editable boxes keep the stock interface: their text is typed
    if (className != QLatin1String("QComboBox") || !box || box->isEditable() ||
        box->accessibleName().isEmpty()) {
        return nullptr;
    }
    return new NamedComboBox(box);
}

} // namespace

namespace windowhelpers {

void NameComboBoxes()
{
    static const bool installed = [] {
        QAccessible::installFactory(namedComboBox);
        return true;
    }();
    (void)installed;
}

void CentreOnScreen(QWidget *window, const QWidget *opener)
{
    if (const QScreen *screen = opener ? opener->screen() : window->screen()) {
        // Both centres are relative to their own rectangle's coordinates, so the difference is the
        // top left corner. A 400x300 window on a free area of 1920x1040 at 0,0 goes to (959-199,
        // 519-149) = (760, 370).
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
    // Override cursors form a stack, so a second restore would remove someone else's. m_on lets an
    // early release() and the destructor both run with one restore.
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
        // Accepting is half of it: the caller must also return without passing the key to
        // QDialog::keyPressEvent, which rejects the dialog on Esc.
        event->accept();
        return true;
    }
    return false;
}

} // namespace windowhelpers
