#pragma once
// I/O operations per second of a 4 KB result.

namespace vqx::bench {

// A rate in MB/s (1,000,000 bytes per second) in requests of 4096 bytes.
inline double Iops4KB(double mbPerSecond) {
  return mbPerSecond * 1000.0 * 1000.0 / 4096.0;
}

}  // namespace vqx::bench
