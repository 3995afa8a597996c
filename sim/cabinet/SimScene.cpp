/*
 * Loads scene descriptions from JSON, from a file path or from the sim_scenes Qt resource, into
 * SimScene values, and provides the geometry helpers that place scene points on the sensor.
 * parse() walks the document from the top down with one Reader, which records only the first
 * problem as a path such as lanes[2].bands[0].y. Later reads still return fallbacks but cannot
 * replace that message, and the loops stop once it is set. The output scene is written only when
 * the whole document passed, so a failed parse leaves *scene as it was. load(), loadBuiltin() and
 * loadNamed() only locate the bytes and hand them to parse().
 */
#include "SimScene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

// Registers the compiled-in scene resource. It is kept at file scope, outside the anonymous
// namespace, where Q_INIT_RESOURCE has to be expanded. It runs before any resource path is read.
static void initSceneResources()
{
    Q_INIT_RESOURCE(sim_scenes);
}

namespace {

// Tolerance used by inside(): a band or lane may reach up to half a pixel past its container on
// any side.
constexpr double kEdgeSlack = 0.5; // pixels a band may reach past its lane (rounding in files)

// Reads fields of one JSON object and remembers the first problem with its path.
class Reader {
public:
    // m_error must be non-null and start empty. failed() only asks whether that string is
    // non-empty, so a message already present would make every read look failed.
    explicit Reader(QString *error) : m_error(error) {}

    bool failed() const { return !m_error->isEmpty(); }
    // Only the first message is kept; later failures are dropped, so the report names the first
    // problem met in document order.
    void fail(const QString &path, const QString &what)
    {
        if (m_error->isEmpty())
            *m_error = path + ": " + what;
    }

    // Returns key as a finite number in [lo, hi]. A missing optional key gives fallback without an
    // error. A missing required key, a wrong type or an out-of-range value records an error and
    // also returns fallback, so callers always get a usable value and check failed() afterwards.
    double number(const QJsonObject &o, const QString &path, const char *key, double lo, double hi,
                  bool required = true, double fallback = 0)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                fail(path + "." + key, "missing");
            return fallback;
        }
        if (!v.isDouble()) {
            fail(path + "." + key, "must be a number");
            return fallback;
        }
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < lo || d > hi) {
            fail(path + "." + key, QString("must lie between %1 and %2 (is %3)").arg(lo).arg(hi).arg(d));
            return fallback;
        }
        return d;
    }

    // Same contract as number() for strings; any absent or failed read returns an empty string.
    QString text(const QJsonObject &o, const QString &path, const char *key, bool required = true)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                fail(path + "." + key, "missing");
            return QString();
        }
        if (!v.isString()) {
            fail(path + "." + key, "must be a text");
            return QString();
        }
        return v.toString();
    }

    // Objects are always required. An absent key or a wrong type records an error and returns an
    // empty object, and later reads from that object only add messages that are never kept.
    QJsonObject object(const QJsonObject &o, const QString &path, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isObject()) {
            fail(path + "." + key, v.isUndefined() ? "missing" : "must be an object");
            return QJsonObject();
        }
        return v.toObject();
    }

    // Same contract as object() for arrays. The empty array returned on error makes the callers'
    // loops run zero times.
    QJsonArray array(const QJsonObject &o, const QString &path, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isArray()) {
            fail(path + "." + key, v.isUndefined() ? "missing" : "must be an array");
            return QJsonArray();
        }
        return v.toArray();
    }

    // Each field is read within the sensor, and then the far edges are checked. That check is
    // skipped once any error is recorded, because the fields may then hold a fallback of 0.
    SimRect rect(const QJsonObject &o, const QString &path)
    {
        SimRect r;
        r.x = number(o, path, "x", 0, SimGeometry::kSensorWidth);
        r.y = number(o, path, "y", 0, SimGeometry::kSensorHeight);
        r.width = number(o, path, "width", 1, SimGeometry::kSensorWidth);
        r.height = number(o, path, "height", 1, SimGeometry::kSensorHeight);
        if (!failed() && (r.right() > SimGeometry::kSensorWidth || r.bottom() > SimGeometry::kSensorHeight))
            fail(path, QString("reaches past the sensor (%1 x %2)").arg(SimGeometry::kSensorWidth).arg(SimGeometry::kSensorHeight));
        return r;
    }

