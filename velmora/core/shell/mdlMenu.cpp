/*
 * Keeps the list of tests in the settings store and in step with the window. Options holds the
 * number of entries, List holds a title under each number from 1 up, and Tests maps a title to its
 * file path. LoadTestList() fills the window from these, AddTest() extends them in one
 * transaction, and ShowTestInfo() goes from the selected title back to the file. The sorting
 * helpers at the end use one shared comparison and touch neither store nor window.
 */
#include "mdlMenu.h"

#include "documents/testfile.h"
#include "documents/textorder.h"
#include "settingsstore.h"

#include <algorithm>

namespace {
const QString kOptions = QStringLiteral("Options");
// Same word as kTests but another role: this is a key inside Options, while kTests names a
// section.
const QString kCountKey = QStringLiteral("Tests");
const QString kList = QStringLiteral("List");
const QString kTests = QStringLiteral("Tests");

// The missing-value marker never reaches the list or the store.
QString present(const QString &value)
{
    return clsINI::isMissing(value) ? QString() : value;
}
} // namespace

QString mdlMenu::duplicateMessage()
{
    return QStringLiteral("Тест с таким названием существует, попробуйте переименовать его");
}

QString mdlMenu::fullMessage()
{
    return QStringLiteral("Список тестов заполнен: в нём может быть не больше %1 тестов.")
        .arg(kMaxEntries);
}

QString mdlMenu::storeFailedMessage()
{
    return QStringLiteral("Не удалось сохранить список тестов в настройках программы. "
                          "Список не изменён.");
}

mdlMenu::mdlMenu(Window &window) : m_window(window) {}

QString mdlMenu::shortened(const QString &text)
{
    if (text.size() <= kMaxShown) {
        return text;
    }
    // One place is left for the ellipsis, so the result is never longer than kMaxShown. If the cut
    // would fall inside a surrogate pair, the whole pair is dropped and the result is one unit
    // shorter.
    qsizetype keep = kMaxShown - 1;
    if (text.at(keep - 1).isHighSurrogate()) {
        --keep; // never half a character
    }
    return text.left(keep) + u'…';
}

int32_t mdlMenu::entryCount(const QString &stored)
{
    bool whole = false;
    const int64_t n = testfile::leadingNumber(stored, &whole);
    // Text that is not wholly a number, or a number outside 0 to kMaxEntries, counts as an empty
    // list. The check also makes the narrowing to int32_t below lossless.
    if (!whole || n < 0 || n > kMaxEntries) {
        return 0;
    }
    return int32_t(n);
}

int32_t mdlMenu::storedEntryCount()
{
    return entryCount(ReadSetting(kOptions, kCountKey, QStringLiteral("0")));
}

void mdlMenu::LoadTestList()
{
    m_count = storedEntryCount();
    QStringList titles;
    titles.reserve(m_count);
    // List keys count from 1. A title missing from the store is added as an empty item, so the
    // later titles keep their positions.
    for (int32_t n = 1; n <= m_count; ++n) {
        titles.append(ReadSetting(kList, listKey(n), QString()));
    }
    m_window.appendItems(titles);
}

