/*
 * Turns host command frames into cabinet actions, and cabinet events into reply frames.
 * handleFrame checks the header, trailer and length field, splits out group, command and payload,
 * and passes them to one handler per group. Each handler calls the cabinet and sets accepted only
 * for a command it knows, so every frame is counted exactly once as accepted or rejected. Motor
 * commands do not answer at once: framesForEvents later turns the cabinet's completion events into
 * their replies. Every frame is built by frameWithLength.
 */
#include "VirtualControllerBoard.h"

#include <algorithm>

namespace {
constexpr uint8_t kLens = 0x01, kFilter = 0x02, kLights = 0x03, kMain = 0x0A;

// Completion reply whose single data byte is 0x01, e.g. 5A A5 00 03 01 51 01 AA BB.
SimFrame done(uint8_t group, uint8_t command)
{
    return VirtualControllerBoard::frame(group, command, {0x01});
}
} // namespace

VirtualControllerBoard::VirtualControllerBoard(VirtualCabinet &cabinet) : m_cabinet(cabinet) {}

SimFrame VirtualControllerBoard::frame(uint8_t group, uint8_t command, const std::vector<uint8_t> &data)
{
    // The length field counts group and command plus data, so one data byte gives 00 03.
    return frameWithLength(static_cast<uint16_t>(data.size() + 2), group, command, data);
}

SimFrame VirtualControllerBoard::frameWithLength(uint16_t length, uint8_t group, uint8_t command,
                                                 const std::vector<uint8_t> &data)
{
    SimFrame f;
    f.reserve(data.size() + 8);
    for (uint8_t b : {uint8_t(0x5A), uint8_t(0xA5), uint8_t(length >> 8), uint8_t(length & 0xff), group, command})
        f.push_back(b);
    for (uint8_t b : data)
        f.push_back(b);
    f.push_back(0xAA);
    f.push_back(0xBB);
    return f;
}

double VirtualControllerBoard::lensStepsPerSecond(int targetSpeed)
{
    // A speed of 59 gives full speed and 118 gives half. Values of 0 or below act as 1, which
    // gives 59 times full speed instead of dividing by zero.
    return VirtualCabinet::kLensStepsPerSecond * 59.0 / std::max(1, targetSpeed);
}

VirtualControllerBoard::Result VirtualControllerBoard::handleFrame(const uint8_t *data, int length)
{
    Result r;
    // Header, trailer and a length field that fits: the motor frames of the main board carry
    // more data bytes than their length field counts, so only "not more than present" is checked.
    if (!data || length < 8 || data[0] != 0x5A || data[1] != 0xA5 || data[length - 2] != 0xAA
        || data[length - 1] != 0xBB) {
        ++m_rejected;
        return r;
    }
    const int declared = (data[2] << 8) | data[3];
    // The smallest declared length is 2 (group and command only), and the largest is the frame
    // size minus its 6 fixed bytes. The payload below is cut from the bytes actually present, not
    // from the declared length, so extra motor bytes still reach the handlers.
    if (declared < 2 || declared > length - 6) {
        ++m_rejected;
        return r;
    }
    const uint8_t group = data[4], command = data[5];
    const std::vector<uint8_t> payload(data + 6, data + length - 2);
    switch (group) {
    case kLens: r = lens(command, payload); break;
    case kFilter: r = filterWheel(command); break;
    case kLights: r = lights(command, payload); break;
    case kMain: r = mainBoard(command, payload); break;
    // An unknown group leaves accepted false, so it is counted as rejected.
    default: break;
    }
    if (r.accepted)
        ++m_accepted;
    else
        ++m_rejected;
    return r;
}

VirtualControllerBoard::Result VirtualControllerBoard::lens(uint8_t command, const std::vector<uint8_t> &d)
{
    Result r;
    if (command >= 0x51 && command <= 0x57) {
        // 0x57 gives aperture 0 and 0x51 gives 6; the reply is sent at once.
        m_cabinet.setAperture(0x57 - command);
        r.replies.push_back(done(kLens, command));
    } else if (command >= 0x71 && command <= 0x77) {
        // 0x77 selects preset 0. No reply is sent here: the LensDone event carries the command as
        // its tag and answers when the move ends.
        m_cabinet.lensMoveTo(m_cabinet.focusPreset(0x77 - command), VirtualCabinet::kLensStepsPerSecond, command, true);
    } else if (command == 0x62 || command == 0x65) {
        // A payload that is too short returns unaccepted, so the command is counted as rejected
        // and the cabinet is not touched.
        if (d.size() < 2)
            return r;
        const int steps = (d[0] << 8) | d[1];
        m_cabinet.lensMove(command == 0x65 ? 1 : -1, steps, VirtualCabinet::kLensStepsPerSecond, command, true);
    } else if (command == 0x63 || command == 0x64) {
        if (d.size() < 8)
            return r;
        // Three-byte big-endian count, then a speed byte in d[3]. Bytes 4 to 6 are not read, and
        // the move replies only when d[7] is 0.
        const int steps = (d[0] << 16) | (d[1] << 8) | d[2];
        const bool reply = d[7] == 0;
        m_cabinet.lensMove(command == 0x64 ? 1 : -1, steps, lensStepsPerSecond(d[3]), command, reply);
    } else if (command == 0x67) {
        m_cabinet.lensStop();
        r.replies.push_back(frame(kLens, 0x67, {}));
    } else if (command == 0xE3) {
        const auto v = m_cabinet.lensFirmware();
        r.replies.push_back(frame(kLens, 0xE3, {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])}));
    } else {
        return r;
    }
    r.accepted = true;
    return r;
}

