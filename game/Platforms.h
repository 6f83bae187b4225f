#pragma once
// The two moving platforms: plat1 turns in place, plat2 slides along z, on a 4-second cycle.
struct Simulation;

void UpdatePlatforms(Simulation& simulation, double dt);
