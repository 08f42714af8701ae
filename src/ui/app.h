#pragma once

// The application around the window: start-up in its fixed order, the event
// loop and the end.
//
// Start-up: floating-point mode, the application object (style, palette,
// fonts, title, icon), the window Form1 at its stored place and size, which
// reads its decimal separator from the user's locale, then the event loop
// until "Esci" or the window's close ends it with exit code 0.

namespace varianza::ui {

// Everything the application object needs before the window is created:
// style, palette, fonts, the C library's numeric locale, title and icon.
void configureApplication();

// The whole program; returns the exit code.
int run(int &argc, char **argv);

} // namespace varianza::ui