void mdlMenu::AddTest()
{
    m_path = m_window.testPath();
    m_doc.setFileName(m_path);
    const QString fileTitle = m_doc.Value(testfile::kMain, testfile::kTitle);
    const bool titled = !clsINI::isMissing(fileTitle);
    // The shortened title is the one compared, stored and shown. ShowTestInfo() looks the path up
    // by the text on screen, so the forms must agree.
    m_title = shortened(present(fileTitle));
    const QStringList items = m_window.listItems();

    enum class Outcome { Added, Duplicate, Full };
    Outcome outcome = Outcome::Added;
    // The count is read and the three values written under one lock, so a
    // second Velmora adding at the same moment cannot take the same number.
    const QString failure = ModifySettings([&](SettingsTransaction &t) {
        // With a stored count of 2, items 0 and 1 are compared, n becomes 3, and the title is
        // written under list key 3. With a count of 0 there is nothing to compare and the test
        // becomes number 1.
        int32_t n = entryCount(t.read(kOptions, kCountKey, QStringLiteral("0")));
        if (n == 0) {
            n = 1;
        } else {
            // exact comparison with the first n on-screen items; a position
            // past the last item reads as an empty item
            for (int32_t pos = 0; pos < n; ++pos) {
                const QString item = pos < items.size() ? items.at(pos) : QString();
                // A file without a title skips this test; otherwise its empty title would match
                // the empty text read for a position past the last item.
                if (titled && item == m_title) {
                    outcome = Outcome::Duplicate;
                    return duplicateMessage();
                }
            }
            if (n >= kMaxEntries) {
                outcome = Outcome::Full;
                return fullMessage();
            }
            ++n;
        }
        m_count = n;
        // Paths are keyed by title, so a second test with the same title would replace the first
        // one's path; the duplicate check above prevents that for titled tests.
        t.write(kTests, m_title, m_path);
        t.write(kOptions, kCountKey, QString::number(n));
        t.write(kList, listKey(n), m_title);
        return QString();
    });

    // The outcome is looked at before failure, so that a refusal shows its own message and not the
    // one about a failed store.
    switch (outcome) {
    case Outcome::Duplicate:
        m_window.showInfo(duplicateMessage());
        return;
    case Outcome::Full:
        m_window.showInfo(fullMessage());
        return;
    case Outcome::Added:
        break;
    }
    if (!failure.isEmpty()) {
        m_window.showInfo(storeFailedMessage());
        return;
    }
    // The window changes only after the store has accepted the entry.
    m_window.appendItem(m_title);
}

void mdlMenu::ShowTestInfo()
{
    const QString title = m_window.currentText();
    const QString path = ReadSetting(kTests, title, QString());
    m_doc.setFileName(path);
    m_author = shortened(present(m_doc.Value(testfile::kMain, testfile::kAuthor)));
    m_topic = shortened(present(m_doc.Value(testfile::kMain, testfile::kTema)));
    m_window.setTopicCaption(QStringLiteral("Тематика теста: ") + m_topic);
    m_window.setAuthorCaption(QStringLiteral(" Автор: ") + m_author);
}

QString mdlMenu::ClearList()
{
    // Only the count is reset. The old titles and paths stay in the store, but loading stops at
    // the count, and new tests reuse the numbers from 1. The window is cleared after the write, so
    // a failed write leaves the list as it was.
    if (const QString reason = WriteSetting(kOptions, kCountKey, QStringLiteral("0"));
        !reason.isEmpty()) {
        m_window.showInfo(storeFailedMessage());
        return reason;
    }
    m_count = 0;
    m_window.clearItems();
    return QString();
}

bool mdlMenu::listsBefore(const QString &a, const QString &b)
{
    return textorder::before(a, b);
}

qsizetype mdlMenu::insertPosition(const QStringList &sortedItems, const QString &title)
{
    return insertPosition(
        sortedItems.size(), [&](qsizetype i) { return sortedItems.at(i); }, title);
}

// Binary search; the items must already be in listsBefore() order. Inserting B into A, B, B, C:
// mid 2 is B, not after the title, so low becomes 3; mid 3 is C, so high becomes 3, and the answer
// is 3. An empty list gives 0.
qsizetype mdlMenu::insertPosition(qsizetype count, const std::function<QString(qsizetype)> &itemAt,
                                  const QString &title)
{
    // after any equal items, as a list box adds an item that sorts equal
    qsizetype low = 0;
    qsizetype high = count;
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (listsBefore(title, itemAt(mid))) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

void mdlMenu::sortForList(QStringList &titles)
{
    // A stable sort keeps equal titles in their given order, which matches insertPosition()
    // placing a new title after its equals.
    std::stable_sort(titles.begin(), titles.end(), listsBefore);
}
