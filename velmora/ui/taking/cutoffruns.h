// The runs cut off by a crash or a power cut, offered at start.
#pragma once

#include "taking/testrunservices.h"

#include <functional>

class QWidget;

namespace cutoffruns {

// Offers each run cut off in the journal folder of services, oldest first:
// go on with it, leave it for the next start, or (the teacher only, as
// teacherConfirms decides) discard it, its record stored as interrupted if
// the teacher chooses. A journal that cannot be used is set aside with a
// message; a run of a test changed since it began cannot go on.
void Offer(QWidget *parent, const TestRunServices &services,
           const std::function<bool()> &teacherConfirms);

// The question asked for a cut-off run.
QString offerText(const QString &title, const QString &pupil, int32_t position,
                  const QString &count);

} // namespace cutoffruns
