// The floor of a streamed query: per input row, what a program must do at least,
// in C's stdio: read the row ("a b", two numbers, or "a,b"), evaluate one element
// (a point of an arc of radius 400 m and the point at the offset square to it) and
// write one line with printf, as many columns and decimals as `cheheng-route at`
// writes (station, offset, x, y, azimuth, an empty z).
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main() {
    const double kPi = 3.14159265358979;
    const double radius = 400, x0 = 3000000, y0 = 500000, azimuth0 = 30 * kPi / 180;
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char* end = nullptr;
        const double along = std::strtod(line, &end);
        while (*end == ' ' || *end == ',')
            ++end;
        const double offset = std::strtod(end, nullptr);
        const double turned = along / radius;
        const double azimuth = azimuth0 + turned;
        const double chord = 2 * radius * std::sin(turned / 2);
        const double x = x0 + chord * std::cos(azimuth0 + turned / 2) + offset * std::cos(azimuth + kPi / 2);
        const double y = y0 + chord * std::sin(azimuth0 + turned / 2) + offset * std::sin(azimuth + kPi / 2);
        std::printf("%.4f,%.4f,%.4f,%.4f,%.6f,\n", along, offset, x, y, std::fmod(azimuth * 180 / kPi, 360));
    }
    return 0;
}
