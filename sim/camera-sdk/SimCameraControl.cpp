/*
 * Turns a text fault specification into settings on the process-wide simulated SDK, and reports
 * its counters and state, for test and setup code. Each setter simply forwards to
 * SimCameraSystem::instance(). applyFaultSpec walks the name/value pairs that SimFaults::parse
 * yields and sets the matching fault. After a bad entry it keeps going, so the valid entries are
 * still applied and only the first problem is reported.
 */
#include "SimCameraControl.h"

#include "SimCameraSystem.h"
#include "SimFaults.h"
#include "camera_sdk.h"

#include <map>

namespace {
SimCameraSystem &sys() { return SimCameraSystem::instance(); }

// Parameter names accepted by "unavailable-param=NAME".
const std::map<QString, uint32_t> &parameterNames()
{
    // Built once, on first use. The keys are upper case and the lookup upper-cases the value, so
    // "unavailable-param=param_temp" matches PARAM_TEMP.
    static const std::map<QString, uint32_t> names = {
        {"PARAM_HEAD_SER_NUM_ALPHA", PARAM_HEAD_SER_NUM_ALPHA}, {"PARAM_DD_VERSION", PARAM_DD_VERSION},
        {"PARAM_CHIP_NAME", PARAM_CHIP_NAME}, {"PARAM_CAM_FW_VERSION", PARAM_CAM_FW_VERSION},
        {"PARAM_FRAME_CAPABLE", PARAM_FRAME_CAPABLE}, {"PARAM_PMODE", PARAM_PMODE},
        {"PARAM_READOUT_PORT", PARAM_READOUT_PORT}, {"PARAM_SPDTAB_INDEX", PARAM_SPDTAB_INDEX},
        {"PARAM_PIX_TIME", PARAM_PIX_TIME}, {"PARAM_BIT_DEPTH", PARAM_BIT_DEPTH},
        {"PARAM_GAIN_INDEX", PARAM_GAIN_INDEX}, {"PARAM_SER_SIZE", PARAM_SER_SIZE},
        {"PARAM_PAR_SIZE", PARAM_PAR_SIZE}, {"PARAM_CLEAR_CYCLES", PARAM_CLEAR_CYCLES},
        {"PARAM_CLEAR_MODE", PARAM_CLEAR_MODE}, {"PARAM_TEMP", PARAM_TEMP},
        {"PARAM_TEMP_SETPOINT", PARAM_TEMP_SETPOINT}, {"PARAM_PP_INDEX", PARAM_PP_INDEX},
        {"PARAM_PP_FEAT_NAME", PARAM_PP_FEAT_NAME}, {"PARAM_PP_PARAM_INDEX", PARAM_PP_PARAM_INDEX},
        {"PARAM_PP_PARAM_NAME", PARAM_PP_PARAM_NAME}, {"PARAM_PP_PARAM", PARAM_PP_PARAM},
    };
    return names;
}
} // namespace

VirtualCabinet &SimCameraControl::cabinet() { return sys().cabinet(); }
void SimCameraControl::resetFaults() { sys().resetFaults(); }
void SimCameraControl::setNoCamera(bool noCamera) { sys().setNoCamera(noCamera); }
void SimCameraControl::setCameraStopsAnswering(bool stops) { sys().setStopsAnswering(stops); }
// Takes an absolute simulated time; applyFaultSpec turns a relative delay into one by adding the
// current clock.
void SimCameraControl::setCameraStopsAnsweringAt(double simMs) { sys().setStopsAnsweringAt(simMs); }
void SimCameraControl::setParameterAvailable(uint32_t paramId, bool available)
{
    sys().setParameterAvailable(paramId, available);
}
void SimCameraControl::setFramesNeverArrive(int count) { sys().setFramesNeverArrive(count); }
void SimCameraControl::setDoorOpensDuringExposure(bool opens) { sys().setDoorOpensDuringExposure(opens); }

bool SimCameraControl::applyFaultSpec(const QString &spec, QString *error)
{
    // Controller faults in the same text belong to the controller board; they are skipped here.
    static const QStringList controllerFaults = {"controller-unplugged", "reply-delay", "reply-missing"};
    bool ok = true;
    // Only the first failure writes its message: after it, ok is false and later texts are
    // dropped. A null error pointer just suppresses the text.
    auto bad = [&](const QString &text) {
        if (ok && error)
            *error = text;
        ok = false;
    };
    for (const auto &fault : SimFaults::parse(spec)) {
        const QString &name = fault.first;
        const QString &value = fault.second;
        // Stays true for branches that parse nothing, and for an empty frame count, so those
        // entries are not rejected.
        bool numberOk = true;
        if (name == "no-camera") {
            setNoCamera(true);
        } else if (name == "camera-stops-answering") {
            if (value.isEmpty())
                setCameraStopsAnswering(true);
            else {
                // Example: with the clock at 1000 ms, "camera-stops-answering=250" makes the
                // camera stop at 1250 ms. A negative or non-numeric value is reported instead.
                const double at = value.toDouble(&numberOk);
                if (numberOk && at >= 0)
                    setCameraStopsAnsweringAt(cabinet().clock().nowMsExact() + at);
                else
                    bad(QString("fault \"%1\": \"%2\" is not a time in ms").arg(name, value));
            }
        } else if (name == "unavailable-param") {
            auto it = parameterNames().find(value.toUpper());
            if (it == parameterNames().end())
                bad(QString("fault \"%1\": unknown parameter \"%2\"").arg(name, value));
            else
                setParameterAvailable(it->second, false);
        } else if (name == "frame-never-arrives") {
            // An empty value gives -1, which takeFrameLoss treats as every frame lost; a count n
            // loses only the next n frames. Example: "frame-never-arrives=3" loses three frames.
            // Values below -1 are rejected.
            const int count = value.isEmpty() ? -1 : value.toInt(&numberOk);
            if (numberOk && count >= -1)
                setFramesNeverArrive(count);
            else
                bad(QString("fault \"%1\": \"%2\" is not a frame count").arg(name, value));
        } else if (name == "door-opens-during-exposure") {
            setDoorOpensDuringExposure(true);
        } else if (!controllerFaults.contains(name)) {
            bad(QString("unknown fault \"%1\"").arg(name));
        }
    }
    // False if any entry failed, although the valid entries have already taken effect.
    return ok;
}

SimCameraControl::Counters SimCameraControl::counters()
{
    // The three counters are separate atomics read one after another, so a snapshot taken during
    // an acquisition can mix moments.
    Counters c;
    c.framesCompleted = sys().framesCompleted;
    c.callbacks = sys().callbacks;
    c.framesLost = sys().framesLost;
    return c;
}

bool SimCameraControl::sdkInitialized() { return sys().initialized(); }
int SimCameraControl::openCameraCount() { return sys().openCount(); }