VirtualControllerBoard::Result VirtualControllerBoard::filterWheel(uint8_t command)
{
    Result r;
    if (command < 0x6C || command > 0x73)
        return r;
    // 0x6C selects filter 0 and 0x73 selects filter 7.
    m_cabinet.setFilter(command - 0x6C);
    r.replies.push_back(done(kFilter, command));
    r.accepted = true;
    return r;
}

VirtualControllerBoard::Result VirtualControllerBoard::lights(uint8_t command, const std::vector<uint8_t> &d)
{
    Result r;
    SimLight light;
    bool replies = true;
    switch (command) {
    case 0x68: light = SimLight::WhiteUp; break;
    case 0x67: light = SimLight::WhiteDown; break;
    case 0x6B: light = SimLight::UvPenetrate; break;
    case 0x8B: light = SimLight::UvPenetrateForce; break;
    case 0x75: light = SimLight::Off; break;
    case 0x7A: light = SimLight::Red; replies = false; break;
    case 0x79: light = SimLight::Green; replies = false; break;
    case 0x78: light = SimLight::Blue; replies = false; break;
    case 0x76: light = SimLight::UvReflex1; replies = false; break;
    case 0x74: light = SimLight::UvReflex2; replies = false; break;
    default: return r;
    }
    m_cabinet.setLight(light);
    if (replies)
        r.replies.push_back(frame(kLights, command, {d.size() > 0 ? d[0] : uint8_t(0), d.size() > 1 ? d[1] : uint8_t(0), 0x00}));
    r.accepted = true;
    return r;
}

VirtualControllerBoard::Result VirtualControllerBoard::mainBoard(uint8_t command, const std::vector<uint8_t> &d)
{
    Result r;
    switch (command) {
    case 0x90:
    case 0x91:
        // The drawer reply comes later from the DrawerDone event.
        m_cabinet.drawerMoveTo(command == 0x90 ? 1.0 : 0.0, command);
        break;
    case 0x92:
    case 0x93:
        if (d.size() < 3)
            return r;
        // The count is little-endian from d[1] and d[2], and d[0] is not read. For example, d =
        // {x, 0x10, 0x02} moves 528.
        m_cabinet.floorMove(command == 0x93 ? 1 : -1, d[1] | (d[2] << 8), command);
        break;
    case 0x97:
        m_cabinet.stopSampleMotors();
        r.replies.push_back(frame(kMain, 0x97, {}));
        break;
    case 0xA1:
        // No reply is sent; the backend acts on reconnect.
        r.reconnect = true;
        break;
    case 0xA2: {
        // Negative uptime is clamped to 0. For example, 61250 ms gives 122 half seconds.
        const uint32_t halfSeconds = static_cast<uint32_t>(std::max<int64_t>(0, m_cabinet.powerOnMs() / 500));
        r.replies.push_back(frame(kMain, 0xA2, {uint8_t(halfSeconds >> 24), uint8_t(halfSeconds >> 16),
                                                uint8_t(halfSeconds >> 8), uint8_t(halfSeconds)}));
        break;
    }
    case 0xE3: {
        const auto v = m_cabinet.mainFirmware();
        r.replies.push_back(frame(kMain, 0xE3, {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])}));
        break;
    }
    default:
        return r;
    }
    r.accepted = true;
    return r;
}

std::vector<SimFrame> VirtualControllerBoard::framesForEvents(const std::vector<CabinetEvent> &events,
                                                              std::vector<bool> *commandReply)
{
    std::vector<SimFrame> frames;
    auto add = [&](SimFrame f, bool isReply) {
        frames.push_back(std::move(f));
        if (commandReply)
            commandReply->push_back(isReply);
    };
    for (const CabinetEvent &e : events) {
        const uint8_t tag = static_cast<uint8_t>(e.tag);
        switch (e.type) {
        case CabinetEvent::Type::DoorOpened: add(frame(kMain, 0xA8, {0x7F, 0x7B, 0x00}), false); break;
        case CabinetEvent::Type::DoorClosed: add(frame(kMain, 0xA8, {0x6F, 0x6B, 0x00}), false); break;
        case CabinetEvent::Type::LensDone:
            // Lens moves sent with the no-reply flag end silently.
            if (e.reply)
                add(done(kLens, tag), true);
            break;
        case CabinetEvent::Type::LensEndStop: add(frame(kLens, tag, {}), true); break;
        case CabinetEvent::Type::FloorDone:
        case CabinetEvent::Type::DrawerDone: add(done(kMain, tag), true); break;
        }
    }
    return frames;
}