private:
    QString *m_error;
};

// True when inner lies within outer widened by kEdgeSlack on every side. Example: for an outer
// rect starting at x 100, an inner x of 99.5 passes and 99.4 fails.
bool inside(const SimRect &inner, const SimRect &outer)
{
    return inner.x >= outer.x - kEdgeSlack && inner.y >= outer.y - kEdgeSlack
        && inner.right() <= outer.right() + kEdgeSlack && inner.bottom() <= outer.bottom() + kEdgeSlack;
}

// The optional parts of a gel's look; each object present turns its part on with these defaults.
void parseLook(Reader &rd, const QJsonObject &root, SimGelLook *look)
{
    look->fullWell = rd.number(root, "scene", "fullWell", 1000, 65535, false, 65535);
    look->smile = rd.number(root, "scene", "smile", -100, 100, false, 0);
    look->rotationDeg = rd.number(root, "scene", "rotation", -10, 10, false, 0);
    // root.contains guards each block, so rd.object() here fails only when the key holds a
    // non-object. An absent block leaves those fields as SimGelLook initialises them.
    if (root.contains("illumination")) {
        const QJsonObject o = rd.object(root, "scene", "illumination");
        look->falloff = rd.number(o, "illumination", "falloff", 0, 0.9, false, 0.2);
    }
    if (root.contains("wells")) {
        const QJsonObject o = rd.object(root, "scene", "wells");
        look->wellHeight = rd.number(o, "wells", "height", 1, 200, false, 24);
        look->wellGap = rd.number(o, "wells", "gap", 0, 400, false, 30);
        look->wellGlow = rd.number(o, "wells", "glow", 0, 20, false, 0.3);
        look->wellDensity = rd.number(o, "wells", "density", 0, 3, false, 0.1);
    }
    if (root.contains("dyeFront")) {
        const QJsonObject o = rd.object(root, "scene", "dyeFront");
        // Once a dyeFront block is present, its y is required; every other field in it is
        // optional.
        look->dyeFrontY = rd.number(o, "dyeFront", "y", 0, SimGeometry::kSensorHeight);
        look->dyeFrontHeight = rd.number(o, "dyeFront", "height", 1, 100, false, 16);
        look->dyeFrontDensity = rd.number(o, "dyeFront", "density", 0, 3, false, 0.15);
        look->dyeFrontQuench = rd.number(o, "dyeFront", "quench", 0, 1, false, 0.4);
    }
    if (root.contains("border")) {
        const QJsonObject o = rd.object(root, "scene", "border");
        look->borderWidth = rd.number(o, "border", "width", 1, 200, false, 10);
        look->borderContrast = rd.number(o, "border", "contrast", 0, 2, false, 0.5);
    }
    if (root.contains("spots")) {
        const QJsonObject o = rd.object(root, "scene", "spots");
        // The count is read as a number and truncated, so 12.7 gives 12 spots.
        look->spotCount = static_cast<int>(rd.number(o, "spots", "count", 0, 500, false, 12));
        // Read without validation: any value that is not a boolean reads as false.
        look->spotsAvoidLanes = o.value("avoidLanes").toBool(false);
    }
    if (root.contains("membrane")) {
        const QJsonObject o = rd.object(root, "scene", "membrane");
        look->membraneTexture = rd.number(o, "membrane", "texture", 0, 0.5, false, 0.1);
        look->chemiMottle = rd.number(o, "membrane", "mottle", 0, 2, false, 0.3);
    }
}

} // namespace

// Linear search by exact name, returning -1 when absent. parse() uses it both to reject duplicate
// channel names and to resolve a band's channel name.
int SimScene::channelIndex(const QString &channelName) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name == channelName)
            return static_cast<int>(i);
    return -1;
}

