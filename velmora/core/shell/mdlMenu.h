// Module mdlMenu: the test catalogue of the main window, kept in the settings.
#pragma once

#include "documents/clsINI.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The test catalogue: which titles the main window lists and where the file
// of each lies, kept in the settings sections "Options", "List" and "Tests".
// The module decides; the main window shows what it is told through Window.
class mdlMenu
{
public:
    // What the catalogue operations need of the main window.
    class Window
    {
    public:
        virtual ~Window() = default;
        // The items of spis in on-screen (sorted) order.
        virtual QStringList listItems() const = 0;
        // Adds a title to spis, which sorts it in.
        virtual void appendItem(const QString &title) = 0;
        // Adds many titles at once, as appendItem one after the other would.
        virtual void appendItems(const QStringList &titles)
        {
            for (const QString &t : titles) {
                appendItem(t);
            }
        }
        virtual void clearItems() = 0;
        // The selected title of spis; empty when nothing is selected.
        virtual QString currentText() const = 0;
        // The path of the file being added (the main window's b1).
        virtual QString testPath() const = 0;
        virtual void setTopicCaption(const QString &caption) = 0;
        virtual void setAuthorCaption(const QString &caption) = 0;
        // A message with the caption "Информация" and an information icon.
        virtual void showInfo(const QString &text) = 0;
    };

    // The catalogue holds entries 1 to 32767: the count is a 16-bit number.
    static constexpr int32_t kMaxEntries = 32767;

    // The longest title, topic or author the catalogue keeps and the window
    // shows, in UTF-16 units; a longer one ends in "…" (the file keeps it whole).
    static constexpr qsizetype kMaxShown = 255;
    static QString shortened(const QString &text);

    static QString duplicateMessage();
    static QString fullMessage();
    static QString storeFailedMessage();

    explicit mdlMenu(Window &window);

    // Appends the titles of entries 1 to N to spis; an absent title becomes
    // an empty item.
    void LoadTestList();
    // Adds the file at testPath() under the "Title" of its "Main" section
    // (shortened), or reports a title that is already listed exactly so.
    void AddTest();
    // Shows "Tema" and "Author" of the selected test's file.
    void ShowTestInfo();
    // Sets the count to 0 and empties spis; "List" and "Tests" stay stored.
    // "" when done; else the store's reason, after the message has been
    // shown, and spis is kept.
    [[nodiscard]] QString ClearList();

    // The entry count "Options"/"Tests": a whole decimal number from 0 to
    // 32767, anything else counts as 0.
    static int32_t entryCount(const QString &stored);
    static int32_t storedEntryCount();
    static QString listKey(int32_t n) { return QStringLiteral("Test") + QString::number(n); }

    // Where a title goes into a list kept in alphabetical order (textorder:
    // Cyrillic before Latin, letter case ignored, "ё" beside "е").
    static bool listsBefore(const QString &a, const QString &b);
    static qsizetype insertPosition(const QStringList &sortedItems, const QString &title);
    static qsizetype insertPosition(qsizetype count,
                                    const std::function<QString(qsizetype)> &itemAt,
                                    const QString &title);
    // The order the list shows after adding titles one by one.
    static void sortForList(QStringList &titles);

private:
    Window &m_window;
    clsINI m_doc;
    QString m_path;
    QString m_title;
    int32_t m_count = 0;
    QString m_author;
    QString m_topic;
};
