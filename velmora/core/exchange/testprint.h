// The printed test: pupil pages and the teacher's answer key, for a printer or a PDF file.
#pragma once

#include "documents/testfile.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;

// The pupil pages: the title, the topic, a line for the name, then the
// questions with their variants lettered а), б), в), г) (empty variants
// are not offered, as in a run); each page numbered "Страница i из n".
// Then, on pages of its own, the key: the letter of each right answer.
// The same routine draws on a printer and into a PDF file.
namespace testprint {

// Pages done so far of all; returns false to stop.
using Progress = std::function<bool(int done, int total)>;

struct Pages
{
    int pupil = 0;
    int key = 0;
};
// How many pages the test takes on device, whose page is set already.
Pages Measure(QPaintDevice *device, const testfile::Content &content);

// The letter of the shown variant position 0 to 3: "а" to "г".
QString Letter(int shown);
// The letter of question's right variant among those shown; "" when the
// right variant is empty and so never shown.
QString RightLetter(const testfile::Question &question);

// A4 portrait, 15 mm margins.
void SetUpPage(QPagedPaintDevice *device);

// Draws the test and its key. "" when drawn or when progress asked to stop,
// else why not.
[[nodiscard]] QString Render(QPagedPaintDevice *device, const testfile::Content &content,
                             const Progress &progress = {});

// The test and its key as a PDF file, whole or not at all. "" when written
// or stopped (then no file is left), else why not.
[[nodiscard]] QString SavePdf(const QString &path, const testfile::Content &content,
                              const Progress &progress = {});

} // namespace testprint
