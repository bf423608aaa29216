// The main window's keys through the real window system path and the real
// modal windows: every key acts once, whichever control has the focus, and
// the program survives a window opened or an editor closed by the command.
#include "Form1.h"
#include "printing.h"
#include "prompt.h"
#include "startfolder.h"
#include "testhelpers.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace Prompt = grelfin::Prompt;

namespace {

enum class Focus { Cell, Editor, Button, Board };
} // namespace

Q_DECLARE_METATYPE(Focus)

class tst_Keys : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_start;
    std::unique_ptr<Form1> m_form;
    NoPrinter m_noPrinter;
    std::unique_ptr<ModalDriver> m_driver;
    QStringList m_modals; // class and title of every modal window seen
    // what the driver does with a file dialog: "" cancels, else the name typed
    QString m_fileName;

    QTableView *grid() const { return m_form->findChild<QTableView *>("StringGrid1"); }
    QWindow *window() const { return m_form->windowHandle(); }

    // Closes each modal window as it appears and notes it.
    void driveModals()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        m_modals << QString::fromLatin1(dialog->metaObject()->className()) + u' ' +
                        dialog->windowTitle();
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (files && !m_fileName.isEmpty()) {
            // typed over whatever the dialog has selected by now
            auto *name = files->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            name->setText(m_fileName);
            static_cast<QDialog *>(files)->accept();
            return;
        }
        dialog->reject();
    }

    // Types into the table as a pupil does, through the window.
    void type(const QList<Qt::Key> &keys)
    {
        for (Qt::Key key : keys)
            QTest::keyClick(window(), key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Prompt::setTestMode(false);
        grelfin::printing::setPrinter(&m_noPrinter);
    }
    void cleanupTestCase() { grelfin::printing::setPrinter(nullptr); }

    void init()
    {
        m_start = std::make_unique<QTemporaryDir>();
        QVERIFY(copyStartFolder(m_start->path()));
        QVERIFY(QFile::remove(m_start->filePath("Plotvik.hlp"))); // F1 tells it in a box
        QVERIFY(QDir::setCurrent(m_start->path()));
        m_modals.clear();
        m_fileName.clear();
        m_form = std::make_unique<Form1>();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_driver = std::make_unique<ModalDriver>();
        m_driver->everyTick = true;
        m_driver->answer = [this](QWidget *) { driveModals(); };
    }
    void cleanup()
    {
        m_driver.reset();
        m_form.reset();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        m_start.reset();
    }

    void onceInEveryFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("flat");     // points on y = 0: a fit has no height
        QTest::addColumn<QString>("modal"); // the one modal window the key opens
        QTest::addColumn<int>("focus");
        const struct
        {
            const char *name;
            Qt::Key key;
            bool flat;
            const char *modal;
        } keys[] = {
            {"F1 without help file", Qt::Key_F1, false, "QMessageBox Рисуем по координатам"},
            {"F2", Qt::Key_F2, false, "QFileDialog Сохранение таблицы"},
            {"F3", Qt::Key_F3, false, "QFileDialog Загрузка таблиц"},
            {"F4 flat picture", Qt::Key_F4, true, "QMessageBox Рисуем по координатам"},
            {"F8", Qt::Key_F8, false, ""},
            {"F11 flat picture", Qt::Key_F11, true, "QMessageBox Рисуем по координатам"},
            {"F11 without printer", Qt::Key_F11, false, "QMessageBox Подтверждение"},
        };
        const struct
        {
            const char *name;
            Focus focus;
        } focuses[] = {{"table cell", Focus::Cell},
                       {"cell editor", Focus::Editor},
                       {"button", Focus::Button},
                       {"board", Focus::Board}};
        for (const auto &k : keys)
            for (const auto &f : focuses)
                QTest::addRow("%s, %s", k.name, f.name)
                    << int(k.key) << k.flat << QString::fromUtf8(k.modal) << int(f.focus);
    }
    void onceInEveryFocus()
    {
        QFETCH(int, key);
        QFETCH(bool, flat);
        QFETCH(QString, modal);
        QFETCH(int, focus);
        QAbstractItemModel *table = grid()->model();
        table->setData(table->index(0, 0), "1");
        table->setData(table->index(0, 1), flat ? "0" : "1");
        table->setData(table->index(0, 2), "+");
        table->setData(table->index(1, 0), "5");
        table->setData(table->index(1, 1), flat ? "0" : "4");
        m_form->drawing().BoardMode = false;

        switch (Focus(focus)) {
        case Focus::Cell:
            grid()->setFocus();
            grid()->setCurrentIndex(table->index(1, 0));
            break;
        case Focus::Editor:
            // X of row 3, Tab, Y of row 3, no Enter: the editor of Y stays open
            grid()->setFocus();
            grid()->setCurrentIndex(table->index(2, 0));
            type({Qt::Key_5, Qt::Key_Tab, flat ? Qt::Key_0 : Qt::Key_4});
            QVERIFY(grid()->indexWidget(table->index(2, 1)));
            break;
        case Focus::Button:
            m_form->findChild<QToolButton *>("SpeedButton4")->setFocus();
            break;
        case Focus::Board:
            m_form->findChild<QWidget *>("Image1")->setFocus();
            break;
        }
        QVERIFY(QApplication::focusWidget());

        QTest::keyClick(window(), Qt::Key(key));
        const QStringList expected = modal.isEmpty() ? QStringList() : QStringList{modal};
        QTRY_COMPARE(m_modals, expected);
        QTest::qWait(200); // time for a second window, if the key acted twice
        QCOMPARE(m_modals, expected);

        // the program lives on, the typed cell was taken and its editor closed
        QVERIFY(m_form->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        if (Focus(focus) == Focus::Editor && key != Qt::Key_F8) {
            QCOMPARE(m_form->drawing().table().cell(3, 1), QString(flat ? "0" : "4"));
            QVERIFY(!grid()->indexWidget(table->index(2, 1)));
        }
    }

    // The sequence that used to end the program: points typed with Tab, F2,
    // a name, Enter. The file holds what was typed, and "pic" is written on close.
    void tabTypedPointsAreSaved()
    {
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(0, 0));
        type({Qt::Key_1, Qt::Key_Tab, Qt::Key_0, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_3, Qt::Key_Tab,
              Qt::Key_0});
        m_fileName = m_start->filePath("pict/t1.kpt");
        QTest::keyClick(window(), Qt::Key_F2);
        QTRY_COMPARE(m_modals, QStringList{"QFileDialog Сохранение таблицы"});
        QTRY_VERIFY(QFile::exists(m_fileName));
        QTest::qWait(200);
        QCOMPARE(m_modals.size(), 1);
        QFile saved(m_fileName);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray::fromHex("020000000000"
                                                      "060000000000"
                                                      "000000000000"));
        QCOMPARE(m_form->windowTitle(), QString("Рисуем по координатам. Файл t1"));
        m_form->close();
        QFile pic(m_start->filePath("pic"));
        QVERIFY(pic.open(QIODevice::ReadOnly));
        QCOMPARE(pic.readAll(), QByteArray("t1\r\n"));
    }
};

QTEST_MAIN(tst_Keys)
#include "tst_keys.moc"
