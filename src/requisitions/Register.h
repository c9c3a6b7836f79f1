#pragma once

namespace requisitions {
void registerWindows();
}
