#pragma once
// The cabinet's controller board as a protocol machine: it takes command frames
// (5A A5, 16-bit length, group, command, data, AA BB), applies them to the cabinet and answers
// with reply frames; cabinet events (a motor arriving, the door) become event frames.
//
// Groups: 0x01 lens (aperture 51..57, focus presets 71..77, moves 62/65 with a two-byte count,
// moves 63/64 with a three-byte count, speeds and a no-reply flag, stop 67, firmware E3),
// 0x02 filter wheel (6C..73), 0x03 lights (67 68 6B 8B 7A 79 78 76 74, all off 75),
// 0x0A main board (drawer 90/91, floor 92/93, stop 97, power-on tick A2, reconnect A1,
// firmware E3; door events A8). Replies:
//   counted move or positioning done   5A A5 00 03 gg cc 01 AA BB
//   lens end stop reached              5A A5 00 02 01 cc AA BB
//   lens stopped                       5A A5 00 02 01 67 AA BB
//   light switched (67 68 6B 8B 75)    5A A5 00 05 03 cc d1 d2 00 AA BB (the command's data echoed)
//   firmware                           5A A5 00 05 gg E3 a b c AA BB (version a.b.c, date 2000+a-b-c)
//   power-on tick                      5A A5 00 06 0A A2 t3 t2 t1 t0 AA BB (half seconds, big-endian)
//   door opened / closed               5A A5 00 05 0A A8 7F 7B 00 AA BB / ... 6F 6B 00 ...
// The lights 7A 79 78 76 74 switch without replying. A frame that does not parse, or a command
// the board does not know, is ignored (and counted).
// Not thread-safe: the backend serialises calls.
#include "VirtualCabinet.h"

#include <cstdint>
#include <vector>

using SimFrame = std::vector<uint8_t>;

class VirtualControllerBoard {
public:
    // What one command frame produced.
    struct Result {
        bool accepted = false;
        bool reconnect = false;      // the host reset the link: pending output is dropped
        std::vector<SimFrame> replies;
    };

    explicit VirtualControllerBoard(VirtualCabinet &cabinet);

    Result handleFrame(const uint8_t *data, int length);
    // Frames for cabinet events; `commandReply` tells for each whether it answers a command
    // (motor endings) or is spontaneous (door).
    std::vector<SimFrame> framesForEvents(const std::vector<CabinetEvent> &events, std::vector<bool> *commandReply);

    static SimFrame frame(uint8_t group, uint8_t command, const std::vector<uint8_t> &data);
    static SimFrame frameWithLength(uint16_t length, uint8_t group, uint8_t command, const std::vector<uint8_t> &data);

    int acceptedFrames() const { return m_accepted; }
    int rejectedFrames() const { return m_rejected; }

    // The lens speed for a speed parameter of the 63/64 moves (smaller = faster; 59 = full speed).
    static double lensStepsPerSecond(int targetSpeed);

private:
    Result lens(uint8_t command, const std::vector<uint8_t> &data);
    Result filterWheel(uint8_t command);
    Result lights(uint8_t command, const std::vector<uint8_t> &data);
    Result mainBoard(uint8_t command, const std::vector<uint8_t> &data);

    VirtualCabinet &m_cabinet;
    int m_accepted = 0;
    int m_rejected = 0;
};
