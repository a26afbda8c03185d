#include "azimuth.h"

#include "core/number_text.h"
#include "core/prompts.h"
#include "geometry.h"

namespace cheheng {

void zxfwj(Context& c) {
    auto& s = c.params;
    const bool quiet = c.quietAzimuth;
    while (!quiet) {
        promptValue(c, "起点x0？", P::x0);
        promptValue(c, "起点y0？", P::y0);
        promptValue(c, "线段另一点x1？", P::x1);
        promptValue(c, "线段另一点y1？", P::y1);
        if (s[P::x0] != s[P::x1] || s[P::y0] != s[P::y1]) break;
        // Asked again, each prompt offering the value just entered.
        c.ui.message(kPointsEqual);
    }
    const double x0 = s[P::x0], y0 = s[P::y0], x1 = s[P::x1], y1 = s[P::y1];
    if (quiet && x0 == y0 && y0 == x1 && x1 == y1) withdraw(c, kQuietPointsEqual);
    if (std::optional<double> q = lineAzimuth(x0, y0, x1, y1)) {
        // Coordinates of both signs near the ends of the double range: their
        // differences overflow and leave no direction.
        requireFinite(c, {*q});
        s[P::q] = *q;
    }
    if (!quiet) c.ui.appendLog(std::string(kCrLf) + "方位角q=" + fixed6(s[P::q]));
    c.ui.moveCaretToEnd();
}

void zxfwjQuiet(Context& c) {
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{c.quietAzimuth};
    c.quietAzimuth = true;
    zxfwj(c);
}

} // namespace cheheng