bool SimScene::parse(const QByteArray &json, const QString &id, SimScene *scene, QString *error)
{
    QString problem;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Malformed JSON is reported with Qt's byte offset. error may be null on every path.
    if (doc.isNull()) {
        if (error)
            *error = QString("scene %1: not valid JSON at offset %2: %3")
                         .arg(id).arg(parseError.offset).arg(parseError.errorString());
        return false;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QString("scene %1: the top level must be an object").arg(id);
        return false;
    }

    // Every field read below goes through rd, which keeps the first problem in the local string
    // problem; *error is written only at the end.
    Reader rd(&problem);
    const QJsonObject root = doc.object();
    SimScene s;
    s.id = id;
    s.name = rd.text(root, "scene", "name");
    s.description = rd.text(root, "scene", "description", false);
    s.weightUnit = rd.text(root, "scene", "weightUnit");
    // The unit is checked only while nothing has failed, so a missing name or unit stays the
    // reported problem.
    if (!rd.failed() && s.weightUnit != "bp" && s.weightUnit != "kDa")
        rd.fail("scene.weightUnit", "must be \"bp\" or \"kDa\"");
    // Any value in the uint32 range is accepted, with a default of 1; fractional values are
    // truncated.
    s.seed = static_cast<uint32_t>(rd.number(root, "scene", "seed", 0, 4294967295.0, false, 1));
    s.focusOffset = rd.number(root, "scene", "focusOffset", -5000, 5000, false, 0);
    s.faults = rd.text(root, "scene", "faults", false);

    // The sample is required. Its fields are read only while nothing has failed, since reads from
    // an empty object would only add messages that are never kept.
    const QJsonObject sample = rd.object(root, "scene", "sample");
    if (!rd.failed()) {
        s.sample = rd.rect(sample, "sample");
        s.sampleReflectance = rd.number(sample, "sample", "reflectance", 0, 1);
        s.sampleTransmittance = rd.number(sample, "sample", "transmittance", 0, 1);
        s.sampleTexture = rd.number(sample, "sample", "texture", 0, 0.5, false, 0.05);
    }
    // The tray is optional. Each field falls back to the value already in s, so the SimScene
    // defaults stand for every key left out.
    if (root.contains("tray")) {
        const QJsonObject tray = rd.object(root, "scene", "tray");
        if (!rd.failed()) {
            s.trayReflectance[0] = rd.number(tray, "tray", "darkReflectance", 0, 1, false, s.trayReflectance[0]);
            s.trayReflectance[1] = rd.number(tray, "tray", "lightReflectance", 0, 1, false, s.trayReflectance[1]);
            s.trayTransmittance = rd.number(tray, "tray", "transmittance", 0, 1, false, s.trayTransmittance);
            s.trayChecker = static_cast<int>(rd.number(tray, "tray", "checker", 4, 512, false, s.trayChecker));
        }
    }

    parseLook(rd, root, &s.look);

    // At least one channel is required. The loop stops at the first problem, whether it is a wrong
    // type, a missing name or kind, a duplicate name or an unknown kind.
    const QJsonArray channels = rd.array(root, "scene", "channels");
    if (!rd.failed() && channels.isEmpty())
        rd.fail("scene.channels", "must list at least one channel");
    for (int i = 0; i < channels.size() && !rd.failed(); ++i) {
        const QString path = QString("channels[%1]").arg(i);
        if (!channels[i].isObject()) {
            rd.fail(path, "must be an object");
            break;
        }
        const QJsonObject c = channels[i].toObject();
        SimChannel ch;
        ch.name = rd.text(c, path, "name");
        const QString kind = rd.text(c, path, "kind");
        if (rd.failed())
            break;
        // Names are compared against channels already accepted, so the second occurrence of a name
        // is the one reported.
        if (s.channelIndex(ch.name) >= 0) {
            rd.fail(path + ".name", QString("\"%1\" is used twice").arg(ch.name));
            break;
        }
        if (kind == "fluorescent")
            ch.kind = SimChannel::Kind::Fluorescent;
        else if (kind == "chemiluminescent")
            ch.kind = SimChannel::Kind::Chemiluminescent;
        else if (kind == "absorbing")
            ch.kind = SimChannel::Kind::Absorbing;
        else {
            rd.fail(path + ".kind", "must be \"fluorescent\", \"chemiluminescent\" or \"absorbing\"");
            break;
        }
        // emissionNm is required for fluorescent and chemiluminescent channels and not read for
        // absorbing ones; absorbNm is optional (0 when absent) and read only for absorbing ones.
        if (ch.kind != SimChannel::Kind::Absorbing)
            ch.emissionNm = rd.number(c, path, "emissionNm", 400, 900);
        ch.background = rd.number(c, path, "background", 0, 1e6, false, 0);
        if (ch.kind == SimChannel::Kind::Absorbing)
            ch.absorbNm = rd.number(c, path, "absorbNm", 380, 800, false, 0);
        if (ch.kind == SimChannel::Kind::Fluorescent) {
            // Fluorescent channels need an excitation object that maps light names to values from
            // 0 to 100. Unknown names and Off are rejected. Lights not listed keep the value
            // ch.excitation starts with.
            const QJsonObject exc = rd.object(c, path, "excitation");
            for (auto it = exc.begin(); it != exc.end() && !rd.failed(); ++it) {
                SimLight light;
                if (!simLightFromName(it.key().toStdString(), &light) || light == SimLight::Off) {
                    rd.fail(path + ".excitation." + it.key(), "is not a light name");
                    break;
                }
                if (!it.value().isDouble() || it.value().toDouble() < 0 || it.value().toDouble() > 100) {
                    rd.fail(path + ".excitation." + it.key(), "must be a number between 0 and 100");
                    break;
                }
                ch.excitation[static_cast<int>(light)] = it.value().toDouble();
            }
        }
        s.channels.push_back(ch);
    }

    // At least one lane is required, and each lane must list at least one band.
    const QJsonArray lanes = rd.array(root, "scene", "lanes");
    if (!rd.failed() && lanes.isEmpty())
        rd.fail("scene.lanes", "must list at least one lane");
    for (int i = 0; i < lanes.size() && !rd.failed(); ++i) {
        const QString path = QString("lanes[%1]").arg(i);
        if (!lanes[i].isObject()) {
            rd.fail(path, "must be an object");
            break;
        }
        const QJsonObject l = lanes[i].toObject();
        SimLane lane;
        lane.rect = rd.rect(l, path);
        lane.ladder = l.value("ladder").toBool(false);
        // Smear is limited to 0..0.9, which keeps the 1 - smear divisor in smearIntegral() at
        // least 0.1.
        lane.smear = rd.number(l, path, "smear", 0, 0.9, false, 0);
        // The lane must lie inside the sample, with kEdgeSlack allowed; this is checked only after
        // its own fields were read.
        if (!rd.failed() && !inside(lane.rect, s.sample))
            rd.fail(path, "lies outside the sample");
        const QJsonArray bands = rd.array(l, path, "bands");
        for (int j = 0; j < bands.size() && !rd.failed(); ++j) {
            const QString bpath = QString("%1.bands[%2]").arg(path).arg(j);
            if (!bands[j].isObject()) {
                rd.fail(bpath, "must be an object");
                break;
            }
            const QJsonObject b = bands[j].toObject();
            SimBand band;
            // A band's x and width default to its lane's, so a band given only y, height and
            // integral spans the whole lane.
            band.rect.x = rd.number(b, bpath, "x", 0, SimGeometry::kSensorWidth, false, lane.rect.x);
            band.rect.width = rd.number(b, bpath, "width", 1, SimGeometry::kSensorWidth, false, lane.rect.width);
            band.rect.y = rd.number(b, bpath, "y", 0, SimGeometry::kSensorHeight);
            band.rect.height = rd.number(b, bpath, "height", 1, 400);
            band.integral = rd.number(b, bpath, "integral", 1e-9, 1e12);
            // The weight is required only in ladder lanes; elsewhere it defaults to 0.
            band.weight = rd.number(b, bpath, "weight", 0, 1e9, lane.ladder, 0);
            // The channel name is required only when the scene has more than one channel. An
            // absent or empty name puts the band in channel 0.
            const QString channelName = rd.text(b, bpath, "channel", s.channels.size() > 1);
            if (rd.failed())
                break;
            band.channel = channelName.isEmpty() ? 0 : s.channelIndex(channelName);
            if (band.channel < 0) {
                rd.fail(bpath + ".channel", QString("\"%1\" is not a channel of this scene").arg(channelName));
                break;
            }
            if (!inside(band.rect, lane.rect)) {
                rd.fail(bpath, "lies outside its lane");
                break;
            }
            if (lane.ladder && band.weight <= 0) {
                rd.fail(bpath + ".weight", "a ladder band needs a weight above 0");
                break;
            }
            // Each ladder band must sit strictly lower and weigh strictly less than the one before
            // it. Example: a band at y 300 with weight 50 after one at y 200 with weight 100
            // passes; two equal weights fail.
            if (lane.ladder && !lane.bands.empty()) {
                const SimBand &above = lane.bands.back();
                if (band.rect.y <= above.rect.y || band.weight >= above.weight) {
                    rd.fail(bpath, "ladder bands must run from the heaviest at the top to the lightest at the bottom");
                    break;
                }
            }
            lane.bands.push_back(band);
        }
        // The lane is appended even after a failure, but s is discarded on the failure path, so
        // nothing partial reaches the caller.
        if (!rd.failed() && lane.bands.empty())
            rd.fail(path + ".bands", "must list at least one band");
        s.lanes.push_back(lane);
    }

    // The message is prefixed with the scene id. On failure *scene is not written.
    if (rd.failed()) {
        if (error)
            *error = QString("scene %1: %2").arg(id, problem);
        return false;
    }
    *scene = s;
    // On success any earlier message in *error is cleared.
    if (error)
        error->clear();
    return true;
}

