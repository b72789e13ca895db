#pragma once

// The settings of the composed group heads (JJHeaders): the half-angle of
// the notch cut into each head where its neighbour sits. One shared
// instance. Main thread only.
class JJHeadersConfig {
public:
    static constexpr double kDefaultHeaderClipHalfAngle = 30;

    // The shared settings, made once.
    static JJHeadersConfig& share();
    // The shared settings back to their defaults.
    static void resetForTesting();

    // Degrees: the half-angle alpha of each notch. The cutting circle's
    // centre lies 2 r cos(alpha) from the head's centre, so a larger angle
    // cuts deeper.
    double headerClipHalfAngle() const { return headerClipHalfAngle_; }
    // Angles outside [0, 90) (and NaN) are refused with a log line; the
    // angle stays as it was.
    void setHeaderClipHalfAngle(double degrees);

private:
    JJHeadersConfig() = default;

    double headerClipHalfAngle_ = kDefaultHeaderClipHalfAngle;
};
