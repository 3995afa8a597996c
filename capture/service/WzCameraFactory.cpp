/*
 * Creates the camera through an injectable maker held in a function-local static. It falls back to
 * WzPvCamera when no maker is set or the maker returns null.
 */
#include "WzCameraFactory.h"

#include "WzPvCamera.h"

namespace WzCameraFactory {

namespace {
Maker &maker()
{
    static Maker m;
    return m;
}
} // namespace

WzAbstractCamera *create(QObject *parent)
{
    if (maker()) {
        if (WzAbstractCamera *camera = maker()(parent))
            return camera;
    }
    return new WzPvCamera(parent);
}

void setMaker(Maker m) { maker() = std::move(m); }

} // namespace WzCameraFactory
