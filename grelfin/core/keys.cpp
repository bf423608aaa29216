/*
 * Translates one Qt key code at a time into a main window command, through a plain switch that
 * keeps no state.
 */
#include "keys.h"

#include <Qt>

namespace grelfin {

KeyCommand keyCommand(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        return KeyCommand::HideHelp;
    case Qt::Key_F1:
        return KeyCommand::Help;
    case Qt::Key_F2:
        return KeyCommand::Save;
    case Qt::Key_F3:
        return KeyCommand::Load;
    case Qt::Key_F4:
        return KeyCommand::Draw;
    case Qt::Key_F5:
        return KeyCommand::ZoomIn;
    case Qt::Key_F6:
        return KeyCommand::ZoomOut;
    case Qt::Key_F8:
        return KeyCommand::Clear;
    case Qt::Key_F11:
        return KeyCommand::Print;
    case Qt::Key_F7:
        return KeyCommand::Check;
    case Qt::Key_F9:
        return KeyCommand::Worksheet;
    case Qt::Key_F10:
        return KeyCommand::WorksheetPdf;
    case Qt::Key_F12:
        return KeyCommand::SavePicture;
    // Other keys, letters and arrows included, give None, which lets the caller tell them from
    // keys with a command.
    default:
        return KeyCommand::None;
    }
}

} // namespace grelfin
