#pragma once
// Failure injection written as text, for demonstrations: NIVO_SIM_FAULTS or a scene's "faults",
// a comma-separated list of names with optional values, e.g.
//   "camera-stops-answering=60000,reply-delay=1500,unavailable-param=PARAM_TEMP"
// Names the simulator knows (each library reads its own):
//   camera:     no-camera, camera-stops-answering[=after ms], unavailable-param=NAME (repeatable),
//               frame-never-arrives[=count], door-opens-during-exposure
//   controller: controller-unplugged, reply-delay=ms, reply-missing[=count]
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace SimFaults {
// The (name, value) pairs in order; names are trimmed and lower case, a missing value is "".
std::vector<std::pair<QString, QString>> parse(const QString &text);
} // namespace SimFaults
