#pragma once
// Where the capture service gets its camera: the SDK camera in the program, a camera that tests
// inject in its place. GUI thread only.
#include <functional>

class QObject;
class WzAbstractCamera;

namespace WzCameraFactory {

using Maker = std::function<WzAbstractCamera *(QObject *parent)>;

// A new camera with the given parent: the injected maker's when one is set, else the SDK camera.
WzAbstractCamera *create(QObject *parent);

// Replaces the maker (an empty function restores the SDK camera).
void setMaker(Maker maker);

} // namespace WzCameraFactory
