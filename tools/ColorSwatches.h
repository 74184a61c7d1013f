#pragma once

#include <QList>
#include <QtGlobal>

namespace orvane {

// A named pair of note colours that the colour dialog offers as one click. Windows colour
// values (red in the lowest byte), as the settings store them.
struct ColorSwatch
{
    const char *name;   // translated in the context "orvane::TfrmColor"
    qint32 text;
    qint32 note;
};

// Yellow, green, blue, pink, purple, white, and the program's default colours, last.
const QList<ColorSwatch> &ColorSwatches();

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same) to 21
// (black on white). Text is readable on a background from 4.5 on.
double ContrastRatio(qint32 a, qint32 b);

} // namespace orvane
