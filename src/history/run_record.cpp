/*
 * Turns a result's slot number into its words and makes and checks run ids. The slot is the key
 * throughout: its half picks the test and its parity the direction, so both tables must keep read
 * and write as neighbours. An out-of-range slot gives an empty string.
 */
#include "history/run_record.h"

#include <array>
#include <random>

namespace vqx::history {
namespace {

constexpr std::array<const char*, RESULT_SLOTS> NAMES = {
    "SequentialRead",  "SequentialWrite", "RandomRead512KB",   "RandomWrite512KB",
    "RandomRead4KB",   "RandomWrite4KB",  "RandomRead4KB32QD", "RandomWrite4KB32QD"};
constexpr std::array<const char*, RESULT_SLOTS / 2> TESTS = {"seq", "512k", "4k", "4kqd32"};

bool InRange(int slot) { return slot >= 0 && slot < RESULT_SLOTS; }

}  // namespace

// Searches by slot because unfinished slots leave gaps in the list. The pointer goes into
// `results` and dangles once that vector reallocates.
const ResultRecord* RunRecord::Result(int slot) const {
  for (const ResultRecord& result : results) {
    if (result.slot == slot) return &result;
  }
  return nullptr;
}

const char* ResultName(int slot) { return InRange(slot) ? NAMES[slot] : ""; }
const char* ResultTest(int slot) { return InRange(slot) ? TESTS[slot / 2] : ""; }
const char* ResultDirection(int slot) {
  if (!InRange(slot)) return "";
  return slot % 2 == 0 ? "read" : "write";
}

std::string NewRunId() {
  // std::random_device reads the kernel's random source (getrandom) on Linux;
  // four 32-bit draws make the 128 bits.
  std::random_device source;
  static constexpr char HEX[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (int word = 0; word < 4; ++word) {
    uint32_t bits = source();
    // Lowest four bits first: 0x12345678 is appended as "87654321".
    for (int digit = 0; digit < 8; ++digit) {
      id += HEX[bits & 0xF];
      bits >>= 4;
    }
  }
  return id;
}

bool IsRunId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace vqx::history
