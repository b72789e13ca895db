#pragma once

#include "Color.h"

// The image editor's colours, one instance for the process.
struct QV_KKImageEditorTheme {
    static QV_KKImageEditorTheme& theme() {
        static QV_KKImageEditorTheme shared;
        return shared;
    }
    QV_KKImageEditorTheme(const QV_KKImageEditorTheme&) = delete;
    QV_KKImageEditorTheme& operator=(const QV_KKImageEditorTheme&) = delete;

    // The editor's background: opaque grey, 50/255 on each channel.
    platform::Color backgroundColor = platform::Color::rgba(50.0 / 255, 50.0 / 255, 50.0 / 255, 1);
    // The toolbar and every tool panel: black at 20 %.
    platform::Color toolbarColor = platform::Color::rgba(0, 0, 0, 0.2);
    // Text labels' default colour, the stroke preview's border, the eraser,
    // the width slider's wedge.
    platform::Color toolbarTextColor = platform::Color::blackColor();

private:
    QV_KKImageEditorTheme() = default;
};
