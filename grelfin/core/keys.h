// The main window's keys and the command of each.
#pragma once

namespace grelfin {

// The main window's keys. Each key is looked at on its own, before the
// focused control gets it, whichever control has the focus.
enum class KeyCommand {
    None,
    HideHelp, // Esc
    Help,     // F1
    Save,     // F2
    Load,     // F3, without the save question
    Draw,     // F4
    ZoomIn,   // F5
    ZoomOut,  // F6
    Clear,    // F8, without the save question
    Print,    // F11
    // lesson tools
    Check,        // F7: check against a reference picture, or end the check
    Worksheet,    // F9: worksheet to the printer (PDF without one)
    WorksheetPdf, // F10: worksheet as a PDF file
    SavePicture,  // F12: the picture as a PNG, SVG or PDF file
};

// The command of a Qt key code (Qt::Key); modifiers do not matter.
KeyCommand keyCommand(int key);

} // namespace grelfin
