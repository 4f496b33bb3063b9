// The game's ten sound effects, made by a small synth of our own:
// 44.1 kHz mono, written as 16-bit WAV (the applause as MP3 through lame).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gen {

constexpr int kRate = 44100;

struct Sound {
    std::string name;
    std::function<std::vector<double>()> make;  // samples in -1..1, any level
};

std::vector<Sound> allSounds();

// Normalises the samples to a peak of -1 dBFS and writes the file; a name
// ending in ".mp3" is encoded with lame from a temporary WAV.
bool writeSound(const Sound& s, const std::string& path);
bool writeWav(const std::vector<double>& samples, const std::string& path);

}  // namespace gen
