#pragma once
// The program's window icon, drawn per size on first use rather than all
// sizes up front. It shows the same pixmaps as AppIcon::icon().

#include <QIcon>

namespace app {

QIcon emblemIcon();

} // namespace app
