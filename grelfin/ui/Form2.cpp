/*
 * Paints help pages in a window of its own and turns them by two buttons or by the Up and Down
 * keys. The topic and the current page live in m_help, which is asked to load, step back, step
 * forward and paint. A successful load or step goes through pageChanged(), so the screen reader
 * text and the painted page stay in step. Keys come in by keyPressEvent() or, while a button has
 * the focus, by eventFilter(), and both end in FormKeyDown().
 */
#include "Form2.h"
#include "ui_Form2.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

Form2::Form2(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::Form2>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form2"));

    QFont textFont(QStringLiteral("Arial"));
    textFont.setPixelSize(16);
    setFont(textFont);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    background.setColor(QPalette::WindowText, Qt::black);
    setPalette(background);
    setAutoFillBackground(true);

    QFont buttonFont(QStringLiteral("Sans Serif"));
    buttonFont.setPixelSize(11);
    for (QPushButton *button : {ui->SpeedButton1, ui->SpeedButton2}) {
        button->setFont(buttonFont);
        QPalette caption = button->palette();
        caption.setColor(QPalette::ButtonText, QColor(0, 0, 128));
        button->setPalette(caption);
        // A focused button gets key events before the window does, and QPushButton uses the arrow
        // keys to move the focus. The filter takes Up and Down first so that they turn pages
        // instead.
        button->installEventFilter(this);
    }
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &Form2::SpeedButton1Click);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &Form2::SpeedButton2Click);
}

Form2::~Form2() = default;

QString Form2::ShowHelp(const QString &startFolder)
{
    m_help.HelpTopic = 0;
    const QString failure = m_help.LoadHelpTopic(startFolder);
    if (!failure.isEmpty()) {
        return failure;
    }
    // Centred on the first successful call only; later calls keep the place the user moved the
    // window to.
    if (!m_placed) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        m_placed = true;
    }
    pageChanged();
    show();
    raise();
    activateWindow();
    return QString();
}

void Form2::SpeedButton1Click()
{
    if (m_help.Back()) {
        pageChanged();
    }
}

void Form2::SpeedButton2Click()
{
    if (m_help.Forward()) {
        pageChanged();
    }
}

void Form2::pageChanged()
{
    // a screen reader reads the page as plain text, without the colour codes
    QStringList text;
    // splitRuns() needs a colour to work with, but plain text has no use for it.
    QColor ignored;
    for (const QString &line : m_help.pageLines()) {
        QString plain;
        for (const help3::Run &run : help3::splitRuns(line, ignored)) {
            plain += run.text;
        }
        text << plain;
    }
    // HelpPage counts from 0, so page 0 is read out as "Страница 1".
    setAccessibleDescription(QStringLiteral("Страница %1. ").arg(m_help.HelpPage + 1) +
                             text.join(QLatin1Char('\n')));
    update();
}

bool Form2::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Up:
        SpeedButton1Click();
        return true;
    case Qt::Key_Down:
        SpeedButton2Click();
        return true;
    default:
        return false;
    }
}

void Form2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The size passed is that of the whole window with its frame and title bar, not of the client
    // area being painted.
    m_help.PaintHelpPage(painter, frameGeometry().size());
}

void Form2::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event->key())) {
        QWidget::keyPressEvent(event);
    }
}

void Form2::changeEvent(QEvent *event)
{
    // the page is painted afresh whenever the window becomes the active one
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        update();
    }
    QWidget::changeEvent(event);
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)->key())) {
        // Returning true keeps the key from the button; other keys go on to it as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
