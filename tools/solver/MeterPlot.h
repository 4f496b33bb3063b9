// The meter's clear rates over the rounds as a line chart in a PNG, one line per spread.
#pragma once
#include <map>
#include <string>
#include <vector>

class MeterPlot {
public:
    explicit MeterPlot(std::vector<double> sigmas) : sigmas_(std::move(sigmas)) {}
    /// The clear rates (0 to 1) of `round`, one per spread.
    void add(int round, std::vector<double> rates) { rates_[round] = std::move(rates); }
    /// Draws the chart; false if the file cannot be written.
    bool write(const std::string& path) const;

private:
    bool draw(const std::string& path) const;
    std::vector<double> sigmas_;
    std::map<int, std::vector<double>> rates_;
};
