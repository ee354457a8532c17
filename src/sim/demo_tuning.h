// A plausible two-way front, rear fill and subwoofer tuning, so that the simulated amplifier
// shows real crossover and equaliser curves when the console is demonstrated.
#pragma once

namespace qrt::sim {

class SimulatedAmplifier;

// Writes the tuning into the amplifier's live slots (and its active mode).
void apply_demo_tuning(SimulatedAmplifier& amplifier);

}  // namespace qrt::sim
