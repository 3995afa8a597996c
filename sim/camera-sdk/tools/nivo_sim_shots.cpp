// nivo-sim-shots [folder] [binning]: photographs every scene of the virtual cabinet through the
// simulated camera SDK, as the capture program would, under the lights a user takes it with:
// every scene under white light, then a stain that UV excites under UV, a chemiluminescent blot
// in the dark, the fluorescence scene under each excitation.
// Writes a 16-bit TIFF and an 8-bit PNG preview (stretched between the 0.1 % and 99.9 % levels)
// of each frame, and contact_sheet.png with every preview labelled, so a person can look at
// what the simulator shows.
#include "SimCameraControl.h"
#include "WzTiffWriter.h"
#include "camera_sdk.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One photograph of a scene: the suffix of its file names, the light to switch on and the filter
// position passed to setFilter.
struct Shot {
    const char *name;
    SimLight light;
    int filter;
};

// Prints the failed step with the SDK's last error code and its text, and always returns false, so
// callers can write `call || fail(...)`.
bool fail(const char *step)
{
    char msg[PL_ERROR_MSG_LEN];
    const int16_t code = pl_error_code();
    pl_error_message(code, msg);
    std::fprintf(stderr, "%s failed, Error code: %d, Error message: %s\n", step, code, msg);
    return false;
}

bool capture(int16_t h, int bin, uint32_t exposureMs, std::vector<uint16_t> *frame)
{
    // The whole 2688 x 2200 sensor (last pixels inclusive), binned `bin` times both ways; at bin 4
    // the frame is 672 x 550 pixels.
    const pl_region region{0, 2687, uint16_t(bin), 0, 2199, uint16_t(bin)};
    uint32_t bytes = 0;
    if (!pl_exp_setup_seq(h, 1, 1, &region, PL_EXPOSE_TIMED, exposureMs, &bytes))
        return fail("pl_exp_setup_seq");
    // The SDK writes straight into this vector, so it must hold bytes / 2 sixteen-bit pixels
    // before the start.
    frame->assign(bytes / 2, 0);
    if (!pl_exp_start_seq(h, frame->data()))
        return fail("pl_exp_start_seq");
    int16_t status = PL_STATUS_EXPOSING;
    uint32_t arrived = 0;
    // Under the stepped clock that main selects, simulated time moves only through this loop's
    // advance calls, so the loop drives the exposure to completion.
    while (status != PL_STATUS_COMPLETE) {
        if (!pl_exp_check_status(h, &status, &arrived) || status == PL_STATUS_FAILED)
            return fail("pl_exp_check_status");
        // While exposing, each step is a quarter of the exposure plus one (100 ms gives 26 ms
        // steps, 1 ms gives 1 ms), so a frame takes about four polls; readout advances 10 ms per
        // poll.
        if (status == PL_STATUS_EXPOSING)
            SimCameraControl::cabinet().clock().advance(std::max<int64_t>(1, exposureMs / 4 + 1));
        else
            SimCameraControl::cabinet().clock().advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closes the sequence; a failure there is printed and the capture returns false.
    return pl_exp_finish_seq(h, frame->data(), 0) || fail("pl_exp_finish_seq");
}

// Takes the values by copy so nth_element can reorder them; returns the value at rank fraction *
// size, e.g. rank 999 of 1000 values for 0.999.
uint16_t level(std::vector<uint16_t> values, double fraction)
{
    // The min keeps fraction 1.0 at the last index; the vector must not be empty.
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[k];
}

bool writeTiff(const QString &path, const std::vector<uint16_t> &frame, int w, int h, double exposureMs)
{
    ImageBuffer image;
    // A frame with fewer than w * h pixels is refused, so the memcpy never reads past it.
    if (!image.allocate(uint32_t(w), uint32_t(h), 16) || frame.size() < static_cast<size_t>(w) * h)
        return false;
    std::memcpy(image.data16, frame.data(), static_cast<size_t>(w) * h * sizeof(uint16_t));
    image.exposureMs = static_cast<uint32_t>(exposureMs);
    return WzTiffWriter::writeTiff(image, path);
}

QImage preview(const std::vector<uint16_t> &frame, int w, int h)
{
    // lo and hi are the 0.1 % and 99.9 % levels; hi stays at least lo + 1 so the division below
    // never divides by zero: a flat frame of 500 gives lo 500 and hi 501.
    const int lo = level(frame, 0.001), hi = std::max(lo + 1, int(level(frame, 0.999)));
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        // Each pixel maps linearly between lo and hi: with lo 1000 and hi 3550, 2275 becomes 1275
        // * 255 / 2550 = 127, and values outside the range clamp to 0 or 255.
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<uchar>(std::clamp((frame[static_cast<size_t>(y) * w + x] - lo) * 255 / (hi - lo), 0, 255));
    }
    return image;
}