bool SimScene::load(const QString &path, SimScene *scene, QString *error)
{
    initSceneResources();
    // The id is the file name without its last suffix, and every error message uses it.
    const QString id = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QString("scene %1: cannot read \"%2\": %3").arg(id, path, file.errorString());
        return false;
    }
    // Scene files are small; a huge one is a wrong file, not a scene.
    if (file.size() > 4 * 1024 * 1024) {
        if (error)
            *error = QString("scene %1: \"%2\" is too large for a scene file").arg(id, path);
        return false;
    }
    // parse() receives the id taken from the file name, not the full path.
    return parse(file.readAll(), id, scene, error);
}

QStringList SimScene::builtinIds()
{
    initSceneResources();
    QStringList ids;
    // Names of the .json files in the resource directory, sorted by name and given without their
    // last suffix.
    for (const QFileInfo &fi : QDir(":/sim/scenes").entryInfoList({"*.json"}, QDir::Files, QDir::Name))
        ids << fi.completeBaseName();
    return ids;
}

bool SimScene::loadBuiltin(const QString &id, SimScene *scene, QString *error)
{
    // For an unknown id, the message lists every builtin id.
    if (!builtinIds().contains(id)) {
        if (error)
            *error = QString("scene %1: no such scene (known: %2)").arg(id, builtinIds().join(", "));
        return false;
    }
    return load(":/sim/scenes/" + id + ".json", scene, error);
}

