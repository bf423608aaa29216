/*
 * Loads the program's options from the settings store into the window and writes them back through
 * two separate buttons. The constructor fills the controls, and cmNowClick resets the controls
 * alone, so the defaults it puts there are stored only when cmdPrin2Click writes the time, the
 * access switch and the two shuffle switches. The login and password take a path of their own,
 * cmdPrinClick, which stores the password as a hash. Both writers go through ModifySettings and
 * read an empty answer as success.
 */
#include "frmOptions.h"
#include "ui_frmOptions.h"

#include "common/prompt.h"
#include "shell/password.h"
#include "shell/settingsstore.h"
#include "shell/teacheroptions.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>

namespace {
const QString kOptions = QStringLiteral("Options");
const QString kShuffleQuestions = QStringLiteral("ShuffleQuestions");
const QString kShuffleVariants = QStringLiteral("ShuffleVariants");
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");
} // namespace

frmOptions::frmOptions(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmOptions>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // The filter sees the key presses of the time box before the box itself does, so eventFilter
    // can refuse a character.
    ui->txttime->installEventFilter(this);
    // none of the buttons may become the dialog's default (see keyPressEvent)
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
    }

    // Connected to clicked, which setChecked does not emit. Code that sets the box itself, as the
    // constructor and cmNowClick do, must therefore call setPasswordBoxesEnabled as well.
    connect(ui->password, &QCheckBox::clicked, this, &frmOptions::passwordClick);
    connect(ui->cmNow, &QPushButton::clicked, this, &frmOptions::cmNowClick);
    connect(ui->cmdPrin2, &QPushButton::clicked, this, &frmOptions::cmdPrin2Click);
    connect(ui->cmdPrin, &QPushButton::clicked, this, &frmOptions::cmdPrinClick);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::close);

    // load
    ui->txttime->setText(
        ReadSetting(kOptions, QStringLiteral("Time"), teacheroptions::kDefaultTime));
    const bool required = teacheroptions::passwordRequired(
        ReadSetting(kOptions, QStringLiteral("Pass"), QStringLiteral("0")));
    ui->chkShuffleQuestions->setChecked(ReadSetting(kOptions, kShuffleQuestions, kOff) == kOn);
    ui->chkShuffleVariants->setChecked(ReadSetting(kOptions, kShuffleVariants, kOff) == kOn);
    ui->password->setChecked(required);
    setPasswordBoxesEnabled(required);
    // With the switch off the login is not read. The password box is not filled in either case,
    // since what cmdPrinClick stores under "Password" is a hash and not the typed text.
    if (required) {
        ui->txtpassword2->setText(ReadSetting(kOptions, QStringLiteral("Login"), QString()));
    }
    // set by the administrator for the whole computer: shown, not changed here
    QString fixed;
    // Either key is enough to turn off the whole frame, the switch and both boxes together. What
    // counts here is the returned bool; the value put into fixed is not looked at.
    if (SystemSetting(kOptions, QStringLiteral("Pass"), &fixed) ||
        SystemSetting(kOptions, QStringLiteral("Password"), &fixed)) {
        const QString why = lockedMessage();
        ui->framePassword->setEnabled(false);
        ui->framePassword->setToolTip(why);
        ui->framePassword->setAccessibleDescription(why);
    }
}

QString frmOptions::lockedMessage()
{
    return QStringLiteral("Пароль учителя задан администратором для всего компьютера в файле "
                          "«%1»; здесь его не изменить.")
        .arg(QDir::toNativeSeparators(SystemSettingsFile()));
}

frmOptions::~frmOptions() = default;

// Returning true ends the key press here, so a refused character does not reach the box. Text that
// arrives without a key press, such as a paste from the context menu, does not pass this test;
// checkTime in cmdPrin2Click judges the whole value.
bool frmOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txttime && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!teacheroptions::acceptsTimeKey(key->text())) {
            Prompt::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmOptions::keyPressEvent(QKeyEvent *event)
{
    // No default button here: Enter presses the focused button and does
    // nothing elsewhere (a dialog would otherwise press "П&о умолчанию").
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // focusWidget() may be a text box or null; the cast then gives null and Enter is consumed
        // without effect.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget());
            button && button->isEnabled()) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmOptions::setPasswordBoxesEnabled(bool enabled)
{
    // enabled boxes take the window background, disabled ones the button face
    const QColor colour =
        QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button);
    // Changes one role in a copy of each box's own palette, so its other colours stay as they
    // were.
    for (QLineEdit *box : {ui->txtpassword, ui->txtpassword2}) {
        box->setEnabled(enabled);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, colour);
        box->setPalette(palette);
    }
}

void frmOptions::passwordClick()
{
    setPasswordBoxesEnabled(ui->password->isChecked());
}

void frmOptions::cmNowClick()
{
    ui->password->setChecked(false);
    setPasswordBoxesEnabled(false);
    ui->txttime->setText(teacheroptions::kDefaultTime);
    ui->chkShuffleQuestions->setChecked(false);
    ui->chkShuffleVariants->setChecked(false);
}

void frmOptions::cmdPrin2Click()
{
    const QString time = ui->txttime->text();
    // Empty and OutOfRange report and return before anything is written, with the window still
    // open. After Ok the text goes to the store as typed, not converted to a number.
    switch (teacheroptions::checkTime(time)) {
    case teacheroptions::TimeCheck::Empty:
        Prompt::info(this, QStringLiteral("Вы обязательно должны ввести время"));
        return;
    case teacheroptions::TimeCheck::OutOfRange:
        Prompt::info(this, QStringLiteral("Время должно быть целым числом минут от 1 до %1")
                               .arg(teacheroptions::kMaxMinutes));
        return;
    case teacheroptions::TimeCheck::Ok:
        break;
    }
    const QString pass = ui->password->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The four values go through one call, so one answer covers them all. The lambda returns an
    // empty string to report no problem of its own.
    const QString failure = ModifySettings([&](SettingsTransaction &store) {
        store.write(kOptions, QStringLiteral("Time"), time);
        store.write(kOptions, QStringLiteral("Pass"), pass);
        store.write(kOptions, kShuffleQuestions, ui->chkShuffleQuestions->isChecked() ? kOn : kOff);
        store.write(kOptions, kShuffleVariants, ui->chkShuffleVariants->isChecked() ? kOn : kOff);
        return QString();
    });
    // A successful save is silent and leaves the window open.
    if (!failure.isEmpty()) {
        Prompt::error(this, QStringLiteral("Не удалось сохранить настройки"));
    }
}

void frmOptions::cmdPrinClick()
{
    // The box on screen counts here, not the stored switch. This button does not write "Pass", so
    // after ticking the box cmdPrin2Click is needed too before the switch itself is stored.
    if (!ui->password->isChecked()) {
        return;
    }
    const QString typed = ui->txtpassword->text();
    const QString login = ui->txtpassword2->text();
    QString hashed;
    // hash reports success with an empty string. When it fails, made is false and the && below
    // skips ModifySettings, so the stored password and login are not touched.
    const bool made = password::hash(typed, &hashed).isEmpty();
    // Both values land together, and before the confirmation, so that it
    // never claims what did not happen.
    const bool written = made && ModifySettings([&](SettingsTransaction &store) {
                                     store.write(kOptions, QStringLiteral("Password"), hashed);
                                     store.write(kOptions, QStringLiteral("Login"), login);
                                     return QString();
                                 }).isEmpty();
    if (!written) {
        Prompt::error(this, QStringLiteral("Не удалось сохранить пароль и логин"));
        return;
    }
    Prompt::info(this, teacheroptions::passwordConfirmation(typed, login));
}
