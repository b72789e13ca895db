#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An AMR-NB file read back with opencore-amr's decoder: its 12.2 kbit/s
// frames counted and decoded into 8 kHz mono samples (160 per frame).
struct DecodedAmr {
    size_t frames = 0;
    std::vector<int16_t> samples;
};

// Nothing when the file is missing, lacks the "#!AMR\n" header, or holds
// anything but whole 32-byte 12.2 kbit/s frames.
std::optional<DecodedAmr> decodeAmrFile(const std::string& path);

// The root mean square of the samples, 0 to 32768.
double amrSamplesRms(const std::vector<int16_t>& samples, size_t from = 0);
