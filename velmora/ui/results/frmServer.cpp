/*
 * Edits the stored connection string of the results server and lets the user test it before
 * saving. The text box starts from the stored setting, while a separate label tells when an
 * environment variable or a computer-wide setting is the one in force. The test button and OK
 * share tryConnection(), which leaves its outcome in the status label. OK goes through accept(),
 * where the text is checked, tried and written in that order, and the window closes only after the
 * write succeeds.
 */
#include "frmServer.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "results/resultsserver.h"
#include "shell/settingsstore.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmServer::frmServer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmServer"));
    setWindowTitle(QStringLiteral("Сервер результатов"));

    auto *about = new QLabel(
        QStringLiteral("Результаты всех компьютеров класса можно хранить в одной базе данных "
                       "на сервере PostgreSQL. Укажите строку подключения (например, "
                       "«host=server dbname=velmora user=teacher») или имя службы из файла "
                       "служб PostgreSQL (например, «velmora»). Пустая строка: результаты "
                       "хранятся на этом компьютере.\n\n"
                       "Пароль Velmora не хранит: укажите его в файле паролей PostgreSQL "
                       "(~/.pgpass) или в файле служб (~/.pg_service.conf)."),
        this);
    about->setObjectName(QStringLiteral("lblAbout"));
    about->setWordWrap(true);

    auto *caption = new QLabel(QStringLiteral("&Строка подключения:"), this);
    txtConnection = new QLineEdit(this);
    txtConnection->setObjectName(QStringLiteral("txtConnection"));
    txtConnection->setAccessibleName(QStringLiteral("Строка подключения"));
    caption->setBuddy(txtConnection);
    // This is the stored value that accept() writes back, not necessarily the one in force;
    // showOrigin() reports that one.
    txtConnection->setText(ReadSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer")));

    lblOrigin = new QLabel(this);
    lblOrigin->setObjectName(QStringLiteral("lblOrigin"));
    lblOrigin->setWordWrap(true);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // The label would otherwise guess the format, and a message containing something like a tag
    // could be drawn as rich text.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Room for about five lines is kept from the start, because the window's height is fixed
    // before any result is known.
    lblStatus->setMinimumHeight(5 * fontMetrics().height());
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    showStatus(QString());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(caption);
    layout->addWidget(txtConnection);
    layout->addWidget(lblOrigin);
    layout->addWidget(lblStatus);
    layout->addLayout(buildButtons());

    // Has to come before the height is computed: it fills or hides lblOrigin, and a hidden label
    // takes no room in the layout.
    showOrigin();
    setFixedSize(560, layout->totalHeightForWidth(560));
    windowhelpers::CentreOnScreen(this, parent);
}

// Проверить, OK and Отмена; only OK reacts to Enter.
QHBoxLayout *frmServer::buildButtons()
{
    cmdTry = new QPushButton(QStringLiteral("&Проверить"), this);
    cmdTry->setObjectName(QStringLiteral("cmdTry"));
    // Push buttons in a dialog are auto-default, so with the focus on this one Enter would press
    // it instead of OK.
    cmdTry->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    connect(cmdTry, &QPushButton::clicked, this, &frmServer::tryConnection);
    connect(cmdOK, &QPushButton::clicked, this, &frmServer::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmServer::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdTry);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    return buttons;
}

// Describes the setting in force as it was when the window opened; typing in the box does not
// update it.
void frmServer::showOrigin()
{
    const ResultsServerSetting s = ResultsServer::setting();
    // a password is never shown, not even the one found in the setting
    const QString shown =
        s.refused.isEmpty() ? s.connection : QStringLiteral("строка с паролем, не используется");
    QString text;
    switch (s.origin) {
    case ResultsServerSetting::Origin::Environment:
        text = QStringLiteral("Сейчас действует переменная окружения %1 (она важнее этой "
                              "настройки): «%2».")
                   .arg(QString::fromLatin1(ResultsServer::environmentVariable()), shown);
        break;
    case ResultsServerSetting::Origin::System:
        // Both values go into one arg() call, so a %2 inside the file's path is not taken for a
        // marker.
        text = QStringLiteral("Сейчас действует общая настройка компьютера (%1): «%2». "
                              "Строка, указанная здесь, важнее её.")
                   .arg(ResultsServer::systemSettingsFile(), shown);
        break;
    // The box already shows the user's own setting, and with none there is nothing to explain: the
    // text stays empty and the label is hidden.
    case ResultsServerSetting::Origin::User:
    case ResultsServerSetting::Origin::None:
        break;
    }
    lblOrigin->setText(text);
    lblOrigin->setVisible(!text.isEmpty());
}

// Tries the text now in the box, stored or not. Returns the problem, or an empty string when the
// connection works; accept() relies on this to decide whether to ask.
QString frmServer::tryConnection()
{
    QString works;
    windowhelpers::WaitCursor wait;
    const QString problem = ResultsServer::tryConnection(txtConnection->text(), &works);
    wait.release();
    showStatus(problem.isEmpty() ? works : problem);
    return problem;
}

void frmServer::showStatus(const QString &text)
{
    lblStatus->setText(text);
    // a label with a name of its own is read by that name alone: the result goes into it
    const QString name = QStringLiteral("Результат проверки");
    lblStatus->setAccessibleName(text.isEmpty() ? name : name + QStringLiteral(": ") + text);
    lblStatus->setAccessibleDescription(text);
}

// Each early return leaves the window open with the typed text intact, so that it can be corrected
// and OK pressed again.
void frmServer::accept()
{
    // Spaces alone become an empty string, which means that results are kept on this computer.
    const QString text = txtConnection->text().trimmed();
    const QString refused = ResultsServer::checkSetting(text);
    if (!refused.isEmpty()) {
        // a password is never stored, not even for a moment
        showStatus(refused);
        txtConnection->setFocus();
        return;
    }
    // The order of the conditions matters: an empty string is saved without a connection attempt,
    // and the question appears only after a failed one. A server that is merely switched off can
    // thus still be set up, but No is the default answer.
    if (!text.isEmpty() && !tryConnection().isEmpty() &&
        Prompt::ask(this, QStringLiteral("Сервер результатов"),
                    QStringLiteral("Подключиться к серверу не удалось (причина указана в окне). "
                                   "Всё равно сохранить эту строку подключения?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // WriteSetting() gives back an empty string on success; anything else counts as a failure and
    // keeps the window open.
    if (!WriteSetting(QStringLiteral("Options"), QStringLiteral("ResultsServer"), text).isEmpty()) {
        Prompt::error(this, QStringLiteral("Настройку не удалось сохранить."));
        return;
    }
    QDialog::accept();
}
