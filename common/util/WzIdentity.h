#pragma once
// The maker's identity and the programs' names. The organisation name names the per-user
// folders (ini, database, palettes, logs) and the About box: never change it. (The TIFF Make and
// Artist tags carry the fixed maker text of the file format, see common/image/WzTiffIo.h.)

namespace WzIdentity {
inline constexpr const char *kOrganizationName = "Nivo Imaging";
inline constexpr const char *kOrganizationDomain = "nivo-imaging.org";

inline constexpr const char *kCaptureAppName = "Nivo Capture";
inline constexpr const char *kCaptureVersion = "3.0.0.010";
inline constexpr const char *kAnalysisAppName = "Nivo Analysis";
inline constexpr const char *kAnalysisVersion = "2.0.0.26";
} // namespace WzIdentity
