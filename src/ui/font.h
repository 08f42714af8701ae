#pragma once

// The font the window draws every caption and text in: Liberation Sans,
// metric-compatible with the sans-serif the window was laid out for, at a
// character height in pixels.

#include <QFont>

namespace varianza::ui {

// Makes the font available to Qt: from fontconfig, or else from the files
// Debian installs it in. Warns once when it is missing altogether.
void loadWindowFont();

// The window's font at a character height in pixels.
QFont windowFont(int pixelHeight);

} // namespace varianza::ui
