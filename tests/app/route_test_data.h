#pragma once
// A published route for the route window's tests: its element table as a
// spreadsheet puts it on the clipboard, a profile and a cross-section over it.
#include <QString>

namespace cheheng::test {

// The published element table (four elements, azimuths in decimal degrees), as a
// spreadsheet puts it on the clipboard: its header row, tabs, CR LF, a last CR LF.
inline const QString kPublishedElements =
    QStringLiteral("起点桩号\tX\tY\t方位角\t长度\t起点半径\t终点半径\t转向\r\n"
                   "K7+000\t39351.594\t72418.7097\t257.8746719\t1552.052\t∞\t∞\t\r\n"
                   "K8+552.052\t39025.584\t70901.283\t257.8746719\t200\t∞\t1800\t右\r\n"
                   "K8+752.052\t38987.2071\t70705.0275\t261.0577708\t1148.361\t1800\t1800\t右\r\n"
                   "K9+900.413\t39170.3263\t69590.9925\t297.6112367\t200\t1800\t∞\t右\r\n");

// A profile and a cross-section over it: grade +1% to K8+500, a crest of R 20000,
// then down to the end; 12 m each side falling 2% from the centre.
inline const QString kProfile = QStringLiteral("K7+000\t100\t0\nK8+500\t115\t20000\nK10+100.413\t105\t0\n");
inline const QString kSections = QStringLiteral("K7+000\t12\t2\t12\t2\n");

// The start of the route and its first azimuth, for computations of one's own on
// the first element, a straight of 1552.052 m.
inline constexpr double kStartX = 39351.594, kStartY = 72418.7097, kStartAzimuth = 257.8746719;

} // namespace cheheng::test
