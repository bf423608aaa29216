/*
 * Shows the outcome of a run and stores its record when the window closes. The constructor creates
 * the controls, fills them from the ResultView and then lays them out, in that order, because the
 * final size is measured from the filled texts. The button, Esc and a close event all lead to
 * cmdExit_Click, where m_stored lets the record be appended once. recordOf turns a view into a
 * record without needing a window, so an interrupted run can be stored the same way.
 */
#include "frmResult.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "results/resultsstore.h"
#include "taking/resultpictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kHeading = QStringLiteral("Ваши результаты:");

QFont headingFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    // A fractional size needs setPointSizeF, as setPointSize takes whole points. At 96 dots per
    // inch 15.75 points make 21 pixels (15.75 * 96 / 72).
    font.setPointSizeF(15.75);
    font.setBold(true);
    return font;
}

// A label for text from outside (names, titles): shown as written, never as markup.
QLabel *plainLabel(QWidget *parent, const QString &name, const QString &caption, const QFont &font)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setFont(font);
    // By default a QLabel guesses the format, so a title that looks like HTML would be rendered as
    // such.
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

HeadingBox::HeadingBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("piclabel"));
    setFont(headingFont());
    // The heading is painted, not set as a label text, so a screen reader needs it given here.
    setAccessibleName(kHeading);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize HeadingBox::sizeHint() const
{
    // Measured with the same font and text that paintEvent draws, plus a small margin; change one
    // and the other must follow, or the heading is cut off.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(kHeading) + 4, metrics.height() + 3};
}

void HeadingBox::paintEvent(QPaintEvent *)
{
    // painted again whenever uncovered, so the heading persists
    QPainter painter(this);
    resultpictures::DrawHeading(painter, font(), kHeading);
}

frmResult::frmResult(const ResultView &view, ResultsStore *store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_view(view),
      m_store(store)
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Ваши результаты"));
    setWindowIcon(QPixmap::fromImage(resultpictures::FacePicture(5)));

    // showResult writes into labels and copies pictures that buildControls makes, and buildLayout
    // measures the texts that showResult sets, so these three calls cannot change places.
    buildControls();
    showResult(view);
    buildLayout();
    // centred on the screen, not over the window that opened it
    windowhelpers::CentreOnScreen(this, parentWidget());
}

void frmResult::buildControls()
{
    piclabel = new HeadingBox(this);

    const QFont lineFont = windowhelpers::BoldItalic(9.75, true);
    tema = plainLabel(this, QStringLiteral("tema"), QString(), windowhelpers::BoldItalic(9.75));
    tema->setAlignment(Qt::AlignCenter);
    tema->setWordWrap(true);
    // Room for two lines is reserved, so a topic that wraps once still fits its minimum height.
    tema->setMinimumHeight(2 * QFontMetrics(tema->font()).height());
    Namer =
        plainLabel(this, QStringLiteral("Namer"), QStringLiteral("Ваше имя и фамилия:"), lineFont);
    Kolvo = plainLabel(this, QStringLiteral("Kolvo"), QStringLiteral("Всего вопросов:"), lineFont);
    Prav =
        plainLabel(this, QStringLiteral("Prav"), QStringLiteral("Правильных ответов:"), lineFont);
    Time = plainLabel(this, QStringLiteral("Time"), QStringLiteral("Время:"), lineFont);
    resultat = plainLabel(this, QStringLiteral("resultat"), QStringLiteral("Результат:"), lineFont);
    // A copy of the label's palette is changed and set back, so only the text colour differs from
    // the other lines.
    QPalette blue = resultat->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    resultat->setPalette(blue);
    Author = plainLabel(this, QStringLiteral("Author"), QStringLiteral("Автор теста:"), lineFont);

    cmdExit = new QPushButton(QStringLiteral("&Закрыть"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdExit, &QPushButton::clicked, this, &frmResult::cmdExit_Click);

    imgmain = new QLabel(this);
    imgmain->setObjectName(QStringLiteral("imgmain"));
    imgmain->setFixedSize(33, 33);
    imgmain->setAlignment(Qt::AlignCenter);

    comment = plainLabel(this, QStringLiteral("comment"), QString(), windowhelpers::BoldItalic(9));
    comment->setFrameShape(QFrame::Box);
    comment->setAlignment(Qt::AlignCenter);
    comment->setWordWrap(true);
    comment->setMinimumHeight(40);

    // the band pictures, kept hidden; the band's one is copied into imgmain
    for (int n = 1; n <= 8; ++n) {
        QLabel *picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("iz%1").arg(n));
        picture->setPixmap(QPixmap::fromImage(resultpictures::FacePicture(n)));
        picture->setAccessibleName(resultpictures::FaceDescription(n));
        picture->setGeometry(-100, -100, resultpictures::kFaceSize, resultpictures::kFaceSize);
        picture->hide();
        // Pictures are numbered from 1 and the array from 0: "iz1" sits in iz[0] and "iz8" in
        // iz[7]. The labels are children of the window, which deletes them.
        iz[n - 1] = picture;
    }
}

