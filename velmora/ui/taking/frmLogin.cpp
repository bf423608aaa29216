#include "frmLogin.h"

#include "common/prompt.h"
#include "common/windowhelpers.h"
#include "frmResult.h"
#include "frmtest.h"
#include "taking/testr.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velmora"));

    m_label = new QLabel(QStringLiteral("Введите ваше имя и фамилию:"), this);
    txtlogin = new QLineEdit(this);
    txtlogin->setObjectName(QStringLiteral("txtlogin"));
    txtlogin->setFont(windowhelpers::BoldItalic(9));
    txtlogin->setMinimumWidth(260);
    m_label->setBuddy(txtlogin);
    txtlogin->setAccessibleName(QStringLiteral("Имя и фамилия"));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(txtlogin);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    layout->addLayout(row);
    setFixedSize(sizeHint());
    // centred on the screen, not over the window that opened it
    windowhelpers::CentreOnScreen(this, parentWidget());

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
}

void frmLogin::cmdOK_Click()
{
    const QString text = txtlogin->text();
    const QString problem = testr::SignInProblem(text);
    if (!problem.isEmpty()) {
        Prompt::message(this, QStringLiteral("Velmora"), problem, Prompt::Icon::Information);
        txtlogin->setFocus();
        return;
    }
    username = text;
    accept();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    // no cancel button: only the close box leaves the sign-in
    if (windowhelpers::SwallowEscape(event)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmLogin::RunTest(QWidget *parent, const QString &testPath, const TestRunServices &services)
{
    const QString problem = testr::CheckTestFile(testPath);
    if (!problem.isEmpty()) {
        Prompt::error(parent, problem);
        return;
    }

    frmLogin login(parent);
    if (login.exec() != QDialog::Accepted) {
        return; // closed by its close box: no run
    }

    testr run(testPath);
    frmtest test(run, services, nullptr, parent);
    if (!test.loadError().isEmpty()) {
        Prompt::error(parent, test.loadError());
        return;
    }
    test.exec();
    if (!test.finished()) {
        return; // closed during the run: nothing is stored
    }

    const ResultView view = run.BuildResult(login.username, test.hl);
    frmResult result(view, services.store, parent);
    result.exec();
}