bool SimScene::loadNamed(const QString &idOrPath, SimScene *scene, QString *error)
{
    // A builtin id takes precedence over a file path with the same text; anything else is treated
    // as a path.
    if (builtinIds().contains(idOrPath))
        return loadBuiltin(idOrPath, scene, error);
    return load(idOrPath, scene, error);
}

// Rotates (x, y) by look.rotationDeg about the centre of the sample. Example: at 90 degrees, the
// point (cx + 1, cy) goes to (cx, cy + 1); at 0 degrees every point is returned unchanged.
void SimScene::toSensor(double x, double y, double *sx, double *sy) const
{
    const double cx = sample.x + sample.width / 2, cy = sample.y + sample.height / 2;
    const double a = look.rotationDeg * M_PI / 180.0;
    const double dx = x - cx, dy = y - cy;
    *sx = cx + std::cos(a) * dx - std::sin(a) * dy;
    *sy = cy + std::sin(a) * dx + std::cos(a) * dy;
}

// Vertical shift that grows with the square of the distance from the sample's centre column and
// reaches -smile at the sample's left and right edges; the centre does not move. Example: smile 10
// at a point halfway to the edge gives -10 x 0.25 = -2.5.
double SimScene::smileOffset(double x) const
{
    if (look.smile == 0)
        return 0;
    const double u = (x - (sample.x + sample.width / 2)) / (sample.width / 2);
    return -look.smile * u * u;
}

