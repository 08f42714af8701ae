#pragma once

// The font the window draws every caption and text in: Liberation Sans,
// metric-compatible with the sans-serif the window was laid out for, at a
// character height in pixels.

#include <QFont>

namespace varianza::ui {

// Makes the font available to Qt: from the system's fonts, or else from
// addWindowFontFiles(). Warns once when it is missing altogether.
void loadWindowFont();

// Hands Qt the font's files: on Linux the ones Debian installs, where
// fontconfig does not list them; on Windows the copy the program carries.
void addWindowFontFiles();

// The window's font at a character height in pixels.
QFont windowFont(int pixelHeight);

} // namespace varianza::ui