// What BuildResult decided.
void frmResult::showResult(const ResultView &view)
{
    // These texts replace the captions given in buildControls whole; nothing is appended to them.
    Namer->setText(view.Namer);
    tema->setText(view.tema);
    Author->setText(view.Author);
    Kolvo->setText(view.Kolvo);
    Prav->setText(view.Prav);
    Time->setText(view.Time);
    resultat->setText(view.resultat);
    comment->setText(view.comment);
    // Guards the array index: band 8 reads iz[7], while 0 or 9 would read outside it and instead
    // leaves the picture empty. The description is copied along with the picture, since the hidden
    // label cannot be read out.
    if (view.band >= 1 && view.band <= 8) {
        imgmain->setPixmap(iz[view.band - 1]->pixmap());
        imgmain->setAccessibleName(iz[view.band - 1]->accessibleName());
    }
}

// The window as tall as its lines need at a width within bounds.
void frmResult::buildLayout()
{
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    QLabel *commentHeading =
        plainLabel(this, QStringLiteral("commentHeading"), QStringLiteral("Коментарий:"),
                   windowhelpers::BoldItalic(9));

    // Giving the window as parent installs this layout on it, which the sizeHint() call below
    // relies on.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(piclabel);
    layout->addWidget(tema);
    for (QLabel *l : {Namer, Kolvo, Prav, Time, resultat}) {
        layout->addWidget(l);
    }
    auto *authorRow = new QHBoxLayout;
    // The stretch of 1 gives the author line all the spare width and keeps the button at the right
    // edge.
    authorRow->addWidget(Author, 1);
    authorRow->addWidget(cmdExit);
    layout->addLayout(authorRow);
    layout->addWidget(separator);
    layout->addWidget(commentHeading);
    auto *commentRow = new QHBoxLayout;
    commentRow->addWidget(imgmain, 0, Qt::AlignTop);
    commentRow->addWidget(comment, 1);
    layout->addLayout(commentRow);

    // as wide as the lines need, within bounds; a long name or title wraps
    // onto further lines rather than push the window off the screen
    const int width = qBound(420, sizeHint().width(), 600);
    // Wrapping is switched on only after the width is taken, because a wrapping label reports a
    // narrower hint. A hint of 350 gives 420, 500 stays 500 and 900 gives 600, where the longer
    // lines then wrap.
    for (QLabel *l : {Namer, Kolvo, Prav, Time, resultat, Author}) {
        l->setWordWrap(true);
    }
    // The layout has cached its sizes from before the wrapping; without this step the height could
    // be worked out from the old ones.
    layout->invalidate();
    layout->activate();
    // The height follows from the chosen width, including the extra lines that wrapping makes, and
    // the window is then fixed at that size.
    setFixedSize(width, layout->totalHeightForWidth(width));
}

ResultRecord frmResult::recordOf(const ResultView &view)
{
    ResultRecord r;
    // The name comes from username, not from the Namer text shown in the window; the result, in
    // contrast, is stored exactly as displayed.
    r.pupilName = view.username;
    r.testTitle = view.testTitle;
    r.testTopic = view.testTopic;
    r.rightCount = view.rightCount;
    r.usedTime = view.usedTime;
    r.questionCount = view.questionCount;
    r.result = view.resultat;
    r.answers = view.answers;
    // Empty for a run without a journal; otherwise the key fixed when the run began.
    r.key = view.recordKey;
    return r;
}

void frmResult::cmdExit_Click()
{
    // A second call, such as a close event after the button, finds the flag set and does nothing.
    if (m_stored) {
        return;
    }
    // Set before append() and the messages, because a message box runs its own event loop and
    // another close arriving then would store the record twice.
    m_stored = true;
    // Without a store the window just closes and no record is written.
    if (m_store) {
        windowhelpers::WaitCursor wait;
        const QString problem = m_store->append(record());
        // The wait cursor ends before a message appears, so the pupil does not face a box with a
        // busy pointer.
        wait.release();
        // a result kept on this computer is not lost: information, not an error
        if (!problem.isEmpty() && m_store->keptPending()) {
            Prompt::info(this, problem);
        } else if (!problem.isEmpty()) {
            Prompt::error(this, problem);
        }
    }
    // The base method is named explicitly: a plain reject() would come back here through the
    // override, find m_stored set and return, leaving the window open.
    QDialog::reject();
}

void frmResult::reject()
{
    // QDialog calls reject() on Esc, so this override makes that key store the result as the
    // button does.
    cmdExit_Click();
}

void frmResult::closeEvent(QCloseEvent *event)
{
    // the window has no close box; any other close still stores the result
    cmdExit_Click();
    // Accepted in any case, also when the record was stored earlier and cmdExit_Click returned at
    // once.
    event->accept();
}
