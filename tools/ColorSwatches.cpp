/*
 * Supplies the ready-made colour pairs of the colour dialog and measures how well two colours
 * stand apart. ContrastRatio() turns each colour into a luminance, channel by channel, and
 * compares the two.
 */
#include "tools/ColorSwatches.h"

#include <QtGlobal>

#include <cmath>

namespace orvane {

namespace {

constexpr qint32 Rgb(int r, int g, int b) { return qint32(r | (g << 8) | (b << 16)); }

// Undoes the sRGB gamma curve, since luminance adds up only in linear light. Values 0 to 10 fall
// in the straight part.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(qint32 colour)
{
    const quint32 v = quint32(colour);
    return 0.2126 * channel(int(v & 0xff)) + 0.7152 * channel(int((v >> 8) & 0xff))
           + 0.0722 * channel(int((v >> 16) & 0xff));
}

} // namespace

// Built on the first call and kept until the program ends, so references to its items stay valid.
const QList<ColorSwatch> &ColorSwatches()
{
    // Light papers under black text; purple is deep enough for white text.
    static const QList<ColorSwatch> swatches{
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "Yellow"), Rgb(0, 0, 0), Rgb(255, 247, 153)},
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "Green"), Rgb(0, 0, 0), Rgb(204, 240, 196)},
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "Blue"), Rgb(0, 0, 0), Rgb(196, 222, 250)},
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "Pink"), Rgb(0, 0, 0), Rgb(250, 204, 222)},
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "Purple"), Rgb(255, 255, 255), Rgb(102, 51, 153)},
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "White"), Rgb(0, 0, 0), Rgb(255, 255, 255)},
        // The settings' colours of a program that has no settings file yet.
        {QT_TRANSLATE_NOOP("orvane::TfrmColor", "Default"), Rgb(0, 0, 0), Rgb(255, 255, 0)},
    };
    return swatches;
}

// The order of the arguments does not matter. Black and white give 1.05 / 0.05 = 21.
double ContrastRatio(qint32 a, qint32 b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace orvane