struct Sheet {
    QImage image;
    QString label;
};

// All previews in rows of four, each under its label.
bool writeContactSheet(const QString &path, const std::vector<Sheet> &shots)
{
    if (shots.empty())
        return false;
    const int columns = 4, thumbW = 480, margin = 8, labelH = 26;
    // Every thumbnail takes the first preview's aspect ratio: a 2688 x 2200 frame gives a height
    // of 480 * 2200 / 2688 = 392; the max guards a zero width.
    const int thumbH = thumbW * shots.front().image.height() / std::max(1, shots.front().image.width());
    // Rounds up, so 9 previews need 3 rows.
    const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
    QImage sheet(margin + columns * (thumbW + margin), margin + rows * (labelH + thumbH + margin), QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter p(&sheet);
    QFont font("Liberation Sans");
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < shots.size(); ++i) {
        // Preview i goes to column i % 4 of row i / 4; preview 5 sits in column 1 of row 1.
        const int x = margin + static_cast<int>(i % columns) * (thumbW + margin);
        const int y = margin + static_cast<int>(i / columns) * (labelH + thumbH + margin);
        p.drawText(QRect(x, y, thumbW, labelH), Qt::AlignLeft | Qt::AlignVCenter, shots[i].label);
        p.drawImage(QRect(x, y + labelH, thumbW, thumbH), shots[i].image);
    }
    p.end();
    return sheet.save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing the contact sheet's labels needs a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args[1] : QDir::current().filePath("sim-shots");
    // Binning is clamped to 1..8, the range the SDK accepts; a text that is not a number reads as
    // 0 and becomes 1.
    const int bin = args.size() > 2 ? std::clamp(args[2].toInt(), 1, 8) : 1;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "Cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }

    VirtualCabinet &cabinet = SimCameraControl::cabinet();
    // The stepped clock mode means this program moves simulated time itself with clock().advance.
    cabinet.reset(true, VirtualClock::Mode::Stepped);
    cabinet.setSensorSetPoint(-30);
    // Ten simulated minutes after the -30 set-point let the sensor cool before the first frame.
    cabinet.clock().advance(600000); // cooled down
    if (!pl_pvcam_init())
        return fail("pl_pvcam_init") ? 0 : 1;
    char name[PL_CAM_NAME_LEN];
    int16_t h = -1;
    if (!pl_cam_get_name(0, name) || !pl_cam_open(name, &h, PL_OPEN_EXCLUSIVE))
        return fail("pl_cam_open") ? 0 : 1;
    // Speed index 1, gain index 2 and the value 1 for the selected post-processing parameter; the
    // results are not checked, so a camera that refuses them is still photographed.
    int16_t slow = 1, gain = 2;
    uint32_t defects = 1;
    pl_set_param(h, PARAM_SPDTAB_INDEX, &slow);
    pl_set_param(h, PARAM_GAIN_INDEX, &gain);
    pl_set_param(h, PARAM_PP_PARAM, &defects);

    int written = 0;
    std::vector<Sheet> sheet;
    // A scene that fails to load is reported and skipped, and the other scenes are still
    // photographed.
    for (const QString &id : SimScene::builtinIds()) {
        QString error;
        if (!cabinet.loadScene(id, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            continue;
        }
        // Scenes whose id contains "gel" are lit from below with WhiteDown, the rest from above
        // with WhiteUp.
        const bool gel = id.contains("gel");
        std::vector<Shot> shots = {{"white", gel ? SimLight::WhiteDown : SimLight::WhiteUp, 0}};
        bool uvStain = false, chemi = false;
        // A UV shot is added if any fluorescent channel is excited by UvPenetrate, and a dark shot
        // if any channel is chemiluminescent.
        for (const SimChannel &ch : cabinet.scene()->channels) {
            uvStain = uvStain || (ch.kind == SimChannel::Kind::Fluorescent && ch.excitation[int(SimLight::UvPenetrate)] > 0);
            chemi = chemi || ch.kind == SimChannel::Kind::Chemiluminescent;
        }
        // fluor_3colour gets one shot per coloured light, each with its own filter position, in
        // place of the UV and chemi shots.
        if (id == "fluor_3colour") {
            shots.push_back({"red", SimLight::Red, 1});
            shots.push_back({"green", SimLight::Green, 3});
            shots.push_back({"blue", SimLight::Blue, 2});
        } else {
            if (uvStain)
                shots.push_back({"uv", SimLight::UvPenetrate, 0});
            if (chemi)
                shots.push_back({"chemi", SimLight::Off, 0});
        }
        // Moves the lens to the scene's best focus, then lets 5 simulated seconds pass before the
        // first shot.
        cabinet.lensMoveTo(cabinet.bestFocusPosition(), VirtualCabinet::kLensStepsPerSecond, 0, false);
        cabinet.clock().advance(5000);
        for (const Shot &shot : shots) {
            cabinet.setLight(shot.light);
            cabinet.setFilter(shot.filter);
            // The white plate below is shot with the aperture closed, as the protein plan does.
            cabinet.setAperture(shot.light == SimLight::WhiteDown ? 0 : 6);
            // Exposure from test frames at binning 4: the brightest detail at about 40 000 levels
            // (a test frame past 50 000 may be clipped at the full well: taken again ten times
            // shorter, and at 1 ms again without binning).
            std::vector<uint16_t> frame;
            double testMs = 100;
            int testBin = 4;
            double top = 0;
            // At most four test frames are ever taken: 100 ms at bin 4, clipped, gives 10 ms, then
            // 1 ms, then 1 ms at bin 1, which is accepted whatever its level.
            for (int attempt = 0; attempt < 5; ++attempt) {
                if (!capture(h, testBin, static_cast<uint32_t>(testMs), &frame))
                    return 1;
                // The 99.95 % level minus 30, kept at least 1 so the scaling below never divides
                // by zero.
                top = std::max(1.0, level(frame, 0.9995) - 30.0);
                if (top < 50000 || (testMs <= 1 && testBin == 1))
                    break;
                if (testMs <= 1)
                    testBin = 1;
                else
                    testMs = std::max(1.0, testMs / 10);
            }
            // Binning b sums b * b pixels, so the time scales by testBin^2 / bin^2: 100 ms at bin
            // 4 giving top 10 000 becomes 100 * 4 * 16 / 1 = 6400 ms at bin 1; clamped to 1 ms ..
            // 30 minutes.
            const double ms = std::clamp(testMs * (40000.0 / top) * testBin * testBin / (bin * bin), 1.0, 1800000.0);
            if (!capture(h, bin, static_cast<uint32_t>(ms), &frame))
                return 1;
            // Integer divisions, matching the frame size the SDK reports for this binning.
            const int w = 2688 / bin, ht = 2200 / bin;
            const QString base = QDir(folder).filePath(QString("%1_%2").arg(id, shot.name));
            const QImage small = preview(frame, w, ht);
            // The first file that cannot be written stops the program with exit code 1.
            if (!writeTiff(base + ".tif", frame, w, ht, ms) || !small.save(base + ".png")) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(base));
                return 1;
            }
            std::printf("%s: %s, %.0f ms\n", qPrintable(base), simLightName(shot.light), ms);
            sheet.push_back({small, QString("%1 - %2, %3 ms").arg(id, simLightName(shot.light)).arg(ms, 0, 'f', 0)});
            ++written;
        }
    }
    // The camera and SDK are released before the contact sheet is drawn, since the sheet needs
    // only the previews.
    pl_cam_close(h);
    pl_pvcam_uninit();
    const QString sheetPath = QDir(folder).filePath("contact_sheet.png");
    if (!writeContactSheet(sheetPath, sheet)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(sheetPath));
        return 1;
    }
    std::printf("%s: %d frames\n", qPrintable(sheetPath), static_cast<int>(sheet.size()));
    // Exit code 0 needs at least one frame written.
    return written > 0 ? 0 : 1;
}
