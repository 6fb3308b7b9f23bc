#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace pixmend {

// Side of a toolbar pictogram, in pixels.
inline constexpr int kToolbarIconSize = 24;

// The pictogram of a toolbar button or mini button, by the button's objectName: a 24 x 24 picture
// drawn in dark grey with one accent colour on a transparent ground. A name without a pictogram
// gives a plain framed square.
QIcon ToolbarIcon(const QString& objectName);

// Every name that has a pictogram of its own, in toolbar order.
const QStringList& ToolbarIconNames();

}  // namespace pixmend
