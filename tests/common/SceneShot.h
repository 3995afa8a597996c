#pragma once
// Test support: a built-in scene of the virtual cabinet photographed as the camera delivers it
// (16-bit, binning 1, best focus, fixed noise seed), for tests that analyse a realistic gel.
#include "ImageBuffer.h"
#include "SimOptics.h"
#include "SimRenderer.h"
#include "SimScene.h"

#include <QString>

#include <memory>

namespace SceneShot {

// The scene, or null when it cannot be loaded (the reason in *error).
inline std::shared_ptr<SimScene> load(const QString &id, QString *error = nullptr)
{
    auto scene = std::make_shared<SimScene>();
    QString why;
    if (!SimScene::loadBuiltin(id, scene.get(), &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return scene;
}

inline bool capture(const std::shared_ptr<SimScene> &scene, SimLight light, double ms, ImageBuffer &image)
{
    SimRenderer renderer;
    renderer.setScene(scene);
    SimFrameRequest request;
    SimSegment segment;
    segment.state.light = light;
    segment.state.filter = 0;
    segment.state.aperture = 6;
    segment.state.focusPosition = SimOptics::bestFocusForFloor(0);
    segment.durationMs = ms;
    request.segments = {segment};
    for (int i = 0; i < SimGeometry::kFilterCount; ++i)
        request.filterNm[i] = SimOptics::defaultFilterNm(i);
    request.seed = 3;
    if (!image.allocate(uint32_t(request.outWidth()), uint32_t(request.outHeight()), 16))
        return false;
    return renderer.render(request, image.data16, size_t(image.width) * image.height);
}

} // namespace SceneShot
