// The window tests' shared helpers: a printer that is not there, and the
// modal-window driver.
#pragma once

#include "modaldriver.h"
#include "printing.h"

#include <QString>

// The default printer of a computer that has none.
class NoPrinter : public grelfin::printing::Printer
{
public:
    bool installed() const override { return false; }
    QString printPage(const QString &, const grelfin::printing::PagePainter &) override
    {
        return QStringLiteral("no printer");
    }
};
