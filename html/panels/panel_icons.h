#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>

namespace html {

// Side of a toolbar glyph, in pixels.
inline constexpr int kGlyphSize = 16;

// The glyph of a toolbar button, by the button's objectName, drawn on a transparent ground. A name
// without a glyph of its own gives a plain framed square.
QPixmap ToolbarGlyph(const QString& objectName);
QIcon ToolbarIcon(const QString& objectName);

// The bar a colour button draws under its glyph: the glyph rectangle moved right by
// imageOffset.x() + extraX and down by imageOffset.y(), its top set to its bottom minus 3 and its
// right edge moved 2 pixels left.
QRect ColorBarRect(const QRect& glyph, QPoint imageOffset, int extraX);

// A colour button's picture: its glyph with the bar filled in color, or without a bar when color
// is invalid (no colour).
QIcon ColorButtonIcon(const QString& objectName, const QColor& color, int extraX);

}  // namespace html
