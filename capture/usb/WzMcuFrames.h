#pragma once
// The controller board's byte frames as pure functions: which frame each device operation sends
// and what a received line means. Frames are written as comma-separated hex bytes, exactly as the
// instrument object queues them after "send_data,<open id>,".
//
// Frame layout (both directions): 5A A5, a 16-bit big-endian length (group byte to last data
// byte), group (01 lens, 02 filter wheel, 03 lights, 0A main board), command, data, AA BB.
#include <QString>
#include <QStringList>

namespace WzMcuFrames {

// The one frame that turns off whichever light is on (lights are exclusive on the board).
QString lightOffFrame();
QString defaultUvReflex1Frame();
QString defaultUvReflex2Frame();

// Switch-on frame of a light type; empty for a type the board has no frame for.
QString lightOnFrame(const QString &lightType, const QString &uvReflex1Frame, const QString &uvReflex2Frame);
// Lights the board does not confirm: a timer confirms them instead.
bool needsVirtualReply(const QString &lightType);
// Whether the board answers the switch with a frame of its own (every "off", and "on" for the
// white, blue transmitted and UV transmitted lights), so that a missing answer can be noticed.
bool boardConfirms(const QString &lightType, bool on);
// Lights that must go off when the door opens.
bool offWhenDoorOpens(const QString &lightType);

// Frames of the indexed operations (aperture and focus preset: group 01, 7 positions; filter:
// group 02, 8 positions); empty for a negative index. Larger indexes wrap.
QString apertureFrame(int index);
QString focusPresetFrame(int index);
QString filterFrame(int index);

// Counted focus moves (group 01): 0x65 far, 0x62 near; step clamped to 0..65535, high byte first.
constexpr int kFocusFar = 0x65;
constexpr int kFocusNear = 0x62;
QString focusStepFrame(int command, int step);
QString focusStopFrame();
QString powerOnTickFrame();

// Sample drawer: 0 in, 1 out, -1 stop; empty for anything else.
QString drawerFrame(int index);

// Sample floor from the current to the requested position (0..3, -10 stops the motor). Floors lie
// at 0, 464, 682 and 744 steps; floor 0 is reached by driving down to the end stop, which also
// works from an unknown position. Empty when there is nothing to send.
constexpr int kFloorStop = -10;
constexpr int kFloorUnknown = -10; // after a stop the floor is somewhere between two positions
QString floorFrame(int current, int requested);
// Position recorded after a request: the target when a frame moved there (or the stop), the old
// position when nothing was sent.
int floorAfter(int current, int requested);

// What a "data_received" line means.
enum class Received {
    None,
    WhiteDownOn, // 0x67 reply; also confirms blue transmitted light, which shares the frame
    WhiteUpOn,
    UvPenetrateOn,
    LightOff,
    DoorOpened,
    DoorClosed,
    PowerOnTick,
};
Received classify(const QString &line);
// The light a light answer of the board speaks of, given the light type it is read against (the
// switch it may answer, or the latest one): the blue transmitted lights share the white_down
// answer, and "off" names no light of its own. Empty for a line that is no light answer.
QString answeredLight(Received received, const QString &lightType);
// Power-on tick in the board's unit (two per second) halved; false unless the line has 13 fields
// and its four data fields are hex bytes.
bool powerOnTick(const QString &line, int *tick);

// Option "vid_pid": hex ids, vendor and product alternating. The decimal list for "enum_devices";
// false (and the default pair) when the text is not an even, non-empty list of 16-bit hex ids.
QString defaultVidPid();
bool vidPidFilter(const QString &option, QString *decimalList);

} // namespace WzMcuFrames
