#pragma once
// Book colours (32-bit values, red in the lowest byte, system colours by
// index when the top byte is FF) as Qt colours.

#include "core/convert.h"

#include <QColor>

class QPalette;

QColor toQColor(palomith::Colour colour, const QPalette& palette);
