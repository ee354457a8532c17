// The machine identifier an update query carries: what the processor says about itself.
#pragma once

#include "update/update_protocol.h"

namespace qrt::update {

// Processor signature and feature flags of identification leaf 1 on x86; zeros elsewhere.
MachineId this_machine_id();

}  // namespace qrt::update