void SimScene::bandCentre(const SimBand &band, double *sx, double *sy) const
{
    // The renderer lays a band over its whole pixel rows and columns (rect edges rounded).
    const double x0 = std::floor(band.rect.x + 0.5), x1 = std::max(std::floor(band.rect.right() + 0.5), x0 + 1);
    const double y0 = std::floor(band.rect.y + 0.5), y1 = std::max(std::floor(band.rect.bottom() + 0.5), y0 + 1);
    const double x = (x0 + x1) / 2 - 0.5;
    const double y = (y0 + y1) / 2 - 0.5 + smileOffset(x + 0.5);
    toSensor(x, y, sx, sy);
}

void SimScene::laneEdges(const SimLane &lane, double *left, double *right) const
{
    // The body rises over a tenth of the lane's width on each side: half height midway.
    const double inset = 0.05 * lane.rect.width - 0.5;
    *left = lane.rect.x + inset;
    *right = lane.rect.right() - 1 - inset;
}

double SimScene::illumination(double x, double y) const
{
    // 1 at the sample's centre, falling with the square of the normalised distance. At a corner (u
    // = v = 1) it is 1 - falloff, and at the middle of an edge 1 - falloff / 2. Parsing caps
    // falloff at 0.9, so the value stays at least 0.1 inside the sample.
    if (look.falloff == 0)
        return 1.0;
    const double u = (x - (sample.x + sample.width / 2)) / (sample.width / 2);
    const double v = (y - (sample.y + sample.height / 2)) / (sample.height / 2);
    return 1.0 - look.falloff * (u * u + v * v) / 2;
}

double SimScene::smearIntegral(const SimLane &lane, int channel) const
{
    double bands = 0;
    for (const SimBand &band : lane.bands)
        if (band.channel == channel)
            bands += band.integral;
    // Extra signal smeared along the lane for one channel: that channel's band total times smear /
    // (1 - smear), so the smear makes up a share of exactly smear of bands plus smear. Example:
    // bands totalling 1000 at smear 0.2 give 250, and 250 / 1250 = 0.2.
    return bands * lane.smear / (1.0 - lane.smear);
}

std::vector<SimSpot> SimScene::spots() const
{
    std::vector<SimSpot> list;
    // Depends only on the seed and the geometry of the sample and lanes, so a scene and its copies
    // always produce the same spots.
    uint64_t state = 0x9e3779b97f4a7c15ULL * (seed + 7);
    auto next = [&state]() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        // The top 53 bits divided by 2^53 give a uniform value in [0, 1).
        return static_cast<double>((z ^ (z >> 31)) >> 11) / 9007199254740992.0; // [0, 1)
    };
    for (int i = 0; i < look.spotCount; ++i) {
        // Up to 64 tries per spot. A spot that never finds a clear place is skipped, so the list
        // can hold fewer than spotCount entries. Radius ranges from 2 to 7 and strength magnitude
        // from 0.3 to 1.0.
        for (int attempt = 0; attempt < 64; ++attempt) {
            SimSpot spot;
            spot.radius = 2.0 + 5.0 * next();
            spot.x = sample.x + 20 + (sample.width - 40) * next();
            spot.y = sample.y + 20 + (sample.height - 40) * next();
            const double strength = 0.3 + 0.7 * next();
            spot.strength = (i % 3 == 2) ? -strength : strength; // every third a bubble
            bool clear = true;
            // Only x is tested: a spot closer than its radius plus 12 pixels to any lane's
            // horizontal span is redrawn, whatever its y.
            if (look.spotsAvoidLanes) {
                const double margin = spot.radius + 12;
                for (const SimLane &lane : lanes)
                    if (spot.x > lane.rect.x - margin && spot.x < lane.rect.right() + margin)
                        clear = false;
            }
            if (clear) {
                list.push_back(spot);
                break;
            }
        }
    }
    return list;
}

SimScene SimScene::backgroundOnly() const
{
    // Copy with every band removed. Lanes, channels, look and seed stay the same, so spots() and
    // the lane geometry match this scene.
    SimScene s = *this;
    for (SimLane &lane : s.lanes)
        lane.bands.clear();
    return s;
}
