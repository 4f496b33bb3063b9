// How many rounds the game has: rounds 1 to kRoundCount each have a course (Classes/courses.txt),
// and clearing the last one leads to the clear scene.
#pragma once

constexpr int kRoundCount = 20;
